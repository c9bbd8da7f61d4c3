/*
 * Builds the connection string of a logon, makes it the session's, and words the message for a
 * failed connection. ConnectSession looks up the data source's driver, derives the traits that
 * shape the string, and passes the text to UseSessionConnectionString, which replaces the
 * connection settings of the whole process. Other functions list the data sources and pick the
 * logon to start with.
 */
#include "session.h"

#include "appconstants.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"
#include "db/datasources.h"
#include "db/odbcinstaller.h"
#include "db/sessionconnection.h"


namespace {

// A data source names its driver by the driver's name in odbcinst.ini or by
// the path of its library.
bool IsPostgresDriver(const QString &driver)
{
    // The first test matches a driver name such as "PostgreSQL Unicode", the second a library path
    // such as psqlodbcw.so.
    return driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

bool IsSqlite3Driver(const QString &driver)
{
    return driver.contains(QLatin1String("SQLite3"), Qt::CaseInsensitive);
}

} // namespace

TDriverTraits DriverTraits(const QString &driverDescription)
{
    // The values follow the field order of TDriverTraits. The PostgreSQL list stops after
    // EmptyCredentials, so NeedsCredentials keeps its default of true. An unknown or null driver
    // gets the defaults throughout.
    if (IsPostgresDriver(driverDescription))
        return {false, true, false};
    if (IsSqlite3Driver(driverDescription))
        return {true, false, true, false};
    return {};
}

QString SessionConnectionText(const TLogonChoice &logon, const TDriverTraits &traits)
{
    TDataSourceAttributes pairs = {{QStringLiteral("DSN"), logon.DataSource}};
    if (traits.ServerPair)
        pairs.append({QStringLiteral("SERVER"), QStringLiteral("local")});
    // With the PostgreSQL traits, user "ann" and an empty password give a UID pair and no PWD
    // pair; the SQLite traits write both even when empty.
    if (traits.EmptyCredentials || !logon.UserId.isEmpty())
        pairs.append({QStringLiteral("UID"), logon.UserId});
    if (traits.EmptyCredentials || !logon.Password.isEmpty())
        pairs.append({QStringLiteral("PWD"), logon.Password});
    pairs.append({{QStringLiteral("APP"), App::kTitle}, {QStringLiteral("WSID"), logon.UserId}});
    if (traits.BracedValues)
        return JoinConnectionString(pairs) + u';';
    QString text;
    // Without braces only ";" marks the end of a value, so it is removed from the value itself:
    // the password "a;b" is written as "PWD=ab;".
    for (auto &[key, value] : pairs)
        text += key + u'=' + QString(value).remove(u';') + u';';
    return text;
}

QString DriverOfDataSource(const QString &dataSource)
{
    // A null driver text is turned into an empty one, so that a null result is left to mean that
    // no source has this name.
    for (const TDataSource &source : ODBCDataSources())
        if (source.Name == dataSource)
            return source.Driver.isNull() ? QStringLiteral("") : source.Driver;
    return QString();
}

QStringList LogonDataSources()
{
    QStringList names;
    for (const TDataSource &source : ODBCDataSources())
        if (IsSupportedDriver(source.Driver))
            names.append(source.Name);
    return names;
}

std::optional<TLogonChoice> StartLogonChoice(const QString &storedDataSource, const QString &storedUser,
                                             const QStringList &dataSources)
{
    // The comparison is case-sensitive: a stored name that differs only in case falls through to
    // the demo source.
    for (const QString &candidate : {storedDataSource, App::kDemoDataSource})
        if (!candidate.isEmpty() && dataSources.contains(candidate))
            return TLogonChoice{candidate, storedUser, QString()};
    return std::nullopt;
}

namespace {

// The meaning of a connection's SQLSTATE, by its class where the drivers
// differ in the subclass.
QString ConnectFailureReason(const QString &sqlState)
{
    // IM002 has to be tested before its class, which would match it too.
    if (sqlState == QLatin1String("IM002"))
        return QStringLiteral("источник данных не найден или в нём не указан драйвер");
    if (sqlState.startsWith(QLatin1String("IM")))
        return QStringLiteral("драйвер источника данных не загружается");
    if (sqlState.startsWith(QLatin1String("28")))
        return QStringLiteral("сервер не принял имя пользователя или пароль");
    if (sqlState.startsWith(QLatin1String("08")))
        return QStringLiteral("сервер базы данных не отвечает или отказал в соединении");
    return QStringLiteral("база данных недоступна");
}

} // namespace

QString ConnectFailureText(const QString &dataSource, const EODBCException &error)
{
    const auto *info = dynamic_cast<const EODBCInfo *>(&error);
    // Only the first detail decides the reason, while the text below joins them all. Without ODBC
    // details the state is null, which matches no class and gives the general reason.
    const QString state = info && info->DetailCount() > 0 ? info->Detail(0).SQLState : QString();
    QString driverText;
    if (info) {
        QStringList lines;
        for (const TODBCDetail &detail : info->Details())
            lines.append(detail.ErrorText.trimmed());
        driverText = lines.join(u'\n');
    } else {
        driverText = error.message().trimmed();
    }
    // Both values go in with one arg call, so a "%2" inside the data source name is not taken for
    // a placeholder.
    QString text = QStringLiteral("Не удалось подключиться к «%1»: %2.").arg(dataSource, ConnectFailureReason(state));
    if (!driverText.isEmpty())
        text += QStringLiteral("\n\n") + driverText;
    return text;
}

QString ConnectSession(const TLogonChoice &logon)
{
    const QString driver = DriverOfDataSource(logon.DataSource);
    const QString text = SessionConnectionText(logon, DriverTraits(driver));
    UseSessionConnectionString(text);
    return text;
}

// The pool and the session string must get the same text, or code using one would work on a
// different database than code using the other.
void UseSessionConnectionString(const QString &connectionString)
{
    ClosePoolConnections();
    TConnParams params;
    params.ConnectionString = connectionString;
    params.ConnectionMethod = cmDriverConnect;
    SetConnParams(params);
    SetSessionConnectionString(connectionString);
}
