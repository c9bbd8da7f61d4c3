// The report walks on large generated structures, measured against reading
// every link row of the structure once with the same statements, and the
// walk over every path (one children query per tree node) on a smaller
// structure that it finishes; and replacing a detail used in 150 units of
// the large structure (the preview, and the writing in one transaction).
//
//   reports_bench [--pg="CONNECTION STRING"] [--items=N] [--links=N] [benchmark flags]
//
// SQLite always (a file in a temporary folder); PostgreSQL when --pg names a
// maintenance database (or TAVREL_TEST_PG is set): a database of its own is
// created there and dropped at the end.
//
// At the end it prints, per database, the time of the summary statement and
// of the entry count against reading every link row (the floor of a walk):
// the ratios of the wall-clock times, and of the process's processor times,
// which a busy machine disturbs less (the server's own work not included).

#include "benchconnection.h"
#include "structuregenerator.h"

#include "reports/entrycount.h"
#include "reports/pathwalk.h"
#include "reports/replaceeverywhere.h"
#include "reports/structuregraph.h"
#include "reports/summarystatement.h"
#include "reports/walktotals.h"
#include "reports/whereused.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Keeps the times per iteration of every benchmark and prints the walks
// against the floor of each database at the end.
class TFloorReporter : public benchmark::ConsoleReporter
{
public:
    TFloorReporter() : ConsoleReporter(OO_Tabular) {} // no colours: the output goes to files
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name] = {run.real_accumulated_time / double(run.iterations),
                                                       run.cpu_accumulated_time / double(run.iterations)};
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios(const std::vector<std::string> &databases) const
    {
        for (const std::string &db : databases) {
            const auto floor = m_times.find(db + "/read_every_link_row");
            if (floor == m_times.end())
                continue;
            for (const char *walk : {"summary_statement", "entry_count"}) {
                const auto measured = m_times.find(db + '/' + walk);
                if (measured == m_times.end())
                    continue;
                std::printf("%s: %s %.1f ms, reading every link row %.1f ms: ratio %.2f (processor time %.1f / %.1f "
                            "ms: %.2f)\n",
                            db.c_str(), walk, measured->second.first * 1e3, floor->second.first * 1e3,
                            measured->second.first / floor->second.first, measured->second.second * 1e3,
                            floor->second.second * 1e3, measured->second.second / floor->second.second);
            }
        }
    }

private:
    std::map<std::string, std::pair<double, double>> m_times; // wall, processor seconds
};

// One generated database together with the connection the benchmarks read it through. The
// connection keeps the address of the environment, so it is declared after it: members are
// destroyed in reverse order, and the connection goes first.
struct TBenchDatabase
{
    QString label;
    TGeneratedStructure structure;
    std::unique_ptr<TODBCEnvironment> environment;
    std::unique_ptr<TODBCConnection> connection;
};

// Held by pointer because the registered benchmarks keep the address of a TBenchDatabase; growing
// the vector moves the pointers and leaves the objects where they are.
std::vector<std::unique_ptr<TBenchDatabase>> databases;

void open(TBenchDatabase &db)
{
    db.environment = std::make_unique<TODBCEnvironment>();
    db.connection = BenchConnect(*db.environment, db.structure.ConnectionString);
}

// Queries and units are those of a single run, taken from the last result, so they do not grow
// with the number of iterations.
void counters(benchmark::State &state, const TBenchDatabase &db, int queries, int units)
{
    state.counters["links"] = db.structure.Links;
    state.counters["queries"] = queries;
    state.counters["units"] = units;
}

// Registers without running anything: the lambdas are called from RunSpecifiedBenchmarks, after
// this function has returned. That is why they copy the pointer and the list of kinds, and why db
// has to live until the benchmarks are over.
void registerWalks(TBenchDatabase &db, bool withPathWalk)
{
    TBenchDatabase *d = &db;
    const std::string prefix = db.label.toStdString() + '/';
    benchmark::RegisterBenchmark((prefix + "read_every_link_row").c_str(), [d](benchmark::State &state) {
        qint64 rows = 0;
        for (auto _ : state)
            rows = ReadEveryLinkRow(*d->connection);
        state.counters["rows"] = double(rows);
        // ReadEveryLinkRow returns just a row count, so its number of queries is written here by
        // hand and has to follow any change in that function.
        counters(state, *d, 12, 0);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark((prefix + "summary_statement").c_str(), [d](benchmark::State &state) {
        // Declared outside the loop so that the counters can be taken from the last result once
        // the timing has ended.
        TSummaryStatement statement;
        for (auto _ : state)
            statement = BuildSummaryStatement(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct);
        state.counters["rows"] = double(statement.Rows.size());
        counters(state, *d, statement.Queries, statement.UnitsRead);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    // The two halves of the statement: reading the graph, and making the
    // rows from it in memory.
    const QList<TItemKind> kinds{TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes, TItemKind::Materiales};
    benchmark::RegisterBenchmark((prefix + "summary_read_graph").c_str(), [d, kinds](benchmark::State &state) {
        TStructureGraph graph;
        for (auto _ : state)
            graph = ReadStructureBelow(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct, kinds);
        counters(state, *d, graph.Queries, graph.UnitsRead);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    // What the walk over every path would cost here: one node per path, four
    // children queries per unit node (the paths counted on the graph).
    benchmark::RegisterBenchmark((prefix + "path_walk_estimate").c_str(), [d, kinds](benchmark::State &state) {
        // Read before the loop, so the queries stay out of the measured time.
        TStructureGraph graph = ReadStructureBelow(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct, kinds);
        // A piece count multiplies the quantities along a path and adds up the paths. With every
        // quantity set to 1 each path adds 1: a part under two parents with quantities 2 and 3
        // counts 2 instead of 5.
        for (auto &links : graph.Links)
            for (TWalkLink &link : links)
                link.Num = 1;
        // The sums are doubles because path counts multiply from level to level. The unit nodes
        // start at 1 for the product itself, which the loop below leaves out by starting at index
        // 1.
        double nodes = 0, unitNodes = 1;
        for (auto _ : state) {
            const std::vector<TPieceCount> paths = TotalsBelow(graph);
            nodes = 0;
            unitNodes = 1;
            for (size_t i = 1; i < paths.size(); ++i) {
                nodes += double(paths[i].Value());
                // Details, standard parts and materials have no children to ask for, so they add
                // nodes but no queries.
                if (graph.Items[i].Kind == TItemKind::CE)
                    unitNodes += double(paths[i].Value());
            }
        }
        state.counters["path_nodes"] = nodes;
        // With three paths to units below the product there are 4 unit nodes, which gives 1 + 4 *
        // 4 = 17 queries.
        state.counters["path_walk_queries"] = 1 + 4 * unitNodes;
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark((prefix + "summary_rows_in_memory").c_str(), [d, kinds](benchmark::State &state) {
        // The graph is read once, untimed, so the loop measures the work in memory alone.
        // DoNotOptimize is there because the rows are otherwise unused.
        const TStructureGraph graph = ReadStructureBelow(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct, kinds);
        for (auto _ : state)
            benchmark::DoNotOptimize(SummaryRows(graph));
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark((prefix + "entry_count").c_str(), [d](benchmark::State &state) {
        // The counted detail hangs below a unit of the deepest level, which puts it at the far end
        // of the structure.
        TEntryCount count;
        for (auto _ : state)
            count = CountEntries(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct, TItemKind::Detailes,
                                 d->structure.DeepDetail);
        state.counters["total"] = double(count.Total);
        counters(state, *d, count.Queries, count.UnitsRead);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark((prefix + "where_used").c_str(), [d](benchmark::State &state) {
        TWhereUsed used;
        for (auto _ : state)
            used = FindWhereUsed(*d->connection, TItemKind::Detailes, d->structure.DeepDetail);
        state.counters["rows"] = double(used.Rows.size());
        counters(state, *d, used.Queries, used.UnitsRead);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    // The walks above run on both sizes; what follows is for the small structure.
    if (!withPathWalk)
        return;
    benchmark::RegisterBenchmark((prefix + "path_walk_summary").c_str(), [d](benchmark::State &state) {
        TPathWalk walk;
        for (auto _ : state)
            walk = WalkEveryPath(*d->connection, TItemKind::Izdelie, d->structure.FirstProduct,
                                 {TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes, TItemKind::Materiales});
        state.counters["nodes"] = double(walk.Nodes);
        counters(state, *d, walk.Queries, 0);
    })->Unit(benchmark::kMillisecond)->Iterations(1);
}

// Replacing a detail used in `parents` units by another one: the preview
// (reading the rows and the units above both parts, and the plan with its
// totals) and the writing of every row in one transaction. The detail is put
// into that many units first; the writing runs back and forth between the
// two details, so every pass writes as many rows.
void registerReplace(TBenchDatabase &db, int parents)
{
    TBenchDatabase *d = &db;
    const std::string prefix = db.label.toStdString() + '/';
    struct TReplaceCase
    {
        int Part = 0;
        int Other = 0;
    };
    // Made when the first of these benchmarks runs, after the walks above
    // have run on the structure as generated.
    auto made = std::make_shared<std::optional<TReplaceCase>>();
    const auto prepare = [d, parents, made]() -> TReplaceCase {
        if (*made)
            return **made;
        TODBCStatement statement;
        statement.setODBCConnection(d->connection.get());
        statement.setExecuteMethod(emExecDirect);
        statement.setSQLText(QStringLiteral("SELECT Min(id), Max(id) FROM Detailes"));
        statement.Open();
        statement.First();
        const TReplaceCase c{statement.Fields(0)->AsInteger(), statement.Fields(1)->AsInteger()};
        statement.Close();
        QList<int> units;
        statement.setSQLText(QStringLiteral("SELECT id FROM CE ORDER BY id"));
        statement.Open();
        for (statement.First(); !statement.Eof() && units.size() < parents; statement.Next())
            units.append(statement.Fields(0)->AsInteger());
        statement.Close();
        for (int unit : units) {
            statement.setSQLText(
                QStringLiteral("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES (%1, %2, 2)")
                    .arg(unit)
                    .arg(c.Part));
            statement.ExecSQL();
        }
        *made = c;
        return c;
    };
    const auto plan = [d](int from, int to) {
        TReplaceEverywhere replace = TReplaceEverywhere::Read(*d->connection, TItemKind::Detailes, from);
        replace.ReadReplacement(*d->connection, TItemKind::Detailes, to);
        TReplaceChoice choice;
        choice.Factor = QStringLiteral("2");
        choice.AddToHeld = true;
        choice.Reason = QStringLiteral("bench");
        return replace.Plan(choice);
    };
    benchmark::RegisterBenchmark((prefix + "replace_preview").c_str(), [prepare, plan](benchmark::State &state) {
        const TReplaceCase c = prepare();
        TReplacePlan shown;
        for (auto _ : state)
            shown = plan(c.Part, c.Other);
        state.counters["rows"] = double(shown.Lines.size());
        state.counters["owners"] = double(shown.Totals.size());
        state.counters["refused"] = shown.Refused() ? 1 : 0;
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark((prefix + "replace_write").c_str(), [d, prepare, plan](benchmark::State &state) {
        const TReplaceCase c = prepare();
        TLinkRowWriter writer(d->structure.ConnectionString);
        bool forth = true;
        double writes = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const TReplacePlan next = forth ? plan(c.Part, c.Other) : plan(c.Other, c.Part);
            writes = double(next.Writes.size());
            state.ResumeTiming();
            ApplyReplacePlan(writer, next);
            forth = !forth;
        }
        state.counters["writes"] = writes;
    })->Unit(benchmark::kMillisecond)->Iterations(10);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchOptions options = BenchOptions(argc, argv);
    const QString &pg = options.pg;
    const TStructureShape &large = options.shape;
    std::vector<char *> &rest = options.rest;
    TStructureShape small;
    small.Items = 3000;
    small.Links = 12000;
    small.Depth = 6;
    small.Products = 3;
    small.ParentsPerUnit = 2;
    QTemporaryDir folder;
    const QString pgName = QStringLiteral("tavrel_bench_%1").arg(QCoreApplication::applicationPid());
    struct TTarget
    {
        QString label;
        TStructureShape shape;
        QString file;
        QString connection;
    };
    std::vector<TTarget> targets = {
        {QStringLiteral("SQLite/large"), large, folder.filePath(QStringLiteral("large.db")), {}},
        {QStringLiteral("SQLite/small"), small, folder.filePath(QStringLiteral("small.db")), {}},
    };
    if (!pg.isEmpty()) {
        BenchExecute(pg, QStringLiteral("CREATE DATABASE ") + pgName + QStringLiteral("_l"));
        BenchExecute(pg, QStringLiteral("CREATE DATABASE ") + pgName + QStringLiteral("_s"));
        targets.push_back({QStringLiteral("PostgreSQL/large"), large, {}, BenchWithDatabase(pg, pgName + QStringLiteral("_l"))});
        targets.push_back({QStringLiteral("PostgreSQL/small"), small, {}, BenchWithDatabase(pg, pgName + QStringLiteral("_s"))});
    }
    for (const TTarget &target : targets) {
        auto db = std::make_unique<TBenchDatabase>();
        db->label = target.label;
        db->structure = GenerateStructure(target.shape, target.file, target.connection);
        std::printf("%s: %s\n", target.label.toUtf8().constData(), db->structure.summary().toUtf8().constData());
        open(*db);
        registerWalks(*db, target.label.endsWith(QLatin1String("small")));
        if (target.label.endsWith(QLatin1String("large")))
            registerReplace(*db, 150);
        databases.push_back(std::move(db));
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    TFloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::string> labels;
    for (const TTarget &target : targets)
        labels.push_back(target.label.toStdString());
    reporter.PrintRatios(labels);
    benchmark::Shutdown();
    databases.clear();
    if (!pg.isEmpty()) {
        BenchExecute(pg, QStringLiteral("DROP DATABASE ") + pgName + QStringLiteral("_l"));
        BenchExecute(pg, QStringLiteral("DROP DATABASE ") + pgName + QStringLiteral("_s"));
    }
    return 0;
}
