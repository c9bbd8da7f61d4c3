// tavrel-genstructure: the shapes it refuses, and a failed statement that
// ends the run with its own error and leaves nothing written.

#include "testdatabase.h"
#include "testsession.h"

#include "db/odbcinstaller.h"
#include "model/schemanames.h"

#include "programrun.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TRun generate(const QStringList &arguments)
{
    return RunProgram(QStringLiteral(TAVREL_GENSTRUCTURE_EXE), arguments, 120000);
}

TEST(GenStructure, RefusesShapesItCannotMake)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("g.db");
    const QList<QStringList> shapes = {
        {"--items", "10", "--depth", "10"}, // a level without a unit
        {"--items", "1e30"},
        {"--items", "99999999999"},
        {"--items", "abc"},
        {"--parents", "1e6"},               // more links than asked for, without end
        {"--parents", "0.5"},
        {"--depth", "2"},
        {"--links", "0"},
        {"--seed", "-1"},
        {"--products", "100", "--items", "100"},
    };
    for (const QStringList &shape : shapes) {
        const TRun r = generate(QStringList{"--sqlite", file} + shape);
        EXPECT_EQ(r.exitCode, 2) << shape.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("tavrel-genstructure: ")) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file)) << shape.join(' ').toStdString();
    }
    const TRun made = generate({"--sqlite", file, "--items", "200", "--links", "600", "--depth", "6"});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
}

// A check the database adds to a link table as soon as the generator
// creates it: the first batch of links into details fails. The run ends
// with that error, the batch is not sent again and nothing of the structure
// is committed.
TEST(GenStructure, AFailedStatementEndsTheRunWithItsErrorAndWritesNothing)
{
    if (!TTestDatabase::postgresAvailable())
        GTEST_SKIP() << "PostgreSQL not tested: set TAVREL_TEST_PG";
    TTestDatabase database(TDbBackend::PostgreSQL, TTestContent::Empty);
    // Through psql: the ODBC layer cuts a batch at its semicolons.
    const TDataSourceAttributes server = SplitConnectionString(database.connectionString());
    const TRun psql = RunProgram(QStringLiteral("psql"),
                                 {"-v", "ON_ERROR_STOP=1", "-h", ConnectionStringValue(server, "Servername"), "-p",
                                  ConnectionStringValue(server, "Port"), "-U", ConnectionStringValue(server, "Username"),
                                  "-d", database.name(), "-c",
                                  "CREATE FUNCTION refuse_details() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "IF to_regclass('ce_detailes_tree') IS NOT NULL AND NOT EXISTS "
                                  "(SELECT 1 FROM pg_constraint WHERE conname = 'no_details_below_units') THEN "
                                  "ALTER TABLE ce_detailes_tree ADD CONSTRAINT no_details_below_units "
                                  "CHECK (id_child < 0); END IF; END $$",
                                  "-c", "CREATE EVENT TRIGGER refuse_details ON ddl_command_end "
                                  "EXECUTE FUNCTION refuse_details()"});
    ASSERT_EQ(psql.exitCode, 0) << psql.err.toStdString();
    const TRun r = generate({"--odbc", database.connectionString(), "--items", "3000", "--links", "9000"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no_details_below_units")) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();

    TTestSession session(database.connectionString());
    QStringList tables = Schema::LinkTableNames();
    for (TItemKind kind : Schema::AllKinds())
        tables.append(Schema::TableName(kind));
    for (const QString &table : tables)
        EXPECT_EQ(session.intValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table.toStdString();
}

} // namespace
