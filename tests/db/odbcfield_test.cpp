// Result fields: the class chosen for each SQL type and the conversions of
// its accessors, NULLs included, read through the real drivers.

#include "db/odbcstatement.h"

#include "dbtest.h"
#include "driverconnection.h"
#include "qtprinters.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Fixture with one driver connection and one statement, s, whose fields the tests look at. openOne
// puts s on the first row of a query; exec runs its SQL on a statement of its own, so s can stay
// open on its rows meanwhile. A test that needs more than the first column asks s for it after
// openOne.
class FieldTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so without
        // this check the connection would still be made.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn = std::make_unique<TDriverConnection>(connectionString());
        s.setODBCConnection(conn->get());
    }
    void TearDown() override
    {
        // Detaches s while conn still exists. This also runs after an early return from SetUp,
        // when conn is null, so conn must not be used here.
        s.setODBCConnection(nullptr);
        DbTest::TearDown();
    }
    void exec(const QString &sql)
    {
        TODBCStatement e;
        e.setODBCConnection(conn->get());
        e.setSQLText(sql);
        e.ExecSQL();
    }
    TODBCField *openOne(const QString &sql)
    {
        // s may still be open from an earlier call, so it is closed before its text changes.
        s.Close();
        s.setSQLText(sql);
        s.Open();
        s.First();
        // ASSERT macros need a void function, so an empty result is recorded here and the test
        // goes on.
        EXPECT_FALSE(s.Eof()) << sql.toStdString();
        return s.Fields(0);
    }
    bool pg() const { return backend() == TDbBackend::PostgreSQL; }

    std::unique_ptr<TDriverConnection> conn;
    TODBCStatement s;
};

TEST_P(FieldTest, NullsReadAsEmptyValues)
{
    exec(QStringLiteral("CREATE TABLE nulls (i integer, f float, t varchar(10), d date)"));
    exec(QStringLiteral("INSERT INTO nulls (i, f, t, d) VALUES (NULL, NULL, NULL, NULL)"));
    openOne(QStringLiteral("SELECT i, f, t, d FROM nulls"));
    TODBCField *i = s.FieldByName(QStringLiteral("i"));
    EXPECT_NE(dynamic_cast<TODBCIntegerField *>(i), nullptr);
    EXPECT_TRUE(i->IsNull());
    EXPECT_EQ(i->AsInteger(), 0);
    EXPECT_EQ(i->AsString(), QString());
    EXPECT_FALSE(i->AsBoolean());
    i->setNullText(QStringLiteral("-"));
    EXPECT_EQ(i->AsString(), QStringLiteral("-"));

    TODBCField *f = s.FieldByName(QStringLiteral("f"));
    EXPECT_NE(dynamic_cast<TODBCFloatField *>(f), nullptr);
    // The variant of a NULL float equals 0 and is a valid one, unlike what GetFieldValue gives
    // below.
    EXPECT_EQ(f->AsVariant(), QVariant(0));
    EXPECT_EQ(f->AsInteger(), 0);

    TODBCField *t = s.FieldByName(QStringLiteral("t"));
    EXPECT_EQ(t->AsString(), QString());
    EXPECT_FALSE(t->AsBoolean());

    TODBCField *d = s.FieldByName(QStringLiteral("d"));
    EXPECT_EQ(d->AsDateTime(), 0);
    EXPECT_EQ(d->AsString(), QString());
    QVariant value;
    // GetFieldValue tells NULL from an empty text: the variant comes back invalid, where AsString
    // gives an empty string.
    s.GetFieldValue(QStringLiteral("t"), value);
    EXPECT_FALSE(value.isValid());
}

TEST_P(FieldTest, StringAndIntegerConversions)
{
    exec(QStringLiteral("CREATE TABLE conv (t varchar(4), i integer)"));
    const struct {
        const char *text;
        // The expected truth is neither "not zero" nor "is a number": "a" is true and "-1" is
        // false.
        bool asBoolean;
    } cases[] = {{"2", true}, {"0", false}, {"", false}, {"1", true}, {"a", true}, {"-1", false}};
    for (const auto &c : cases) {
        exec(QStringLiteral("DELETE FROM conv"));
        exec(QStringLiteral("INSERT INTO conv (t, i) VALUES ('%1', 7)").arg(QLatin1String(c.text)));
        TODBCField *t = openOne(QStringLiteral("SELECT t, i FROM conv"));
        EXPECT_EQ(t->AsBoolean(), c.asBoolean) << c.text;
    }
    // The loop leaves s on the row of its last case, ('-1', 7). The checks below start from those
    // two values.
    TODBCField *t = s.Fields(0);
    EXPECT_EQ(t->AsInteger(), -1);
    t->setAsString(QStringLiteral("abcdef")); // cut to the column length
    EXPECT_EQ(t->AsString(), QStringLiteral("abcd"));
    t->setAsInteger(12);
    EXPECT_EQ(t->AsInteger(), 12);
    t->setAsString(QStringLiteral("x1"));
    // A text field refuses to convert what is no number, while the integer field below takes such
    // a text as 0.
    EXPECT_THROW(t->AsInteger(), EConvertError);

    TODBCField *i = s.Fields(1);
    EXPECT_EQ(i->AsString(), QStringLiteral("7"));
    EXPECT_EQ(i->AsVariant(), QVariant(7));
    i->setAsString(QStringLiteral("not a number"));
    EXPECT_EQ(i->AsInteger(), 0);
    i->setAsBoolean(true);
    EXPECT_EQ(i->AsInteger(), 1);
    // An invalid variant leaves the value alone, so the 1 set through setAsBoolean is still there.
    i->setAsVariant(QVariant());
    EXPECT_EQ(i->AsInteger(), 1);
    EXPECT_THROW(i->AsDateTime(), EODBCFatalError);
}

TEST_P(FieldTest, NumericAndBigintReadAsText)
{
    // 9000000000 is above 2147483647, the largest 32-bit integer, so the digits survive only if
    // the column is not squeezed into one.
    TODBCField *n = openOne(QStringLiteral("SELECT CAST(1234.50 AS numeric(10,2)) AS n, CAST(9000000000 AS bigint) AS b"));
    EXPECT_NE(dynamic_cast<TODBCStringField *>(n), nullptr);
    // Just the start is compared, so that both "1234.5" and "1234.50" pass.
    EXPECT_TRUE(n->AsString().startsWith(QStringLiteral("1234.5")));
    EXPECT_EQ(s.Fields(1)->AsString(), QStringLiteral("9000000000"));
}

TEST_P(FieldTest, TimestampKeepsMillisecondsAndShowsItsDate)
{
    exec(QStringLiteral("CREATE TABLE moments (ts timestamp, tm time)"));
    // The braces are ODBC escapes for timestamp and time literals, so one INSERT serves both
    // databases.
    exec(QStringLiteral("INSERT INTO moments (ts, tm) VALUES ({ts '2001-02-03 04:05:06.789'}, {t '13:14:15'})"));
    TODBCField *ts = openOne(QStringLiteral("SELECT ts, tm FROM moments"));
    ASSERT_NE(dynamic_cast<TODBCDateTimeField *>(ts), nullptr);
    EXPECT_EQ(DateTimeToQDateTime(ts->AsDateTime()), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)));
    // The text of a timestamp is its date alone, in the short format of the locale; the time is
    // reached through AsDateTime.
    EXPECT_EQ(ts->AsString(), QLocale().toString(QDate(2001, 2, 3), QLocale::ShortFormat));
    TODBCField *tm = s.Fields(1);
    // The text of a time stops at the minutes, but the value keeps the 15 seconds, as the next
    // check shows.
    EXPECT_EQ(tm->AsString(), QStringLiteral("13:14"));
    EXPECT_EQ(DateTimeToQDateTime(tm->AsDateTime()).time(), QTime(13, 14, 15));
}

TEST_P(FieldTest, LongTextIsCutToItsBufferOrReadWholeAsBlob)
{
    exec(QStringLiteral("CREATE TABLE memo (t varchar(9000))"));
    const QString text = QString(4990, QLatin1Char('x')) + QStringLiteral("абвгд"); // 5000 bytes in UTF-8
    exec(QStringLiteral("INSERT INTO memo (t) VALUES ('%1')").arg(text));
    TODBCField *memo = openOne(QStringLiteral("SELECT t FROM memo"));
    ASSERT_NE(dynamic_cast<TODBCMemoField *>(memo), nullptr) << memo->SqlType();
    // The limit counts bytes, not characters. The first 4990 bytes are all "x", so the cut at 4096
    // splits no two-byte letter and the expected text is simply the first 4096 bytes.
    EXPECT_EQ(memo->AsString().toUtf8().size(), 4096);
    EXPECT_EQ(memo->AsString(), text.toUtf8().left(4096));

    s.Close();
    s.setSQL({});
    // Set while s is closed, so that the next opening makes a blob field for the same column.
    s.setReadTextAsBlob(true);
    TODBCField *blob = openOne(QStringLiteral("SELECT t FROM memo"));
    ASSERT_NE(dynamic_cast<TODBCBlobField *>(blob), nullptr);
    const QString whole = blob->AsString();
    // 4990 + 5 = 4995 characters. Length and tail are checked before the whole text, so a failure
    // shows whether data was lost or the two-byte letters at the end were damaged.
    EXPECT_EQ(whole.size(), text.size());
    EXPECT_EQ(whole.right(10), text.right(10));
    EXPECT_EQ(whole, text);
}

// SQLite keeps a text longer than the size its column declares; such a
// value reads back whole with every kind of cursor, never cut to the size.
TEST_P(FieldTest, TextLongerThanItsDeclaredSizeReadsWhole)
{
    if (pg())
        GTEST_SKIP() << "PostgreSQL refuses a text longer than its column";
    exec(QStringLiteral("CREATE TABLE longer (id integer, t varchar(10))"));
    QStringList texts;
    for (int i = 0; i < 7; ++i) {
        // Rows 0, 3 and 6 are short; rows 1, 2, 4 and 5 hold 1300, 2300, 4300 and 5300 letters and
        // a digit. Short rows after long ones would show leftovers of the previous value.
        texts.append(i % 3 == 0 ? QStringLiteral("короткий") : QString(300 + 1000 * i, QChar(u'ж')) + QString::number(i));
        exec(QStringLiteral("INSERT INTO longer (id, t) VALUES (%1, '%2')").arg(i).arg(texts.last()));
    }
    // Reads the column on a statement of its own and returns the texts. rowSetSize has no effect
    // when forwardOnly is true.
    const auto readAll = [&](bool forwardOnly, int rowSetSize) {
        TODBCStatement r;
        r.setODBCConnection(conn->get());
        if (forwardOnly) {
            r.setUniDirectional(true);
            r.setCursorType(ctFORWARD_ONLY);
        } else {
            r.setRowSetSize(rowSetSize);
        }
        r.setSQLText(QStringLiteral("SELECT t FROM longer ORDER BY id"));
        r.Open();
        QStringList read;
        for (r.First(); !r.Eof(); r.Next())
            read.append(r.Fields(0)->AsString());
        if (!forwardOnly) { // and back again across the blocks
            QStringList back;
            // Passing the end leaves the last row current, so the first turn reads row 6 again
            // before any Prior, and prepend restores the ascending order.
            while (!r.Bof()) {
                back.prepend(r.Fields(0)->AsString());
                r.Prior();
            }
            EXPECT_EQ(back, texts);
        }
        return read;
    };
    EXPECT_EQ(readAll(true, 1), texts);
    EXPECT_EQ(readAll(false, 100), texts);
    // A row set of 100 holds all seven rows in one block; a row set of 3 splits them into 3, 3 and
    // 1, so reading crosses blocks both ways.
    EXPECT_EQ(readAll(false, 3), texts);
}

TEST_P(FieldTest, BlobIsReadInPiecesAndRewound)
{
    QByteArray bytes;
    // The values run from 1 to 250 and start over, so bytes above 127 occur but zero does not.
    for (int i = 0; i < 1300; ++i)
        bytes.append(char(1 + i % 250));
    exec(pg() ? QStringLiteral("CREATE TABLE blobs (id integer, b bytea)")
              : QStringLiteral("CREATE TABLE blobs (id integer, b blob)"));
    const QString hex = QString::fromLatin1(bytes.toHex());
    exec(pg() ? QStringLiteral("INSERT INTO blobs VALUES (1, decode('%1', 'hex'))").arg(hex)
              : QStringLiteral("INSERT INTO blobs VALUES (1, X'%1')").arg(hex));
    exec(QStringLiteral("INSERT INTO blobs VALUES (2, NULL)"));
    openOne(QStringLiteral("SELECT id, b FROM blobs ORDER BY id"));
    TODBCField *b = s.Fields(1);
    ASSERT_NE(dynamic_cast<TODBCBlobField *>(b), nullptr) << b->SqlType();
    EXPECT_FALSE(b->IsNull());
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    b->ReadLongData(stream);
    // ReadLongData must leave the stream at its start, ready to be read by the caller.
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.data(), bytes);
    s.Next();
    EXPECT_EQ(s.Fields(0)->AsInteger(), 2);
    // b was taken on the first row and follows the statement to the second, where the blob is
    // NULL.
    EXPECT_TRUE(b->IsNull());
}

TAVREL_DB_TEST_SUITE(FieldTest);

} // namespace
