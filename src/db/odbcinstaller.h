#pragma once

#include <QList>
#include <QString>

#include <utility>

// User data sources through the unixODBC installer library: written with
// SQLWriteDSNToIni and SQLWritePrivateProfileString into the user's odbc.ini
// (the file named by ODBCINI, else ~/.odbc.ini). The drivers here have no
// SQLConfigDataSource entry point, so this is the way to create one.
//
// The driver manager keeps its own copy of the entries it has looked up, per
// process and for some seconds: a data source rewritten under a name that
// was just connected to may still open with the old keys in that process.

// Key-value pairs in the order they are written.
using TDataSourceAttributes = QList<std::pair<QString, QString>>;

// A name the installer accepts as a data source: not empty, no brackets,
// braces, separators or line breaks. False with the reason in `error`.
bool CheckDataSourceName(const QString &name, QString *error = nullptr);

// Creates or replaces the user data source `name` with the driver of that
// name in odbcinst.ini ("SQLite3", "PostgreSQL Unicode") and the given keys.
// Returns false with a one-line reason in `error` when the name, a key or a
// value cannot be stored (brackets and separators in the name, line breaks
// in a value) or the installer fails; nothing is written then.
bool WriteUserDataSource(const QString &name, const QString &driver, const TDataSourceAttributes &attributes,
                         QString *error = nullptr);

// Removes the user data source; false when there was none or removal failed.
bool RemoveUserDataSource(const QString &name, QString *error = nullptr);

// A key of a user data source, empty when absent.
QString UserDataSourceValue(const QString &name, const QString &key);
// Sets one key of an existing user data source and leaves the others as
// they are; false with a one-line reason when there is no such data source,
// the key or value cannot be stored, or the installer fails.
bool SetUserDataSourceValue(const QString &name, const QString &key, const QString &value,
                            QString *error = nullptr);

// "KEY=value;KEY2={a;b}" into pairs, in order, braces taken off the values.
TDataSourceAttributes SplitConnectionString(const QString &connectionString);
// The reverse: values that need it are put in braces.
QString JoinConnectionString(const TDataSourceAttributes &attributes);
// The value of a key, compared without regard to case; null when absent.
QString ConnectionStringValue(const TDataSourceAttributes &attributes, const QString &key);
