// InitDatabase on a fresh database: refusal, --force, one transaction, and
// the demo structure as the program will walk it.

#include "dbtest.h"
#include "testsession.h"

#include "schema/initdb.h"
#include "model/schemanames.h"

#include <gtest/gtest.h>

#include <QSet>

#include <chrono>
#include <thread>

namespace {

// Runs InitDatabase on databases that start out empty, then inspects the result through a
// TTestSession opened afterwards. Tests on the InitDbTest fixture decide themselves when init()
// runs, so the order inside each test matters: what is planted before the call is the obstacle,
// what is queried after it is the outcome. The lock test builds its own SQLite database, because
// it needs a second connection that is writing during the run. The DemoTest cases only read:
// children() turns the link tables into a graph keyed by table name and id, and the structure test
// walks that graph for reachability and depth.
class InitDbTest : public DbTest
{
protected:
    TTestContent content() const override { return TTestContent::Empty; }

    // Both flags default to off, so a bare init() is the plain run that must refuse an existing
    // schema. An EInitDbError passes through to the test.
    TInitDbResult init(bool demo = false, bool force = false)
    {
        TInitDbOptions options;
        options.connectionString = connectionString();
        options.demo = demo;
        options.force = force;
        return InitDatabase(options);
    }

    // Reads the table names with the query for this backend and lets SchemaTablesAmong pick out
    // the schema's own, so tables a test adds under other names do not count. Only the first
    // column of each row is used.
    int schemaTablesPresent(TTestSession &session)
    {
        QStringList names;
        for (const QStringList &row : session.rows(ExistingTablesQuery(backend())))
            names.append(row.first());
        return int(SchemaTablesAmong(names).size());
    }
};

TEST_P(InitDbTest, CreatesTheSchemaInAnEmptyDatabase)
{
    const TInitDbResult result = init();
    EXPECT_EQ(result.backend, backend());
    // The schema test reaches the same number: 16 tables named one by one, and 19 item and link
    // tables.
    EXPECT_EQ(result.tables, 35);
    EXPECT_TRUE(result.replaced.isEmpty());
    TTestSession session(connectionString());
    EXPECT_EQ(schemaTablesPresent(session), 35);
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
}

TEST_P(InitDbTest, RefusesAnExistingSchemaAndLeavesItAlone)
{
    init();
    // The temporary session is destroyed at the end of this statement, so it does not overlap with
    // the second run. The row serves as a mark that must survive the refusal.
    TTestSession(connectionString()).exec("INSERT INTO Peoples (f_name) VALUES ('Иванов')");
    try {
        // Asking for the demo makes a wrongful run visible: it would put rows into Izdelie, which
        // is counted as 0 below.
        init(true);
        FAIL() << "a second run must refuse";
    } catch (const EInitDbError &error) {
        EXPECT_TRUE(error.message().contains("уже есть таблицы Tavrel")) << error.what();
        EXPECT_TRUE(error.message().contains("--force")) << error.what();
        EXPECT_FALSE(error.message().contains('\n'));
    }
    TTestSession session(connectionString());
    // Person 1 is created with the schema, so id > 1 leaves only the row inserted by this test.
    EXPECT_EQ(session.value("SELECT f_name FROM Peoples WHERE id > 1"), "Иванов");
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
}

// One table is enough to count as an existing schema, whatever its case.
TEST_P(InitDbTest, RefusesWhenOnlyOneSchemaTableExists)
{
    // PostgreSQL folds the unquoted name to lower case while SQLite keeps this spelling, so the
    // name only matches on both if case is ignored.
    TTestSession(connectionString()).exec("CREATE TABLE cE_cE_TrEe (x INTEGER)");
    EXPECT_THROW(init(), EInitDbError);
    TTestSession session(connectionString());
    EXPECT_EQ(schemaTablesPresent(session), 1);
}

TEST_P(InitDbTest, ForceDropsAndRecreates)
{
    // The demo fills the tables first. The forced run below leaves it out, so any row still in
    // Izdelie would be a leftover.
    init(true);
    TTestSession(connectionString()).exec("CREATE TABLE unrelated (x INTEGER)");
    const TInitDbResult result = init(false, true);
    // The first run made all 35 tables, so all 35 are reported as replaced; the table named
    // unrelated is not among them.
    EXPECT_EQ(result.replaced.size(), 35);
    TTestSession session(connectionString());
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
    // Only person 1, "—": nobody, the signer of what is left unsigned.
    EXPECT_EQ(session.rows("SELECT id, f_name, l_name, s_name FROM Peoples"), (QList<QStringList>{{"1", "—", "", ""}}));
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM unrelated"), 0); // other tables stay
    // Keys start afresh on new tables.
    session.exec("INSERT INTO Izdelie (cipher) VALUES ('X')");
    EXPECT_EQ(session.intValue("SELECT MAX(id) FROM Izdelie"), 1);
}

// A failure late in the run (an index name taken by a table) takes back
// everything: no schema table is left behind.
TEST_P(InitDbTest, FailureLeavesTheDatabaseAsItWas)
{
    // Tables and indexes share one namespace in SQLite and within a PostgreSQL schema, so the
    // index of this name on CE_CE_tree cannot be created.
    TTestSession(connectionString()).exec("CREATE TABLE ix_CE_CE_tree_id_child (x INTEGER)");
    try {
        init(true);
        FAIL() << "the index must collide";
    } catch (const EInitDbError &error) {
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_FALSE(error.message().contains('\n'));
    }
    TTestSession session(connectionString());
    // The blocking table is not a schema table and does not count. Zero therefore means that
    // tables created before the collision were rolled back too.
    EXPECT_EQ(schemaTablesPresent(session), 0);
}

// Another connection writing while the schema is made: the run waits for its
// write lock and then writes, instead of reading first and finding, after
// the whole busy wait, that it may no longer write.
TEST(InitDbSqlite, WaitsForAnotherWriter)
{
    TTestDatabase database(TDbBackend::SQLite, TTestContent::Empty);
    TTestSession other(database.connectionString());
    other.exec("CREATE TABLE notes (x INTEGER)");
    // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until COMMIT. It has to be in
    // place before InitDatabase starts, or there would be nothing to wait for.
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO notes VALUES (1)");
    // While InitDatabase blocks the main thread, only this thread uses the other session. The main
    // thread leaves that session alone from here on.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        other.exec("COMMIT");
    });
    TInitDbOptions options;
    options.connectionString = database.connectionString();
    // The error is kept as text and checked after join(). Leaving the scope with the thread still
    // joinable would end the whole process through std::terminate.
    QString failure;
    try {
        InitDatabase(options);
    } catch (const EInitDbError &error) {
        failure = error.message();
    }
    release.join();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    TTestSession session(database.connectionString());
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM notes"), 1);
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
}

TEST_P(InitDbTest, DemoKeysContinueAfterTheLoadedRows)
{
    init(true);
    TTestSession session(connectionString());
    for (const char *table : {"Izdelie", "CE", "Detailes", "Documents", "Standartes", "Peoples", "Type_blank"}) {
        SCOPED_TRACE(table);
        // If the largest loaded key is 5, the insert must yield 6. A key generator that did not
        // know of the loaded rows would collide with one of them or leave the maximum unchanged.
        const int before = session.intValue(QStringLiteral("SELECT MAX(id) FROM %1").arg(table));
        // Peoples has no column called named, so the finished text is patched to use f_name. For
        // the other tables the pattern does not occur and the statement stays as it is.
        session.exec(QStringLiteral("INSERT INTO %1 (named) VALUES ('new')")
                         .arg(table)
                         .replace("Peoples (named)", "Peoples (f_name)"));
        EXPECT_EQ(session.intValue(QStringLiteral("SELECT MAX(id) FROM %1").arg(table)), before + 1);
    }
}

TAVREL_DB_TEST_SUITE(InitDbTest);

// The demo as the tree and the specification will see it.
class DemoTest : public DemoDbTest
{
protected:
    // An id is unique only within its table, so an item is identified by table and id together.
    struct TNode
    {
        QString table;
        int id;
        bool operator==(const TNode &o) const { return table == o.table && id == o.id; }
    };

    // (parent table, parent id) -> children, read from every link table.
    QHash<QString, QList<TNode>> children(TTestSession &session)
    {
        // Keys have the form table:id, such as CE:7. An item without children gets no entry, and
        // looking it up with value() gives an empty list.
        QHash<QString, QList<TNode>> out;
        for (TItemKind parent : Schema::ParentKinds()) {
            for (TItemKind child : Schema::ChildKinds()) {
                const QString link = Schema::LinkTableName(parent, child);
                for (const QStringList &row : session.rows("SELECT id_parent, id_child FROM " + link))
                    out[Schema::TableName(parent) + ':' + row[0]].append({Schema::TableName(child), row[1].toInt()});
            }
        }
        return out;
    }

    // Depth in assembly units below a product, following CE_CE_tree.
    int ceDepth(const QHash<QString, QList<TNode>> &tree, const QString &key, int guard = 0)
    {
        // Zero stands for an item with no units below it. For a product holding unit A, which
        // holds unit B, B returns 0, A returns 1 and the product 2.
        int deepest = 0;
        for (const TNode &child : tree.value(key)) {
            // The guard ends the recursion on cyclic data: no path is followed for more than 50
            // levels, so a cycle yields 50 instead of exhausting the stack.
            if (child.table == "CE" && guard < 50)
                deepest = std::max(deepest, 1 + ceDepth(tree, "CE:" + QString::number(child.id), guard + 1));
        }
        return deepest;
    }
};

TEST_P(DemoTest, EveryLinkJoinsExistingItems)
{
    TTestSession session(connectionString());
    for (TItemKind parent : Schema::ParentKinds()) {
        for (TItemKind child : Schema::ChildKinds()) {
            const QString link = Schema::LinkTableName(parent, child);
            SCOPED_TRACE(link.toStdString());
            const int all = session.intValue("SELECT COUNT(*) FROM " + link);
            // With unique ids the join gives at most one row per link. A link whose parent or
            // child is missing, or whose num is below 1, drops out and makes this count smaller
            // than the full one.
            const int joined = session.intValue(QStringLiteral("SELECT COUNT(*) FROM %1 T, %2 P, %3 C WHERE "
                                                               "P.id = T.id_parent AND C.id = T.id_child AND num >= 1")
                                                    .arg(link, Schema::TableName(parent), Schema::TableName(child)));
            EXPECT_EQ(joined, all);
            // Equal ids mean a self-reference only where parent and child come from the same
            // table, which is CE_CE_tree. For the other link tables the condition 1 = 0 switches
            // the check off.
            EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM " + link + " WHERE id_parent = id_child AND "
                                       + (link == "CE_CE_tree" ? "1 = 1" : "1 = 0")),
                      0);
        }
    }
}

TEST_P(DemoTest, IsAConnectedStructureFourAssemblyLevelsDeepWithSharedUnits)
{
    TTestSession session(connectionString());
    const auto tree = children(session);

    // Every item hangs below a product (documentation, parts and units alike).
    QSet<QString> reached;
    // Used as a stack, starting with the products. An item is pushed only when first reached, so
    // shared units are expanded once and a cycle cannot keep the loop running.
    QList<QString> todo;
    for (const QStringList &row : session.rows("SELECT id FROM Izdelie"))
        todo.append("Izdelie:" + row[0]);
    EXPECT_GE(todo.size(), 2);
    EXPECT_LE(todo.size(), 3);
    while (!todo.isEmpty()) {
        const QString key = todo.takeLast();
        for (const TNode &child : tree.value(key)) {
            const QString childKey = child.table + ':' + QString::number(child.id);
            if (!reached.contains(childKey)) {
                reached.insert(childKey);
                todo.append(childKey);
            }
        }
    }
    // Reads the item tables themselves, not the links, so an item that no link mentions is found
    // as well. Products are the starting points and are not checked here.
    for (TItemKind kind : Schema::ChildKinds()) {
        const QString table = Schema::TableName(kind);
        for (const QStringList &row : session.rows("SELECT id FROM " + table))
            EXPECT_TRUE(reached.contains(table + ':' + row[0])) << (table + ' ' + row[0]).toStdString();
    }

    int deepest = 0;
    for (const QStringList &row : session.rows("SELECT id FROM Izdelie"))
        deepest = std::max(deepest, ceDepth(tree, "Izdelie:" + row[0]));
    EXPECT_GE(deepest, 4);

    // A unit used by two assembly units, and one used by two products.
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM (SELECT id_child FROM CE_CE_tree GROUP BY id_child "
                               "HAVING COUNT(DISTINCT id_parent) > 1) shared"),
              1);
    // DISTINCT matters: the same product linking a unit twice would otherwise pass for two
    // products sharing it.
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM (SELECT id_child FROM Izdelie_CE_tree GROUP BY id_child "
                               "HAVING COUNT(DISTINCT id_parent) > 1) shared"),
              1);
}

TEST_P(DemoTest, ProductsAndUnitsHaveTheirAssemblyDrawing)
{
    TTestSession session(connectionString());
    for (TItemKind kind : Schema::ParentKinds()) {
        const QString table = Schema::TableName(kind);
        const QString link = Schema::LinkTableName(kind, TItemKind::Documents);
        SCOPED_TRACE(table.toStdString());
        const int items = session.intValue("SELECT COUNT(*) FROM " + table);
        // Without this, an empty table would pass the comparison below as 0 equal to 0.
        EXPECT_GT(items, 0);
        // The drawing carries the cipher of its item with СБ appended: ВТР.111.100 needs
        // ВТР.111.100СБ. It must also be linked to that very item with num 1.
        const int drawings = session.intValue(
            QStringLiteral("SELECT COUNT(*) FROM %1 I, %2 T, Documents D WHERE T.id_parent = I.id AND "
                           "D.id = T.id_child AND T.num = 1 AND D.named = 'Сборочный чертеж' AND "
                           "D.cipher = I.cipher || 'СБ'")
                .arg(table, link));
        EXPECT_EQ(drawings, items);
    }
}

TEST_P(DemoTest, MarkingsPeopleAndDictionaries)
{
    TTestSession session(connectionString());
    for (const char *table : {"Standartes", "Materiales"}) {
        EXPECT_GT(session.intValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
        // Counts the rows that break the rule: these two kinds are marked by their name alone, so
        // the cipher is empty and the name is not.
        EXPECT_EQ(session.intValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cipher <> '' OR named = ''").arg(table)),
                  0)
            << table;
    }
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Standartes WHERE named = 'Болт М10-6gx40.58.019 ГОСТ 7798-70'"),
              1);
    EXPECT_EQ(session.intValue(
                  "SELECT COUNT(*) FROM Materiales WHERE named = 'Круг 40 ГОСТ 2590-2006 / Ст45 ГОСТ 1050-2013'"),
              1);
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM Shoping"), 1);
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM Detailes"), 1);
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM Peoples"), 5);
    EXPECT_EQ(session.value("SELECT f_name FROM Peoples WHERE id = 1"), "—");
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM Type_blank"), 1);
    EXPECT_GE(session.intValue("SELECT COUNT(*) FROM storage"), 2);
    // Full-kind rows name existing people in all four signer columns.
    for (const char *table : {"Izdelie", "CE", "Detailes", "Documents"}) {
        for (const char *column : {"author", "auditor", "checker", "supervisor"}) {
            EXPECT_EQ(session.intValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 NOT IN (SELECT id FROM Peoples)")
                                           .arg(table, column)),
                      0)
                << table << '.' << column;
        }
    }
}

// The children query of the tree, as the program builds it, on the demo.
TEST_P(DemoTest, ChildrenQueryListsAUnitsSpecification)
{
    TTestSession session(connectionString());
    // Looked up by cipher, so the test does not depend on which key the unit received.
    const QString ceId = session.value("SELECT id FROM CE WHERE cipher = 'ВТР.111.100'");
    // ORDER BY 11 means the eleventh output column, T.position. Counted from zero that is index 10
    // in the rows, and the name is index 2; adding or moving a column shifts all three numbers.
    const QList<QStringList> rows = session.rows(
        "SELECT L.id as id, L.cipher, L.named,'Detailes' as TableName,T.id as id_tree, T.id_parent, T.id_child, "
        "T.num,L.format, T.zone, T.position, L.description,'CE_Detailes_tree' as TreeTableName FROM Detailes L,"
        "CE_Detailes_tree T WHERE T.id_parent = "
        + ceId + " AND L.id = T.id_child ORDER BY 11");
    // ASSERT stops the test here, since the lines below index into the first row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][2], "Кольцо неподвижное");
    EXPECT_EQ(rows[0][10], "2"); // position 1 is the spring unit, an assembly unit
}

TAVREL_DB_TEST_SUITE(DemoTest);

} // namespace
