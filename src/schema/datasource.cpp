#include "datasource.h"

#include <QtGlobal>

QString DataSourceDriver(TDbBackend backend)
{
    return backend == TDbBackend::SQLite ? kSqliteDriver : kPostgresDriver;
}

TDataSourceAttributes DataSourceKeys(TDbBackend backend, const QString &connectionString)
{
    const TDataSourceAttributes given = SplitConnectionString(connectionString);
    if (backend == TDbBackend::SQLite)
        return SqliteDataSourceKeys(ConnectionStringValue(given, QStringLiteral("Database")));

    // psqlODBC reads these names from a data source; UID and SERVER work in
    // a connection string only.
    static const QList<std::pair<QStringList, QString>> aliases = {
        {{QStringLiteral("server"), QStringLiteral("servername")}, QStringLiteral("Servername")},
        {{QStringLiteral("uid"), QStringLiteral("username")}, QStringLiteral("Username")},
        {{QStringLiteral("database"), QStringLiteral("db")}, QStringLiteral("Database")},
        {{QStringLiteral("port")}, QStringLiteral("Port")},
    };
    // The driver is handed to the writer as a separate argument, and neither spelling of the
    // password reaches the stored keys.
    static const QStringList dropped = {QStringLiteral("driver"), QStringLiteral("dsn"), QStringLiteral("pwd"),
                                        QStringLiteral("password"), QStringLiteral("filedsn"),
                                        QStringLiteral("savefile")};
    TDataSourceAttributes out;
    for (const auto &[key, value] : given) {
        const QString lower = key.toLower();
        if (dropped.contains(lower))
            continue;
        // A key without an alias keeps the spelling it was given.
        QString name = key;
        for (const auto &[names, canonical] : aliases) {
            if (names.contains(lower))
                name = canonical;
        }
        // Several spellings can lead to one name, and the first wins: UID=a followed by Username=b
        // leaves Username=a.
        if (ConnectionStringValue(out, name).isNull())
            out.append({name, value});
    }
    return out;
}

bool CanRegisterDataSource(TDbBackend backend, const QString &connectionString, QString *error)
{
    const TDataSourceAttributes given = SplitConnectionString(connectionString);
    QString reason;
    if (ConnectionStringValue(given, QStringLiteral("DRIVER")).isEmpty())
        reason = QStringLiteral("источник данных записывается по строке подключения с DRIVER=, а не по другому "
                                "источнику данных");
    else if (backend == TDbBackend::SQLite && ConnectionStringValue(given, QStringLiteral("Database")).isEmpty())
        reason = QStringLiteral("строка подключения не называет файл Database");
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool RegisterDataSource(const QString &name, TDbBackend backend, const QString &connectionString, QString *error)
{
    // Nothing is written when the check fails; the error then holds the reason from the check,
    // otherwise whatever the writer reports.
    return CanRegisterDataSource(backend, connectionString, error)
        && WriteUserDataSource(name, DataSourceDriver(backend), DataSourceKeys(backend, connectionString), error);
}

QString WithPasswordFromEnvironment(const QString &connectionString)
{
    const QString password = qEnvironmentVariable(kPasswordVariable);
    const TDataSourceAttributes given = SplitConnectionString(connectionString);
    if (connectionString.isEmpty() || password.isEmpty() || !ConnectionStringValue(given, QStringLiteral("PWD")).isNull()
        || !ConnectionStringValue(given, QStringLiteral("Password")).isNull())
        return connectionString;
    QString text = connectionString;
    if (!text.isEmpty() && !text.endsWith(u';'))
        text += u';';
    return text + JoinConnectionString({{QStringLiteral("PWD"), password}}) + u';';
}
