// Statements on the real drivers: execution, block and forward-only
// cursors, fields by name, transactions, one-text reads, lost connections.

#include "db/odbcstatement.h"
#include "db/sqlliteral.h"
#include "db/storabletext.h"

#include "dbtest.h"
#include "driverconnection.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// No connection is involved: a fresh statement answers these from its own settings, and RecNo is
// -1 until a row becomes current.
TEST(ODBCStatement, NewStatementHasPublishedDefaults)
{
    TODBCStatement s;
    EXPECT_EQ(s.ExecuteMethod(), emPrepareThenExecute);
    EXPECT_EQ(s.CursorType(), ctSTATIC);
    EXPECT_EQ(s.RowSetSize(), 100);
    EXPECT_EQ(s.KeySetSize(), 1);
    EXPECT_EQ(s.SimulateCursor(), scUnique);
    EXPECT_EQ(s.BufSizeForText(), 4096);
    EXPECT_EQ(s.RecNo(), -1);
    EXPECT_FALSE(s.Terminated());
    EXPECT_FALSE(s.Active());
    // Switching to one direction brings the row set from 100 down to 1, and switching back does
    // not restore 100. Code that turns the flag off again has to set RowSetSize itself if it wants
    // blocks.
    s.setUniDirectional(true);
    EXPECT_EQ(s.RowSetSize(), 1);
    s.setUniDirectional(false);
    EXPECT_EQ(s.RowSetSize(), 1);
    // A row set below one row is refused with an exception, and the former value 1 stays in force.
    try {
        s.setRowSetSize(0);
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    }
    EXPECT_EQ(s.RowSetSize(), 1);
    // Unlike a bad RowSetSize, a negative text buffer raises nothing. The size was 4096 before the
    // call too, so this shows only that -5 is not taken, not whether it is ignored or replaced by
    // the default.
    s.setBufSizeForText(-5);
    EXPECT_EQ(s.BufSizeForText(), 4096);
}

// Both mistakes raise the same EODBCFatalError type, so the message is what tells them apart; the
// texts are compared in full for that reason.
TEST(ODBCStatement, MisuseGivesTheLayersTexts)
{
    TODBCStatement s;
    s.setSQLText(QStringLiteral("SELECT 1"));
    try {
        s.Open();
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не определен ODBCConnection"));
    }
    // The failed Open above left the statement inactive, so moving the cursor is refused instead
    // of reaching for a result that does not exist.
    try {
        s.First();
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу выполнить при неактивном SQL предложении"));
    }
    // The text comes back with a CR LF after its line: "SELECT 1" is read as "SELECT 1\r\n".
    // Comparisons with SQLText or with the source text of an error must allow for the added line
    // end.
    EXPECT_EQ(s.SQLText(), QStringLiteral("SELECT 1\r\n"));
}

// Gives each test its own connection, made after DbTest's set-up and destroyed before its
// tear-down. The helpers all work on conn, and makeSequence leaves that connection in auto-commit
// mode whatever it was before.
class StatementTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this
        // override has to look for it; otherwise it would go on to connect. TearDown still runs
        // then, and resetting the empty driver pointer does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        driver = std::make_unique<TDriverConnection>(connectionString());
        conn = driver->get();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. From here on conn points to a destroyed connection.
        // Statements that are local to a test body are already gone, as the body ends before
        // TearDown starts.
        driver.reset();
        DbTest::TearDown();
    }

    // Runs one command on a statement that lives only for this call. Errors are not caught here,
    // so a failing set-up command ends the test, and a test can also wrap the call to expect an
    // error.
    void exec(const QString &sql)
    {
        TODBCStatement s;
        s.setODBCConnection(conn);
        s.setSQLText(sql);
        s.ExecSQL();
    }

    // A table "seq" with the numbers 1..n in column v.
    void makeSequence(int n)
    {
        exec(QStringLiteral("CREATE TABLE seq (v integer, t varchar(20))"));
        // The table is created while auto-commit is on; the inserts then form one transaction that
        // ends at the single Commit below. With n = 0 the loop does nothing, and Commit is called
        // on a statement that has executed nothing.
        conn->setAutoCommit(acAutoCommit_Off);
        TODBCStatement s;
        s.setODBCConnection(conn);
        for (int i = 1; i <= n; ++i) {
            // One arg call fills both places marked %1: for i = 3 the values are (3, 'r3'). Tests
            // rely on this link between v and t to see that two columns come from the same row.
            s.setSQLText(QStringLiteral("INSERT INTO seq (v, t) VALUES (%1, 'r%1')").arg(i));
            s.ExecSQL();
        }
        s.Commit();
        conn->setAutoCommit(acAutoCommit_On);
    }

    // Returns an open statement that does not yet stand on a row, so callers call First before
    // reading fields. The caller owns it and must let it go before the connection does. The row
    // set size is set before Open, so the first fetch already uses it.
    std::unique_ptr<TODBCStatement> query(const QString &sql, int rowSetSize = 100)
    {
        auto s = std::make_unique<TODBCStatement>();
        s->setODBCConnection(conn);
        s->setRowSetSize(rowSetSize);
        s->setSQLText(sql);
        s->Open();
        return s;
    }

    std::unique_ptr<TDriverConnection> driver;
    // Borrowed from driver, which owns the connection; usable only between SetUp and TearDown.
    TODBCConnection *conn = nullptr;
};

// Open accepts a command without result columns and stays active until Close. Bof and Eof are both
// true, so a loop on Eof runs zero times. ExecSQL with a command differs only in leaving the
// statement inactive.
TEST_P(StatementTest, OpenWithoutResultColumnsIsActiveAtBothEnds)
{
    TODBCStatement s;
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("CREATE TABLE empty_probe (v integer)"));
    s.Open();
    EXPECT_TRUE(s.Active());
    EXPECT_TRUE(s.Bof());
    EXPECT_TRUE(s.Eof());
    s.Close();
    s.setSQLText(QStringLiteral("INSERT INTO empty_probe (v) VALUES (1)"));
    s.ExecSQL();
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(s.Eof());
}

TEST_P(StatementTest, FirstOnEmptyResultSetsEofAndStillNotifies)
{
    makeSequence(0);
    auto s = query(QStringLiteral("SELECT v FROM seq"));
    // Right after Open, Eof is still false although the table has no rows: the emptiness is found
    // by First. A loop that tests Eof without calling First would enter its body with no current
    // row.
    EXPECT_FALSE(s->Eof());
    int changes = 0;
    // Attached after Open, so the one change counted below is that of First alone.
    s->OnChange = [&](TODBCStatement *) { ++changes; };
    s->First();
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->RecNo(), -1);
    EXPECT_EQ(changes, 1);
}

// Walks forward to the end and back to the start with blocks of 7 rows, so
// that the moves cross block boundaries both ways; 49 rows end a block
// exactly, 50 leave a short last block.
TEST_P(StatementTest, BlockCursorMovesAcrossBlocksBothWays)
{
    for (const int total : {49, 50}) {
        SCOPED_TRACE(total);
        // The second round would meet the table of the first. The statement of the first round is
        // a local of the loop body and is destroyed before this drop, so it holds no result on the
        // table.
        exec(QStringLiteral("DROP TABLE IF EXISTS seq"));
        makeSequence(total);
        auto s = query(QStringLiteral("SELECT v, t FROM seq ORDER BY v"), 7);
        s->First();
        std::vector<int> forward;
        while (!s->Eof()) {
            forward.push_back(s->FieldByName(QStringLiteral("v"))->AsInteger());
            // RecNo counts from zero over the whole result, not within the block: the value 8,
            // first row of the second block, has RecNo 7.
            EXPECT_EQ(s->RecNo() + 1, forward.back());
            s->Next();
        }
        ASSERT_EQ(int(forward.size()), total);
        for (int i = 0; i < total; ++i)
            ASSERT_EQ(forward[size_t(i)], i + 1);
        // After the end the last row stays current.
        EXPECT_EQ(s->FieldByName(QStringLiteral("v"))->AsInteger(), total);
        std::vector<int> backward;
        // The last row is current after the end, so the first Prior goes to the row before it:
        // with 50 rows the values gathered are 49 down to 1, which is 49 of them. Prior on row 1
        // only sets Bof, so the test of Bof must come before the fields are read, or 1 would be
        // gathered twice.
        for (;;) {
            s->Prior();
            if (s->Bof())
                break;
            backward.push_back(s->FieldByName(QStringLiteral("v"))->AsInteger());
            // Compares t with the v just read. If the columns went out of step after a block was
            // fetched backwards, a row would show, say, 8 beside r7.
            EXPECT_EQ(s->FieldByName(QStringLiteral("t"))->AsString(), QStringLiteral("r%1").arg(backward.back()));
        }
        ASSERT_EQ(int(backward.size()), total - 1);
        EXPECT_EQ(backward.front(), total - 1);
        EXPECT_EQ(backward.back(), 1);
        EXPECT_EQ(s->RecNo(), 0);
    }
}

// Block fetches also serve forward-only cursors, which know only NEXT.
TEST_P(StatementTest, ForwardOnlyCursorReadsInBlocks)
{
    makeSequence(21);
    TODBCStatement s;
    s.setODBCConnection(conn);
    // Only the cursor type is made forward-only. setUniDirectional is not called, since it brings
    // RowSetSize down to 1 and this test is about blocks of 7. The 21 rows fill exactly three
    // blocks, so the end lies on a block boundary.
    s.setCursorType(ctFORWARD_ONLY);
    s.setRowSetSize(7);
    s.setSQLText(QStringLiteral("SELECT v FROM seq ORDER BY v"));
    s.Open();
    int expected = 1;
    for (s.First(); !s.Eof(); s.Next())
        ASSERT_EQ(s.Fields(0)->AsInteger(), expected++);
    // The counter goes up once per row read, so 21 rows leave it at 22. The check inside the loop
    // alone would pass if reading stopped early.
    EXPECT_EQ(expected, 22);
    // Reaching the end keeps the last row current for a forward-only cursor too.
    EXPECT_EQ(s.Fields(0)->AsInteger(), 21);
}

// The result is signed and tells how far the cursor really went, so a caller can detect a move cut
// short. With blocks of 6, the first long move goes from row 1 in the first block to row 17 in the
// third.
TEST_P(StatementTest, MoveByReportsRowsActuallyMoved)
{
    makeSequence(20);
    auto s = query(QStringLiteral("SELECT v FROM seq ORDER BY v"), 6);
    s->First();
    int changes = 0;
    s->OnChange = [&](TODBCStatement *) { ++changes; };
    // A move by zero is no change and does not notify.
    EXPECT_EQ(s->MoveBy(0), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(s->MoveBy(16), 16);
    EXPECT_EQ(s->FieldByName(QStringLiteral("v"))->AsInteger(), 17);
    // One notification for the whole move of 16 rows, not one for each row passed.
    EXPECT_EQ(changes, 1);
    // From row 17 only rows 18, 19 and 20 remain, so 5 asked gives 3 moved, with Eof set and row
    // 20 current.
    EXPECT_EQ(s->MoveBy(5), 3);
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->MoveBy(2), 0);
    // Counted from row 20, which stayed current at the end: 20 - 13 = 7. Eof does not count as a
    // position of its own after the last row.
    EXPECT_EQ(s->MoveBy(-13), -13);
    EXPECT_EQ(s->FieldByName(QStringLiteral("v"))->AsInteger(), 7);
    // Six rows lie before row 7, so the move stops on row 1 with -6 and sets Bof.
    EXPECT_EQ(s->MoveBy(-100), -6);
    EXPECT_TRUE(s->Bof());
    EXPECT_EQ(s->RecNo(), 0);
    // Prior on the first row sets Bof and leaves RecNo alone.
    s->Prior();
    EXPECT_TRUE(s->Bof());
    EXPECT_EQ(s->RecNo(), 0);
}

TEST_P(StatementTest, ForwardOnlyRefusesBackwardMoves)
{
    makeSequence(3);
    TODBCStatement s;
    // Here the statement itself is told to go one way, besides the cursor type. The refusals below
    // speak of this setting, with the word "unidirectional" in their text.
    s.setUniDirectional(true);
    s.setCursorType(ctFORWARD_ONLY);
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("SELECT v FROM seq ORDER BY v"));
    s.Open();
    s.First();
    int sum = 0;
    int changes = 0;
    s.OnChange = [&](TODBCStatement *) { ++changes; };
    while (!s.Eof()) {
        sum += s.Fields(0)->AsInteger();
        s.Next();
    }
    // 1 + 2 + 3: each row was read exactly once with a row set of one row.
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(changes, 3); // also the Next that reaches the end
    // The third row, counted from zero. The Next that reached the end did not move RecNo past it.
    EXPECT_EQ(s.RecNo(), 2);
    try {
        s.Prior();
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу выполнить при unidirectional SQL предложении"));
    }
    // MoveBy is refused even for a positive count, so Next is the way forward on such a statement.
    EXPECT_THROW(s.MoveBy(1), EODBCFatalError);
}

// PostgreSQL folds the unquoted alias to tablename while SQLite keeps TableName. Each spelling
// below is therefore an exact match on one of them and needs the case-blind search on the other,
// and callers can use either.
TEST_P(StatementTest, FieldByNamePrefersExactNameAndIgnoresCaseOtherwise)
{
    auto s = query(QStringLiteral("SELECT 1 AS id, 'Izdelie' as TableName"));
    s->First();
    EXPECT_EQ(s->FieldByName(QStringLiteral("TableName"))->AsString(), QStringLiteral("Izdelie"));
    EXPECT_EQ(s->FieldByName(QStringLiteral("tablename"))->AsString(), QStringLiteral("Izdelie"));
    EXPECT_EQ(s->FieldCount(), 2);
    // An index outside 0..FieldCount - 1 gives a null pointer, whereas an unknown name raises an
    // exception. Callers that go by index have to keep it in range or test the pointer.
    EXPECT_EQ(s->Fields(2), nullptr);
    EXPECT_EQ(s->Fields(-1), nullptr);
    try {
        s->FieldByName(QStringLiteral("nosuch"));
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("В результирующем множестве нет поля с именем 'nosuch'"));
    }
}

// Texts with quotes, semicolons, comment markers and Cyrillic letters are
// stored as typed when written as literals.
TEST_P(StatementTest, TextLiteralsRoundTrip)
{
    exec(QStringLiteral("CREATE TABLE words (id integer, named varchar(200))"));
    // The semicolon and the comment marker must not be taken for a batch separator or a comment
    // while they stand inside a literal. The null QString compares equal to an empty one in Qt, so
    // this case does not show whether the column came back as NULL or as an empty text.
    const QStringList texts{QStringLiteral("Вал ведущий"),        QStringLiteral("O'Brien's \"gear\""),
                            QStringLiteral("a; DROP TABLE words"), QStringLiteral("-- not a comment /* nor this */"),
                            QStringLiteral("Ёлка ёж ЪЫЬ"),         QString(),
                            // Line ends typed inside a literal stay as typed.
                            QStringLiteral("lf\n"), QStringLiteral("cr lf\r\nи lf\nи cr\r"), QStringLiteral("\n\n")};
    // The id and the text go in by separate arg calls, the text last, so a percent sign with a
    // digit inside a text would not be filled in by a later call.
    for (int i = 0; i < texts.size(); ++i)
        exec(QStringLiteral("INSERT INTO words (id, named) VALUES (%1, %2)").arg(i).arg(SqlQuoted(texts[i])));
    auto s = query(QStringLiteral("SELECT id, named FROM words ORDER BY id"));
    s->First();
    for (const QString &text : texts) {
        // Too few rows stop the test here; too many are caught by the Eof check after the loop.
        // Ordering by id keeps the rows in step with the list.
        ASSERT_FALSE(s->Eof());
        EXPECT_EQ(s->FieldByName(QStringLiteral("named"))->AsString(), text);
        s->Next();
    }
    EXPECT_TRUE(s->Eof());
}

// Zero stands for "no date" on both sides: it is written as NULL, and a NULL field reads back as
// 0. The literal goes into the statement without quotes around it, because SqlDateLiteral supplies
// either NULL or a complete date literal.
TEST_P(StatementTest, DateZeroIsWrittenAsNull)
{
    exec(QStringLiteral("CREATE TABLE dates (id integer, fdate date)"));
    exec(QStringLiteral("INSERT INTO dates (id, fdate) VALUES (1, %1)").arg(SqlDateLiteral(0)));
    exec(QStringLiteral("INSERT INTO dates (id, fdate) VALUES (2, %1)").arg(SqlDateLiteral(EncodeDateTime(2024, 2, 29))));
    auto s = query(QStringLiteral("SELECT id, fdate FROM dates ORDER BY id"));
    s->First();
    // The field belongs to the column, not to the row: the same pointer gives the value of row 1
    // here and that of row 2 after Next.
    TODBCField *date = s->FieldByName(QStringLiteral("fdate"));
    EXPECT_TRUE(date->IsNull());
    EXPECT_EQ(date->AsDateTime(), 0);
    s->Next();
    EXPECT_EQ(DateTimeToQDate(date->AsDateTime()), QDate(2024, 2, 29));
}

TEST_P(StatementTest, CommitAndRollbackOnlyActWithoutAutoCommit)
{
    makeSequence(1);
    TODBCStatement s;
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("DELETE FROM seq"));
    s.ExecSQL();
    s.Rollback(); // auto-commit: the delete stays
    auto count = query(QStringLiteral("SELECT COUNT(*) AS n FROM seq"));
    count->First();
    EXPECT_EQ(count->Fields(0)->AsString(), QStringLiteral("0"));
    // Open is refused on an open statement, so count is closed here to be run again below with the
    // text it already has.
    count->Close();

    conn->setAutoCommit(acAutoCommit_Off);
    s.setSQLText(QStringLiteral("INSERT INTO seq (v) VALUES (5)"));
    s.ExecSQL();
    // Ends the transaction with the 5 in it, so the Rollback further down can undo only the 6. One
    // row is left: none would mean that the Commit did nothing, two that the Rollback did nothing.
    s.Commit();
    s.setSQLText(QStringLiteral("INSERT INTO seq (v) VALUES (6)"));
    s.ExecSQL();
    s.Rollback();
    conn->setAutoCommit(acAutoCommit_On);
    count->Open();
    count->First();
    EXPECT_EQ(count->Fields(0)->AsString(), QStringLiteral("1"));
}

// A deferred foreign key fails at COMMIT: the error is the connection's,
// with the driver's text, and the rollback that follows leaves nothing.
TEST_P(StatementTest, FailedCommitCarriesTheConnectionsDiagnostics)
{
    if (backend() == TDbBackend::SQLite)
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    exec(QStringLiteral("CREATE TABLE fk_parent (id integer PRIMARY KEY)"));
    // Deferring moves the check from the INSERT to the COMMIT. Without it ExecSQL would raise the
    // error, outside the try block.
    exec(QStringLiteral("CREATE TABLE fk_child (id integer, pid integer REFERENCES fk_parent (id) "
                        "DEFERRABLE INITIALLY DEFERRED)"));
    conn->setAutoCommit(acAutoCommit_Off);
    TODBCStatement s;
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("INSERT INTO fk_child (id, pid) VALUES (1, 99)"));
    s.ExecSQL();
    try {
        s.Commit();
        FAIL() << "the commit of a dangling reference passed";
    } catch (const EODBCError &e) {
        EXPECT_GE(e.DetailCount(), 1);
        EXPECT_FALSE(e.message().trimmed().isEmpty());
        // The drivers word and capitalise the message differently, so only the words they share
        // are looked for.
        EXPECT_TRUE(e.message().contains(QLatin1String("oreign key"), Qt::CaseInsensitive)) << e.what();
    }
    // SQLite keeps the transaction open after a commit that failed on a deferred key, so the row
    // is still pending there. It has to be rolled back before auto-commit returns.
    s.Rollback();
    conn->setAutoCommit(acAutoCommit_On);
    auto count = query(QStringLiteral("SELECT COUNT(*) AS n FROM fk_child"));
    count->First();
    EXPECT_EQ(count->Fields(0)->AsString(), QStringLiteral("0"));
}

TEST(StorableText, NulAndLoneSurrogatesAreNamed)
{
    // An empty reason means that the text can be stored. The smiling face U+1F642 is the pair D83D
    // DE42: whole, it passes in the first case, while its first half before a quote and its second
    // half before a letter are each refused and named by their code.
    const struct {
        QString text;
        QString reason;
    } cases[] = {
        {QStringLiteral("Вал 🙂 𝔸"), QString()},
        {QString(), QString()},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("знак с кодом 0")},
        {QStringLiteral("x") + QChar(0xD800), QStringLiteral("непарная половина суррогатной пары U+D800")},
        {QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("'"), QStringLiteral("непарная половина суррогатной пары U+D83D")},
        {QChar(0xDE42) + QStringLiteral("y"), QStringLiteral("непарная половина суррогатной пары U+DE42")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(UnstorableTextReason(c.text), c.reason);
        if (c.reason.isEmpty())
            continue;
        // The same reason is built into the full message together with the name of the field, so
        // the user learns both what is wrong and where.
        try {
            CheckStorableText(c.text, QStringLiteral("named"));
            FAIL();
        } catch (const ETextRefused &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Текст поля named нельзя записать в базу данных: в нём %1. "
                                                  "Изменения не записаны.")
                                       .arg(c.reason));
        }
        // Quoting makes the check itself, so a caller that builds literals with SqlQuoted needs no
        // separate call before it.
        EXPECT_THROW(SqlQuoted(c.text), ETextRefused);
    }
}

// Text that cannot reach the database as it is never enters a statement,
// whether as a literal or as a bound value: before a quote a lone
// surrogate made psqlODBC swallow the quote, and NUL cut a bound text.
TEST_P(StatementTest, UnstorableTextIsRefusedBeforeItIsSent)
{
    makeSequence(3);
    for (const QString &text : {QStringLiteral("x") + QChar(0xD800), QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        TODBCStatement s;
        s.setODBCConnection(conn);
        // The text is joined in by hand because SqlQuoted would refuse it first. Setting the text
        // raises nothing; the refusal comes from ExecSQL, which checks the finished statement.
        s.setSQLText(QStringLiteral("UPDATE seq SET t = '") + text + QStringLiteral("' WHERE v = 1"));
        EXPECT_THROW(s.ExecSQL(), ETextRefused);
        s.setSQLText(QStringLiteral("UPDATE seq SET t = ? WHERE v = 2"));
        try {
            // Bound values do not appear in the SQL text and need a check of their own. The
            // message counts parameters from 1, as ODBC does.
            s.ExecSQLParams({text});
            FAIL() << "a bound text that cannot be stored was sent";
        } catch (const ETextRefused &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Значение параметра 1 "))) << e.what();
        }
        // The arguments of a catalogue call are checked too, shown here with the third one.
        EXPECT_THROW(s.Columns(QString(), QString(), text, QString()), ETextRefused);
    }
    // Unchanged texts in rows 1 and 2 show that neither update ran, not even with a shortened
    // text.
    auto rows = query(QStringLiteral("SELECT t FROM seq ORDER BY v"));
    QStringList texts;
    for (rows->First(); !rows->Eof(); rows->Next())
        texts.append(rows->Fields(0)->AsString());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")}));
}

// Statements, column names and the driver's messages keep the characters
// outside the BMP: the SQLite3 driver gets them narrow, in UTF-8.
TEST_P(StatementTest, TextsOutsideTheBmpReachTheDriverAndComeBack)
{
    exec(QStringLiteral("CREATE TABLE bmp (v integer, t varchar(100))"));
    // The face takes two units in UTF-16 and four bytes in UTF-8, a Cyrillic letter one unit and
    // two bytes. A position counted in one form and used in the other would fall elsewhere among
    // the comma, brackets and quotes that follow.
    const QString text = QStringLiteral("🙂Ч, t = (SELECT 'x') ЭЭ");
    exec(QStringLiteral("INSERT INTO bmp (v, t) VALUES (1, ") + SqlQuoted(text) + u')');
    auto rows = query(QStringLiteral("SELECT t AS \"Я🙂\" FROM bmp WHERE t = ") + SqlQuoted(text));
    rows->First();
    // The row is found only if the text in the WHERE clause reaches the database just as the
    // inserted one did.
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->Fields(0)->Name(), QStringLiteral("Я🙂"));
    EXPECT_EQ(rows->Fields(0)->AsString(), text);
    rows->Close();
    try {
        // The driver names the missing table in its message, which brings the characters back by
        // way of the diagnostics instead of a result.
        exec(QStringLiteral("SELECT * FROM \"Нет🙂\""));
        FAIL();
    } catch (const EODBCError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Нет🙂"))) << e.what();
    }
}

TEST(ODBCError, MessageBytesHandedOverOneByOneAreDecoded)
{
    // fromLatin1 makes one character of each UTF-8 byte, so the Cyrillic Н, bytes D0 9D, becomes
    // the two characters U+00D0 and U+009D. The function has to join them again.
    const QByteArray utf8 = QStringLiteral("no such table: Нет🙂").toUtf8();
    EXPECT_EQ(EODBCInfo::undoByteWidening(QString::fromLatin1(utf8)), QStringLiteral("no such table: Нет🙂"));
    // Texts that were never widened must pass through unchanged. "Нет" has characters that do not
    // fit in a byte; the é of "café" fits, but its byte E9 at the end is no valid UTF-8; plain
    // ASCII reads the same either way.
    for (const QString &kept : {QStringLiteral("no such table: Нет"), QStringLiteral("café"), QStringLiteral("plain")})
        EXPECT_EQ(EODBCInfo::undoByteWidening(kept), kept);
}

// Executing on a connection no longer reconnects it, so other statements
// of the connection keep their results.
TEST_P(StatementTest, TwoStatementsOnOneConnectionStayOpen)
{
    makeSequence(3);
    auto first = query(QStringLiteral("SELECT v FROM seq ORDER BY v"));
    first->First();
    // Opened while first stands on its row 1. The opposite orders tell the results apart: after
    // its Next the first statement must be on 2, while the second still stands on 3.
    auto second = query(QStringLiteral("SELECT v FROM seq ORDER BY v DESC"));
    second->First();
    EXPECT_TRUE(first->Active());
    first->Next();
    EXPECT_EQ(first->Fields(0)->AsInteger(), 2);
    EXPECT_EQ(second->Fields(0)->AsInteger(), 3);
}

TEST_P(StatementTest, OpenQueryAndFetchRowReadForwardAndClose)
{
    makeSequence(2);
    TODBCStatement s;
    // OpenQuery takes the text and the connection in one call and changes the statement's settings
    // to one direction and direct execution. They are no longer the defaults if the object is used
    // again afterwards.
    ASSERT_TRUE(s.OpenQuery(QStringLiteral("SELECT v FROM seq ORDER BY v"), conn));
    EXPECT_TRUE(s.UniDirectional());
    EXPECT_EQ(s.ExecuteMethod(), emExecDirect);
    // The first FetchRow goes to row 1, so no First is needed before it.
    ASSERT_TRUE(s.FetchRow());
    EXPECT_EQ(s.Fields(0)->AsInteger(), 1);
    QVariant value;
    s.GetFieldValue(QStringLiteral("v"), value);
    EXPECT_EQ(value.toInt(), 1);
    ASSERT_TRUE(s.FetchRow());
    EXPECT_EQ(s.Fields(0)->AsInteger(), 2);
    // The call that finds no further row also closes the statement, so values must be read before
    // it and no Close has to follow.
    EXPECT_FALSE(s.FetchRow());
    EXPECT_FALSE(s.Active());

    TODBCStatement none;
    // A missing connection is raised as an exception, not reported by a false result.
    EXPECT_THROW(none.OpenQuery(QStringLiteral("SELECT 1"), nullptr), EODBCFatalError);
}

TEST_P(StatementTest, PreparedStatementRunsAgainWithoutNewPrepare)
{
    makeSequence(2);
    TODBCStatement s;
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("SELECT COUNT(*) AS n FROM seq"));
    s.Open();
    s.First();
    EXPECT_EQ(s.Fields(0)->AsString(), QStringLiteral("2"));
    // Kept across Close and compared after the second Open: closing ends the result but leaves the
    // preparation and its field objects, so the pointer is still the right one.
    TODBCField *field = s.Fields(0);
    s.Close();
    // Changes the table between the two runs. The count of 3 shows that the second Open really
    // executes and does not show the earlier result again.
    exec(QStringLiteral("INSERT INTO seq (v) VALUES (3)"));
    s.Open();
    s.First();
    EXPECT_EQ(s.Fields(0), field); // same preparation, same fields
    EXPECT_EQ(s.Fields(0)->AsString(), QStringLiteral("3"));
}

// Every statement of a batch runs at every execution, also when the
// statement is prepared once and executed again.
TEST_P(StatementTest, BatchRunsWholeAtEveryExecution)
{
    makeSequence(0);
    for (const TODBCExecuteMethod method : {emPrepareThenExecute, emExecDirect}) {
        exec(QStringLiteral("DELETE FROM seq"));
        TODBCStatement s;
        s.setODBCConnection(conn);
        s.setExecuteMethod(method);
        // The INSERT gives no result, so the rows come from the SELECT after it. Each run adds one
        // row before it is counted, so the count equals the round; a run that skipped the INSERT
        // would lag behind.
        s.setSQLText(QStringLiteral("INSERT INTO seq (v) VALUES (1);\nSELECT COUNT(*) AS n FROM seq"));
        for (int round = 1; round <= 3; ++round) {
            s.Open();
            s.First();
            EXPECT_EQ(s.FieldByName(QStringLiteral("n"))->AsInteger(), round) << method;
            s.Close();
        }
        // Writing Active true executes the batch just as Open does, which makes this the fourth
        // insert.
        s.setActive(true);
        s.First();
        EXPECT_EQ(s.FieldByName(QStringLiteral("n"))->AsInteger(), 4) << method;
        s.Close();

        // A line break alone separates these two commands, with no semicolon, and still both run.
        s.setSQLText(QStringLiteral("INSERT INTO seq (v) VALUES (10)\nINSERT INTO seq (v) VALUES (20)"));
        s.ExecSQL();
        s.ExecSQL();
        TODBCStatement count;
        count.setODBCConnection(conn);
        count.setSQLText(QStringLiteral("SELECT COUNT(*) AS n, SUM(v) AS total FROM seq"));
        count.Open();
        count.First();
        // Four rows of value 1 from the runs above and two runs of two inserts make 8 rows; the
        // sum is 4 * 1 + 2 * (10 + 20) = 64.
        EXPECT_EQ(count.FieldByName(QStringLiteral("n"))->AsInteger(), 8) << method;
        EXPECT_EQ(count.FieldByName(QStringLiteral("total"))->AsInteger(), 4 + 60) << method;
    }
}

// A command leaves no result set: the cursor moves stand at both ends.
// Writing Active true on an open statement is refused as Open refuses it;
// Terminated stays as Close left it until an asynchronous execution.
TEST_P(StatementTest, CursorWithoutResultActiveTwiceAndTerminated)
{
    makeSequence(2);
    TODBCStatement s;
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("UPDATE seq SET t = 'x' WHERE v = 1"));
    s.ExecSQL();
    int changes = 0;
    s.OnChange = [&](TODBCStatement *) { ++changes; };
    // No exception here, unlike First on a statement that has never been executed: an executed
    // command counts as an empty result although Active is false.
    s.First();
    EXPECT_TRUE(s.Eof() && s.Bof());
    // Next and Prior change nothing and do not notify, so the count stays at the one call from
    // First.
    s.Next();
    s.Prior();
    EXPECT_TRUE(s.Eof() && s.Bof());
    EXPECT_EQ(changes, 1); // First notifies, as on an empty result

    s.setSQLText(QStringLiteral("SELECT v FROM seq ORDER BY v"));
    s.setActive(true);
    try {
        // Writing true a second time is not ignored. The refusal leaves the open result as it was.
        s.setActive(true);
        FAIL() << "an open statement was opened again";
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не могу выполнить при открытом SQL предложении"));
    }
    EXPECT_TRUE(s.Active());
    EXPECT_FALSE(s.Terminated());
    s.Close();
    // Close sets Terminated, and the Open below does not clear it, so the flag does not tell
    // whether a statement is open; Active does.
    EXPECT_TRUE(s.Terminated());
    s.Open(); // only an asynchronous execution clears it
    EXPECT_TRUE(s.Terminated());
    s.First();
    EXPECT_EQ(s.Fields(0)->AsInteger(), 1);
    // The flag is already true, yet writing true still closes the open statement.
    s.setTerminated(true);
    EXPECT_FALSE(s.Active());
}

// Each statement of a batch takes the values of its own markers.
TEST_P(StatementTest, BatchParametersGoToTheirStatements)
{
    makeSequence(0);
    TODBCStatement s;
    s.setODBCConnection(conn);
    // Three markers over two statements: the values are handed out from left to right, 7 to the
    // first INSERT, then 8 and 'b' to the second.
    s.setSQLText(QStringLiteral("INSERT INTO seq (v, t) VALUES (?, 'a');\nINSERT INTO seq (v, t) VALUES (?, ?)"));
    s.ExecSQLParams({7, 8, QStringLiteral("b")});
    // A second run with other values shows that none of the first ones stay bound.
    s.ExecSQLParams({9, 10, QStringLiteral("c")});
    TODBCStatement read;
    read.setODBCConnection(conn);
    read.setSQLText(QStringLiteral("SELECT v, t FROM seq ORDER BY v"));
    read.Open();
    read.First();
    QStringList rows;
    for (; !read.Eof(); read.Next())
        rows.append(read.Fields(0)->AsString() + read.Fields(1)->AsString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("7a"), QStringLiteral("8b"), QStringLiteral("9a"),
                                 QStringLiteral("10c")}));
}

TEST_P(StatementTest, ErrorsCarryTheTextAsBuiltAndCanBeDropped)
{
    TODBCStatement s;
    s.setODBCConnection(conn);
    s.setSQLText(QStringLiteral("SELECT named + 'x' FROM no_such_table"));
    try {
        s.Open();
        FAIL();
    } catch (const EODBCError &e) {
        // The error carries the SQL as the statement holds it, with the closing CR LF, so it can
        // be shown beside the driver's message.
        EXPECT_EQ(e.SourceText(), QStringLiteral("SELECT named + 'x' FROM no_such_table\r\n"));
        EXPECT_GE(e.DetailCount(), 1);
    }
    EXPECT_FALSE(s.Active());

    int calls = 0;
    // Installed only now, since the first half needs the exception to come through. Setting
    // reRaise to false drops the error.
    s.OnODBCException = [&](QObject *sender, bool isError, const EODBCInfo &, bool &reRaise) {
        EXPECT_EQ(sender, &s);
        EXPECT_TRUE(isError);
        ++calls;
        reRaise = false;
    };
    s.setSQLText(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
    // With the error dropped, ExecSQL returns normally although nothing was inserted. Code that
    // uses such a handler cannot take a normal return for success.
    EXPECT_NO_THROW(s.ExecSQL());
    EXPECT_GE(calls, 1);
}

// The server drops the connection between two executions.
class LostConnectionTest : public StatementTest
{
protected:
    // Asks the server for the process that serves conn and ends it from a second connection.
    // Nothing tells conn about it: the loss shows at its next execution. The account of the second
    // connection must be allowed to end the process.
    void dropServerConnection()
    {
        auto pid = query(QStringLiteral("SELECT pg_backend_pid() AS pid"));
        pid->First();
        const int backend = pid->Fields(0)->AsInteger();
        // Lets the statement go while its connection is still alive.
        pid.reset();
        TDriverConnection killer(connectionString());
        // Declared after killer, so it is destroyed before the connection it uses.
        TODBCStatement kill;
        kill.setODBCConnection(killer.get());
        kill.setSQLText(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        kill.Open();
    }
    void TearDown() override
    {
        // The prompt is set for the whole program and holds a reference to a local of the test
        // body, which is gone by now. It must not stay for the next test.
        SetLostConnectionPrompt(nullptr);
        StatementTest::TearDown();
    }
};

TEST_P(LostConnectionTest, RetryReconnectsInAutoCommitMode)
{
    if (backend() != TDbBackend::PostgreSQL)
        GTEST_SKIP() << "only a server connection can be lost";
    int asked = 0;
    // True asks for a reconnect and another try, false gives up. This prompt agrees the first time
    // and refuses from the second on, so one test covers both answers.
    SetLostConnectionPrompt([&] { return ++asked == 1; });
    dropServerConnection();
    // The execution meets the dead connection, asks once, reconnects and runs again; the caller
    // sees only the answer 42.
    auto s = query(QStringLiteral("SELECT 42 AS answer"));
    s->First();
    EXPECT_EQ(s->Fields(0)->AsInteger(), 42);
    EXPECT_EQ(asked, 1);

    // Ignore raises the driver's error.
    dropServerConnection();
    EXPECT_THROW(query(QStringLiteral("SELECT 1")), EODBCError);
    EXPECT_EQ(asked, 2);
}

TEST_P(LostConnectionTest, InsideTransactionTheBatchFailsWithoutRetry)
{
    if (backend() != TDbBackend::PostgreSQL)
        GTEST_SKIP() << "only a server connection can be lost";
    makeSequence(0);
    int asked = 0;
    // Agrees to every retry, so the zero below shows that nobody was asked, not that a retry was
    // refused.
    SetLostConnectionPrompt([&] { return ++asked > 0; });
    conn->setAutoCommit(acAutoCommit_Off);
    exec(QStringLiteral("INSERT INTO seq (v) VALUES (1)"));
    dropServerConnection();
    // The server discards the first INSERT together with the lost connection. Running the second
    // one again on a new connection could commit half of the transaction, so the error goes to the
    // caller at once.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO seq (v) VALUES (2)")), EODBCError);
    EXPECT_EQ(asked, 0);
    // Drops the dead connection before the mode is changed. The query below connects again without
    // an explicit call.
    conn->Disconnect();
    conn->setAutoCommit(acAutoCommit_On);
    auto count = query(QStringLiteral("SELECT COUNT(*) AS n FROM seq"));
    count->First();
    // Neither row is there: the first was never committed, the second never ran.
    EXPECT_EQ(count->Fields(0)->AsString(), QStringLiteral("0"));
}

// googletest runs parameterised tests only for suites that are instantiated. The derived suite
// needs its own line, and it does not repeat the tests of StatementTest.
TAVREL_DB_TEST_SUITE(StatementTest);
TAVREL_DB_TEST_SUITE(LostConnectionTest);

} // namespace
