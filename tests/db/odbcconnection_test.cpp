// Connections: defaults, the option sequence's visible effects, the data
// source taken from a driver connection string, errors and the environment.

#include "db/componentdescription.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"

#include "dbtest.h"
#include "driverconnection.h"
#include "qtprinters.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks TODBCConnection from its unopened state to a live session, along with the errors it
// raises and the JSON descriptions it is stored in. The plain tests cover defaults, parsing of
// connection strings, refusals and the wording of messages. The TEST_P cases open a backend and
// follow what happens to statements, transactions and the environment as the connection changes
// state. A connection needs an environment before it can connect, and a statement opens its
// connection on demand, so many tests never call Connect themselves. The description tests save an
// object, load the result into a fresh one and compare the two.
TEST(ODBCConnection, NewConnectionHasPublishedDefaults)
{
    TODBCConnection c;
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ConnectionMethod(), cmConnect);
    EXPECT_TRUE(c.IgnoreWarnings());
    EXPECT_EQ(c.ODBCCursorLibrary(), cuDontUse);
    EXPECT_EQ(c.TraceOption(), toTraceOff);
    EXPECT_EQ(c.TransIsolation(), tiSerializable);
    EXPECT_EQ(c.LoginTimeOut(), 15);
    EXPECT_EQ(c.AccessMode(), amRead_Write);
    EXPECT_EQ(c.AutoCommit(), acAutoCommit_On);
    EXPECT_FALSE(c.UseQualifier());
    EXPECT_EQ(c.Qualifier(), QStringLiteral("b1"));
    EXPECT_EQ(c.PacketSize(), 1024);
    // Only the file name is fixed here; the folder in front of it is left open.
    EXPECT_TRUE(c.TraceFileName().endsWith(QStringLiteral("/SQL.LOG")));
    // These three values are what a connection reports before it has been opened.
    EXPECT_EQ(c.ConnectFunctions(), QStringLiteral("NNN"));
    EXPECT_EQ(c.FileUsage(), -1);
    EXPECT_EQ(c.APILevel(), 0);
    // Reads the value by name through Qt's property system, which must agree with the getter.
    EXPECT_EQ(c.property("LoginTimeOut").toInt(), 15);
}

TEST(ODBCConnection, DataSourceNameFromConnectionString)
{
    // DSN and FILEDSN both count, at the start or after another key, but only in capitals. The
    // value ends at the next semicolon or equals sign, so "DSN=a=b" gives "a". An empty value is a
    // different answer from no key at all.
    const struct {
        const char *text;
        const char *dsn; // nullptr: the string names none
    } cases[] = {
        {"DSN=B2;UID=u;PWD=p", "B2"},
        {"DRIVER={x};DSN=Sales;UID=a;", "Sales"},
        {"FILEDSN=f.dsn;UID=a", "f.dsn"},
        {"DSN=;UID=a", ""},
        {"DSN=a=b;UID=c", "a"},
        {"DRIVER={SQLite3};Database=/tmp/x.db", nullptr},
        {"dsn=lower", nullptr},
    };
    for (const auto &c : cases) {
        const QString dsn = TODBCConnection::dataSourceFromConnectionString(QString::fromUtf8(c.text));
        // QString's == holds a null string equal to an empty one, so rows that name no source are
        // checked with isNull.
        if (c.dsn)
            EXPECT_EQ(dsn, QString::fromUtf8(c.dsn)) << c.text;
        else
            EXPECT_TRUE(dsn.isNull()) << c.text;
    }
}

TEST(ODBCConnection, EmptyQualifierTurnsUseQualifierOff)
{
    TODBCConnection c;
    c.setUseQualifier(true);
    // An empty qualifier clears the flag as a side effect. Setting a real one later does not bring
    // it back; the caller has to switch it on again.
    c.setQualifier(QString());
    EXPECT_FALSE(c.UseQualifier());
    c.setQualifier(QStringLiteral("x"));
    EXPECT_FALSE(c.UseQualifier());
}

TEST(ODBCConnection, ConnectWithoutEnvironmentIsRefused)
{
    TODBCConnection c;
    try {
        c.Connect();
        FAIL() << "no exception";
    } catch (const EODBCFatalError &e) {
        // The refusal comes with its own message and names the missing environment, rather than
        // passing on a driver's diagnostics.
        EXPECT_EQ(e.message(), QStringLiteral("Не определен ODBCEnvironment"));
    }
}

TEST(ODBCConnection, UnknownDataSourceRaisesWithEveryRecord)
{
    // Declared before the connection, so the connection is destroyed first.
    TODBCEnvironment env;
    TODBCConnection c;
    c.setODBCEnvironment(&env);
    // The default method, cmConnect, goes by the data source name; no connection string is needed.
    c.setDataSourceName(QStringLiteral("Tavrel no such source"));
    try {
        c.Connect();
        FAIL() << "no exception";
    } catch (const EODBCError &e) {
        ASSERT_GE(e.DetailCount(), 1);
        // IM002 is the ODBC state for a data source name that was not found. It comes from the
        // driver manager, so no driver has to be loaded for this test.
        EXPECT_EQ(e.Detail(0).SQLState, QStringLiteral("IM002"));
        // There is no SQL text to quote for a failed connect, so this fixed marker takes its
        // place.
        EXPECT_EQ(e.SourceText(), QStringLiteral("<ODBCConnection>"));
        EXPECT_EQ(e.message(), EODBCInfo::composeMessage(e.Details()));
        // Each record is written as a space, its text and its state in brackets, hence the leading
        // space and the closing "(IM002)".
        EXPECT_TRUE(e.message().startsWith(QLatin1Char(' ')));
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("(IM002)")));
        EXPECT_TRUE(e.message().contains(e.Detail(0).ErrorText));
    }
    EXPECT_FALSE(c.Connected());
}

// The connection string reaches the driver whole, Cyrillic included.
TEST(ODBCConnection, CyrillicFileNameInConnectionString)
{
    // Declared first, so the folder is removed only after the statement and the connection are
    // gone.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Изделия.db"));
    TDriverConnection driver(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(file));
    TODBCStatement s;
    s.setODBCConnection(driver.get());
    s.setSQLText(QStringLiteral("CREATE TABLE probe (v integer)"));
    // SQLite creates its file lazily, so a statement that writes is needed before there is
    // anything to look for.
    s.ExecSQL();
    // A name garbled on its way to the driver would have created some other file.
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(ODBCError, MessageJoinsRecordsInOrder)
{
    const QList<TODBCDetail> details{{QStringLiteral("S1000"), 7, QStringLiteral("a")},
                                     {QStringLiteral("01000"), 0, QStringLiteral("b")}};
    const EODBCError error(details, QStringLiteral("SELECT 1\r\n"));
    // The native code 7 is not part of the message; it is reached through Detail alone. The source
    // text keeps its line break and is not in the message either.
    EXPECT_EQ(error.message(), QStringLiteral(" a(S1000) b(01000)"));
    ASSERT_EQ(error.DetailCount(), 2);
    EXPECT_EQ(error.Detail(0).NativeError, 7);
    EXPECT_EQ(error.Detail(1).SQLState, QStringLiteral("01000"));
    EXPECT_EQ(error.SourceText(), QStringLiteral("SELECT 1\r\n"));
}

// A failed call without diagnostic records still says what failed.
TEST(ODBCError, ErrorWithoutRecordsNamesTheCall)
{
    const EODBCError named(QList<TODBCDetail>{}, QStringLiteral("COMMIT"), "SQLEndTran (COMMIT)");
    EXPECT_EQ(named.message(), QStringLiteral("Вызов ODBC SQLEndTran (COMMIT) не выполнен, а драйвер не сообщил причину."));
    EXPECT_EQ(named.DetailCount(), 0);
    // With null handles there are no diagnostic records to collect, and no call name is given, so
    // the message falls back to its shortest form.
    const EODBCError unnamed(SQL_NULL_HENV, SQL_NULL_HDBC, SQL_NULL_HSTMT, QStringLiteral("x"));
    EXPECT_EQ(unnamed.message(), QStringLiteral("Вызов ODBC не выполнен, а драйвер не сообщил причину."));
    try {
        // SQL_ERROR must raise even when there is nothing to report, and the call name passed here
        // must reach the message.
        CheckODBCResult(SQL_NULL_HENV, SQL_NULL_HDBC, SQL_NULL_HSTMT, QStringLiteral("x"), SQL_ERROR, "SQLExecute");
        FAIL();
    } catch (const EODBCError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("SQLExecute")));
    }
}

// Gives the backend tests below their own suite name for the instantiation at the end of the file.
class ConnectionOnBackend : public DbTest
{
};

TEST_P(ConnectionOnBackend, ConnectAndDisconnectAreIdempotent)
{
    TDriverConnection driver(connectionString());
    TODBCConnection &c = driver.connection;
    TODBCStatement s;
    s.setODBCConnection(&c);
    s.setSQLText(QStringLiteral("SELECT 1 AS one"));
    s.Open();
    c.Connect(); // already connected: nothing happens, the result stays open
    EXPECT_TRUE(s.Active());
    // Closes the statement's open result as well; a second call finds nothing to do.
    c.Disconnect();
    EXPECT_FALSE(s.Active());
    c.Disconnect();
    // The statement kept its SQL text through the disconnect, so Open needs no new setup.
    s.Open(); // a statement reconnects its connection
    EXPECT_TRUE(c.Connected());
    s.First();
    EXPECT_EQ(s.FieldByName(QStringLiteral("one"))->AsInteger(), 1);
    // ODBC takes the cursor library setting only before a connection is made. The refused call
    // must leave the old value in place.
    EXPECT_THROW(c.setODBCCursorLibrary(cuUse), EODBCFatalError);
    EXPECT_EQ(c.ODBCCursorLibrary(), cuDontUse);
}

TEST_P(ConnectionOnBackend, DestroyedEnvironmentDetachesItsConnections)
{
    // Declared outside the block so that it outlives its environment, which is destroyed while the
    // connection is still open.
    TODBCConnection c;
    c.setConnectionMethod(cmDriverConnect);
    c.setConnectionString(connectionString());
    {
        TODBCEnvironment env;
        c.setODBCEnvironment(&env);
        c.Connect();
    }
    // The environment closed the connection, took itself out of it and left no handle behind, so
    // nothing points at the destroyed object.
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.ODBCEnvironment(), nullptr);
    EXPECT_EQ(c.Handle(), nullptr);
    TODBCEnvironment other;
    // The connection stays usable and keeps its method and string; a new environment is all it
    // needs. At the end of the test this environment is again destroyed before the connection.
    c.setODBCEnvironment(&other);
    c.Connect();
    EXPECT_TRUE(c.Connected());
}

// A qualifier emptied and then asked for again is sent as "b2"; whether the
// driver accepts that catalogue is its own affair.
TEST_P(ConnectionOnBackend, EmptyQualifierIsSentAsB2)
{
    TDriverConnection driver(connectionString());
    TODBCConnection &c = driver.connection;
    // The order matters: emptying the qualifier switches the flag off, so the flag must be set
    // afterwards.
    c.setQualifier(QString());
    c.setUseQualifier(true);
    try {
        c.Connect();
    } catch (const EODBCError &e) {
        EXPECT_EQ(e.SourceText(), QStringLiteral("<ODBCConnection>"));
        EXPECT_FALSE(c.Connected());
    }
    // Checked after the try block, so it holds whether the driver took the catalogue or refused
    // it.
    EXPECT_EQ(c.Qualifier(), QStringLiteral("b2"));
}

// Switching AutoCommit off on an open connection must take effect at once:
// otherwise the batch runs in auto-commit mode and a rollback restores nothing.
TEST_P(ConnectionOnBackend, AutoCommitSwitchedOnOpenConnectionMakesRollbackWork)
{
    TDriverConnection driver(connectionString());
    TODBCConnection &c = driver.connection;
    TODBCStatement s;
    s.setODBCConnection(&c);
    s.setSQLText(QStringLiteral("CREATE TABLE ac_probe (v integer)"));
    // Opens the connection and creates the table while auto-commit is still on, so the later
    // rollback cannot take the table away with the row.
    s.ExecSQL();
    ASSERT_TRUE(c.Connected());

    c.setAutoCommit(acAutoCommit_Off);
    s.setSQLText(QStringLiteral("INSERT INTO ac_probe (v) VALUES (1)"));
    s.ExecSQL();
    s.Rollback();
    // Switched back on so that the count below does not belong to the transaction just rolled
    // back.
    c.setAutoCommit(acAutoCommit_On);

    s.setSQLText(QStringLiteral("SELECT COUNT(*) AS n FROM ac_probe"));
    s.Open();
    s.First();
    // One row was inserted; a count of 1 would mean it had been committed at once.
    EXPECT_EQ(s.FieldByName(QStringLiteral("n"))->AsString(), QStringLiteral("0"));
}

// A stored description opens the connection only after every other
// property is in place, whatever the order of its keys.
TEST_P(ConnectionOnBackend, StoredDescriptionConnectsLast)
{
    TODBCEnvironment env;
    TODBCConnection stored;
    stored.setConnectionMethod(cmDriverConnect);
    stored.setConnectionString(connectionString());
    stored.setLoginTimeOut(30);
    // Set so that its absence from the description proves something: a password is not written
    // out.
    stored.setPassword(QStringLiteral("secret"));
    QJsonObject description = SaveDescription(stored);
    EXPECT_FALSE(description.contains(QStringLiteral("Password")));
    EXPECT_FALSE(description.contains(QStringLiteral("ODBCDriver")));
    EXPECT_EQ(description.value(QStringLiteral("LoginTimeOut")).toInt(), 30);
    // Added by hand, as the stored connection was never opened. QJsonObject keeps its keys sorted,
    // so "Connected" comes ahead of "ConnectionMethod" and "ConnectionString"; applied in that
    // order, it would connect before there was a string to connect with.
    description.insert(QStringLiteral("Connected"), true);

    TODBCConnection loaded;
    // The stored connection had no environment, so the loaded one gets its own before the
    // description can open it.
    loaded.setODBCEnvironment(&env);
    LoadDescription(loaded, description);
    EXPECT_TRUE(loaded.Connected());
    EXPECT_EQ(loaded.LoginTimeOut(), 30);
    EXPECT_EQ(loaded.ConnectionMethod(), cmDriverConnect);
}

TEST(ODBCStatementDescription, CarriesColumnOverridesAndSql)
{
    TODBCStatement stored;
    stored.setSQL({QStringLiteral("SELECT id,"), QStringLiteral("  named FROM CE")});
    stored.setRowSetSize(25);
    // Added before "id", yet the saved list is ordered by column name, which puts "named" at index
    // 1.
    stored.AddColumnEx(QStringLiteral("named"), {QStringLiteral("Наименование"), 40, true});
    stored.AddColumnEx(QStringLiteral("id"), {QStringLiteral("Код"), 5, false});
    QJsonObject description = SaveStatementDescription(stored);
    // An element that cannot be read takes its default.
    QJsonObject overrides = description.value(QStringLiteral("ColumnEx")).toObject();
    QJsonArray columns = overrides.value(QStringLiteral("columns")).toArray();
    // An element holds width, caption and visibility in that order, and here each has the wrong
    // type: text for the width, a number for the caption, text for the flag.
    columns[1] = QJsonArray{QStringLiteral("wide"), 7, QStringLiteral("yes")};
    // Qt's JSON types hand out copies, so the changed array has to be put back into its object,
    // and that object into the description.
    overrides.insert(QStringLiteral("columns"), columns);
    description.insert(QStringLiteral("ColumnEx"), overrides);

    TODBCStatement loaded;
    LoadStatementDescription(loaded, description);
    EXPECT_EQ(loaded.SQL(), stored.SQL());
    EXPECT_EQ(loaded.RowSetSize(), 25);
    ASSERT_EQ(loaded.ColumnEx().size(), 2u);
    const TColumnObj &id = loaded.ColumnEx().at(QStringLiteral("id"));
    EXPECT_EQ(id.Caption, QStringLiteral("Код"));
    EXPECT_EQ(id.Width, 5);
    EXPECT_FALSE(id.Visible);
    const TColumnObj &named = loaded.ColumnEx().at(QStringLiteral("named"));
    // The unreadable entry is kept, not dropped: its width becomes 10, its caption empty and its
    // visibility true, while "id" beside it loads unharmed.
    EXPECT_EQ(named.Width, 10);
    EXPECT_EQ(named.Caption, QString());
    EXPECT_TRUE(named.Visible);
}

// References are stored by name and found again among the owner's children.
TEST(ODBCStatementDescription, CarriesItsConnectionAndTheConnectionsEnvironment)
{
    QObject form;
    auto *env = new TODBCEnvironment(&form);
    // Only this name is saved for the reference, so an environment without one could not be found
    // again.
    env->setObjectName(QStringLiteral("ODBCEnvironment1"));
    auto *conn = new TODBCConnection(&form);
    conn->setObjectName(QStringLiteral("ODBCConnection1"));
    conn->setODBCEnvironment(env);
    TODBCStatement stored;
    stored.setODBCConnection(conn);
    const QJsonObject statementDescription = SaveStatementDescription(stored);
    const QJsonObject connectionDescription = SaveDescription(*conn);
    EXPECT_EQ(statementDescription.value(QStringLiteral("ODBCConnection")).toString(), conn->objectName());
    EXPECT_EQ(connectionDescription.value(QStringLiteral("ODBCEnvironment")).toString(), env->objectName());
    stored.setODBCConnection(nullptr);

    // A second owner whose children bear the same names but are other objects; the references must
    // resolve to these and not to the first set.
    QObject other;
    auto *env2 = new TODBCEnvironment(&other);
    env2->setObjectName(QStringLiteral("ODBCEnvironment1"));
    auto *conn2 = new TODBCConnection(&other);
    conn2->setObjectName(QStringLiteral("ODBCConnection1"));
    LoadDescription(*conn2, connectionDescription);
    // The environment is found among the children of conn2's parent, so it must exist there before
    // the description is loaded.
    EXPECT_EQ(conn2->ODBCEnvironment(), env2);
    auto *loaded = new TODBCStatement(&other);
    LoadStatementDescription(*loaded, statementDescription);
    EXPECT_EQ(loaded->ODBCConnection(), conn2);
    // Deleted by hand so that the statement goes before its connection, whatever order the owner
    // destroys its children in.
    delete loaded;
}

// Instantiates the TEST_P cases alone; the plain tests run once without it.
TAVREL_DB_TEST_SUITE(ConnectionOnBackend);

} // namespace
