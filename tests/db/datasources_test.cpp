// Data sources: the listing through the driver manager and the filters of
// the data-source lists.

#include "db/datasources.h"

#include "qtprinters.h"
#include "tempodbcini.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Replaces the whole content of the file. The ASSERT leaves only this helper when the file cannot
// be opened, so the calling test goes on. The file is closed on return, which flushes the text
// before the listing reads it.
void writeIni(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Takes the first source whose name matches exactly, letter case included. An absent name gives a
// null string, so a comparison with a real driver name fails.
QString driverOf(const QList<TDataSource> &sources, const QString &name)
{
    for (const TDataSource &source : sources)
        if (source.Name == name)
            return source.Driver;
    return QString();
}

// Names longer than the standard's 32 bytes and Cyrillic names come whole.
TEST(DataSources, ListsEveryUserDataSourceWithItsDriver)
{
    TTempOdbcIni ini;
    // 36 characters but 68 bytes in UTF-8, since each of the 32 Cyrillic letters takes two: too
    // long for a 32-byte buffer by either count.
    const QString longName = QStringLiteral("Конструкторский отдел, второй корпус");
    writeIni(ini.odbcIni(), "[Tavrel Demo]\nDriver=SQLite3\nDatabase=/tmp/a.db\n\n"
                            "[" + longName.toUtf8() + "]\nDriver=PostgreSQL Unicode\nServername=localhost\n\n"
                            "[ByPath]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n\n"
                            "[Old]\nDriver=SQLite\n");
    const QList<TDataSource> sources = ODBCDataSources();
    EXPECT_EQ(driverOf(sources, QStringLiteral("Tavrel Demo")), QStringLiteral("SQLite3"));
    EXPECT_EQ(driverOf(sources, longName), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(driverOf(sources, QStringLiteral("ByPath")),
              QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"));
    EXPECT_EQ(driverOf(sources, QStringLiteral("Old")), QStringLiteral("SQLite"));
    // Names are compared with letter case: "Old" exists, "old" does not.
    EXPECT_TRUE(DataSourceExists(QStringLiteral("Old")));
    EXPECT_FALSE(DataSourceExists(QStringLiteral("old")));

    const TDataSourceAttributes keys = UserDataSourceKeys(QStringLiteral("Tavrel Demo"));
    // Stops the test before keys[1] could read past the end. The pairs keep the order of the file,
    // and Driver counts as a key.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0].first, QStringLiteral("Driver"));
    EXPECT_EQ(keys[1], std::make_pair(QStringLiteral("Database"), QStringLiteral("/tmp/a.db")));
    EXPECT_TRUE(UserDataSourceKeys(QStringLiteral("Nothing")).isEmpty());
}

TEST(DataSources, EmptyFileListsNoUserDataSource)
{
    // Nothing is written to the ini here. Sources from elsewhere may still be listed, but none of
    // them may have user keys.
    TTempOdbcIni ini;
    for (const TDataSource &source : ODBCDataSources())
        EXPECT_TRUE(UserDataSourceKeys(source.Name).isEmpty()) << source.Name.toStdString();
}

struct FilterCase
{
    const char *driver;
    const char *filter;
    bool caseSensitive;
    bool passes;
};

TEST(DataSources, DriverFilter)
{
    // The filter is a substring: "access" finds "Access" only while case is ignored. An empty
    // filter passes even an empty driver, while an empty driver fails any other filter.
    const FilterCase cases[] = {
        {"Microsoft Access Driver (*.mdb)", "access", false, true},
        {"Microsoft Access Driver (*.mdb)", "access", true, false},
        {"Microsoft Access Driver (*.mdb)", "Access", true, true},
        {"SQLite3", "", true, true},
        {"", "", false, true},
        {"", "a", false, false},
        {"PostgreSQL Unicode", "unicode", false, true},
    };
    for (const FilterCase &c : cases)
        EXPECT_EQ(DriverPassesFilter(QString::fromUtf8(c.driver), QString::fromUtf8(c.filter), c.caseSensitive),
                  c.passes)
            << c.driver << " / " << c.filter;
}

TEST(DataSources, SupportedDrivers)
{
    // A driver may be given by name or by library path. "SQLite" without the 3 and the empty name
    // are refused.
    for (const char *driver : {"SQLite3", "PostgreSQL Unicode", "PostgreSQL ANSI",
                               "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/psqlodbcw.so"})
        EXPECT_TRUE(IsSupportedDriver(QString::fromUtf8(driver))) << driver;
    for (const char *driver : {"SQLite", "Microsoft Access Driver (*.mdb)", "MySQL ODBC 8.0", ""})
        EXPECT_FALSE(IsSupportedDriver(QString::fromUtf8(driver))) << driver;
}

} // namespace
