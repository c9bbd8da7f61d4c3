// Opening a tree node with 5,000 children in the main window against the
// six children queries alone (executed and every row fetched, as any
// reader of them would), on a database generated for it.
//
//   open_node_bench [--children=N] [benchmark flags]
//
// The database is a SQLite file in a temporary folder, reached through a
// user data source in a private odbc.ini, as the program reaches its own.
// The line "ratio" printed at the end is opening / queries (medians with
// --benchmark_repetitions=N).

#include "app/ftavrel.h"
#include "app/settings.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "treereadbench.h"

#include "schema/datasource.h"
#include "schema/initdb.h"

#include "db/odbcstatement.h"
#include "model/schemanames.h"
#include "model/structurequeries.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int childCount = 5000;
const QString kDsn = QStringLiteral("Tavrel Bench");
const QList<TItemKind> kReadingOrder = {TItemKind::Documents,  TItemKind::CE,         TItemKind::Detailes,
                                        TItemKind::Standartes, TItemKind::Materiales, TItemKind::Shoping};

void execute(TODBCConnection &connection, const QString &sql)
{
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setSQLText(sql);
    statement.ExecSQL();
}

// One product whose children are spread over the six kinds: 40 % details,
// 20 % standard parts, 20 % materials, 10 % assembly units, 6 % documents,
// 4 % purchased items.
void generate(const QString &file)
{
    TInitDbOptions options;
    options.sqliteFile = file;
    options.dsnName = kDsn;
    InitDatabase(options);

    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(SqliteConnectionString(file));
    connection.Connect();
    execute(connection, "INSERT INTO Izdelie (cipher, named) VALUES ('ВТР.500.000', 'Станция большая')");
    const QList<std::pair<TItemKind, int>> shares = {
        {TItemKind::Detailes, 40},  {TItemKind::Standartes, 20}, {TItemKind::Materiales, 20},
        {TItemKind::CE, 10},        {TItemKind::Documents, 6},   {TItemKind::Shoping, 4},
    };
    for (const auto &[kind, percent] : shares) {
        const QString table = Schema::TableName(kind);
        const int count = childCount * percent / 100;
        execute(connection, QStringLiteral("INSERT INTO %1 (cipher, named, description) "
                                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                           "SELECT 'ВТР.5%3.' || i, 'Составная часть номер ' || i, 'Примечание' FROM n")
                                .arg(table)
                                .arg(count)
                                .arg(int(kind)));
        execute(connection, QStringLiteral("INSERT INTO %1 (id_parent, id_child, num, zone, position) "
                                           "SELECT 1, id, 1 + id %% 5, 'A' || (id %% 9), id FROM %2")
                                .arg(Schema::LinkTableName(TItemKind::Izdelie, kind), table)
                                .replace(QLatin1String("%%"), QLatin1String("%")));
    }
}

// The six queries as the window runs them, on a connection like its own.
void BM_SixChildrenQueries(benchmark::State &state)
{
    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setDataSourceName(kDsn);
    connection.Connect();
    TODBCStatement statement;
    TStructureReader::SetUpStatement(statement, &connection);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (TItemKind kind : kReadingOrder)
            rows += FetchEveryRow(statement, Sql::Children(1, Schema::LinkTableName(TItemKind::Izdelie, kind),
                                                           Schema::TableName(kind)));
    }
    if (rows != childCount)
        state.SkipWithError("wrong number of children");
    state.counters["children"] = double(rows);
}

// Opening the product node in the main window: the children read, the
// nodes made and the tree laid out and painted.
void BM_OpenNodeInMainWindow(benchmark::State &state)
{
    TFTavrel window;
    window.StartupTimer()->stop();
    window.resize(1200, 800);
    window.show();
    if (window.SessionStart() != 0) {
        state.SkipWithError("no session");
        return;
    }
    while (window.RootLevelPending())
        QCoreApplication::processEvents();
    TStructureTree *tree = window.Tree();
    const QPersistentModelIndex product = window.TreeModel()->index(0, 0);
    for (auto _ : state) {
        tree->collapse(product);
        tree->expand(product);
        // The rows come from the tree's worker through the event loop.
        while (window.TreeBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tree->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    const int nodes = window.TreeModel()->rowCount(product);
    if (nodes != childCount)
        state.SkipWithError("wrong number of nodes");
    state.counters["nodes"] = double(nodes);
}

} // namespace

BENCHMARK(BM_SixChildrenQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNodeInMainWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--children=", 11) == 0)
            childCount = std::atoi(argv[i] + 11);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    qputenv("ODBCINI", QFile::encodeName(folder.filePath("odbc.ini")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        generate(folder.filePath("bench.db"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cannot generate the database: %s\n", error.what());
        return 1;
    }
    TTavrelSettings().SetDSN(kDsn);
    TRatioReporter reporter("OpenNode", "SixChildrenQueries");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.Ratio() > 0)
        std::printf("ratio (opening / queries): %.2f\n", reporter.Ratio());
    benchmark::Shutdown();
    return 0;
}
