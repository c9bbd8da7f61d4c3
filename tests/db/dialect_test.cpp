// The dialect rewrites texts built for the original servers; every rule is
// checked as text and then run on both backends.

#include "db/dialect.h"
#include "db/odbcstatement.h"

#include "dbtest.h"
#include "driverconnection.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Pins down how TDialect rewrites a text for its database, cuts a batch into single statements and
// counts parameter marks, then runs such texts through a real connection. The first two tests need
// no database: they compare strings, so quoting, comments and line breaks must match to the
// character. The backend test sends texts in the original server's syntax through TODBCStatement
// and judges them by the rows that come back. It relies on the name mapping the text tests fix, by
// which #tmp becomes tmp_tmp in the temporary schema.
TEST(Dialect, RewritesPerDatabase)
{
    // The generic dialect needs no column, since it must hand every input back unchanged. A plus
    // becomes || when text stands beside it: "f_name + ' ' + l_name" changes twice, while "id + 1"
    // stays arithmetic. "cipher + ?" changes too, so a literal is not required. What sits in
    // quotes or after -- is left alone: of the two pluses in the 'LIKE' row only the first is
    // rewritten.
    const struct {
        const char *in;
        const char *sqlite;
        const char *postgres;
    } cases[] = {
        {"SELECT f_name + ' ' + l_name FROM Peoples", "SELECT f_name || ' ' || l_name FROM Peoples",
         "SELECT f_name || ' ' || l_name FROM Peoples"},
        {"SELECT id + 1 FROM CE", "SELECT id + 1 FROM CE", "SELECT id + 1 FROM CE"},
        {"SELECT cipher + ? FROM CE", "SELECT cipher || ? FROM CE", "SELECT cipher || ? FROM CE"},
        {"SELECT 'a+b' + named", "SELECT 'a+b' || named", "SELECT 'a+b' || named"},
        {"WHERE named Like '%болт%'", "WHERE named Like '%болт%'", "WHERE named ILIKE '%болт%'"},
        {"WHERE named NOT LIKE 'x'", "WHERE named NOT LIKE 'x'", "WHERE named NOT ILIKE 'x'"},
        {"SELECT 'LIKE' + 'it''s' -- + 'x'", "SELECT 'LIKE' || 'it''s' -- + 'x'",
         "SELECT 'LIKE' || 'it''s' -- + 'x'"},
        {"SELECT likeness FROM t", "SELECT likeness FROM t", "SELECT likeness FROM t"},
        {"CREATE TABLE #obj (a int)", "CREATE TEMP TABLE temp.tmp_obj (a int)",
         "CREATE TEMP TABLE pg_temp.tmp_obj (a int)"},
        {"SELECT #obj.a FROM #obj", "SELECT temp.tmp_obj.a FROM temp.tmp_obj",
         "SELECT pg_temp.tmp_obj.a FROM pg_temp.tmp_obj"},
        {"DROP TABLE IF EXISTS #obj", "DROP TABLE IF EXISTS temp.tmp_obj", "DROP TABLE IF EXISTS pg_temp.tmp_obj"},
        // The date type of the original server, in a temporary table's
        // columns only: PostgreSQL knows no datetime.
        {"CREATE TABLE #d ( id int NULL ,fdate datetime NULL ,n decimal(12,2) NULL)",
         "CREATE TEMP TABLE temp.tmp_d ( id int NULL ,fdate datetime NULL ,n decimal(12,2) NULL)",
         "CREATE TEMP TABLE pg_temp.tmp_d ( id int NULL ,fdate timestamp NULL ,n decimal(12,2) NULL)"},
        {"CREATE TABLE #d (datetime DateTime)", "CREATE TEMP TABLE temp.tmp_d (datetime DateTime)",
         "CREATE TEMP TABLE pg_temp.tmp_d (datetime timestamp)"},
        {"CREATE TABLE t (d datetime); SELECT datetime FROM #d",
         "CREATE TABLE t (d datetime); SELECT datetime FROM temp.tmp_d",
         "CREATE TABLE t (d datetime); SELECT datetime FROM pg_temp.tmp_d"},
    };
    const TDialect sqlite(TDialect::SQLite), postgres(TDialect::PostgreSQL), generic;
    for (const auto &c : cases) {
        const QString in = QString::fromUtf8(c.in);
        // The checks are EXPECT, so one wrong row does not hide the rows after it; the streamed
        // input tells which row failed.
        EXPECT_EQ(sqlite.adapt(in), QString::fromUtf8(c.sqlite)) << c.in;
        EXPECT_EQ(postgres.adapt(in), QString::fromUtf8(c.postgres)) << c.in;
        EXPECT_EQ(generic.adapt(in), in);
    }
}

TEST(Dialect, SplitsBatchesOutsideLiterals)
{
    const TDialect sqlite(TDialect::SQLite);
    // Four statements go in and three come out: SET NOCOUNT ON is dropped. The semicolon in VALUES
    // (';') is data and does not split, while the separators and line breaks around each statement
    // are trimmed off.
    EXPECT_EQ(sqlite.statements(QStringLiteral("SET NOCOUNT ON;\r\nCREATE TABLE #a (x int);\r\nINSERT INTO #a "
                                              "VALUES (';');\r\nSELECT x FROM #a;\r\n")),
              (QStringList{QStringLiteral("CREATE TEMP TABLE temp.tmp_a (x int)"),
                           QStringLiteral("INSERT INTO temp.tmp_a VALUES (';')"),
                           QStringLiteral("SELECT x FROM temp.tmp_a")}));
    EXPECT_EQ(sqlite.statements(QStringLiteral("SELECT 1\r\n")), QStringList{QStringLiteral("SELECT 1")});
    // A server batch separates its statements by nothing but their keywords.
    EXPECT_EQ(sqlite.statements(QStringLiteral("SET NOCOUNT ON\r\n/* Создание */\r\nCREATE TABLE #p ( id int NULL )\r\n"
                                              "INSERT INTO #p SELECT id FROM CE WHERE id IN (SELECT id_child FROM "
                                              "CE_CE_tree)\r\nUPDATE #p SET id = id\r\nSET NOCOUNT OFF\r\n\r\nSELECT\t"
                                              "#p.id AS p_id\r\nFROM\t#p UNION ALL SELECT 1\r\n")),
              (QStringList{QStringLiteral("CREATE TEMP TABLE temp.tmp_p ( id int NULL )"),
                           QStringLiteral("INSERT INTO temp.tmp_p SELECT id FROM CE WHERE id IN (SELECT id_child FROM "
                                          "CE_CE_tree)"),
                           QStringLiteral("UPDATE temp.tmp_p SET id = id"),
                           QStringLiteral("SELECT\ttemp.tmp_p.id AS p_id\r\nFROM\ttemp.tmp_p UNION ALL SELECT 1")}));
    // Each server's own quoting and comments hide their ";".
    EXPECT_EQ(sqlite.statements(QStringLiteral("SELECT [a;b] FROM t; SELECT `c;d`, \"e;f\" FROM t")),
              (QStringList{QStringLiteral("SELECT [a;b] FROM t"), QStringLiteral("SELECT `c;d`, \"e;f\" FROM t")}));
    EXPECT_EQ(TDialect(TDialect::PostgreSQL)
                  .statements(QStringLiteral("SELECT $$a;b$$, $x$;$$;$x$; SELECT /* /* */ ; */ E'\\';' + 'x'")),
              (QStringList{QStringLiteral("SELECT $$a;b$$, $x$;$$;$x$"),
                           QStringLiteral("SELECT /* /* */ ; */ E'\\';' || 'x'")}));
    // Of the five question marks only the first and the last are parameters; the others stand in a
    // literal, a dollar quote and a comment.
    EXPECT_EQ(TDialect(TDialect::PostgreSQL).parameterCount(QStringLiteral("SELECT ?, '?', $$?$$ /* ? */, ?")), 2);
    // INSERT and EXECUTE could each start a statement, but here they are clauses of CREATE
    // TRIGGER. Splitting at every such keyword would tear the definition apart; the SELECT after
    // AS in the view below is the same case.
    const QString trigger = QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON CE FOR EACH ROW EXECUTE FUNCTION f()");
    EXPECT_EQ(TDialect(TDialect::PostgreSQL).statements(trigger), QStringList{trigger});
    const QString view = QStringLiteral("CREATE VIEW v AS SELECT id FROM CE");
    EXPECT_EQ(sqlite.statements(view), QStringList{view});
    EXPECT_EQ(TDialect::fromDbmsName(QStringLiteral("SQLite")).kind(), TDialect::SQLite);
    EXPECT_EQ(TDialect::fromDbmsName(QStringLiteral("PostgreSQL")).kind(), TDialect::PostgreSQL);
    // A name the dialect has no rules for gives Generic, which leaves texts as they are.
    EXPECT_EQ(TDialect::fromDbmsName(QStringLiteral("ACCESS")).kind(), TDialect::Generic);
}

// Adds nothing to DbTest but a suite name of its own, under which the tests are instantiated at
// the end of the file.
class DialectOnBackend : public DbTest
{
};

TEST_P(DialectOnBackend, BuiltTextsRunUnchanged)
{
    // Declared before the statement so that it is destroyed after it; the statement uses this
    // connection until its end.
    TDriverConnection conn(connectionString());
    TODBCStatement s;
    s.setODBCConnection(conn.get());
    s.setSQLText(QStringLiteral("CREATE TABLE people_probe (f_name varchar(40), l_name varchar(40))"));
    s.ExecSQL();
    s.setSQLText(QStringLiteral("INSERT INTO people_probe (f_name, l_name) VALUES ('Иванов', 'Пётр')"));
    s.ExecSQL();
    // The pattern is in capitals and the stored name is not, so a row comes back only if LIKE
    // folds Cyrillic letters. SQLite's built-in LIKE folds ASCII alone.
    s.setSQLText(QStringLiteral("SELECT f_name + ' ' + l_name as FullName FROM people_probe WHERE f_name Like '%ИВАН%'"));
    s.Open();
    s.First();
    ASSERT_FALSE(s.Eof()) << "LIKE must ignore letter case";
    EXPECT_EQ(s.FieldByName(QStringLiteral("FullName"))->AsString(), QStringLiteral("Иванов Пётр"));
    s.Close();

    // A permanent table of the name a temporary one gets here is never
    // read, written or dropped by a batch.
    s.setSQLText(QStringLiteral("CREATE TABLE tmp_tmp (v integer)"));
    s.ExecSQL();
    // The 7 marks the permanent row; the batch below uses 5, so the value read tells which table
    // answered.
    s.setSQLText(QStringLiteral("INSERT INTO tmp_tmp (v) VALUES (7)"));
    s.ExecSQL();
    s.setExecuteMethod(emExecDirect);
    // The batch mixes both ways of separating statements: the first two end at a line break alone,
    // the next two with a semicolon. Only the last one yields rows, and Open must arrive at that
    // result.
    s.setSQLText(QStringLiteral("SET NOCOUNT ON\r\nDROP TABLE IF EXISTS #tmp\r\nCREATE TABLE #tmp (v integer);\r\n"
                                "INSERT INTO #tmp VALUES (5);\r\nSELECT v FROM #tmp"));
    // The second run meets the temporary table the first one left on this connection. DROP TABLE
    // IF EXISTS has to remove it, or CREATE would fail on the existing name.
    for (int run = 0; run < 2; ++run) {
        s.Open();
        s.First();
        EXPECT_EQ(s.Fields(0)->AsInteger(), 5);
        s.Close();
    }
    // Seen from another connection: on this one the temporary table hides it.
    TDriverConnection other(connectionString());
    TODBCStatement check;
    check.setODBCConnection(other.get());
    check.setSQLText(QStringLiteral("SELECT v FROM tmp_tmp"));
    check.Open();
    check.First();
    // Had the batch dropped the permanent table, Open would already have failed; had it emptied
    // the table, there would be no row here.
    ASSERT_FALSE(check.Eof()) << "the permanent table keeps its row";
    EXPECT_EQ(check.Fields(0)->AsInteger(), 7);
}

// TEST_P bodies run only once their suite is instantiated, so this line must stay with the
// fixture.
TAVREL_DB_TEST_SUITE(DialectOnBackend);

} // namespace
