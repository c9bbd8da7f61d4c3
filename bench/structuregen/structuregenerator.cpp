/*
 * Fills a newly created database with a random product structure. GenerateStructure has
 * ShapeProblem judge the counts of plannedCounts, lets InitDatabase create the tables, then
 * inserts items, unit links and part links in that order through TBatchInsert, inside one
 * transaction. One random generator feeds all choices, so adding or moving a draw changes what is
 * drawn after it for the same seed. made.Links grows with each link row, and the number left for
 * the parts is worked out from it.
 */
#include "structuregenerator.h"

#include "schema/initdb.h"

#include "model/schemanames.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// INSERTs of many rows each, sent when a batch is full and by finish(). A
// batch that is not finished (a statement failed, an error unwinds) is
// dropped: after a failure nothing more is written.
class TBatchInsert
{
public:
    TBatchInsert(TODBCStatement &statement, const QString &head) : m_statement(statement), m_head(head) {}

    // 2500 rows go out as two statements of 1000 from here and one of 500 from the closing
    // finish().
    void row(const QString &values)
    {
        m_rows.append(values);
        if (m_rows.size() == 1000)
            finish();
    }
    void finish()
    {
        if (m_rows.isEmpty())
            return;
        const QString sql = m_head + m_rows.join(u',');
        // Emptied before executing, so a statement that throws leaves no rows behind to be sent
        // again.
        m_rows.clear();
        m_statement.setSQLText(sql);
        m_statement.ExecSQL();
    }

private:
    TODBCStatement &m_statement;
    QString m_head;
    QStringList m_rows;
};

// Quotes inside the value are not doubled, so it must contain none; the callers pass fixed names
// and numbers.
QString text(const QString &value)
{
    return u'\'' + value + u'\'';
}

} // namespace

QString TGeneratedStructure::summary() const
{
    return QStringLiteral("%1 products, %2 assembly units, %3 details, %4 standard parts, %5 materials, %6 links")
        .arg(Products)
        .arg(Units)
        .arg(Details)
        .arg(Standards)
        .arg(Materials)
        .arg(Links);
}

namespace {

// How many items of each kind a shape makes.
TGeneratedStructure plannedCounts(const TStructureShape &shape)
{
    TGeneratedStructure made;
    made.Products = std::max(1, shape.Products);
    // With the defaults, 50000 - 10 - 10000 leaves 39990 parts and so 10000 units: 19995 details,
    // 7998 standard parts and, as the remainder, 11997 materials. In a small shape the lower
    // limits can push the sum above Items, which ShapeProblem then refuses.
    const int parts = std::max(3, shape.Items - made.Products - int(shape.Items * shape.UnitShare));
    made.Units = std::max(1, shape.Items - made.Products - parts);
    made.Details = parts / 2;
    made.Standards = parts / 5;
    made.Materials = parts - made.Details - made.Standards;
    return made;
}

} // namespace

QString ShapeProblem(const TStructureShape &shape)
{
    const TGeneratedStructure made = plannedCounts(shape);
    const int unitLevels = std::max(1, shape.Depth - 2);
    if (shape.Depth < 3)
        return QStringLiteral("--depth must be at least 3: products, assembly units and parts");
    if (made.Products + made.Units + made.Details + made.Standards + made.Materials > shape.Items
        || made.Units < unitLevels)
        return QStringLiteral("%1 items cannot fill %2 levels: %3 products, one assembly unit on each of the %4 "
                              "levels of units and three parts need more")
            .arg(shape.Items)
            .arg(shape.Depth)
            .arg(made.Products)
            .arg(unitLevels);
    // Compared as double because units times parents can exceed an int and the mean may be a
    // fraction.
    if (double(made.Units) * shape.ParentsPerUnit > double(shape.Links))
        return QStringLiteral("%1 assembly units with %2 parents each need more links than --links %3")
            .arg(made.Units)
            .arg(shape.ParentsPerUnit)
            .arg(shape.Links);
    return QString();
}

TGeneratedStructure GenerateStructure(const TStructureShape &shape, const QString &sqliteFile,
                                      const QString &connectionString)
{
    // Checked before InitDatabase, which runs with force set, so an impossible shape leaves the
    // existing data alone.
    const QString problem = ShapeProblem(shape);
    if (!problem.isEmpty())
        throw EInitDbError(problem);
    TInitDbOptions options;
    options.sqliteFile = sqliteFile;
    options.connectionString = connectionString;
    options.force = true;
    const TInitDbResult created = InitDatabase(options);

    TGeneratedStructure made = plannedCounts(shape);
    made.ConnectionString = created.connectionString;
    const int parts = made.Details + made.Standards + made.Materials;
    const int unitLevels = std::max(1, shape.Depth - 2);

    std::mt19937 random(shape.Seed);
    const auto below = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // With MaxQuantity 4 this is 2 plus 0 to 2; with 2 or less it is 2.
    const auto quantity = [&] { return 2 + below(std::max(1, shape.MaxQuantity - 1)); };

    TODBCEnvironment environment;
    TODBCConnection connection;
    connection.setODBCEnvironment(&environment);
    connection.setConnectionMethod(cmDriverConnect);
    connection.setConnectionString(created.connectionString);
    connection.Connect();
    // The inserts from here on form one transaction, ended by Commit or Rollback below. The tables
    // from InitDatabase are outside it and stay after a rollback.
    connection.setAutoCommit(acAutoCommit_Off);
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setExecuteMethod(emExecDirect);
    try {
        const auto items = [&](TItemKind kind, int count, const QString &prefix, const QString &name) {
            TBatchInsert insert(statement, QStringLiteral("INSERT INTO ") + Schema::TableName(kind)
                                               + QStringLiteral(" (id, cipher, named, description) VALUES "));
            // These kinds get an empty cipher and carry the number in the name: standard part 7 is
            // "Болт М 7", while unit 7 has the cipher "СБ.7" and the plain name.
            const bool marking = kind == TItemKind::Standartes || kind == TItemKind::Materiales;
            for (int id = 1; id <= count; ++id) {
                const QString key = prefix + QString::number(id);
                insert.row(QStringLiteral("(%1, %2, %3, '')")
                               .arg(id)
                               .arg(text(marking ? QString() : key), text(marking ? name + u' ' + key : name)));
            }
            insert.finish();
        };
        items(TItemKind::Izdelie, made.Products, QStringLiteral("ИЗД."), QStringLiteral("Изделие"));
        items(TItemKind::CE, made.Units, QStringLiteral("СБ."), QStringLiteral("Сборочная единица"));
        items(TItemKind::Detailes, made.Details, QStringLiteral("ДТ."), QStringLiteral("Деталь"));
        items(TItemKind::Standartes, made.Standards, QString(), QStringLiteral("Болт М"));
        items(TItemKind::Materiales, made.Materials, QString(), QStringLiteral("Сталь"));

        // Units on their levels; each one has parents on the level above
        // (products above the first level).
        std::vector<std::vector<int>> levels(static_cast<size_t>(unitLevels));
        // Spreads the units evenly: with 10000 units on 8 levels, unit 1250 gives 1249 * 8 / 10000
        // = 0 and unit 1251 gives 1. ShapeProblem ensured at least as many units as levels, so no
        // level is empty, which the picks from above and levels.back().front() rely on.
        for (int id = 1; id <= made.Units; ++id)
            levels[size_t((id - 1) * unitLevels / made.Units)].push_back(id);
        // A draw from 1 to 2m - 1 has the mean m, so 3 parents give 1 to 5. The bound is cut to a
        // whole number, so 2.25 acts as 2.
        const int maxParents = std::max(1, int(2 * shape.ParentsPerUnit - 1));
        {
            TBatchInsert top(statement, QStringLiteral("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES "));
            TBatchInsert inner(statement, QStringLiteral("INSERT INTO CE_CE_tree (id_parent, id_child, num) VALUES "));
            for (size_t level = 0; level < levels.size(); ++level)
                for (int unit : levels[level]) {
                    const int parents = 1 + below(maxParents);
                    // Parents are drawn independently, so one can come up twice and give two rows.
                    for (int p = 0; p < parents; ++p) {
                        const QString row = QStringLiteral("(%1, %2, %3)");
                        if (level == 0) {
                            top.row(row.arg(1 + below(made.Products)).arg(unit).arg(quantity()));
                        } else {
                            const std::vector<int> &above = levels[level - 1];
                            inner.row(row.arg(above[size_t(below(int(above.size())))]).arg(unit).arg(quantity()));
                        }
                        ++made.Links;
                    }
                }
            top.finish();
            inner.finish();
        }
        // Parts: each one below a unit at least once, the other links at random.
        struct TPartKind
        {
            TItemKind kind;
            int count;
        };
        const TPartKind kinds[] = {{TItemKind::Detailes, made.Details},
                                   {TItemKind::Standartes, made.Standards},
                                   {TItemKind::Materiales, made.Materials}};
        // Leaves at least one link per part even when the unit links took more than expected; the
        // total can then exceed shape.Links.
        const int partLinks = std::max(parts, shape.Links - made.Links);
        for (const TPartKind &kind : kinds) {
            TBatchInsert insert(statement, QStringLiteral("INSERT INTO ") + Schema::LinkTableName(TItemKind::CE, kind.kind)
                                               + QStringLiteral(" (id_parent, id_child, num) VALUES "));
            // Multiplied in 64 bits, since 170000 links times 19995 details is past the int range.
            // As partLinks is at least parts, a kind gets no fewer links than it has items; a kind
            // without items gets none, so below(0) is not called for it.
            const int links = int(qint64(partLinks) * kind.count / parts);
            for (int i = 0; i < links; ++i) {
                const int part = i < kind.count ? i + 1 : 1 + below(kind.count);
                insert.row(QStringLiteral("(%1, %2, %3)").arg(1 + below(made.Units)).arg(part).arg(quantity()));
                ++made.Links;
            }
            insert.finish();
        }
        // A detail under a unit of the deepest level.
        made.DeepDetail = made.Details;
        // An extra link beyond the computed number, so that this detail hangs below the deepest
        // units whatever the random links were.
        statement.setSQLText(QStringLiteral("INSERT INTO CE_Detailes_tree (id_parent, id_child, num) VALUES (%1, %2, 2)")
                                 .arg(levels.back().front())
                                 .arg(made.DeepDetail));
        statement.ExecSQL();
        ++made.Links;

        // Rows inserted with explicit ids do not advance a PostgreSQL sequence, so later inserts
        // would collide. With false as the third argument the next id is exactly the value set: 11
        // after 10 products, 1 for an empty table.
        if (created.backend == TDbBackend::PostgreSQL) {
            QStringList tables = Schema::LinkTableNames();
            for (TItemKind kind : Schema::AllKinds())
                tables.append(Schema::TableName(kind));
            for (const QString &table : tables) {
                statement.setSQLText(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                                    "(SELECT COALESCE(MAX(id), 0) + 1 FROM %1), false)")
                                         .arg(table));
                statement.Open();
                statement.Close();
            }
        }
        statement.Commit();
    } catch (...) {
        try {
            statement.Rollback();
        } catch (const EODBCException &) {
            // The first error is the one to report.
        }
        throw;
    }
    if (created.backend == TDbBackend::PostgreSQL) {
        // ANALYZE gives the planner statistics of the filled tables; with autocommit still off
        // they would wait for another commit.
        connection.setAutoCommit(acAutoCommit_On);
        statement.setSQLText(QStringLiteral("ANALYZE"));
        statement.ExecSQL();
    }
    return made;
}
