// User data sources: connection strings, the keys written for each driver,
// and a data source that the driver manager then really connects to.

#include "dbtest.h"
#include "tempodbcini.h"
#include "testsession.h"

#include "schema/datasource.h"
#include "db/odbcerror.h"
#include "db/odbcinstaller.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <thread>

namespace {

using TAttrs = TDataSourceAttributes;

// Follows a connection string on its way to a named user data source: it is split into keys, the
// keys are translated for the driver, the entry is written to odbc.ini, and a session opens it by
// name alone. The early tests compare keys and file contents; the later ones connect and run SQL.
// Each test that writes a data source creates its TTempOdbcIni before the first write and reads
// entries back through UserDataSourceValue or from the file itself. The last two tests concern
// locking between two SQLite connections, one through a data source and one through plain
// connection strings.
TEST(ConnectionString, SplitsKeysValuesAndBraces)
{
    struct Case
    {
        QString text;
        TAttrs expected;
    };
    // The second case shows the brace rule: inside braces a semicolon belongs to the value and a
    // doubled closing brace stands for one, so {a;b}}c} gives a;b}c, while blanks around keys and
    // values are dropped. In the third, empty parts and a part without an equals sign are skipped,
    // but "Empty=" keeps its key with an empty value.
    const Case cases[] = {
        {"DRIVER={SQLite3};Database=/tmp/a.db", {{"DRIVER", "SQLite3"}, {"Database", "/tmp/a.db"}}},
        {" UID = me ; PWD={a;b}}c} ;Port=5432;", {{"UID", "me"}, {"PWD", "a;b}c"}, {"Port", "5432"}}},
        {"DSN=Tavrel Demo;;junk;Empty=", {{"DSN", "Tavrel Demo"}, {"Empty", ""}}},
        {"Database={/path with spaces/файл.db}", {{"Database", "/path with spaces/файл.db"}}},
        {"", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SplitConnectionString(c.text), c.expected) << c.text.toStdString();
        // The round trip starts from the expected pairs, not the text, as spacing and optional
        // braces need not survive. A value such as a;b}c comes back whole only if joining encloses
        // and doubles it again.
        EXPECT_EQ(SplitConnectionString(JoinConnectionString(c.expected)), c.expected) << c.text.toStdString();
    }
    // Keys are found regardless of case, and an absent key gives a null string, which tells it
    // apart from a key with an empty value.
    EXPECT_EQ(ConnectionStringValue(SplitConnectionString("a=1;DataBase=x"), "database"), "x");
    EXPECT_TRUE(ConnectionStringValue(SplitConnectionString("a=1"), "database").isNull());
}

TEST(DataSourceKeys, PostgresKeepsTheKeysUnderTheirDataSourceNamesWithoutThePassword)
{
    // SERVER and UID are renamed to Servername and Username, DRIVER and PWD are left out, and a
    // key with no translation, such as SSLmode, is carried over.
    const TAttrs keys = DataSourceKeys(
        TDbBackend::PostgreSQL,
        "DRIVER={PostgreSQL Unicode};SERVER=db.local;Port=5433;UID=ivanov;PWD=secret;Database=tavrel;SSLmode=require");
    EXPECT_EQ(keys, TAttrs({{"Servername", "db.local"},
                            {"Port", "5433"},
                            {"Username", "ivanov"},
                            {"Database", "tavrel"},
                            {"SSLmode", "require"}}));
    // Keys already under their data source names stay as they are, and the password is dropped
    // under its long name too.
    EXPECT_EQ(DataSourceKeys(TDbBackend::PostgreSQL, "Servername=/tmp/s;Username=u;Password=p"),
              TAttrs({{"Servername", "/tmp/s"}, {"Username", "u"}}));
}

// A data source outlives the build tree: run from there, it names the
// per-user copy of the extension, not the build's file; a connection of the
// program itself may load the build's file.
TEST(DataSourceKeys, SqliteGetsWalTimeoutAndTheExtension)
{
    TTempOdbcIni ini; // the per-user copy goes to its data folder
    // The result is not a copy of the input: NoTXN is not carried over, while the journal mode,
    // timeout and extension are added although the string has none of them.
    const TAttrs keys = DataSourceKeys(TDbBackend::SQLite, "DRIVER={SQLite3};Database=/data/tavrel.db;NoTXN=1");
    EXPECT_EQ(keys, TAttrs({{"Database", "/data/tavrel.db"},
                            {"JournalMode", "WAL"},
                            {"Timeout", "10000"},
                            {"LoadExt", UserLikeExtensionCopy()}}));
    EXPECT_TRUE(UserLikeExtensionCopy().startsWith(ini.dataHome() + '/'));
    EXPECT_TRUE(QFile::exists(UserLikeExtensionCopy()));
    EXPECT_TRUE(QFile::exists(SqliteLikeExtensionPath()));
    EXPECT_TRUE(SqliteLikeExtensionPath().startsWith('/'));
    EXPECT_TRUE(SqliteConnectionString("/data/tavrel.db").contains("LoadExt=" + SqliteLikeExtensionPath()));
}

TEST(DataSourceKeys, OnlyDriverConnectionStringsBecomeDataSources)
{
    TTempOdbcIni ini;
    QString error;
    // The first string names another data source instead of a driver, and the second has a driver
    // but no database. Each error must name the missing key, and neither attempt may leave an
    // entry behind.
    EXPECT_FALSE(RegisterDataSource("A", TDbBackend::PostgreSQL, "DSN=Other;UID=x", &error));
    EXPECT_TRUE(error.contains("DRIVER=")) << error.toStdString();
    EXPECT_FALSE(RegisterDataSource("A", TDbBackend::SQLite, "DRIVER={SQLite3};Timeout=5", &error));
    EXPECT_TRUE(error.contains("Database")) << error.toStdString();
    EXPECT_EQ(UserDataSourceValue("A", "Driver"), "");
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UserDataSource, WritesReplacesAndRemoves)
{
    TTempOdbcIni ini;
    QString error;
    ASSERT_TRUE(WriteUserDataSource("Tavrel Тест", "SQLite3", {{"Database", "/a/файл.db"}, {"Extra", "1"}}, &error))
        << error.toStdString();
    EXPECT_EQ(UserDataSourceValue("Tavrel Тест", "Driver"), "SQLite3");
    EXPECT_EQ(UserDataSourceValue("Tavrel Тест", "Database"), "/a/файл.db");
    // Writing again replaces the whole entry: the old keys are gone.
    ASSERT_TRUE(WriteUserDataSource("Tavrel Тест", "SQLite3", {{"Database", "/b.db"}}, &error));
    EXPECT_EQ(UserDataSourceValue("Tavrel Тест", "Database"), "/b.db");
    // If the second write merged keys instead of replacing the entry, Extra would still read 1
    // here.
    EXPECT_EQ(UserDataSourceValue("Tavrel Тест", "Extra"), "");
    EXPECT_TRUE(RemoveUserDataSource("Tavrel Тест", &error)) << error.toStdString();
    EXPECT_EQ(UserDataSourceValue("Tavrel Тест", "Driver"), "");
    // Removing an entry that is no longer there reports failure, not silent success.
    EXPECT_FALSE(RemoveUserDataSource("Tavrel Тест", &error));
}

TEST(UserDataSource, RefusesWhatTheFileCannotHoldAndWritesNothing)
{
    TTempOdbcIni ini;
    ASSERT_TRUE(WriteUserDataSource("Keep", "SQLite3", {{"Database", "/keep.db"}}));
    // Taken after a valid entry is written, so the final comparison also shows that refused writes
    // leave existing entries alone.
    const QByteArray before = fileBytes(ini.odbcIni());
    struct Case
    {
        QString name;
        QString driver;
        TAttrs attributes;
    };
    // Six unusable names come first, then an empty driver, then bad attributes. The value with
    // line breaks would, written as it is, end its own entry and open another [Keep] section with
    // a different driver. Driver is refused as an attribute because it has its own argument.
    const Case cases[] = {
        {"", "SQLite3", {}},
        {"a[b]", "SQLite3", {}},
        {"a;b", "SQLite3", {}},
        {"a=b", "SQLite3", {}},
        {" lead", "SQLite3", {}},
        {"two\nlines", "SQLite3", {}},
        {"Ok", "", {}},
        {"Ok", "SQLite3", {{"Database", "/x.db\n[Keep]\nDriver=evil"}}},
        {"Ok", "SQLite3", {{"Key=", "v"}}},
        {"Ok", "SQLite3", {{"Driver", "other"}}},
    };
    for (const Case &c : cases) {
        // Declared afresh for each case, so a message left by the previous one cannot satisfy the
        // check that an error was given.
        QString error;
        EXPECT_FALSE(WriteUserDataSource(c.name, c.driver, c.attributes, &error)) << c.name.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains('\n'));
    }
    EXPECT_EQ(fileBytes(ini.odbcIni()), before);
}

// Registered through initdb's keys, then opened by name only.
class DataSourceTest : public DemoDbTest
{
};

TEST_P(DataSourceTest, DriverManagerConnectsToTheRegisteredDataSource)
{
    TTempOdbcIni ini;
    QString error;
    // The driver manager remembers data sources for a while: a name per case.
    const QString name = "Tavrel Test " + backendName();
    ASSERT_TRUE(RegisterDataSource(name, backend(), connectionString(), &error)) << error.toStdString();
    // Lowering the case first catches the key however it is spelled.
    EXPECT_FALSE(fileBytes(ini.odbcIni()).toLower().contains("pwd"));

    TTestSession session("DSN=" + name);
    // The pattern is in lower case and the stored name is not. SQLite's own LIKE ignores case for
    // ASCII letters only, so on that backend the match depends on the extension being loaded
    // through the data source.
    EXPECT_EQ(session.value("SELECT named FROM Standartes WHERE named LIKE '%болт м10%'"),
              "Болт М10-6gx40.58.019 ГОСТ 7798-70");
    EXPECT_EQ(session.value("SELECT f_name FROM Peoples WHERE id = 7"), "Кузнецов");
    session.exec("INSERT INTO Peoples (f_name, l_name, s_name) VALUES ('Ёжикова', 'Юлия', 'Эдуардовна')");
    EXPECT_EQ(session.value("SELECT l_name FROM Peoples WHERE f_name LIKE 'ЁЖИК%'"), "Юлия");
}

TAVREL_DB_TEST_SUITE(DataSourceTest);

TEST(SqliteDataSource, UsesWalAndTheBusyTimeout)
{
    TTestDatabase database(TDbBackend::SQLite, TTestContent::Demo);
    TTempOdbcIni ini;
    ASSERT_TRUE(RegisterDataSource("Tavrel WAL", TDbBackend::SQLite, database.connectionString()));
    TTestSession writer("DSN=Tavrel WAL");
    TTestSession reader("DSN=Tavrel WAL");
    EXPECT_EQ(reader.value("PRAGMA journal_mode"), "wal");
    // A reader is not blocked by another connection's open write transaction.
    writer.connection().setAutoCommit(acAutoCommit_Off);
    // With autocommit off this update leaves its transaction open, so the reader below must get
    // the last committed name without waiting.
    writer.exec("UPDATE Peoples SET f_name = 'Другой' WHERE id = 7");
    EXPECT_EQ(reader.value("SELECT f_name FROM Peoples WHERE id = 7"), "Кузнецов");
    writer.statement().Rollback();
}

// A writer waits for another connection's write lock as long as the
// connection string's Timeout says, once: a lock held for one and a half
// times that wait makes the write fail, a shorter one only delays it.
TEST(SqliteDataSource, AWriterWaitsTheBusyTimeOnce)
{
    TTestDatabase database(TDbBackend::SQLite, TTestContent::Demo);
    QString impatient = database.connectionString();
    impatient.replace(QStringLiteral("Timeout=%1").arg(kSqliteBusyTimeoutMs), QStringLiteral("Timeout=1000"));
    // The replacement does nothing if the default timeout is not found in the string; the writer
    // would then wait the default time and the limits below would not apply.
    ASSERT_NE(impatient, database.connectionString());
    TTestSession holder(database.connectionString());
    TTestSession writer(impatient);
    for (const int heldMs : {1500, 300}) {
        // Takes the write lock at once, where a plain BEGIN would wait for the first write.
        holder.exec("BEGIN IMMEDIATE");
        // The lock is released from a second thread because the main one is blocked in its update.
        // Until the join, the main thread must not touch holder.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
            holder.exec("ROLLBACK");
        });
        bool wrote = true;
        try {
            // Assigning the name to itself needs the write lock but changes no data, so both
            // rounds start from the same state.
            writer.exec("UPDATE Peoples SET f_name = f_name WHERE id = 1");
        } catch (const EODBCError &) {
            wrote = false;
        }
        // Joined on both outcomes before anything else: the next round reuses holder, and
        // destroying a thread that is still joinable ends the program.
        release.join();
        // With a wait of 1000 ms, a lock held for 1500 ms outlasts it and the write fails, while
        // one held for 300 ms is freed in time. Waiting twice would add up to 2000 ms and let the
        // first write through, which this check would catch.
        EXPECT_EQ(wrote, heldMs < 1000) << "a lock held for " << heldMs << " ms";
    }
}

} // namespace
