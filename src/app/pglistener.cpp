/*
 * Turns an ODBC connection string into libpq conninfo text, and keeps a libpq connection that
 * waits for PostgreSQL notifications on the event loop. Listen opens the connection and puts a
 * socket notifier on it; incoming data then runs readable, which emits Notified, or closes the
 * connection and emits Lost when it has failed. The connection pointer carries the state between
 * the methods: null means closed.
 */
#include "pglistener.h"

#include "db/odbcinstaller.h"

#include <QHash>
#include <QSocketNotifier>

#include <libpq-fe.h>

namespace {

// Keys come out trimmed and in lower case, and one pair of enclosing braces is dropped from a
// value: " Server = {db1} " gives "server" and "db1". A part without "=" or with nothing before it
// is skipped.
QHash<QString, QString> pairs(const QString &connectionString)
{
    QHash<QString, QString> out;
    for (const QString &part : connectionString.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString value = part.mid(eq + 1).trimmed();
        if (value.startsWith(u'{') && value.endsWith(u'}'))
            value = value.mid(1, value.size() - 2);
        out.insert(part.left(eq).trimmed().toLower(), value);
    }
    return out;
}

QString quoted(QString value)
{
    // Backslashes are doubled first; done second, this would also double the ones put before the
    // quotes.
    value.replace(u'\\', QLatin1String("\\\\"));
    value.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + value + u'\'';
}

} // namespace

QString PostgresConnInfo(const QString &odbcConnectionString)
{
    const QHash<QString, QString> given = pairs(odbcConnectionString);
    const QString dsn = given.value(QStringLiteral("dsn"));
    // An empty value counts as missing. The connection string is tried under every key before the
    // data source is asked. Its keys are in lower case here, so the capitalised spellings can
    // match only in the data source.
    const auto find = [&](std::initializer_list<const char *> keys) {
        for (const char *key : keys)
            if (const QString v = given.value(QLatin1String(key)); !v.isEmpty())
                return v;
        if (!dsn.isEmpty())
            for (const char *key : keys)
                for (const QString &spelling : {QString::fromLatin1(key), QString::fromLatin1(key).toUpper()})
                    if (const QString v = UserDataSourceValue(dsn, spelling); !v.isEmpty())
                        return v;
        return QString();
    };
    QStringList info;
    const std::pair<const char *, QString> values[] = {
        {"host", find({"servername", "server", "Servername"})},
        {"port", find({"port", "Port"})},
        {"dbname", find({"database", "Database"})},
        {"user", find({"username", "uid", "user", "Username", "UserName"})},
        {"password", find({"password", "pwd", "Password"})},
    };
    for (const auto &[key, value] : values)
        if (!value.isEmpty())
            info.append(QLatin1String(key) + u'=' + quoted(value));
    // PQconnectdb blocks its caller, so the timeout bounds the wait for a host that does not
    // answer.
    info.append(QStringLiteral("connect_timeout=5"));
    info.append(QStringLiteral("application_name='tavrel journal'"));
    return info.join(u' ');
}

TPgListener::TPgListener(QObject *parent) : QObject(parent) {}

TPgListener::~TPgListener()
{
    Close();
}

bool TPgListener::Listen(const QString &connInfo, const QString &channel)
{
    Close();
    m_connection = PQconnectdb(connInfo.toUtf8().constData());
    // libpq returns a connection object even for a failed attempt, and it must still be freed with
    // PQfinish, which Close does.
    if (!m_connection || PQstatus(m_connection) != CONNECTION_OK) {
        Close();
        return false;
    }
    // The channel is a name of the program's own, never user text.
    PGresult *result = PQexec(m_connection, ("LISTEN " + channel.toLatin1()).constData());
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok || PQsetnonblocking(m_connection, 1) != 0) {
        Close();
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TPgListener::readable);
    return true;
}

void TPgListener::Close()
{
    // The notifier watches the socket that PQfinish closes, so it has to go first.
    m_notifier.reset();
    if (m_connection)
        PQfinish(m_connection);
    m_connection = nullptr;
}

void TPgListener::readable()
{
    if (!m_connection)
        return;
    if (!PQconsumeInput(m_connection) || PQstatus(m_connection) != CONNECTION_OK) {
        Close();
        emit Lost();
        return;
    }
    // Takes everything queued, so a burst of three notifications emits Notified once. The signal
    // waits until the loop is done, since a slot may call Close and free the connection the loop
    // reads from.
    bool any = false;
    while (PGnotify *notify = PQnotifies(m_connection)) {
        any = true;
        PQfreemem(notify);
    }
    if (any)
        emit Notified();
}
