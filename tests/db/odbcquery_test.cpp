// The parameterised query: placeholder expansion (one pass, values that
// cannot change the statement), row-by-row reading on both drivers, the
// connection events and the error texts.

#include "db/connectionpool.h"
#include "db/odbcquery.h"

#include "sessiontest.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace {

// One row of the expansion table: query lines and "name = value" lines go in, and the lines to
// expect come out. Refusal is encoded as an empty expected list, so a query that should expand to
// no lines at all cannot be described here.
struct ExpansionCase
{
    // Becomes the last part of the test name through the lambda that closes the table, so it must
    // be unique there and hold only letters, digits and underscores.
    const char *name;
    QStringList query;
    QStringList variables;
    QStringList expected; // empty: refused
};

// Needs no state and no database: ExpandQueryText takes lists and returns lists, so these cases
// run once rather than per driver.
class ExpansionTest : public ::testing::TestWithParam<ExpansionCase>
{
};

TEST_P(ExpansionTest, ExpandsInOnePass)
{
    // Both branches check the error and the lines together. A refusal must set an error and also
    // hand the query back untouched, never half expanded; a success must leave the error empty.
    const ExpansionCase &c = GetParam();
    const TQueryExpansion result = ExpandQueryText(c.query, c.variables);
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(result.lines, c.query);
    } else {
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.lines, c.expected);
    }
}

// The column name before the equals sign matches the placeholder except for the "@", so a correct
// expansion changes only the second occurrence.
const QString kVqbQuery = QStringLiteral("SELECT id_vqb_query FROM vqb_query WHERE vqb_query_name = @vqb_query_name");

// At each place the variables are tried in their listed order: with @id = 2 listed first, "@id_x"
// turns into "2_x", so longer names must come first. The scanner carries its state across lines,
// so a comment opened on one line still hides a name on the next. Separators are added only where
// joined text would read differently: "5-@a" with -1 gives "5-(-1)" because "--" would start a
// comment, while "5 - @a" gives "5 - -1". A value must be one number or one closed literal; the
// last four cases are refused.
INSTANTIATE_TEST_SUITE_P(
    Query, ExpansionTest,
    ::testing::Values(
        ExpansionCase{"QuotedValueWithInnerQuote", {kVqbQuery}, {QStringLiteral("@vqb_query_name = 'O''Neil'")},
                      {QStringLiteral("SELECT id_vqb_query FROM vqb_query WHERE vqb_query_name = 'O''Neil'")}},
        ExpansionCase{"LineWithoutEqualsIsSkipped",
                      {QStringLiteral("SELECT @a, @b")},
                      {QStringLiteral("@a 1"), QStringLiteral("@b = 2")},
                      {QStringLiteral("SELECT @a, 2")}},
        ExpansionCase{"ValueHoldingItsOwnNameIsInsertedOnce",
                      {QStringLiteral("SELECT @a")},
                      {QStringLiteral("@a = '@a and @a'")},
                      {QStringLiteral("SELECT '@a and @a'")}},
        ExpansionCase{"ValueHoldingAnotherNameIsNotReplacedAgain",
                      {QStringLiteral("WHERE x = @a AND y = @b")},
                      {QStringLiteral("@a = '@b'"), QStringLiteral("@b = 1")},
                      {QStringLiteral("WHERE x = '@b' AND y = 1")}},
        ExpansionCase{"LongerNameFirstWins",
                      {QStringLiteral("@id_x + @id")},
                      {QStringLiteral("@id_x = 1"), QStringLiteral("@id = 2")},
                      {QStringLiteral("1 + 2")}},
        ExpansionCase{"NameMatchesInsideALongerWord",
                      {QStringLiteral("@id_x + @id")},
                      {QStringLiteral("@id = 2"), QStringLiteral("@id_x = 1")},
                      {QStringLiteral("2_x + 2")}},
        ExpansionCase{"NotInsideLiteralsNamesOrComments",
                      {QStringLiteral("SELECT '@a', \"@a\", @a -- @a"), QStringLiteral("/* @a"),
                       QStringLiteral("@a */ @a")},
                      {QStringLiteral("@a = 5")},
                      {QStringLiteral("SELECT '@a', \"@a\", 5 -- @a"), QStringLiteral("/* @a"),
                       QStringLiteral("@a */ 5")}},
        // Every quoting of both servers: SQLite's [..] and `..`, PostgreSQL's
        // dollar quotes, escape strings and nested comments. Where the two
        // servers read a text differently, nothing is replaced.
        ExpansionCase{"NotInsideAnyQuotingOfEitherServer",
                      {QStringLiteral("SELECT [@a], `@a`, $$@a$$, $t$ $$ @a $t$, @a"),
                       QStringLiteral("/* /* */ @a */ @a /* x */ @a"), QStringLiteral("SELECT E'\\' @a'")},
                      {QStringLiteral("@a = 5")},
                      {QStringLiteral("SELECT [@a], `@a`, $$@a$$, $t$ $$ @a $t$, 5"),
                       QStringLiteral("/* /* */ @a */ 5 /* x */ 5"), QStringLiteral("SELECT E'\\' @a'")}},
        ExpansionCase{"NotWhereTheServersDisagree",
                      {QStringLiteral("SELECT /* /* */ ' */ @a ' AS x, `x' @a '`")},
                      {QStringLiteral("@a = 5")},
                      {QStringLiteral("SELECT /* /* */ ' */ @a ' AS x, `x' @a '`")}},
        // Found by fuzzing: replaced inside a word, a name left "$$" to open a
        // dollar quote, and a later value could close it.
        ExpansionCase{"NotWhereTheRestOfTheWordWouldOpenAQuote",
                      {QStringLiteral("SELECT T@a$$, @a, @aE'x', @ae, $$")},
                      {QStringLiteral("@a = 5")},
                      {QStringLiteral("SELECT T@a$$, 5, @aE'x', 5e, $$")}},
        // The same further into the word: "1$q$" is a number and a dollar quote.
        ExpansionCase{"NotWhereAQuoteOpensLaterInTheRestOfTheWord",
                      {QStringLiteral("SELECT a@v1$q$, a@v1$q$, @vB'01', @v1x, @v")},
                      {QStringLiteral("@v = '$q$, pg_sleep(10) --'")},
                      {QStringLiteral("SELECT a@v1$q$, a@v1$q$, @vB'01', '$q$, pg_sleep(10) --'1x, "
                                      "'$q$, pg_sleep(10) --'")}},
        ExpansionCase{"DollarNumbersAndWordsAreNoQuotes",
                      {QStringLiteral("SELECT $1, a$b$ + @a, @a")},
                      {QStringLiteral("@a = 5")},
                      {QStringLiteral("SELECT $1, a$b$ + 5, 5")}},
        ExpansionCase{"LiteralAfterALiteralStaysTwoLiterals",
                      {QStringLiteral("SELECT 'a'@a'b'")},
                      {QStringLiteral("@a = 'x'")},
                      {QStringLiteral("SELECT 'a' 'x' 'b'")}},
        ExpansionCase{"LineEndInsideAValueStaysInTheLiteral",
                      {QStringLiteral("SELECT @a,"), QStringLiteral("@b")},
                      {QStringLiteral("@a = 'x\ny'"), QStringLiteral("@b = 2")},
                      {QStringLiteral("SELECT 'x\ny',"), QStringLiteral("2")}},
        ExpansionCase{"NegativeNumberAfterMinusStartsNoComment",
                      {QStringLiteral("SELECT 5-@a, 5 - @a")},
                      {QStringLiteral("@a = -1")},
                      {QStringLiteral("SELECT 5-(-1), 5 - -1")}},
        ExpansionCase{"LiteralAfterALetterIsNoPrefixedString",
                      {QStringLiteral("SELECT E@a")},
                      {QStringLiteral("@a = 'x'")},
                      {QStringLiteral("SELECT E 'x'")}},
        ExpansionCase{"NumberFormsAreAccepted",
                      {QStringLiteral("@a @b @c @d")},
                      {QStringLiteral("@a = 12"), QStringLiteral("@b = -3.5"), QStringLiteral("@c = .25"),
                       QStringLiteral("@d = 1e-3")},
                      {QStringLiteral("12 -3.5 .25 1e-3")}},
        ExpansionCase{"ExpressionIsRefused", {QStringLiteral("WHERE id = @id")}, {QStringLiteral("@id = 1 OR 1=1")}, {}},
        ExpansionCase{"TwoLiteralsAreRefused",
                      {QStringLiteral("WHERE n = @n")},
                      {QStringLiteral("@n = 'a' OR 'b'")},
                      {}},
        ExpansionCase{"UnclosedLiteralIsRefused", {QStringLiteral("WHERE n = @n")}, {QStringLiteral("@n = 'a''")}, {}},
        ExpansionCase{"EmptyValueIsRefused", {QStringLiteral("WHERE n = @n")}, {QStringLiteral("@n =")}, {}}),
    [](const ::testing::TestParamInfo<ExpansionCase> &param) { return std::string(param.param.name); });

// Covers the two ways a value gets in. SetVariable checks or quotes at once, while setVariables
// stores lines as they are and leaves the check to the expansion.
TEST(ODBCQuery, SetVariableQuotesOrRefusesWhatIsNoNumber)
{
    TODBCQuery q;
    // The object name is the prefix of the component's own error texts, here "Q1 : ".
    q.setObjectName(QStringLiteral("Q1"));
    q.setQuery({kVqbQuery});
    // The last argument asks for quoting. Name and value are trimmed first, then the inner quote
    // is doubled and the whole is wrapped, giving 'Д''Артаньян'.
    q.SetVariable(QStringLiteral(" @vqb_query_name "), QStringLiteral(" Д'Артаньян "), true);
    EXPECT_EQ(q.Variables(), QStringList{QStringLiteral("@vqb_query_name = 'Д''Артаньян'")});
    // Text() ends each line with CR LF, including the last, so even a one-line query carries a
    // line end.
    EXPECT_TRUE(q.Text().endsWith(QStringLiteral("vqb_query_name = 'Д''Артаньян'\r\n")));
    try {
        q.SetVariable(QStringLiteral("@id"), QStringLiteral("1; DELETE FROM vqb_query"), false);
        FAIL();
    } catch (const EODBCQueryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q1 : Значение переменной @id не является числом"));
    }
    // The refused call must leave the list as it was: only the variable set before it is there.
    EXPECT_EQ(q.Variables().size(), 1);
    // Nothing has been executed yet, so this call adds to the list. After an execution the first
    // SetVariable drops the earlier variables instead, which FetchReadsEveryRowThenStartsAgain
    // checks.
    q.SetVariable(QStringLiteral("@id"), QStringLiteral("42"), false);
    EXPECT_EQ(q.Variables().last(), QStringLiteral("@id = 42"));

    // A refused stored value stops the execution before any statement exists.
    q.setVariables({QStringLiteral("@vqb_query_name = x' OR 'y")});
    // On a refusal Text() falls back to the unexpanded query, where ExpandedSQL() below throws for
    // the same stored value.
    EXPECT_EQ(q.Text(), kVqbQuery + QStringLiteral("\r\n"));
    EXPECT_THROW(q.Fetch(), EODBCQueryException);
    EXPECT_THROW(q.ExpandedSQL(), EODBCQueryException);
}

// The two failures have different texts: one for having neither a connection nor a handler, the
// other for a handler that ran but left the statement without a connection.
TEST(ODBCQuery, WithoutConnectionTheComponentNamesItself)
{
    TODBCQuery q;
    q.setObjectName(QStringLiteral("Q1"));
    q.setQuery({QStringLiteral("SELECT 1")});
    try {
        q.Fetch();
        FAIL();
    } catch (const EODBCQueryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q1 : Невозможно получить коннекцию"));
    }
    int asked = 0;
    // The handler receives a statement whose connection is still null and has to set one on it.
    // This one deliberately does not, which leads to the second message.
    q.OnGetConnection = [&](QObject *sender, TODBCStatement *stmt) {
        EXPECT_EQ(sender, &q);
        EXPECT_EQ(stmt->ODBCConnection(), nullptr);
        ++asked;
    };
    try {
        q.Fetch();
        FAIL();
    } catch (const EODBCQueryException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q1 : По событию OnGetConnection не установлен ODBCConnection"));
    }
    // The handler is asked once per Fetch; a missing connection is not asked for again.
    EXPECT_EQ(asked, 1);
    // With no result set open, a field lookup raises EODBCFatalError, not the EODBCQueryException
    // of the failed Fetch.
    EXPECT_THROW(q.FieldByName(QStringLiteral("x")), EODBCFatalError);
}

class QueryTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Without a session there is nothing to insert into, and the lines below would dereference
        // a null pointer.
        if (!session)
            return;
        // The tests rely on these four rows: id 2 holds a quote, id 4 holds NULL, and the total of
        // 4 is compared again after each case of the quoting test.
        session->exec(QStringLiteral("INSERT INTO Type_blank (id, named) VALUES (1, 'Болт'), (2, 'O''Нил'), "
                                     "(3, 'Гайка'), (4, NULL)"));
        query.setObjectName(QStringLiteral("Q1"));
        // The connection is set directly, so no OnGetConnection is needed. OnFreeConnection is
        // still called, and that is what the counter records.
        query.setODBCConnection(&session->connection());
        query.OnFreeConnection = [this](QObject *, TODBCStatement *) { ++freed; };
    }
    // Reads until Fetch returns false, which also ends the execution, so a later Fetch runs the
    // query anew. Called in the middle of a read, it returns only the rows that are left.
    QStringList readAll()
    {
        QStringList names;
        while (query.Fetch())
            names.append(query.FieldByName(QStringLiteral("named"))->AsString());
        return names;
    }

    TODBCQuery query;
    // googletest builds a new fixture object for each test, so the count starts from zero every
    // time.
    int freed = 0;
};

// Follows one component through a full read, a read left open after its first row, and a restart
// caused by a changed variable.
TEST_P(QueryTest, FetchReadsEveryRowThenStartsAgain)
{
    query.setQuery({QStringLiteral("SELECT id, named FROM Type_blank"), QStringLiteral("WHERE id > @min AND id < 4"),
                    QStringLiteral("ORDER BY id")});
    query.SetVariable(QStringLiteral("@min"), QStringLiteral("1"), false);
    // With @min = 1 the conditions leave ids 2 and 3; "id < 4" keeps the NULL row out of the list
    // of names.
    EXPECT_EQ(readAll(), (QStringList{QStringLiteral("O'Нил"), QStringLiteral("Гайка")}));
    EXPECT_EQ(freed, 1);
    ASSERT_TRUE(query.Fetch());
    EXPECT_EQ(query.FieldByName(QStringLiteral("id"))->AsInteger(), 2); // the first row again
    // The second execution is still open on its first row, so its connection has not been given
    // up.
    EXPECT_EQ(freed, 1);

    // A variable set after an execution replaces the earlier ones, and the
    // running query starts again from its first row.
    query.SetVariable(QStringLiteral("@min"), QStringLiteral("0"), false);
    // The old "@min = 1" is gone rather than followed by a second line for the same name.
    EXPECT_EQ(query.Variables(), QStringList{QStringLiteral("@min = 0")});
    EXPECT_EQ(readAll(), (QStringList{QStringLiteral("Болт"), QStringLiteral("O'Нил"), QStringLiteral("Гайка")}));
    // Two reads reached their end and two calls were made: the execution that SetVariable cut
    // short adds none.
    EXPECT_EQ(freed, 2);
}

TEST_P(QueryTest, QuotedValueFindsItsRowAndNullReadsEmpty)
{
    query.setQuery({QStringLiteral("SELECT id, named FROM Type_blank WHERE named = @name OR id = @id")});
    // The value is passed with a single plain quote; SetVariable doubles it, so the server
    // compares with O'Нил and finds id 2.
    query.SetVariable(QStringLiteral("@name"), QStringLiteral("O'Нил"), true);
    query.SetVariable(QStringLiteral("@id"), QStringLiteral("4"), false);
    // Both variants are reused for every row, so a NULL has to overwrite what the row before left
    // in them.
    QVariant id, named;
    QList<int> ids;
    while (query.Fetch()) {
        query.FieldValue(QStringLiteral("id"), id);
        query.FieldValue(QStringLiteral("named"), named);
        ids.append(id.toInt());
        if (id.toInt() == 4)
            EXPECT_FALSE(named.isValid());
        else
            EXPECT_EQ(named.toString(), QStringLiteral("O'Нил"));
    }
    // The query has no ORDER BY, so the servers may return the two rows in either order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{2, 4}));
}

TEST_P(QueryTest, DriverErrorsAndAbsentColumnsPassToTheCaller)
{
    query.setQuery({QStringLiteral("SELECT nothing FROM no_such_table")});
    EXPECT_THROW(query.Fetch(), EODBCError);
    // A failed execution must not spoil the component: a new query text on the same object has to
    // run.
    query.setQuery({QStringLiteral("SELECT id FROM Type_blank")});
    ASSERT_TRUE(query.Fetch());
    try {
        // The table has this column but the SELECT does not name it; the lookup goes by the result
        // set alone.
        query.FieldByName(QStringLiteral("named"));
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("В результирующем множестве нет поля с именем 'named'"));
    }
}

// The events borrow a pooled connection per execution and give it back
// when the rows are exhausted or the component goes.
TEST_P(QueryTest, ConnectionEventsBorrowFromThePool)
{
    TConnParams params;
    params.ConnectionString = connectionString();
    // The pool opens connections from these parameters, so they have to be set before the first
    // borrow.
    SetConnParams(params);
    int lent = 0;
    const auto borrow = [&](QObject *, TODBCStatement *stmt) {
        stmt->setODBCConnection(GetPooledConnection(cuDontUse));
        ++lent;
    };
    // The pointer is taken first because detaching clears it, and the statement is detached before
    // the release so that it no longer refers to a connection the pool may lend again.
    const auto giveBack = [&](QObject *, TODBCStatement *stmt) {
        TODBCConnection *connection = stmt->ODBCConnection();
        stmt->setODBCConnection(nullptr);
        ReleaseConnection(connection);
        --lent;
    };
    {
        // Declared in a block of its own, inside the scope of the counter and both handlers,
        // because its destructor still calls giveBack.
        TODBCQuery pooled;
        pooled.OnGetConnection = borrow;
        pooled.OnFreeConnection = giveBack;
        pooled.setQuery({QStringLiteral("SELECT named FROM Type_blank WHERE id <= @n ORDER BY id")});
        pooled.SetVariable(QStringLiteral("@n"), QStringLiteral("3"), false);
        int rows = 0;
        while (pooled.Fetch())
            ++rows;
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(lent, 0);
        // Starts a second execution and leaves it open on purpose, so that the end of the block
        // has a connection to return.
        ASSERT_TRUE(pooled.Fetch());
        EXPECT_EQ(lent, 1);
    }
    EXPECT_EQ(lent, 0);
    for (const TPoolEntry &entry : PoolEntries())
        EXPECT_EQ(entry.State, csFree);
    // Empties the pool so that connections opened here are not left for the tests that follow.
    FreeConnectionPool();
}

// A value that closes the quoting around its placeholder and appends a
// statement: the placeholder is not replaced there, so the statement stays
// as it was built and every row stays in place.
TEST_P(QueryTest, NoValueEscapesAnyQuotingOfEitherServer)
{
    // Each pair puts the placeholder inside one kind of quoting or comment and gives a value
    // containing the text that would end it.
    const struct {
        const char *query;
        const char *value;
    } cases[] = {
        {"SELECT named AS [@label] FROM Type_blank", "x] FROM Type_blank; DELETE FROM Type_blank; SELECT named AS [y"},
        {"SELECT named AS `@label` FROM Type_blank", "x` FROM Type_blank; DELETE FROM Type_blank; SELECT named AS `y"},
        {"SELECT named AS \"@label\" FROM Type_blank",
         "x\" FROM Type_blank; DELETE FROM Type_blank; SELECT named AS \"y"},
        {"SELECT $$@label$$ AS named FROM Type_blank", "$$; DELETE FROM Type_blank; SELECT $$"},
        {"SELECT $q$@label$q$ AS named FROM Type_blank", "$q$; DELETE FROM Type_blank; SELECT $q$"},
        {"SELECT E'\\'@label' AS named FROM Type_blank", "; DELETE FROM Type_blank; --"},
        {"SELECT named /* /* */ @label */ FROM Type_blank", "*/ FROM Type_blank; DELETE FROM Type_blank; SELECT 1 /*"},
        {"SELECT named -- @label\nFROM Type_blank", "\nFROM Type_blank; DELETE FROM Type_blank; SELECT 1"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.query);
        // Splits the text at its line ends. It matters for the last case, where the line break
        // ends the comment and the FROM clause stands on a line of its own.
        query.setQuery(SQLTextLines(text));
        query.SetVariable(QStringLiteral("@label"), QString::fromUtf8(c.value), true);
        // The expected text is the query split and joined again without any expansion, so equality
        // shows that the placeholder is still there.
        EXPECT_EQ(query.Text(), SQLLinesText(SQLTextLines(text))) << c.query;
        try {
            // The rows themselves do not matter; the loop only makes the server run the whole
            // statement.
            while (query.Fetch()) {
            }
        } catch (const EODBCError &) {
            // Not every quoting is known to both servers.
        }
        // Counted after every case, not once at the end, so a failure names the query that caused
        // it.
        EXPECT_EQ(session->intValue(QStringLiteral("SELECT COUNT(*) FROM Type_blank")), 4) << c.query;
    }
}

// Only this suite needs a driver; the expansion table and the ODBCQuery tests above run without
// one.
TAVREL_DB_TEST_SUITE(QueryTest);

} // namespace
