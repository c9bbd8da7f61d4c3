#pragma once

#include "schema/schemaddl.h"

#include "db/sqlitedatasource.h"

#include <QString>

// Connection strings and data-source keys of Tavrel databases.

inline const QString kPostgresDriver = QStringLiteral("PostgreSQL Unicode");

// The programs take a database password from this environment variable,
// never from an argument: arguments are visible to every user of the machine.
inline constexpr char kPasswordVariable[] = "TAVREL_PASSWORD";

// The connection string with the password of kPasswordVariable as its PWD,
// when the variable is set and the string (not empty) names no password of
// its own.
QString WithPasswordFromEnvironment(const QString &connectionString);

// The data-source keys for a connection string that reached `backend`:
// SQLite gets SqliteDataSourceKeys for its Database; PostgreSQL keeps the keys of
// the string under the names psqlODBC reads from a data source (Servername,
// Port, Database, Username, ...) and never the password.
TDataSourceAttributes DataSourceKeys(TDbBackend backend, const QString &connectionString);
QString DataSourceDriver(TDbBackend backend);

// Whether a data source can be made from the connection string: a driver
// connection string (not "DSN=..."), for SQLite one that names its Database.
bool CanRegisterDataSource(TDbBackend backend, const QString &connectionString, QString *error = nullptr);

// Writes the user data source; false with the reason in `error`.
bool RegisterDataSource(const QString &name, TDbBackend backend, const QString &connectionString,
                        QString *error = nullptr);
