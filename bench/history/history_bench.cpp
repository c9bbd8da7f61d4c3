// Comparing two products of the large generated structure (both read whole,
// then compared over all levels with their summary totals), against the
// summary statements of the same two products; the comparison alone of two
// structures read beforehand; and reading one product's structure whole, as
// the comparison and the structure of the past read it.
//
//   history_bench [--pg="CONNECTION STRING"] [--items=N] [--links=N] [benchmark flags]
//
// SQLite always (a file in a temporary folder); PostgreSQL when --pg names a
// maintenance database (or TAVREL_TEST_PG is set): a database of its own is
// created there and dropped at the end.

#include "benchconnection.h"
#include "structuregenerator.h"

#include "history/paststructure.h"
#include "history/structurecompare.h"

#include "reports/summarystatement.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TBenchDatabase
{
    QString label;
    TGeneratedStructure structure;
    std::unique_ptr<TODBCEnvironment> environment;
    std::unique_ptr<TODBCConnection> connection;
};

std::vector<std::unique_ptr<TBenchDatabase>> databases;

void registerCompare(TBenchDatabase &db)
{
    TBenchDatabase *d = &db;
    const std::string prefix = db.label.toStdString() + '/';
    const int first = d->structure.FirstProduct;
    const int second = first + 1;
    benchmark::RegisterBenchmark((prefix + "two_summary_statements").c_str(), [d, first, second](benchmark::State &state) {
        qsizetype rows = 0;
        for (auto _ : state)
            rows = BuildSummaryStatement(*d->connection, TItemKind::Izdelie, first).Rows.size()
                   + BuildSummaryStatement(*d->connection, TItemKind::Izdelie, second).Rows.size();
        state.counters["rows"] = double(rows);
        state.counters["links"] = d->structure.Links;
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark((prefix + "compare_two_products").c_str(), [d, first, second](benchmark::State &state) {
        size_t units = 0;
        qsizetype differences = 0;
        for (auto _ : state) {
            const TStructureComparison c = CompareStructures(ReadStructureNow(*d->connection, TItemKind::Izdelie, first),
                                                             ReadStructureNow(*d->connection, TItemKind::Izdelie, second));
            units = c.Units.size();
            differences = CompareLines(c).size();
        }
        state.counters["unit_pairs"] = double(units);
        state.counters["differences"] = double(differences);
        state.counters["links"] = d->structure.Links;
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    // The comparison alone, the two structures read once beforehand.
    benchmark::RegisterBenchmark((prefix + "compare_structures_read").c_str(), [d, first, second](benchmark::State &state) {
        const TPastStructure a = ReadStructureNow(*d->connection, TItemKind::Izdelie, first);
        const TPastStructure b = ReadStructureNow(*d->connection, TItemKind::Izdelie, second);
        qsizetype differences = 0;
        for (auto _ : state)
            differences = CompareLines(CompareStructures(a, b)).size();
        state.counters["differences"] = double(differences);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark((prefix + "read_structure_now").c_str(), [d, first](benchmark::State &state) {
        size_t items = 0;
        for (auto _ : state)
            items = ReadStructureNow(*d->connection, TItemKind::Izdelie, first).Items.size();
        state.counters["items"] = double(items);
    })->Unit(benchmark::kMillisecond)->MinTime(2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TBenchOptions options = BenchOptions(argc, argv);
    const QString &pg = options.pg;
    const TStructureShape &large = options.shape;
    std::vector<char *> &rest = options.rest;
    QTemporaryDir folder;
    const QString pgName = QStringLiteral("tavrel_hbench_%1").arg(QCoreApplication::applicationPid());
    struct TTarget
    {
        QString label;
        QString file;
        QString connection;
    };
    std::vector<TTarget> targets = {{QStringLiteral("SQLite"), folder.filePath(QStringLiteral("large.db")), {}}};
    if (!pg.isEmpty()) {
        BenchExecute(pg, QStringLiteral("CREATE DATABASE ") + pgName);
        targets.push_back({QStringLiteral("PostgreSQL"), {}, BenchWithDatabase(pg, pgName)});
    }
    for (const TTarget &target : targets) {
        auto db = std::make_unique<TBenchDatabase>();
        db->label = target.label;
        db->structure = GenerateStructure(large, target.file, target.connection);
        std::printf("%s: %s\n", target.label.toUtf8().constData(), db->structure.summary().toUtf8().constData());
        db->environment = std::make_unique<TODBCEnvironment>();
        db->connection = BenchConnect(*db->environment, db->structure.ConnectionString);
        registerCompare(*db);
        databases.push_back(std::move(db));
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    databases.clear();
    if (!pg.isEmpty())
        BenchExecute(pg, QStringLiteral("DROP DATABASE ") + pgName);
    return 0;
}
