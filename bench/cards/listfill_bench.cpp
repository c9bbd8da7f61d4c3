// Filling the details tab of the list of lists with 20,000 rows against
// reading the same rows through a plain statement (every field of every row
// read), on a database generated for it.
//
//   listfill_bench [--rows=N] [--pg] [benchmark flags]
//
// The database is a SQLite file in a temporary folder, opened as the
// program opens it (WAL, the LIKE extension); with --pg a fresh database on
// the PostgreSQL server that TAVREL_TEST_PG names (dropped at the end). The lines printed at the end
// are the ratio fill / plain read (medians with --benchmark_repetitions=N)
// and the longest time the interface thread went without handling events
// during a fill: a timer that fires whenever the thread gets to its events
// measures the gaps.

#include "cards/flistoflist.h"
#include "cards/itemlistview.h"

#include "schema/datasource.h"
#include "schema/initdb.h"

#ifdef TAVREL_BENCH_PG
#include "testdatabase.h"
#endif

#include "db/connectionpool.h"
#include "db/driverconnection.h"
#include "db/odbcstatement.h"
#include "db/sessionconnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

int rowCount = 20000;
constexpr int kDetailsTab = 1;
QString connectionString;
double plainSeconds = 0;
double fillSeconds = 0;
double longestBlockMs = 0;

void execute(TODBCConnection &connection, const QString &sql)
{
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setSQLText(sql);
    statement.ExecSQL();
}

// The details, in a database whose schema exists.
void fill(bool postgres)
{
    TDriverConnection own(connectionString);
    TODBCConnection &connection = own.connection;
    connection.Connect();
    const QString numbers = postgres ? QStringLiteral("generate_series(1, %1) AS n(i)").arg(rowCount)
                                     : QStringLiteral("n");
    execute(connection, (postgres ? QString() : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                                "SELECT i + 1 FROM n WHERE i < %1) ")
                                                     .arg(rowCount))
                            + QStringLiteral("INSERT INTO Detailes (cipher, named, format, FileName, description) "
                                             "SELECT 'ВТР.7' || (100000 + i), 'Деталь номер ' || i, 'А4', "
                                             "'/чертежи/ВТР.7' || i || '.cdw', 'Примечание' FROM ")
                            + numbers);
}

// The list query read through a statement on a connection of the pool, as
// the list reads it, every field of every row taken.
void BM_PlainStatementRead(benchmark::State &state)
{
    const TListRead read = ItemListRead(TItemKind::Detailes, QString());
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        TODBCConnection *connection = GetConnection();
        {
            TODBCStatement statement;
            statement.OpenQuery(read.Text, connection);
            QVariant value;
            while (statement.FetchRow()) {
                for (int i = 0; i < statement.FieldCount(); ++i) {
                    statement.GetFieldValue(statement.Fields(i)->Name(), value);
                    benchmark::DoNotOptimize(value);
                }
                ++rows;
            }
        }
        ReleaseConnection(connection);
    }
    if (rows != rowCount)
        state.SkipWithError("wrong number of rows");
    state.counters["rows"] = double(rows);
}

// "Получить список" on the details tab of a shown window, until the rows
// are painted.
void BM_FillDetailsTab(benchmark::State &state)
{
    TFListOfList window;
    window.resize(900, 700);
    window.show();
    QCoreApplication::processEvents();
    window.Pages->setCurrentIndex(kDetailsTab);
    TItemListView *list = window.List(kDetailsTab);

    QElapsedTimer sinceEvents;
    double longest = 0;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceEvents.nsecsElapsed()) / 1e6);
        sinceEvents.restart();
    });
    for (auto _ : state) {
        probe.start();
        sinceEvents.start();
        window.ReadList(kDetailsTab);
        longest = std::max(longest, double(sinceEvents.nsecsElapsed()) / 1e6);
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        probe.stop();
        state.ResumeTiming();
    }
    if (list->topLevelItemCount() != rowCount)
        state.SkipWithError("wrong number of rows");
    state.counters["rows"] = double(list->topLevelItemCount());
    state.counters["longest_block_ms"] = longest;
    longestBlockMs = std::max(longestBlockMs, longest);
}

// Keeps the times for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!(median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            if (run.benchmark_name().find("PlainStatementRead") != std::string::npos)
                plainSeconds = seconds;
            else if (run.benchmark_name().find("FillDetailsTab") != std::string::npos)
                fillSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_PlainStatementRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillDetailsTab)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    bool postgres = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            rowCount = std::atoi(argv[i] + 7);
        postgres = postgres || std::strcmp(argv[i], "--pg") == 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
#ifdef TAVREL_BENCH_PG
    std::unique_ptr<TTestDatabase> server;
#endif
    try {
        if (postgres) {
#ifdef TAVREL_BENCH_PG
            if (!TTestDatabase::postgresAvailable())
                throw std::runtime_error("TAVREL_TEST_PG names no PostgreSQL server");
            server = std::make_unique<TTestDatabase>(TDbBackend::PostgreSQL);
            connectionString = server->connectionString();
#else
            throw std::runtime_error("built without the tests' support code");
#endif
        } else {
            TInitDbOptions options;
            options.sqliteFile = folder.filePath("bench.db");
            InitDatabase(options);
            connectionString = SqliteConnectionString(options.sqliteFile);
        }
        fill(postgres);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cannot generate the database: %s\n", error.what());
        return 1;
    }
    TConnParams params;
    params.ConnectionString = connectionString;
    SetConnParams(params);
    SetSessionConnectionString(connectionString);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (plainSeconds > 0 && fillSeconds > 0)
        std::printf("ratio (fill / plain read): %.2f\n", fillSeconds / plainSeconds);
    std::printf("longest time without handling events during a fill: %.1f ms\n", longestBlockMs);
    FreeConnectionPool();
    benchmark::Shutdown();
    return 0;
}
