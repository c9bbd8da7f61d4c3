// "Раскрыть всё" on one product of the generated 200,000-link structure,
// capped at 10,000 rows (the question before more is answered no), against
// the children queries it needs: those of each unit whose children it
// shows, each unit once, executed and every row fetched.
//
//   expand_all_bench [benchmark flags]
//
// The database is a SQLite file in a temporary folder. The line "ratio"
// printed at the end is expanding / queries (medians with
// --benchmark_repetitions=N), with the units read and the rows shown.

#include "app/structuremodel.h"
#include "app/structurereader.h"
#include "app/structuretree.h"
#include "app/treepanel.h"

#include "structuregenerator.h"
#include "treereadbench.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"
#include "model/structurequeries.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

QString connectionString;
QList<TPathEntry> unitsShown; // the units whose children the expansion read
int rowsShown = 0;

struct TTreeUnderTest
{
    TODBCEnvironment environment;
    TODBCConnection connection;
    std::unique_ptr<TStructureReader> reader;
    std::unique_ptr<TStructureModel> model;
    std::unique_ptr<TTreePanel> panel;

    TTreeUnderTest()
    {
        connection.setODBCEnvironment(&environment);
        connection.setConnectionMethod(cmDriverConnect);
        connection.setConnectionString(connectionString);
        reader = std::make_unique<TStructureReader>(&connection);
        model = std::make_unique<TStructureModel>(reader.get());
        panel = std::make_unique<TTreePanel>(model.get(), reader.get());
        panel->AskToGoOn = [](const QString &) { return false; }; // no more than 10,000 rows
        panel->resize(400, 800);
        panel->show();
        bool read = false;
        reader->Read({Sql::ItemList("Izdelie")}, [&](const TStructureRows &result) {
            model->SetRoots(result.Rows);
            read = true;
        });
        while (!read)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ~TTreeUnderTest()
    {
        panel.reset();
        model.reset();
        reader->Stop();
    }
    void settle()
    {
        while (panel->Busy() || reader->Pending() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

void BM_ExpandAllOfOneProduct(benchmark::State &state)
{
    TTreeUnderTest tree;
    const QPersistentModelIndex product = tree.model->index(0, 0);
    qint64 queries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree.panel->CollapseAllBelow(product);
        tree.model->Unload(product);
        const qint64 before = tree.reader->QueriesSent();
        state.ResumeTiming();
        tree.panel->Tree()->Select(product);
        tree.panel->ExpandAllBelow(product);
        tree.settle();
        tree.panel->Tree()->viewport()->repaint();
        queries = tree.reader->QueriesSent() - before;
    }
    QSet<TPathEntry> units;
    rowsShown = 0;
    for (const QModelIndex &node : tree.model->Loaded()) {
        const TIzdNode item = tree.model->Item(node);
        units.insert({item.TableName, item.Id});
        rowsShown += tree.model->rowCount(node);
    }
    unitsShown = QList<TPathEntry>(units.cbegin(), units.cend());
    state.counters["units"] = double(units.size());
    state.counters["rows"] = double(rowsShown);
    state.counters["queries"] = double(queries);
}

// The children queries of the same units, each once, on a connection like the tree's.
void BM_TheQueriesItNeeds(benchmark::State &state)
{
    if (unitsShown.isEmpty()) {
        state.SkipWithError("run after the expansion");
        return;
    }
    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(connectionString);
    connection.Connect();
    TODBCStatement statement;
    TStructureReader::SetUpStatement(statement, &connection);
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const TPathEntry &unit : unitsShown) {
            TIzdNode item;
            item.TableName = unit.first;
            item.Id = unit.second;
            for (const QString &sql : TStructureModel::ChildQueries(item, unit.first == "Izdelie"))
                rows += FetchEveryRow(statement, sql);
        }
    }
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_ExpandAllOfOneProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TheQueriesItNeeds)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        TStructureShape shape; // 50,000 items, 200,000 links, ten levels
        const TGeneratedStructure structure = GenerateStructure(shape, folder.filePath("structure.db"));
        connectionString = structure.ConnectionString;
        std::printf("%s\n", qPrintable(structure.summary()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cannot generate the structure: %s\n", error.what());
        return 1;
    }
    TRatioReporter reporter("ExpandAll", "QueriesItNeeds");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.Ratio() > 0)
        std::printf("ratio (expanding / queries): %.2f over %lld units, %d rows shown\n", reporter.Ratio(),
                    static_cast<long long>(unitsShown.size()), rowsShown);
    benchmark::Shutdown();
    return 0;
}
