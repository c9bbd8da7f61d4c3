#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
struct pg_conn;

// The libpq conninfo of the PostgreSQL database an ODBC connection string
// names: host (Servername, Server), port, dbname (Database), user
// (Username, UID, User) and password (Password, PWD), a data source's
// values (DSN=) filling in what the string leaves out. Values are quoted as
// libpq reads them, so no value can add a keyword.
QString PostgresConnInfo(const QString &odbcConnectionString);

// A libpq connection of its own that LISTENs on one channel and says when
// a notification arrives (ODBC delivers none). It waits on the socket with
// the event loop: no query is sent while nothing happens.
class TPgListener : public QObject
{
    Q_OBJECT
public:
    explicit TPgListener(QObject *parent = nullptr);
    ~TPgListener() override;

    // Connects and listens; false (and closed) when either fails.
    bool Listen(const QString &connInfo, const QString &channel);
    bool Listening() const { return m_connection != nullptr; }
    void Close();

signals:
    // One or more notifications on the channel.
    void Notified();
    // The connection broke; the listener is closed.
    void Lost();

private:
    void readable();

    pg_conn *m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
