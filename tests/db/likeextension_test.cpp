// The LIKE extension of a data source: a SQLite data source whose
// connections cannot load it is found at logon (the driver itself only
// warns), and the repair points it at the stable extension and keeps its
// other keys.

#include "db/datasources.h"
#include "db/installlayout.h"
#include "db/likeextension.h"
#include "db/odbcinstaller.h"

#include "schema/datasource.h"
#include "dbtest.h"
#include "tempodbcini.h"
#include "testsession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// unixODBC keeps data sources by name for a while: every case its own name.
QString freshName(const char *prefix)
{
    static int serial = 0;
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(++serial);
}

QString sessionOf(const QString &dsn)
{
    return QStringLiteral("DSN=%1;SERVER=local;UID=;PWD=;APP=Tavrel;WSID=;").arg(dsn);
}

class LikeExtensionTest : public ::testing::Test
{
protected:
    // A demo SQLite database with a user data source whose LoadExt is
    // `loadExt` (no key at all when null).
    QString dataSource(const QString &loadExt)
    {
        const QString name = freshName("Like");
        TDataSourceAttributes keys = SqliteDataSourceKeys(database.name());
        keys.removeIf([](const auto &key) { return key.first == QStringLiteral("LoadExt"); });
        keys.append({QStringLiteral("Description"), QStringLiteral("Конструкторский отдел")});
        if (!loadExt.isNull())
            keys.append({QStringLiteral("LoadExt"), loadExt});
        QString error;
        EXPECT_TRUE(WriteUserDataSource(name, kSqliteDriver, keys, &error)) << error.toStdString();
        return name;
    }
    int valCount(const QString &dsn)
    {
        TTestSession session(sessionOf(dsn));
        return session.intValue("SELECT COUNT(*) FROM Detailes WHERE named LIKE 'вал'");
    }

    TTempOdbcIni ini;
    TTestDatabase database{TDbBackend::SQLite, TTestContent::Demo};
};

TEST_F(LikeExtensionTest, AWorkingDataSourceHasNoProblem)
{
    const QString dsn = dataSource(StableLikeExtension());
    EXPECT_FALSE(FindLikeExtensionProblem(dsn, sessionOf(dsn)));
    EXPECT_EQ(valCount(dsn), 2);
}

// A data source made from a build tree that is gone, or one without the key:
// the driver connects, LIKE heeds case, and the check says so; the repair
// makes "вал" find "Вал" again and leaves the other keys as they were.
TEST_F(LikeExtensionTest, MissingExtensionIsFoundAndRepaired)
{
    const QString gone = QStringLiteral("/gone/build/src/db/sqlitelike/tavrel_sqlite_like.so");
    for (const QString &loadExt : {gone, QString()}) {
        const QString dsn = dataSource(loadExt);
        EXPECT_EQ(valCount(dsn), 0) << "the driver connects without the extension";

        const auto problem = FindLikeExtensionProblem(dsn, sessionOf(dsn));
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->DataSource, dsn);
        EXPECT_EQ(problem->LoadExt, loadExt.isNull() ? QString() : gone);
        EXPECT_TRUE(problem->UserDataSource);

        const TDataSourceAttributes before = UserDataSourceKeys(dsn);
        QString error;
        ASSERT_TRUE(RepairLikeExtension(dsn, &error)) << error.toStdString();
        EXPECT_EQ(UserDataSourceValue(dsn, "LoadExt"), UserLikeExtensionCopy());
        EXPECT_TRUE(UserLikeExtensionCopy().startsWith(ini.dataHome()));
        for (const auto &[key, value] : before) {
            if (key != QStringLiteral("LoadExt")) {
                EXPECT_EQ(UserDataSourceValue(dsn, key), value) << key.toStdString();
            }
        }
        EXPECT_FALSE(FindLikeExtensionProblem(dsn, sessionOf(dsn)));
        EXPECT_EQ(valCount(dsn), 2);
    }
}

// The per-user copy went away (a cleaned home folder) or is an old build's:
// the check brings it up to date before it tries the data source.
TEST_F(LikeExtensionTest, UserCopyIsRefreshedBeforeTheCheck)
{
    const QString dsn = dataSource(StableLikeExtension());
    ASSERT_EQ(UserDataSourceValue(dsn, "LoadExt"), UserLikeExtensionCopy());
    ASSERT_TRUE(QFile::remove(UserLikeExtensionCopy()));
    EXPECT_FALSE(FindLikeExtensionProblem(dsn, sessionOf(dsn)));
    EXPECT_TRUE(QFile::exists(UserLikeExtensionCopy()));
    EXPECT_EQ(valCount(dsn), 2);
}

TEST_F(LikeExtensionTest, NothingToCheckWithoutASqliteConnection)
{
    // No such data source; a database in a folder that does not exist.
    EXPECT_FALSE(FindLikeExtensionProblem(QStringLiteral("No Such Source"), sessionOf("No Such Source")));
    const QString name = freshName("Nowhere");
    ASSERT_TRUE(WriteUserDataSource(name, kSqliteDriver,
                                    {{QStringLiteral("Database"), QStringLiteral("/no/such/folder/x.db")}}));
    EXPECT_FALSE(FindLikeExtensionProblem(name, sessionOf(name)));

    QString error;
    EXPECT_FALSE(SetUserDataSourceValue(QStringLiteral("No Such Source"), "LoadExt", "/x.so", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(UserDataSourceKeys(QStringLiteral("No Such Source")).isEmpty());
    EXPECT_FALSE(SetUserDataSourceValue(name, "LoadExt", "/x\n.so", &error));
    EXPECT_FALSE(SetUserDataSourceValue(name, "Driver", "Other", &error));
    EXPECT_EQ(UserDataSourceValue(name, "Driver"), kSqliteDriver);
}

// PostgreSQL data sources are never probed: ILIKE does the work there.
TEST_F(LikeExtensionTest, PostgresDataSourceHasNoProblem)
{
    if (!TTestDatabase::postgresAvailable())
        GTEST_SKIP() << "TAVREL_TEST_PG is not set";
    const QString name = freshName("Server");
    ASSERT_TRUE(RegisterDataSource(name, TDbBackend::PostgreSQL, TTestDatabase::postgresMaintenance()));
    EXPECT_FALSE(FindLikeExtensionProblem(name, sessionOf(name)));
}

} // namespace
