#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class EODBCException;
class TTavrelSettings;

// What a logon chooses: data source, user id and password (the password
// lives in memory only).
struct TLogonChoice
{
    QString DataSource;
    QString UserId;
    QString Password;

    bool operator==(const TLogonChoice &) const = default;
};

// How the drivers read a connection string. psqlODBC reads SERVER as the
// host name, so "SERVER=local;" stays out of its strings, and an empty UID or
// PWD replaces the user and password of the data source, so empty ones stay
// out too; it reads values in braces with "}" doubled. The SQLite3 driver
// takes each key at the start of the text or after any ";", braces or not,
// and reads neither user id nor password.
struct TDriverTraits
{
    bool ServerPair = true;
    bool BracedValues = true;
    bool EmptyCredentials = true; // "UID=;PWD=;" when they are empty
    bool NeedsCredentials = true; // a logon takes a user id and a password
};
TDriverTraits DriverTraits(const QString &driverDescription);

// "DSN=...;SERVER=local;UID=...;PWD=...;APP=Tavrel;WSID=...;". No user id or
// password can end its pair and add keywords of its own: with braced values a
// value that holds ";", "{", "}" or blanks at either end goes in braces with
// every "}" doubled; without them its ";" are left out.
QString SessionConnectionText(const TLogonChoice &logon, const TDriverTraits &traits);

// The driver of a data source; null when there is no such source.
QString DriverOfDataSource(const QString &dataSource);
// The data sources a logon offers (those of the supported drivers), in the
// driver manager's order.
QStringList LogonDataSources();

// The choice session start makes before the user has logged on: the
// stored data source when it still exists, else the demo data source when it
// exists, with the stored user id and an empty password; nothing when
// neither exists (the logon dialog opens then).
std::optional<TLogonChoice> StartLogonChoice(const QString &storedDataSource, const QString &storedUser,
                                             const QStringList &dataSources);

// What the user reads when the database of a data source does not answer:
// "Не удалось подключиться к «source»: " and what that means in Russian,
// then the driver's own text below.
QString ConnectFailureText(const QString &dataSource, const EODBCException &error);

// Sets up a session from a logon: builds the session connection string,
// closes the pooled connections of the previous session (so that no routine
// keeps writing to the old database) and hands the string to the connection
// pool and to the process-wide session string. Returns the string.
QString ConnectSession(const TLogonChoice &logon);
// The same for a complete driver connection string (tavrel-cli's --sqlite).
void UseSessionConnectionString(const QString &connectionString);
