// Export and import of one product of the generated 200,000-link structure:
// the export read and written as CSV and as XLSX, and the import of that
// CSV (read, planned against the database, written in one transaction) into
// an empty database. Each reports the peak memory the run added (the
// process's resident-set high-water mark, reset before it).
//
//   exchange_bench [--pg="CONNECTION STRING"] [--items=N] [--links=N] [benchmark flags]
//
// SQLite always (files in a temporary folder); PostgreSQL when --pg names a
// maintenance database (or TAVREL_TEST_PG is set).

#include "benchconnection.h"
#include "structuregenerator.h"

#include "exchange/sheetfiles.h"
#include "exchange/structureexport.h"
#include "exchange/structureimport.h"

#include "schema/initdb.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {


// The resident-set figures of the process in kB: "VmHWM" (peak) or "VmRSS".
long statusKb(const char *key)
{
    // A missing file or key yields 0. The colon in the prefix stops a key from matching a longer
    // one, and std::stol skips the blanks before the number and stops at the unit: "VmRSS:
    // 204800 kB" gives 204800.
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// Gives the free heap back and sets the peak to the present (Linux: 5 into
// clear_refs), so that what a run allocates shows in the peak.
void resetPeak()
{
    // Pages freed by an earlier benchmark would otherwise stay resident, raise the starting figure
    // and be reused, so the next run would seem to need less memory.
    malloc_trim(0);
    // The temporary stream is flushed and closed at the end of this statement, so the peak is
    // reset before the caller reads VmRSS.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One database system under test. The benchmarks keep a raw pointer to this object, so it must
// stay in place until they have run.
struct TBenchDatabase
{
    QString label;
    TGeneratedStructure structure;
    QString emptyConnectionString; // a second database for the imports
    QString emptyFile;             // SQLite: its file
    // Declared before the connection, which is opened on it, so that on destruction the connection
    // goes first.
    std::unique_ptr<TODBCEnvironment> environment;
    std::unique_ptr<TODBCConnection> connection;
};

std::vector<std::unique_ptr<TBenchDatabase>> databases;
// Points to a local of main; valid while the benchmarks run.
QTemporaryDir *folder = nullptr;

// Takes the VmRSS read right after resetPeak. With 204800 kB before and a peak of 512000 kB it
// reports 307200 / 1024 = 300 MB.
void peakCounter(benchmark::State &state, long before)
{
    state.counters["peak_MB"] = double(statusKb("VmHWM") - before) / 1024.0;
}

void registerBenchmarks(TBenchDatabase &db)
{
    TBenchDatabase *d = &db;
    const std::string prefix = db.label.toStdString() + '/';
    // The peak is reset once, before the loop, so it covers both iterations. The sheet and its CSV
    // bytes are alive together and both count towards it.
    benchmark::RegisterBenchmark((prefix + "export_csv").c_str(), [d](benchmark::State &state) {
        qsizetype rows = 0;
        qsizetype bytes = 0;
        resetPeak();
        const long before = statusKb("VmRSS");
        for (auto _ : state) {
            const TStructureExport e = ReadStructureExport(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct);
            const QByteArray csv = CsvSheetBytes(e.Structure, u';');
            rows = e.Structure.Rows.size();
            bytes = csv.size();
        }
        peakCounter(state, before);
        state.counters["rows"] = double(rows);
        state.counters["MB"] = double(bytes) / 1048576.0;
        state.counters["links"] = d->structure.Links;
    })->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark((prefix + "export_xlsx").c_str(), [d](benchmark::State &state) {
        const QString path = folder->filePath(d->label + QStringLiteral(".xlsx").replace(u'/', u'_'));
        resetPeak();
        const long before = statusKb("VmRSS");
        for (auto _ : state) {
            const TStructureExport e = ReadStructureExport(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct);
            // The book holds two sheets, structure and summary, where the CSV benchmark writes the
            // structure alone; the pointers refer to e, which lives until the end of the
            // iteration.
            WriteXlsxBook(path, {&e.Structure, &e.Summary});
        }
        peakCounter(state, before);
        state.counters["MB"] = double(QFile(path).size()) / 1048576.0;
    })->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark((prefix + "import_csv").c_str(), [d](benchmark::State &state) {
        // The CSV is made once, outside the timed loop. It and the export stay in memory
        // throughout, so they are part of the starting figure and not of the reported growth.
        const TStructureExport e = ReadStructureExport(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct);
        const QByteArray csv = CsvSheetBytes(e.Structure, u';');
        TImportResult result;
        long before = 0;
        for (auto _ : state) {
            // The target must be empty for each import, and the iteration before has filled it;
            // preparing it again is kept out of the measured time.
            state.PauseTiming();
            TInitDbOptions options;
            options.force = true;
            // An empty file name marks the PostgreSQL entry, which is reached by connection
            // string.
            if (d->emptyFile.isEmpty())
                options.connectionString = d->emptyConnectionString;
            else
                options.sqliteFile = d->emptyFile;
            InitDatabase(options);
            TODBCEnvironment environment;
            const std::unique_ptr<TODBCConnection> target = BenchConnect(environment, d->emptyConnectionString);
            // Reset inside the loop, after the database is prepared, so the figure leaves that
            // work out and describes the last iteration.
            resetPeak();
            before = statusKb("VmRSS");
            state.ResumeTiming();
            const TSheetTable table = ReadCsvTable(csv);
            // Planning reads the target through the open connection, while ApplyImport below is
            // given the connection string instead.
            const TImportPlan plan = PlanImport(*target, table, MappingFromHeader(table.Header));
            if (!plan.Errors.isEmpty())
                state.SkipWithError(plan.Errors.front().Text().toStdString().c_str());
            result = ApplyImport(d->emptyConnectionString, plan);
        }
        peakCounter(state, before);
        state.counters["items"] = result.ItemsWritten;
        state.counters["links_written"] = result.LinksWritten;
    })->Unit(benchmark::kMillisecond)->Iterations(2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchOptions bench = BenchOptions(argc, argv);
    const QString &pg = bench.pg;
    const TStructureShape &shape = bench.shape;
    std::vector<char *> &rest = bench.rest;
    // Holds the SQLite files and removes them when main returns, by which time the databases using
    // them have been cleared.
    QTemporaryDir temporary;
    folder = &temporary;
    // The process id keeps runs side by side apart: process 4321 uses tavrel_xbench_4321_l for the
    // generated structure and tavrel_xbench_4321_e for the imports.
    const QString pgName = QStringLiteral("tavrel_xbench_%1").arg(QCoreApplication::applicationPid());
    try {
        auto sqlite = std::make_unique<TBenchDatabase>();
        sqlite->label = QStringLiteral("SQLite");
        sqlite->structure = GenerateStructure(shape, temporary.filePath(QStringLiteral("large.db")));
        sqlite->emptyFile = temporary.filePath(QStringLiteral("empty.db"));
        TInitDbOptions options;
        options.sqliteFile = sqlite->emptyFile;
        // The connection string returned here is the one the import benchmark later connects and
        // writes with.
        sqlite->emptyConnectionString = InitDatabase(options).connectionString;
        databases.push_back(std::move(sqlite));
        if (!pg.isEmpty()) {
            BenchExecute(pg, QStringLiteral("CREATE DATABASE ") + pgName + QStringLiteral("_l"));
            BenchExecute(pg, QStringLiteral("CREATE DATABASE ") + pgName + QStringLiteral("_e"));
            auto server = std::make_unique<TBenchDatabase>();
            server->label = QStringLiteral("PostgreSQL");
            server->structure = GenerateStructure(shape, {}, BenchWithDatabase(pg, pgName + QStringLiteral("_l")));
            // emptyFile stays empty, and the schema is not set up here: the import benchmark does
            // that before each iteration.
            server->emptyConnectionString = BenchWithDatabase(pg, pgName + QStringLiteral("_e"));
            databases.push_back(std::move(server));
        }
        for (const auto &db : databases) {
            // Goes to stderr, which keeps the benchmark results on stdout free of it.
            std::fprintf(stderr, "%s: %s\n", db->label.toUtf8().constData(), db->structure.summary().toUtf8().constData());
            db->environment = std::make_unique<TODBCEnvironment>();
            db->connection = BenchConnect(*db->environment, db->structure.ConnectionString);
            // This just registers; the bodies run in RunSpecifiedBenchmarks, with the connection
            // opened above.
            registerBenchmarks(*db);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "exchange_bench: %s\n", error.what());
        return 1;
    }
    // Initialize takes out the flags it knows and lowers the count, so it gets a variable of its
    // own.
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Connections are closed before their environments go, and before the drops below, since
    // PostgreSQL refuses to drop a database that still has sessions.
    for (const auto &db : databases)
        db->connection.reset();
    databases.clear();
    if (!pg.isEmpty()) {
        BenchExecute(pg, QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral("_l"));
        BenchExecute(pg, QStringLiteral("DROP DATABASE IF EXISTS ") + pgName + QStringLiteral("_e"));
    }
    return 0;
}
