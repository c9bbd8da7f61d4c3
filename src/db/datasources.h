#pragma once

#include "odbcinstaller.h"

#include <QList>
#include <QString>

// The data sources the driver manager knows, user and system ones.

struct TDataSource
{
    QString Name;
    // The driver as the data source names it ("SQLite3", "PostgreSQL
    // Unicode", or the path of the driver's library).
    QString Driver;
};

// Every data source, in the driver manager's order, read with
// SQLDataSources on an environment of its own. Raises the environment's
// error when no environment can be made.
QList<TDataSource> ODBCDataSources();

// The filter of the data-source lists: an empty filter accepts every
// driver; otherwise the driver must contain it, with regard to case only
// when `caseSensitive`.
bool DriverPassesFilter(const QString &driver, const QString &filter, bool caseSensitive);

// The drivers the program works with: the SQLite3 driver and psqlODBC.
bool IsSupportedDriver(const QString &driver);

bool DataSourceExists(const QString &name);

// The keys of a user data source in the order of the file, "Driver" among
// them; empty when there is no such user data source.
TDataSourceAttributes UserDataSourceKeys(const QString &name);
