#include "datasources.h"

#include "odbcenvironment.h"

#include <odbcinst.h>

QList<TDataSource> ODBCDataSources()
{
    TODBCEnvironment environment;
    QList<TDataSource> sources;
    // The narrow call: unixODBC's wide one hands out the bytes of the UTF-8
    // names one by one. The buffers go well beyond the standard's 32 bytes,
    // since names written by hand may be longer and a Cyrillic letter takes
    // two bytes.
    SQLCHAR name[1024], driver[1024];
    SQLSMALLINT nameLength = 0, driverLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        const SQLRETURN rc = SQLDataSources(environment.Handle(), direction, name, sizeof name - 1, &nameLength,
                                            driver, sizeof driver - 1, &driverLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        name[sizeof name - 1] = driver[sizeof driver - 1] = 0;
        sources.append({QString::fromUtf8(reinterpret_cast<const char *>(name)),
                        QString::fromUtf8(reinterpret_cast<const char *>(driver))});
        direction = SQL_FETCH_NEXT;
    }
    return sources;
}

bool DriverPassesFilter(const QString &driver, const QString &filter, bool caseSensitive)
{
    if (filter.isEmpty())
        return true;
    if (caseSensitive)
        return driver.contains(filter);
    return driver.toUpper().contains(filter.toUpper());
}

bool IsSupportedDriver(const QString &driver)
{
    const QString lower = driver.toLower();
    return lower.contains(QLatin1String("sqlite3")) || lower.contains(QLatin1String("postgresql"))
        || lower.contains(QLatin1String("psqlodbc"));
}

bool DataSourceExists(const QString &name)
{
    for (const TDataSource &source : ODBCDataSources())
        if (source.Name == name)
            return true;
    return false;
}

TDataSourceAttributes UserDataSourceKeys(const QString &name)
{
    UWORD savedMode = ODBC_BOTH_DSN;
    SQLGetConfigMode(&savedMode);
    SQLSetConfigMode(ODBC_USER_DSN);
    // The installer library answers single values from a cache of its own
    // for a while, also when the file has changed meanwhile; any write
    // empties it. Removing a section that does not exist writes nothing.
    SQLWritePrivateProfileString("Tavrel no such data source", nullptr, nullptr, "odbc.ini");
    char keys[8192] = {};
    SQLGetPrivateProfileString(name.toUtf8().constData(), nullptr, "", keys, int(sizeof keys) - 1, "odbc.ini");
    SQLSetConfigMode(savedMode);
    TDataSourceAttributes out;
    for (const char *key = keys; key < keys + sizeof keys && *key; key += qstrlen(key) + 1) {
        const QString k = QString::fromUtf8(key);
        out.append({k, UserDataSourceValue(name, k)});
    }
    return out;
}
