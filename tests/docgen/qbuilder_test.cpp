// The batch made from a query of the visual query builder: the generated
// text for the builder's cases, and the batch run on both databases.

#include "docgen/docerror.h"
#include "docgen/qbilderdm.h"

#include "dbtest.h"
#include "qtprinters.h"
#include "testsession.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// One object "T" with the columns id (int), col (VARCHAR 50) and n (int).
TQBQuery oneObject()
{
    TQBQuery q;
    q.id = 1;
    // A column is its id, name, type and length. The length is written for the varchar, giving
    // VARCHAR(50), while the 0 of the int columns leaves the bare type.
    q.objects = {{1, "T", "INSERT INTO #T SELECT 1, 'a', 2", {{11, "id", "int", 0}, {12, "col", "varchar", 50},
                                                            {13, "n", "int", 0}}}};
    // Fields point to the columns by id. The flag says whether the field is selected, and the
    // number after it is its place in ORDER BY, where 0 means unsorted.
    q.fields = {{11, "id", true, 0, "T"}, {12, "col", true, 0, "T"}, {13, "n", false, 0, "T"}};
    return q;
}

TQBCondition cond(int group, int field, const QString &op, const QString &right, int type)
{
    TQBCondition c;
    c.groupId = group;
    c.leftFieldId = field;
    c.operatorSql = op;
    c.rightText = right;
    c.leftTypeId = type;
    return c;
}

// The lines after the FROM line: joins, conditions, sort.
QStringList tail(const QStringList &lines)
{
    // The expression has to match a whole line, hence the trailing .* after the tab. Without a
    // FROM line indexOf gives -1 and mid(0) returns the entire batch, so the comparison fails.
    const qsizetype from = lines.indexOf(QRegularExpression("^FROM\t.*"));
    return lines.mid(from + 1);
}

TEST(QBuilderSql, OneObjectGivesTheTablesTheSelectAndEmptyBlocks)
{
    // Joins, conditions and sort each leave one empty line when there is nothing to write, which
    // makes the three empty strings at the end.
    EXPECT_EQ(BuildQBuilderSql(oneObject()),
              (QStringList{"SET NOCOUNT ON", "/* Создание временных таблиц */", "", "DROP TABLE IF EXISTS #T",
                           "CREATE TABLE #T ( id int NULL ,col VARCHAR(50) NULL ,n int NULL)",
                           "/* Заполнение временных таблиц */", "", "INSERT INTO #T SELECT 1, 'a', 2",
                           "SET NOCOUNT OFF", "", "SELECT\t#T.id AS T_id, #T.col AS T_col", "FROM\t#T", "", "",
                           ""}));
}

TEST(QBuilderSql, ConditionGroupsJoinByTheQueryType)
{
    TQBQuery q = oneObject();
    // Group 1 holds id=1 and id=2, group 2 holds col='x'. With the default type the members of a
    // group are joined by OR and the groups by AND; type 1 swaps the two words.
    q.conditions = {cond(1, 11, "=", "1", 2), cond(1, 11, "=", "2", 2), cond(2, 12, "=", "x", 1)};
    EXPECT_EQ(tail(BuildQBuilderSql(q)),
              (QStringList{"", "WHERE", "  (( (#T.id=1) OR ( #T.id=2 ) )", "  AND", "  ( (#T.col='x') ))", ""}));
    q.type = 1;
    EXPECT_EQ(tail(BuildQBuilderSql(q)),
              (QStringList{"", "WHERE", "  (( (#T.id=1) AND ( #T.id=2 ) )", "  OR", "  ( (#T.col='x') ))", ""}));
    // A unary operator takes no right side: the empty text must not turn into ''. A lone group
    // also gets no joining line.
    q.conditions = {cond(1, 12, "IS NULL", "", 1)};
    EXPECT_EQ(tail(BuildQBuilderSql(q)), (QStringList{"", "WHERE", "  (( (#T.col IS NULL) ))", ""}));
}

TEST(QBuilderSql, OneConditionByOperatorAndConstant)
{
    // The percent signs in the operator say on which side the wildcard goes, and plain LIKE gets
    // both. A text that is only @name@, after trimming, stays bare so that a value can be put in
    // later; with more around it, it is an ordinary constant. Constants are quoted with their
    // apostrophes doubled. Type 2 stays bare only when the whole text is a number, so "1; DROP
    // TABLE x" is quoted although it begins with one.
    struct Case
    {
        QString op, right;
        int type;
        QString expected;
    } cases[] = {
        {"NOT LIKE%", "abc", 1, "NOT #T.col LIKE 'abc'+'%'"},
        {"%LIKE", "abc", 1, "#T.col LIKE '%'+'abc'"},
        {"LIKE", "abc", 1, "#T.col LIKE '%'+'abc'+'%'"},
        {"=", "@part@", 1, "#T.col=@part@"},
        {"=", " @part@ ", 1, "#T.col=@part@"},
        {"=", "O'Нил", 1, "#T.col='O''Нил'"},
        {"=", "x'; DELETE FROM Izdelie; --", 1, "#T.col='x''; DELETE FROM Izdelie; --'"},
        {"=", "@a@ OR 1=1", 1, "#T.col='@a@ OR 1=1'"},
        {"=", "@", 1, "#T.col='@'"},
        {">", "12", 2, "#T.col>12"},
        {">", "-1.5", 2, "#T.col>-1.5"},
        {">", "1; DROP TABLE x", 2, "#T.col>'1; DROP TABLE x'"},
        {"<", "5", 3, "#T.col<'5'"},
    };
    for (const Case &c : cases) {
        TQBQuery q = oneObject();
        q.conditions = {cond(1, 12, c.op, c.right, c.type)};
        // Entry 0 is the empty join line and entry 1 is WHERE, so the condition is entry 2.
        EXPECT_EQ(tail(BuildQBuilderSql(q)).at(2), "  (( (" + c.expected + ") ))") << c.op.toStdString() << " "
                                                                                  << c.right.toStdString();
    }

    TQBQuery q = oneObject();
    TQBCondition byField = cond(1, 11, "=", "", 2);
    byField.rightFieldId = 13;
    q.conditions = {byField};
    EXPECT_EQ(tail(BuildQBuilderSql(q)).at(2), "  (( (#T.id=#T.n) ))");
}

TEST(QBuilderSql, SortStopsAtTheFirstMissingPosition)
{
    TQBQuery q = oneObject();
    // Positions count up from 1 and end at the first gap: col is 1, id is 2, no field has 3, so n
    // at 4 is dropped.
    q.fields[0].sort = 2;
    q.fields[1].sort = 1;
    q.fields[2].sort = 4;
    EXPECT_EQ(BuildQBuilderSql(q).last(), "ORDER BY #T.col, #T.id");
    q.fields[1].sort = 3;
    EXPECT_EQ(BuildQBuilderSql(q).last(), "");
}

TEST(QBuilderSql, NamesThatAreNoPlainIdentifiersStopTheBuild)
{
    // The build has to throw, and the message has to contain the refused name. The failures are
    // non-fatal, so the later names are still tried after one slips through.
    const auto refused = [](const TQBQuery &q, const char *name) {
        try {
            BuildQBuilderSql(q);
            ADD_FAILURE() << "built with " << name;
        } catch (const EDocError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(name))) << error.message().toStdString();
        }
    };
    TQBQuery q = oneObject();
    q.objects[0].tableName = "T; DROP TABLE Izdelie";
    refused(q, "T; DROP TABLE Izdelie");
    q = oneObject();
    q.objects[0].columns[1].columnName = "col)";
    refused(q, "col)");
    q = oneObject();
    // The field carries its own column name beside the one in the object, so it has to be checked
    // too, though the object's columns are fine here.
    q.fields[0].columnName = "id AS x, (SELECT 1)";
    refused(q, "id AS x, (SELECT 1)");
    q = oneObject();
    q.objects[0].columns[0].typeSql = "int) ; --";
    refused(q, "int) ; --");
    EXPECT_TRUE(IsPlainIdentifier("Детали_2"));
    EXPECT_FALSE(IsPlainIdentifier("2x"));
}

TEST(QBuilderSql, TypesAreNamesWithAtMostAListOfNumbers)
{
    // Accepted are one or more words, optionally followed by whole numbers in brackets. Blanks at
    // the ends go and a run of blanks becomes one. Refused are text after the closing bracket, an
    // empty list, a trailing comma, a list without a name and anything but digits as a number, so
    // even 1e3 fails.
    const struct
    {
        const char *type;
        const char *written; // nullptr: refused
    } cases[] = {
        {"int", "int"},
        {" double  precision ", "double precision"},
        {"decimal(12,2)", "decimal(12,2)"},
        {"numeric ( 10 )", "numeric ( 10 )"},
        {"decimal( 12 , 2 )", "decimal( 12 , 2 )"},
        {"decimal(12,2) NOT NULL", nullptr},
        {"decimal(12,2)) ; DROP TABLE Izdelie --", nullptr},
        {"decimal(a)", nullptr},
        {"decimal()", nullptr},
        {"decimal(12,)", nullptr},
        {"(12)", nullptr},
        {"decimal(1e3)", nullptr},
    };
    for (const auto &c : cases) {
        TQBQuery q = oneObject();
        q.objects[0].columns[2].typeSql = QString::fromUtf8(c.type);
        if (!c.written) {
            EXPECT_THROW(BuildQBuilderSql(q), EDocError) << c.type;
            continue;
        }
        QStringList lines;
        EXPECT_NO_THROW(lines = BuildQBuilderSql(q)) << c.type;
        EXPECT_TRUE(lines.contains(QStringLiteral("CREATE TABLE #T ( id int NULL ,col VARCHAR(50) NULL ,n %1 NULL)")
                                       .arg(QString::fromUtf8(c.written))))
            << c.type;
    }
}

// A(1) - B(2) - C(3): C links to B and to A, B links to A. C's link to B is
// listed first, yet B and C come in only through links to what is already
// joined, and the link between them extends the join of C, the later one.
TEST(QBuilderSql, JoinsWalkOutFromTheFirstObject)
{
    TQBQuery q;
    q.objects = {{1, "A", "", {{1, "id", "int", 0}}},
                 {2, "B", "", {{2, "id", "int", 0}, {3, "a_id", "int", 0}}},
                 {3, "C", "", {{4, "b_id", "int", 0}, {5, "a_id", "int", 0}}}};
    q.fields = {{1, "id", true, 0, "A"}, {4, "b_id", true, 0, "C"}};
    // A link is the two flags, then object id and column of the primary side, then those of the
    // foreign side. From A the first link reaches nothing, the second brings in B, the third
    // brings in C. The first then has both ends joined and adds its equation to C's ON; its flag
    // does not change the INNER JOIN.
    q.links = {{false, true, 2, "id", 3, "b_id"},   // C.b_id -> B.id, all of C
               {true, false, 1, "id", 2, "a_id"},   // B.a_id -> A.id, all of A
               {false, false, 1, "id", 3, "a_id"}}; // C.a_id -> A.id
    const QStringList lines = BuildQBuilderSql(q);
    const qsizetype from = lines.indexOf("FROM\t#A");
    ASSERT_GE(from, 0);
    EXPECT_EQ(lines.mid(from + 1, 2),
              (QStringList{"  LEFT OUTER JOIN #B ON #A.id = #B.a_id",
                           "  INNER JOIN #C ON #A.id = #C.a_id AND #B.id = #C.b_id"}));

    // An object that no link reaches cannot give columns.
    q.links.clear();
    // C.b_id is still selected, so leaving C out quietly would give a statement that names a table
    // missing from FROM.
    EXPECT_THROW(BuildQBuilderSql(q), EDocError);
}

TEST(QBuilderSql, JoinKindsByTheFlags)
{
    struct Case
    {
        // The flags name the side whose rows are all kept. A is the left table because it comes
        // first, so with primaryAll alone A as the primary side gives LEFT, and B as the primary
        // side gives RIGHT.
        bool primaryAll, foreignAll;
        const char *joinedForeign; // B is the foreign side
        const char *joinedPrimary; // B is the primary side
    } cases[] = {
        {false, false, "INNER JOIN", "INNER JOIN"},
        {true, true, "FULL OUTER JOIN", "FULL OUTER JOIN"},
        {true, false, "LEFT OUTER JOIN", "RIGHT OUTER JOIN"},
        {false, true, "RIGHT OUTER JOIN", "LEFT OUTER JOIN"},
    };
    for (const Case &c : cases) {
        TQBQuery q;
        q.objects = {{1, "A", "", {{1, "id", "int", 0}}}, {2, "B", "", {{2, "id", "int", 0}}}};
        q.fields = {{1, "id", true, 0, "A"}, {2, "id", true, 0, "B"}};
        q.links = {{c.primaryAll, c.foreignAll, 1, "id", 2, "id"}};
        EXPECT_EQ(tail(BuildQBuilderSql(q)).first(), QStringLiteral("  %1 #B ON #A.id = #B.id").arg(c.joinedForeign));
        q.links = {{c.primaryAll, c.foreignAll, 2, "id", 1, "id"}};
        EXPECT_EQ(tail(BuildQBuilderSql(q)).first(), QStringLiteral("  %1 #B ON #B.id = #A.id").arg(c.joinedPrimary));
    }
}

// A builder query stored in the vqb_ tables, read and run on the database;
// the demo data holds the types (1 VARCHAR, 2 int) and operators (3 ">",
// 7 "LIKE"). Every list is stored against the order of its ids, which is
// the order the reader takes them in.
class QBuilderDbTest : public DemoDbTest
{
protected:
    void SetUp() override
    {
        DemoDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before a connection is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        session = std::make_unique<TTestSession>(connectionString());
        // The query joins Parts to Uses through the fields 10 and 20 and has two groups of one
        // condition: group 1 is num > 0, group 2 is cipher LIKE @part@. A vqb_oper_ver_list row is
        // a group, a vqb_oper_hor_list row hangs on it, and the condition hangs on that. Parent
        // rows are inserted before the rows that refer to them.
        for (const char *sql : {
                 "INSERT INTO vqb_query (id_vqb_query, vqb_query_name, vqb_query_type) VALUES (7, 'Детали в "
                 "узлах', 0)",
                 "INSERT INTO vqb_object (id_vqb_object, vqb_table_name, vqb_select, vqb_object_name) VALUES "
                 "(2, 'Uses', 'INSERT INTO #Uses SELECT id_child, num FROM CE_Detailes_tree', 'Вхождения'), "
                 "(1, 'Parts', 'INSERT INTO #Parts SELECT id, cipher FROM Detailes', 'Детали')",
                 "INSERT INTO vqb_query_object (id_vqb_query, id_vqb_object) VALUES (7, 2), (7, 1)",
                 "INSERT INTO vqb_field (id_vqb_field, id_vqb_object, vqb_field_name, vqb_column_name, "
                 "id_vqb_field_link, id_vqb_datatype, vqb_datatype_length) VALUES "
                 "(21, 2, 'Количество', 'num', NULL, 2, 0), (20, 2, 'Деталь', 'id_child', NULL, 2, 0), "
                 "(11, 1, 'Обозначение', 'cipher', NULL, 1, 255), (10, 1, 'Код', 'id', NULL, 2, 0)",
                 "INSERT INTO vqb_query_field (id_vqb_query, id_vqb_field, field_out, field_sort) VALUES "
                 "(7, 21, 1, 2), (7, 20, 0, 0), (7, 11, 1, 1), (7, 10, 0, 0)",
                 "INSERT INTO vqb_link (id_vqb_field_primary, id_vqb_field_foreign, primary_all, foreign_all) "
                 "VALUES (10, 20, 0, 0)",
                 "INSERT INTO vqb_oper_ver_list (id_vqb_oper_ver_list, id_vqb_query) VALUES (2, 7), (1, 7)",
                 "INSERT INTO vqb_oper_hor_list (id_vqb_oper_hor_list, id_vqb_oper_ver_list) VALUES (2, 2), (1, 1)",
                 "INSERT INTO vqb_query_oper (id_vqb_oper_hor_list, id_vqb_field, id_vqb_oper, id_vqb_field_right, "
                 "vqb_field_right) VALUES (2, 11, 7, NULL, '@part@'), (1, 21, 3, NULL, '0')",
             })
            session->exec(QString::fromUtf8(sql));
    }
    // One connection serves the whole test. Temporary tables live as long as it does, which the
    // tests that run a batch twice depend on.
    std::unique_ptr<TTestSession> session;
};

// Objects, columns, fields and conditions come in the order of their ids,
// however the database happens to return its rows.
TEST_P(QBuilderDbTest, TheBatchFollowsTheOrderOfTheIds)
{
    // Parts has id 1 and comes first in every block although it was inserted second. The sort
    // follows field_sort, not the ids: cipher has 1, num has 2. A group of one condition that
    // another group follows closes with two blanks.
    EXPECT_EQ(TQBilderDM::Build(QStringLiteral("Детали в узлах"), connectionString()),
              (QStringList{"SET NOCOUNT ON",
                           "/* Создание временных таблиц */",
                           "",
                           "DROP TABLE IF EXISTS #Parts",
                           "CREATE TABLE #Parts ( id int NULL ,cipher VARCHAR(255) NULL)",
                           "",
                           "DROP TABLE IF EXISTS #Uses",
                           "CREATE TABLE #Uses ( id_child int NULL ,num int NULL)",
                           "/* Заполнение временных таблиц */",
                           "",
                           "INSERT INTO #Parts SELECT id, cipher FROM Detailes",
                           "",
                           "INSERT INTO #Uses SELECT id_child, num FROM CE_Detailes_tree",
                           "SET NOCOUNT OFF",
                           "",
                           "SELECT\t#Parts.cipher AS Parts_cipher, #Uses.num AS Uses_num",
                           "FROM\t#Parts",
                           "  INNER JOIN #Uses ON #Parts.id = #Uses.id_child",
                           "WHERE",
                           "  (( (#Uses.num>0)  )",
                           "  AND",
                           "  ( (#Parts.cipher LIKE '%'+@part@+'%') ))",
                           "ORDER BY #Parts.cipher, #Uses.num"}));
}

TEST_P(QBuilderDbTest, TheBatchRunsTwiceWithTheSameResult)
{
    const QStringList lines = TQBilderDM::Build(QStringLiteral("Детали в узлах"), connectionString());
    QString batch = lines.join(QStringLiteral("\r\n"));
    // The placeholder stands bare in the batch, so the value put in must bring its own quotes:
    // LIKE '%'+'.'+'%' finds ciphers with a dot.
    batch.replace(QStringLiteral("@part@"), QStringLiteral("'.'"));
    // The expected rows come straight from the permanent tables. Rows that tie on both sort
    // columns are equal in full, so their order cannot upset the comparison.
    const QList<QStringList> expected = session->rows(QStringLiteral(
        "SELECT d.cipher, t.num FROM CE_Detailes_tree t JOIN Detailes d ON d.id = t.id_child "
        "WHERE t.num > 0 AND d.cipher LIKE '%' || '.' || '%' ORDER BY d.cipher, t.num"));
    ASSERT_FALSE(expected.isEmpty());
    const QList<QStringList> first = session->rows(batch);
    EXPECT_EQ(first, expected);
    // The tables of the first run still exist on this connection. Only the DROP TABLE IF EXISTS
    // before each CREATE TABLE lets the second run through.
    EXPECT_EQ(session->rows(batch), first) << "a second run on the same connection";
}

// The temporary tables are the session's own: a permanent table of the
// name one gets on the server keeps its rows, and a date and a decimal
// column of the shipped and of a precise type run on both.
TEST_P(QBuilderDbTest, TemporaryTablesLeavePermanentTablesOfTheirNameAlone)
{
    // A batch that mistook this table for its own would drop or fill it; the single row with id 77
    // is the witness checked below.
    session->exec(QStringLiteral("CREATE TABLE tmp_Parts (id int, cipher varchar(50))"));
    session->exec(QStringLiteral("INSERT INTO tmp_Parts (id, cipher) VALUES (77, 'моя таблица')"));
    for (const char *sql : {
             "INSERT INTO vqb_datatype (id_vqb_datatype, vqb_datatype_sql) VALUES (5, 'decimal(12,2)')",
             "INSERT INTO vqb_query (id_vqb_query, vqb_query_name, vqb_query_type) VALUES (8, 'Документы', 0)",
             "INSERT INTO vqb_object (id_vqb_object, vqb_table_name, vqb_select, vqb_object_name) VALUES "
             "(3, 'Docs', 'INSERT INTO #Docs SELECT id, fdate, pages FROM Documents WHERE fdate IS NOT NULL', "
             "'Документы')",
             "INSERT INTO vqb_query_object (id_vqb_query, id_vqb_object) VALUES (8, 3)",
             "INSERT INTO vqb_field (id_vqb_field, id_vqb_object, vqb_field_name, vqb_column_name, "
             "id_vqb_field_link, id_vqb_datatype, vqb_datatype_length) VALUES "
             "(30, 3, 'Код', 'id', NULL, 2, 0), (31, 3, 'Дата', 'fdate', NULL, 3, 0), "
             "(32, 3, 'Листов', 'pages', NULL, 5, 0)",
             "INSERT INTO vqb_query_field (id_vqb_query, id_vqb_field, field_out, field_sort) VALUES "
             "(8, 30, 1, 1), (8, 31, 1, 0), (8, 32, 1, 0)",
         })
        session->exec(QString::fromUtf8(sql));

    const QString parts = TQBilderDM::Build(QStringLiteral("Детали в узлах"), connectionString())
                              .join(QStringLiteral("\r\n"))
                              .replace(QStringLiteral("@part@"), QStringLiteral("'.'"));
    // Run twice because the cases differ: at first only the permanent table exists when the DROP
    // is reached, the second time the temporary one exists beside it.
    EXPECT_FALSE(session->rows(parts).isEmpty());
    EXPECT_FALSE(session->rows(parts).isEmpty());
    // Seen from another session: on this one the temporary table hides it.
    EXPECT_EQ(TTestSession(connectionString()).rows(QStringLiteral("SELECT id, cipher FROM tmp_Parts")),
              (QList<QStringList>{{QStringLiteral("77"), QStringLiteral("моя таблица")}}));

    const QString docs =
        TQBilderDM::Build(QStringLiteral("Документы"), connectionString()).join(QStringLiteral("\r\n"));
    const QList<QStringList> rows = session->rows(docs);
    EXPECT_EQ(rows.size(), session->intValue(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE fdate IS NOT NULL")));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_FALSE(rows.first().at(1).isEmpty());
    // The page counts are compared as numbers because decimal(12,2) may print 5 as 5.00. The id in
    // column 0 finds the source row.
    EXPECT_EQ(rows.first().at(2).toDouble(),
              session->value(QStringLiteral("SELECT pages FROM Documents WHERE id = ") + rows.first().at(0)).toDouble());
}

// Databases made before the date type was shipped as timestamp name it
// datetime, which PostgreSQL does not know: their builder queries with a
// date column run on both servers all the same.
TEST_P(QBuilderDbTest, TheDateTypeOfOlderDatabasesRuns)
{
    session->exec(QStringLiteral("UPDATE vqb_datatype SET vqb_datatype_sql = 'datetime' WHERE id_vqb_datatype = 3"));
    for (const char *sql : {
             "INSERT INTO vqb_query (id_vqb_query, vqb_query_name, vqb_query_type) VALUES (8, 'Документы', 0)",
             "INSERT INTO vqb_object (id_vqb_object, vqb_table_name, vqb_select, vqb_object_name) VALUES "
             "(3, 'Docs', 'INSERT INTO #Docs SELECT id, fdate FROM Documents WHERE fdate IS NOT NULL', 'Документы')",
             "INSERT INTO vqb_query_object (id_vqb_query, id_vqb_object) VALUES (8, 3)",
             "INSERT INTO vqb_field (id_vqb_field, id_vqb_object, vqb_field_name, vqb_column_name, "
             "id_vqb_field_link, id_vqb_datatype, vqb_datatype_length) VALUES "
             "(30, 3, 'Код', 'id', NULL, 2, 0), (31, 3, 'Дата', 'fdate', NULL, 3, 0)",
             "INSERT INTO vqb_query_field (id_vqb_query, id_vqb_field, field_out, field_sort) VALUES "
             "(8, 30, 1, 1), (8, 31, 1, 0)",
         })
        session->exec(QString::fromUtf8(sql));
    const QStringList batch = TQBilderDM::Build(QStringLiteral("Документы"), connectionString());
    // The batch still says datetime, as stored. Whatever makes it acceptable to PostgreSQL happens
    // when the batch is run, not while it is built.
    EXPECT_TRUE(batch.contains(QStringLiteral("CREATE TABLE #Docs ( id int NULL ,fdate datetime NULL)")))
        << batch.join(u'\n').toStdString();
    const QList<QStringList> rows = session->rows(batch.join(QStringLiteral("\r\n")));
    EXPECT_EQ(rows, session->rows(QStringLiteral("SELECT id, fdate FROM Documents WHERE fdate IS NOT NULL ORDER BY id")));
    ASSERT_FALSE(rows.isEmpty());
}

TEST_P(QBuilderDbTest, AnUnknownQueryIsNamed)
{
    try {
        TQBilderDM::Build(QStringLiteral("Нет такого"), connectionString());
        ADD_FAILURE() << "built";
    } catch (const EDocError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Нет такого"))) << error.message().toStdString();
    }
}

// A TEST_P test runs only when its suite is instantiated with parameters, so without this line the
// tests of the fixture would not run.
TAVREL_DB_TEST_SUITE(QBuilderDbTest);

} // namespace
