// Execution with bound parameters and long values, and the catalogue
// listings, on both drivers.

#include "db/odbcstatement.h"

#include "sessiontest.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPoint>
#include <QTemporaryFile>

namespace {

// Each test works on its own table probe through the member statement s, while setup and plain
// checks go through session. Since s is shared by insert() and the test body, its SQL text and
// execute method carry over from one call to the next.
class ParamsTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Without a session there is no connection to create the table on or to give to s, so the
        // set-up stops here.
        if (!session)
            return;
        // PostgreSQL has no blob type; its binary column type is bytea.
        const QString blob = backend() == TDbBackend::PostgreSQL ? QStringLiteral("bytea") : QStringLiteral("blob");
        session->exec(QStringLiteral("CREATE TABLE probe (id integer, amount integer, named varchar(200), "
                                     "x double precision, fdate date, moment timestamp, pic %1)")
                          .arg(blob));
        s.setODBCConnection(&session->connection());
    }
    void insert(const QVariantList &values)
    {
        // There are six markers for seven columns: pic is left out and stays NULL, and a list
        // passed to insert() must hold six values in this order.
        s.setSQLText(QStringLiteral("INSERT INTO probe (id, amount, named, x, fdate, moment) VALUES (?, ?, ?, ?, ?, ?)"));
        s.ExecSQLParams(values);
    }

    // Reads pic back through a statement of its own, so the text and state of s are not disturbed.
    // A NULL column gives a null array, an empty value an empty but non-null one.
    QByteArray picture(int id)
    {
        TODBCStatement read;
        read.setODBCConnection(&session->connection());
        read.setSQLText(QStringLiteral("SELECT pic FROM probe WHERE id = %1").arg(id));
        read.Open();
        read.First();
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a QByteArray.
        EXPECT_FALSE(read.Eof());
        QBuffer bytes;
        bytes.open(QIODevice::ReadWrite);
        TODBCField *field = read.FieldByName(QStringLiteral("pic"));
        if (field->IsNull())
            return QByteArray();
        field->ReadLongData(bytes);
        // When no bytes arrive, the buffer's array can still be null, which would look like the
        // NULL case above; the empty literal keeps the two apart.
        return bytes.data().isNull() ? QByteArray("") : bytes.data();
    }

    TODBCStatement s;
};

TEST_P(ParamsTest, MisuseGivesTheStatementsTexts)
{
    // Bound values need a prepared statement, so with direct execution the call must be refused
    // with a text that names the required method.
    s.setExecuteMethod(emExecDirect);
    s.setSQLText(QStringLiteral("INSERT INTO probe (id) VALUES (?)"));
    try {
        s.ExecSQLParams({1});
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Для этой операции требуется ExecuteMethod = emPrepareAndExecute"));
    }
    // The method has to be changed back first, otherwise the calls below would fail with the
    // previous message instead of the one about the value.
    s.setExecuteMethod(emPrepareThenExecute);
    // Three kinds that cannot be bound: a list, a point, and an object pointer that is not a
    // stream. The last one matters because streams are also passed as pointers, see
    // StreamsAreSentAtExecution.
    for (const QVariant &bad : QVariantList{QVariant(QStringList{QStringLiteral("a")}), QVariant::fromValue(QPoint(1, 2)),
                                QVariant::fromValue(static_cast<QObject *>(&s))}) {
        try {
            s.ExecSQLParams({bad});
            FAIL() << bad.typeName();
        } catch (const EODBCFatalError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Parameter error"));
        }
    }
    // One value together with a second argument of 3 is refused as well; only the type of the
    // exception is checked here.
    EXPECT_THROW(s.ExecSQLParams({1}, 3), EODBCFatalError);
    // None of the refused calls may have left a row behind.
    EXPECT_EQ(session->intValue(QStringLiteral("SELECT COUNT(*) FROM probe")), 0);
}

// Values of every kind reach the columns as they are: a text with quotes,
// Cyrillic and SQL in it stays a text, a floating value keeps all its digits
// (also for PostgreSQL's double precision, described as SQL_FLOAT), NULL is
// NULL.
TEST_P(ParamsTest, ValuesOfEveryKindRoundTrip)
{
    // The quote in O'Brien would end the literal if the text were pasted into the SQL, and the
    // rest would then be read as commands.
    const QString text = QStringLiteral("Вал ведущий O'Brien'); DROP TABLE probe; --");
    // The boolean goes into the integer column amount and is expected back as 1. The time carries
    // 789 milliseconds, so a loss of the fraction shows up below.
    insert({1, true, text, 1234.56789012, QDate(2024, 2, 29), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789))});
    // An invalid QVariant stands for NULL, and a single QChar is bound as a text of one letter.
    insert({2, QVariant(), QChar(u'Ж'), QVariant(), QVariant(), QVariant()});
    // The same prepared statement runs again with other values.
    insert({3, 7, QString(), -0.25, QVariant(), QVariant()});

    const QList<QStringList> rows = session->rows(QStringLiteral("SELECT id, amount, named, x FROM probe ORDER BY id"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1], QStringLiteral("1"));
    EXPECT_EQ(rows[0][2], text);
    // These are twelve significant digits; single precision keeps only about seven, so a value
    // narrowed on the way would not compare equal.
    EXPECT_EQ(rows[0][3], QStringLiteral("1234.56789012"));
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_EQ(rows[1][2], QStringLiteral("Ж"));
    EXPECT_TRUE(rows[1][3].isNull());
    EXPECT_EQ(rows[2][1], QStringLiteral("7"));
    EXPECT_FALSE(rows[2][2].isNull()); // an empty text, not NULL
    EXPECT_TRUE(rows[2][2].isEmpty());
    EXPECT_EQ(rows[2][3], QStringLiteral("-0.25"));

    TODBCStatement read;
    read.setODBCConnection(&session->connection());
    read.setSQLText(QStringLiteral("SELECT fdate, moment FROM probe ORDER BY id"));
    read.Open();
    read.First();
    EXPECT_EQ(DateTimeToQDate(read.FieldByName(QStringLiteral("fdate"))->AsDateTime()), QDate(2024, 2, 29));
    EXPECT_EQ(DateTimeToQDateTime(read.FieldByName(QStringLiteral("moment"))->AsDateTime()),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)));
    // The second row, id 2, was given no date and no moment.
    read.Next();
    EXPECT_TRUE(read.FieldByName(QStringLiteral("fdate"))->IsNull());
    EXPECT_TRUE(read.FieldByName(QStringLiteral("moment"))->IsNull());
}

// A floating value is a date or a moment where the driver describes the
// marker so (psqlODBC; the SQLite driver describes every marker as text).
TEST_P(ParamsTest, AQueryWithBoundValuesOpensItsResultAndTheValuesStayText)
{
    const QString hostile = QStringLiteral("Ё' OR '1'='1; -- /*");
    // Both rows satisfy amount > 5 (10 and 20), so only the comparison with the name can narrow
    // the result to id 1.
    insert({1, 10, hostile, 0.5, QVariant(), QVariant()});
    insert({2, 20, QStringLiteral("другое"), 0.5, QVariant(), QVariant()});
    TODBCStatement read;
    for (int round = 0; round < 2; ++round) { // a second run on the same statement
        // In the second round the statement still holds the first round's result, read to its end,
        // and OpenQuery must replace it and bind the values anew.
        read.OpenQuery(QStringLiteral("SELECT id, named FROM probe WHERE named = ? AND amount > ?"),
                       &session->connection(), {hostile, 5});
        // The field checks below need a current row, hence ASSERT.
        ASSERT_TRUE(read.FetchRow());
        EXPECT_EQ(read.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
        EXPECT_EQ(read.FieldByName(QStringLiteral("named"))->AsString(), hostile);
        EXPECT_FALSE(read.FetchRow());
    }
}

TEST_P(ParamsTest, FloatingValueBecomesTheDescribedDateOrTime)
{
    if (backend() != TDbBackend::PostgreSQL)
        GTEST_SKIP() << "the SQLite driver describes every parameter as long text";
    // Three floating values travel in one call: 0.0 stays a number for x, while the other two have
    // to become a date and a timestamp according to the marker they are bound to.
    insert({1, 0, QString(), 0.0, EncodeDateTime(2024, 2, 29), EncodeDateTime(2001, 2, 3, 4, 5, 6)});
    TODBCStatement read;
    read.setODBCConnection(&session->connection());
    read.setSQLText(QStringLiteral("SELECT fdate, moment FROM probe"));
    read.Open();
    read.First();
    EXPECT_EQ(DateTimeToQDate(read.FieldByName(QStringLiteral("fdate"))->AsDateTime()), QDate(2024, 2, 29));
    EXPECT_EQ(DateTimeToQDateTime(read.FieldByName(QStringLiteral("moment"))->AsDateTime()),
              QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
}

TEST_P(ParamsTest, CallersBufferIsBoundAsItIs)
{
    SQLINTEGER amount = 314;
    TODBCParam param;
    // The C type must match the memory behind Buffer: SQL_C_SLONG is a 32-bit signed integer, the
    // same as SQLINTEGER.
    param.CType = SQL_C_SLONG;
    param.Buffer = &amount;
    param.BufferLength = sizeof amount;
    // For a fixed-length C type the indicator matters only when it marks NULL or data sent at
    // execution, so 0 means that the value in the buffer is used.
    param.Indicator = 0;
    s.setSQLText(QStringLiteral("INSERT INTO probe (id, amount) VALUES (?, ?)"));
    // The description is handed over by pointer, so both param and amount have to live until the
    // call returns. An ordinary value may stand next to it in the same list.
    s.ExecSQLParams({1, QVariant::fromValue(&param)});
    EXPECT_EQ(session->intValue(QStringLiteral("SELECT amount FROM probe WHERE id = 1")), 314);
}

// Long values go in pieces at execution: a memory stream whole, a file from
// its current position, an empty stream as one empty piece.
TEST_P(ParamsTest, StreamsAreSentAtExecution)
{
    session->exec(QStringLiteral("INSERT INTO probe (id) VALUES (1)"));
    session->exec(QStringLiteral("INSERT INTO probe (id) VALUES (2)"));
    session->exec(QStringLiteral("INSERT INTO probe (id) VALUES (3)"));
    // Byte i is 7i + i/256 modulo 256, so each block of 256 bytes is the previous one raised by
    // one: byte 0 is 0, byte 256 is 1. A piece that is lost or shifted by a block therefore
    // changes the content, which a plain repeating pattern would hide. Zero bytes are included, so
    // treating the data as a C string would cut it.
    QByteArray big(300000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7 + i / 256) & 0xff);

    s.setSQLText(QStringLiteral("Update probe SET pic = ? Where id = 1"));
    QBuffer memory(&big);
    memory.open(QIODevice::ReadOnly);
    memory.seek(1000); // a memory stream is sent whole
    // QVariant remembers the static type of the pointer, so the cast stores a QIODevice pointer
    // rather than a QBuffer pointer.
    s.ExecSQLParams({QVariant::fromValue(static_cast<QIODevice *>(&memory))});
    EXPECT_EQ(picture(1), big);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(big);
    // Writing leaves the position at the end, where nothing would remain to send. From position
    // 100 there are 299900 bytes left.
    file.seek(100);
    s.setSQLText(QStringLiteral("Update probe SET pic = ? Where id = 2"));
    s.ExecSQLParams({QVariant::fromValue(static_cast<QIODevice *>(&file))});
    EXPECT_EQ(picture(2), big.mid(100));

    QByteArray none;
    QBuffer empty(&none);
    empty.open(QIODevice::ReadOnly);
    s.setSQLText(QStringLiteral("Update probe SET pic = ? Where id = 3"));
    s.ExecSQLParams({QVariant::fromValue(static_cast<QIODevice *>(&empty))});
    // This count is what tells an empty value from NULL: QByteArray compares a null array equal to
    // an empty one, so the check below would pass for both.
    EXPECT_EQ(session->intValue(QStringLiteral("SELECT COUNT(*) FROM probe WHERE id = 3 AND pic IS NOT NULL")), 1);
    EXPECT_EQ(picture(3), QByteArray(""));
}

class CatalogueTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (!session)
            return;
        // VALUES, not SELECT: the batch splitter takes "AS SELECT" for the
        // start of a second statement.
        session->exec(QStringLiteral("CREATE VIEW people_names AS VALUES ('x')"));
        s.setODBCConnection(&session->connection());
    }
    // Values of one column of the open result, read with First and Next.
    QStringList column(const QString &name)
    {
        QStringList values;
        for (s.First(); !s.Eof(); s.Next())
            values.append(s.FieldByName(name)->AsString().toLower());
        return values;
    }

    TODBCStatement s;
};

TEST_P(CatalogueTest, TablesListsTablesAndViews)
{
    // A command before the listing does not leave it without fields.
    s.setSQLText(QStringLiteral("DELETE FROM Peoples"));
    // Leaves the statement in the state after a command that returns no result, and also empties
    // Peoples for the count at the end.
    s.ExecSQL();
    s.Tables(QString(), QString(), QString(), QStringLiteral("TABLE,VIEW"));
    EXPECT_TRUE(s.Active());
    const QStringList names = column(QStringLiteral("TABLE_NAME"));
    // Only the presence of names is checked, since the listing may hold other tables as well.
    EXPECT_TRUE(names.contains(QStringLiteral("izdelie"))) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("izdelie_ce_tree")));
    EXPECT_TRUE(names.contains(QStringLiteral("people_names")));
    s.Close();

    s.Tables(QString(), QString(), QString(), QStringLiteral("VIEW"));
    // Here the whole list is compared, so another view in the test schema would make this fail.
    EXPECT_EQ(column(QStringLiteral("TABLE_NAME")), QStringList{QStringLiteral("people_names")});
    EXPECT_EQ(column(QStringLiteral("TABLE_TYPE")), QStringList{QStringLiteral("view")});
    s.Close();

    // The statement executes ordinary texts again afterwards.
    s.setSQLText(QStringLiteral("SELECT COUNT(*) AS n FROM Peoples"));
    s.Open();
    s.First();
    // The count is zero because of the DELETE at the start of the test.
    EXPECT_EQ(s.Fields(0)->AsInteger(), 0);
}

TEST_P(CatalogueTest, ColumnsListsTheColumnsOfATable)
{
    // The name is compared with the stored one, and PostgreSQL stored the unquoted Peoples in
    // lower case.
    const QString table = backend() == TDbBackend::PostgreSQL ? QStringLiteral("peoples") : QStringLiteral("Peoples");
    s.Columns(QString(), QString(), table, QString());
    EXPECT_TRUE(s.Active());
    // The order counts too: the columns are expected as they stand in the table.
    EXPECT_EQ(column(QStringLiteral("COLUMN_NAME")),
              (QStringList{QStringLiteral("id"), QStringLiteral("f_name"), QStringLiteral("l_name"),
                           QStringLiteral("s_name"), QStringLiteral("logname")}));
    s.Close();

    s.Columns(QString(), QString(), table, QStringLiteral("l_name"));
    s.First();
    ASSERT_FALSE(s.Eof());
    EXPECT_EQ(s.FieldByName(QStringLiteral("COLUMN_NAME"))->AsString(), QStringLiteral("l_name"));
    const int type = s.FieldByName(QStringLiteral("DATA_TYPE"))->AsInteger();
    // Drivers differ in whether they report a varchar column as narrow or wide text.
    EXPECT_TRUE(type == SQL_VARCHAR || type == SQL_WVARCHAR) << type;
    s.Next();
    // The column name must have narrowed the listing to a single row.
    EXPECT_TRUE(s.Eof());
}

// TEST_P only defines a pattern; its tests run once the suite is instantiated, so a new
// parameterised fixture needs a line here too.
TAVREL_DB_TEST_SUITE(ParamsTest);
TAVREL_DB_TEST_SUITE(CatalogueTest);

} // namespace
