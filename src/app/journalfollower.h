#pragma once

#include "model/journal.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class TODBCConnection;
class TODBCEnvironment;
class TPgListener;

// Follows the change journal of the session's database on a connection of
// its own and hands every entry written by another program to OnEntry, in
// the order of the commits. The journal is the source of truth; what wakes
// the follower differs:
//   PostgreSQL: LISTEN on a libpq connection of its own (notified at each
//     commit that wrote journal rows), and a safety look every few seconds;
//     without libpq's connection, one look per second.
//   SQLite: PRAGMA data_version on its own connection at a short interval,
//     a look into the file's shared memory that costs no query; the journal
//     is read only when another connection has committed.
// A look is one indexed query (seq > the last number seen). When the
// database cannot be reached, the follower tries again at the next look and
// then catches up from the last number it saw, missing nothing.
class TJournalFollower : public QObject
{
    Q_OBJECT
public:
    // ownSession: the entries of this session are skipped (they were
    // announced when they were written).
    explicit TJournalFollower(const QString &connectionString, const QString &ownSession = JournalSessionId(),
                              QObject *parent = nullptr);
    ~TJournalFollower() override;

    // Connects, learns the newest entry and starts following. False, doing
    // nothing, when the database has no journal; raises the ODBC error when
    // it cannot be reached at all.
    bool Start();
    bool Following() const { return m_following; }
    // The last sequence number seen.
    qint64 LastSeq() const { return m_last; }

    // Reads what is new now; false when the database could not be reached.
    bool Poll();
    // Cuts the follower's connections (as a network failure would); the next
    // look connects again and catches up.
    void Disconnect();

    std::function<void(const TJournalEntry &)> OnEntry;

    // The interval of the looks (milliseconds), for tests.
    void SetInterval(int ms);
    // The number of queries sent to the database so far, for tests and benchmarks.
    qint64 QueriesSent() const { return m_queries; }

private:
    void tick();
    bool ensureConnected();
    bool changedSinceLastLook();
    void startListening();

    QString m_connectionString;
    QString m_ownSession;
    std::unique_ptr<TODBCEnvironment> m_environment;
    std::unique_ptr<TODBCConnection> m_connection;
    QTimer *m_timer = nullptr;
    TPgListener *m_listener = nullptr;
    bool m_following = false;
    bool m_postgres = false;
    bool m_connected = false;
    bool m_reading = false;
    qint64 m_last = 0;
    qint64 m_dataVersion = -1;
    qint64 m_queries = 0;
    int m_sinceFullLook = 0;
};

// What a local write of the entry's row announces, sent as another
// session's notifications (wParam FromOtherSession): the entry's message
// with the row's id (a link row: its child, or its parent for the numbers
// of links removed with their parent), then 0x0432 with the ancestors of
// each parent whose children changed: the link's parent, or every parent of
// an item that changed. Runs its reads on the pooled connection.
void AnnounceJournalEntry(const TJournalEntry &entry);
