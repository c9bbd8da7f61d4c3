// tavrel-initdb --upgrade: the side tables added to a database made before
// them, in one transaction, harmlessly twice; new databases have them at once.

#include "dbtest.h"
#include "testsession.h"

#include "schema/initdb.h"
#include "schema/sidetables.h"

#include "programrun.h"

#include "db/sqlitedatasource.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Drives InitDatabase() with and without the upgrade option, then reads the table names and row
// counts back through separate sessions. A database of an older program is imitated by creating
// the present schema first and then dropping or rebuilding side tables, so run(false) has to come
// before the drops and run(true) after them. The database is the only state carried from one step
// to the next. The tests outside the fixture start the built program instead and check its exit
// code and its exact messages.
class UpgradeTest : public DbTest
{
protected:
    // Starts without the schema, so a test creates it with its own run(false). The refusal test
    // needs this: its first upgrade has to meet a database with no tables.
    TTestContent content() const override { return TTestContent::Empty; }

    // Fills fresh options on each call, so upgrade and demo never leak into the next run. Both can
    // be set together, which the refusal test uses.
    TInitDbResult run(bool upgrade, bool demo = false)
    {
        TInitDbOptions options;
        options.connectionString = connectionString();
        options.upgrade = upgrade;
        options.demo = demo;
        return InitDatabase(options);
    }
    // Asks the catalogue through a new session and keeps only the side tables. The callers compare
    // the result as a QStringList, so the order counts as well as the names.
    QStringList sideTables()
    {
        TTestSession session(connectionString());
        QStringList names;
        for (const QStringList &row : session.rows(ExistingTablesQuery(backend())))
            names.append(row.first());
        return SideTablesAmong(names);
    }
};

TEST_P(UpgradeTest, ANewDatabaseHasTheSideTables)
{
    run(false);
    EXPECT_EQ(sideTables(), SideTableNames());
    // The names are spelled out here because a table lost from SideTableNames() and from the
    // created schema alike would still pass the comparison above.
    EXPECT_EQ(sideTables(), (QStringList{"tavrel_journal", "tavrel_editing", "tavrel_import_mappings", "tavrel_version",
                                         "tavrel_version_item", "tavrel_version_link"}));
}

TEST_P(UpgradeTest, AddsWhatIsMissingOnceAndKeepsEverythingElse)
{
    // The demo content supplies the three Izdelie rows counted below, which show that an upgrade
    // leaves the other tables alone.
    run(false, true);
    TTestSession(connectionString()).exec("DROP TABLE tavrel_journal"); // a database of an older program
    TTestSession(connectionString()).exec("DROP TABLE tavrel_editing");
    const TInitDbResult first = run(true);
    EXPECT_TRUE(first.upgrade);
    // Exactly the two dropped tables are reported; the four that stayed must not be listed.
    EXPECT_EQ(first.sideTablesAdded, (QStringList{"tavrel_journal", "tavrel_editing"}));
    EXPECT_TRUE(first.summary().contains("обновлена: добавлено tavrel_journal, tavrel_editing"))
        << first.summary().toStdString();
    EXPECT_EQ(sideTables(), SideTableNames());
    TTestSession session(connectionString());
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 3);
    // A row put in between the two upgrades: had the second run made the journal anew, the count
    // below would be 0 and not 1.
    session.exec("INSERT INTO tavrel_journal (changed_at, table_name, row_id, action) "
                 "VALUES ('2026-01-01T00:00:00.000Z', 'Izdelie', 1, 'update')");

    const TInitDbResult second = run(true);
    EXPECT_TRUE(second.sideTablesAdded.isEmpty());
    EXPECT_TRUE(second.summary().contains("ничего не изменено")) << second.summary().toStdString();
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM tavrel_journal"), 1);
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 3);
}

// The journal's first version had no column reason: the upgrade adds it and
// keeps the rows, harmlessly twice.
TEST_P(UpgradeTest, AJournalWithoutTheReasonGetsIt)
{
    run(false);
    TTestSession session(connectionString());
    // Derives the old shape from the present CREATE statement, which relies on the journal being
    // the first statement in the list.
    QString firstVersion = CreateSideTableStatements(backend()).first();
    // QString::remove() does nothing when the text is absent. Without this check a changed column
    // definition would leave the new shape in place, and the test would pass without trying the
    // old one.
    ASSERT_TRUE(firstVersion.contains(", reason VARCHAR(1024) DEFAULT ''"));
    firstVersion.remove(", reason VARCHAR(1024) DEFAULT ''");
    session.exec("DROP TABLE tavrel_journal");
    session.exec(firstVersion);
    session.exec("INSERT INTO tavrel_journal (changed_at, table_name, row_id, action) "
                 "VALUES ('2026-01-01T00:00:00.000Z', 'Izdelie', 1, 'update')");
    // Pass 0 meets the table without the column, pass 1 the table that has it already; after both,
    // the one row is there with an empty reason.
    for (int pass = 0; pass < 2; ++pass) {
        run(true);
        EXPECT_EQ(session.value("SELECT reason FROM tavrel_journal"), QString("")) << pass;
        EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM tavrel_journal"), 1) << pass;
    }
}

// A database upgraded by a program that knew the journal alone gets the
// editing marks beside it; its journal keeps its rows.
TEST_P(UpgradeTest, AddsTheEditingMarksBesideAJournalThatIsThere)
{
    run(false);
    TTestSession session(connectionString());
    session.exec("DROP TABLE tavrel_editing");
    session.exec("INSERT INTO tavrel_journal (changed_at, table_name, row_id, action) "
                 "VALUES ('2026-01-01T00:00:00.000Z', 'Izdelie', 1, 'update')");
    EXPECT_EQ(run(true).sideTablesAdded, QStringList{"tavrel_editing"});
    EXPECT_EQ(sideTables(), SideTableNames());
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM tavrel_journal"), 1);
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM tavrel_editing"), 0);
}

TEST_P(UpgradeTest, RefusesADatabaseWithoutTheSchemaAndOtherOptions)
{
    // The database is still empty: the upgrade has to throw and not create the schema itself, and
    // the next line checks that no side table was left behind.
    EXPECT_THROW(run(true), EInitDbError);
    EXPECT_TRUE(sideTables().isEmpty());
    run(false);
    // The schema exists now, so a plain upgrade would be accepted; what is refused is demo content
    // together with the upgrade.
    EXPECT_THROW(run(true, true), EInitDbError);
}

// A database with the journal alone (before the fixed versions) gets the
// tables of the versions and keeps its journal.
TEST_P(UpgradeTest, AddsTheTablesOfTheVersionsBesideAnOlderJournal)
{
    run(false);
    TTestSession session(connectionString());
    session.exec("INSERT INTO tavrel_journal (changed_at, table_name, row_id, action) VALUES ('t', 'CE', 1, 'insert')");
    // Dropped in the reverse of the order in which the upgrade reports adding them, so the table
    // made last goes first.
    for (const char *table : {"tavrel_version_link", "tavrel_version_item", "tavrel_version"})
        session.exec(QStringLiteral("DROP TABLE ") + QLatin1String(table));
    const TInitDbResult result = run(true);
    EXPECT_EQ(result.sideTablesAdded, QStringList({"tavrel_version", "tavrel_version_item", "tavrel_version_link"}));
    EXPECT_EQ(sideTables(), SideTableNames());
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM tavrel_journal"), 1);
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM tavrel_version"), 0);
}

// A journal table of another shape (without parent_id) makes the second
// index fail: the first one, made before it, is taken back.
TEST_P(UpgradeTest, AFailureLeavesTheDatabaseAsItWas)
{
    run(false);
    TTestSession session(connectionString());
    // Dropping the table takes its indexes along, so an index counted at the end could only come
    // from the failed upgrade.
    session.exec("DROP TABLE tavrel_journal");
    session.exec("CREATE TABLE tavrel_journal (seq INTEGER, table_name VARCHAR(64), row_id INTEGER)");
    try {
        run(true);
        // FAIL() returns from the test and does not throw, so the handler below cannot swallow it.
        // An exception of another type is not caught there and fails the test too.
        FAIL() << "the index on parent_id must fail";
    } catch (const EInitDbError &error) {
        // The message has to stay on one line, even though it stems from a database error.
        EXPECT_FALSE(error.message().contains('\n'));
    }
    // The two databases list their indexes in different catalogues; either query counts those
    // whose names begin like the journal's.
    const QString indexes = backend() == TDbBackend::SQLite
                                ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix_tavrel_journal%'"
                                : "SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_tavrel_journal%'";
    EXPECT_EQ(session.intValue(indexes), 0);
}

TAVREL_DB_TEST_SUITE(UpgradeTest);

TEST(InitDbCommandLine, UpgradesASqliteFileTwice)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("old.db");
    ASSERT_EQ(RunProgram(QStringLiteral(TAVREL_INITDB_EXE), {"--sqlite", file, "--demo"}).exitCode, 0);
    // The temporary session ends with this statement, before the program opens the same file.
    TTestSession(SqliteConnectionString(file)).exec("DROP TABLE tavrel_journal");
    TRun r = RunProgram(QStringLiteral(TAVREL_INITDB_EXE), {"--sqlite", file, "--upgrade"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The whole output is compared, line end included, so a further line on standard output would
    // fail the test.
    EXPECT_EQ(r.out, "база данных SQLite обновлена: добавлено tavrel_journal\n");
    r = RunProgram(QStringLiteral(TAVREL_INITDB_EXE), {"--sqlite", file, "--upgrade"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "база данных SQLite: дополнительные таблицы уже есть; ничего не изменено\n");
    EXPECT_EQ(TTestSession(SqliteConnectionString(file)).intValue("SELECT COUNT(*) FROM tavrel_journal"), 0);
    // A missing file must give exit code 1 and a message on the error stream, not a new database.
    r = RunProgram(QStringLiteral(TAVREL_INITDB_EXE), {"--sqlite", dir.filePath("missing.db"), "--upgrade"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("обновлять нечего")) << r.err.toStdString();
}

TEST(InitDbCommandLine, UpgradesAPostgresDatabase)
{
    // Without a server the test is skipped, not failed.
    if (!TTestDatabase::postgresAvailable())
        GTEST_SKIP() << kNoPostgresNote;
    // This database comes with the schema already, so dropping the journal is enough to make it an
    // older one.
    TTestDatabase database(TDbBackend::PostgreSQL, TTestContent::Schema);
    TTestSession(database.connectionString()).exec("DROP TABLE tavrel_journal");
    const TRun r = RunProgram(QStringLiteral(TAVREL_INITDB_EXE), {"--odbc", database.connectionString(), "--upgrade"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "база данных PostgreSQL обновлена: добавлено tavrel_journal\n");
    EXPECT_EQ(TTestSession(database.connectionString()).intValue("SELECT COUNT(*) FROM tavrel_journal"), 0);
}

} // namespace
