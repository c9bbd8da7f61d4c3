/*
 * Checks how a logon choice becomes an ODBC connection string and what that string then reaches.
 * The plain tests compare exact text, driver traits and the start choice without a database. The
 * SessionDbTest cases register a fresh database as a data source, call ConnectSession with it, and
 * query through the result to see which database answered. ConnectSession also changes
 * process-wide state, the published string and the connection parameters, so each case sets its
 * own session before it looks.
 */
#include "app/appconstants.h"
#include "app/session.h"

#include "mainwindowfixture.h"

#include "schema/datasource.h"
#include "dbtest.h"
#include "tempodbcini.h"
#include "testsession.h"

#include "db/connectionpool.h"
#include "db/sessionconnection.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct TTextCase
{
    // Printed when a comparison fails, since all cases share one EXPECT_EQ.
    const char *name;
    TLogonChoice logon;
    TDriverTraits traits;
    QString expected;
};

TEST(SessionConnectionText, KeepsItsFormAndNoValueAddsKeywords)
{
    const TDriverTraits sqlite = DriverTraits("SQLite3");
    const TDriverTraits postgres = DriverTraits("PostgreSQL Unicode");
    const TDriverTraits other = DriverTraits("Some Other Driver");
    // Two traits shape the text: whether a SERVER pair is written, and whether the driver
    // understands braces. With braces, a value holding a semicolon or brace, or only blanks, is
    // wrapped and each closing brace doubled: x}; DSN=evil becomes {x}}; DSN=evil}, still one
    // value. SQLite3 gets no braces, so semicolons are dropped instead and a;b becomes ab. An
    // empty user and password leave out UID and PWD for psqlODBC, but stay as empty pairs for
    // SQLite3.
    const TTextCase cases[] = {
        {"plain", {"Tavrel", "ivanov", "secret"}, other,
         "DSN=Tavrel;SERVER=local;UID=ivanov;PWD=secret;APP=Tavrel;WSID=ivanov;"},
        {"empty user and password", {"Tavrel Demo", "", ""}, sqlite,
         "DSN=Tavrel Demo;SERVER=local;UID=;PWD=;APP=Tavrel;WSID=;"},
        {"psqlODBC: no SERVER pair", {"Завод", "Петров", "пароль"}, postgres,
         "DSN=Завод;UID=Петров;PWD=пароль;APP=Tavrel;WSID=Петров;"},
        {"psqlODBC: the data source's own user and password", {"Завод", "", ""}, postgres,
         "DSN=Завод;APP=Tavrel;WSID=;"},
        {"semicolon in braces", {"D", "u", "a;DATABASE=other"}, postgres,
         "DSN=D;UID=u;PWD={a;DATABASE=other};APP=Tavrel;WSID=u;"},
        {"closing brace doubled", {"D", "u", "x}; DSN=evil"}, postgres,
         "DSN=D;UID=u;PWD={x}}; DSN=evil};APP=Tavrel;WSID=u;"},
        {"user id in braces in both pairs", {"D", "a;b", "p"}, other,
         "DSN=D;SERVER=local;UID={a;b};PWD=p;APP=Tavrel;WSID={a;b};"},
        {"blank password kept", {"D", "u", "   "}, postgres, "DSN=D;UID=u;PWD={   };APP=Tavrel;WSID=u;"},
        {"opening brace", {"D", "{u", "p"}, postgres, "DSN=D;UID={{u};PWD=p;APP=Tavrel;WSID={{u};"},
        {"SQLite3: semicolons left out", {"D", "a;b", "x;Database=/tmp/o.db"}, sqlite,
         "DSN=D;SERVER=local;UID=ab;PWD=xDatabase=/tmp/o.db;APP=Tavrel;WSID=ab;"},
        {"SQLite3: braces need nothing", {"D", "{u}", "   "}, sqlite,
         "DSN=D;SERVER=local;UID={u};PWD=   ;APP=Tavrel;WSID={u};"},
    };
    for (const TTextCase &c : cases)
        EXPECT_EQ(SessionConnectionText(c.logon, c.traits), c.expected) << c.name;
}

TEST(SessionDrivers, Traits)
{
    EXPECT_TRUE(DriverTraits("SQLite3").ServerPair);
    EXPECT_FALSE(DriverTraits("SQLite3").BracedValues);
    EXPECT_FALSE(DriverTraits("PostgreSQL Unicode").ServerPair);
    // A driver may be given by its library path instead of its name; both forms must yield the
    // same traits.
    EXPECT_FALSE(DriverTraits("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so").ServerPair);
    EXPECT_FALSE(DriverTraits("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so").BracedValues);
    EXPECT_TRUE(DriverTraits("Microsoft Access Driver (*.mdb)").BracedValues);
}

TEST(StartLogonChoice, StoredSourceThenDemoThenNothing)
{
    const QStringList both = {"Завод", App::kDemoDataSource};
    const QStringList demoOnly = {"Other", App::kDemoDataSource};
    // The demo source is listed too, so this shows that the stored one wins. The password comes
    // back empty for the user to supply.
    EXPECT_EQ(StartLogonChoice("Завод", "petrov", both), (TLogonChoice{"Завод", "petrov", ""}));
    // Nothing chosen yet: the demo data source.
    EXPECT_EQ(StartLogonChoice("", "", demoOnly), (TLogonChoice{App::kDemoDataSource, "", ""}));
    // The stored source has gone: the demo one, with the stored user id.
    EXPECT_EQ(StartLogonChoice("Gone", "petrov", demoOnly), (TLogonChoice{App::kDemoDataSource, "petrov", ""}));
    // Without the demo source in the list there is no choice at all, even when a user id is
    // stored.
    EXPECT_FALSE(StartLogonChoice("", "petrov", {"Other"}).has_value());
    EXPECT_FALSE(StartLogonChoice("Gone", "", {}).has_value());
}

// A session on a data source of a fresh database, registered in a private odbc.ini.
class SessionDbTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_dsn = RegisterFreshDataSource("Tavrel Session", backend(), connectionString());
        ASSERT_FALSE(m_dsn.isEmpty());
    }

    QString user() const { return ServerUserId(backend()); }

    // Which database a session string reaches.
    static QString reachedDatabase(TTestSession &session, TDbBackend backend)
    {
        // Each backend names its database differently: PostgreSQL by name, SQLite by the path of
        // the main file.
        return backend == TDbBackend::PostgreSQL
            ? session.value("SELECT current_database()")
            : session.value("SELECT file FROM pragma_database_list WHERE name = 'main'");
    }

    QString m_dsn;
    TTempOdbcIni m_odbcIni;
};

TEST_P(SessionDbTest, ConnectsThroughTheDataSourceAndPublishesTheString)
{
    const QString text = ConnectSession({m_dsn, user(), "secret"});
    EXPECT_EQ(SessionConnectionString(), text);
    EXPECT_EQ(ConnParams().ConnectionString, text);
    EXPECT_EQ(ConnParams().ConnectionMethod, cmDriverConnect);
    // The SERVER pair is expected for SQLite and must be absent for PostgreSQL.
    EXPECT_EQ(text.contains("SERVER=local;"), backend() == TDbBackend::SQLite);

    TTestSession session(text);
    // A count of zero proves more than a connection: the table exists, so the fresh schema was
    // reached.
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
}

TEST_P(SessionDbTest, WithoutAUserIdTheDataSourcesOwnUserConnects)
{
    TTestSession session(ConnectSession({m_dsn, "", ""}));
    EXPECT_EQ(session.intValue("SELECT COUNT(*) FROM Izdelie"), 0);
}

TEST_P(SessionDbTest, APasswordOrUserIdCannotAddKeywords)
{
    // What an unbraced value would reach instead.
    const QString other = backend() == TDbBackend::PostgreSQL ? QStringLiteral("postgres")
                                                              : QDir::temp().filePath("tavrel_other.db");
    // Opened with the direct connection string, bypassing the data source, to learn the right
    // answer independently.
    TTestSession reference(connectionString());
    const QString expected = reachedDatabase(reference, backend());

    // In turn: a bare semicolon, a brace that tries to close the quoting early, a value that
    // already looks quoted, and a second DSN.
    const QStringList values = {"x;Database=" + other, "x};Database=" + other + ";", "{x}};Database=" + other,
                                "x;DSN=Other;Database=" + other};
    for (const QString &password : values) {
        TTestSession session(ConnectSession({m_dsn, user(), password}));
        EXPECT_EQ(reachedDatabase(session, backend()), expected) << password.toStdString();
    }
    // User ids are tried on SQLite only, as a PostgreSQL server refuses a role it does not know.
    if (backend() == TDbBackend::SQLite) {
        for (const QString &userId : values) {
            TTestSession session(ConnectSession({m_dsn, userId, ""}));
            EXPECT_EQ(reachedDatabase(session, backend()), expected) << userId.toStdString();
        }
    }
    // SQLite creates a missing file on opening, so a leftover here betrays a redirected
    // connection. The trailing star also catches names that took in a following character, such as
    // a brace.
    const QStringList strays = QDir::temp().entryList({"tavrel_other*"});
    EXPECT_TRUE(strays.isEmpty()) << strays.join(' ').toStdString();
    for (const QString &stray : strays)
        QFile::remove(QDir::temp().filePath(stray));
}

TEST_P(SessionDbTest, PooledConnectionsFollowTheNewSession)
{
    // The inner block ends the first loan before the session changes, leaving the pool a
    // connection it could wrongly reuse.
    ConnectSession({m_dsn, user(), ""});
    {
        TPooledConnection first;
        ASSERT_TRUE(first);
    }
    // Another session: the pool must not lend a connection of the old one.
    TTestDatabase second(backend(), TTestContent::Schema);
    const QString secondDsn = RegisterFreshDataSource("Tavrel Second", backend(), second.connectionString());
    ConnectSession({secondDsn, user(), ""});
    TTestSession reference(second.connectionString());
    TPooledConnection again;
    ASSERT_TRUE(again);
    // The query must run on the borrowed connection itself; a TTestSession would open its own and
    // prove nothing about the pool.
    TODBCStatement statement;
    statement.setODBCConnection(again.get());
    const QString sql = backend() == TDbBackend::PostgreSQL
        ? QStringLiteral("SELECT current_database()")
        : QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'");
    ASSERT_TRUE(statement.OpenQuery(sql, again.get()));
    ASSERT_TRUE(statement.FetchRow());
    EXPECT_EQ(statement.Fields(0)->AsString(), reachedDatabase(reference, backend()));
}

TAVREL_DB_TEST_SUITE(SessionDbTest);

} // namespace
