#pragma once

#include "journal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class TODBCConnection;
struct TDriverConnection;

// Who is editing: a card open for change of an item keeps a mark in the
// side table tavrel_editing (user, computer, session, since when), so that
// another user who opens the same item is told who has it open; the second
// user may still go on (a stale write is refused by the conflict check).
//
// A mark lives while its program keeps it: the program's heartbeat renews
// it every HeartbeatMs, and a mark not renewed for ExpirySeconds counts as
// gone (its program ended or lost the database). On PostgreSQL a mark also
// names the server process of the connection that keeps it, and counts as
// gone as soon as that process has ended (the program was killed, its
// connection broke). The times are the database's clock, so that the
// computers' clocks do not matter. A database without the side table has
// no marks: nothing is recorded, nobody is named, everything else works.

namespace EditingMarks {

inline constexpr QStringView Table = u"tavrel_editing";
inline constexpr int HeartbeatMs = 10000;
inline constexpr int ExpirySeconds = 30;

} // namespace EditingMarks

// Another program's card open for change of an item.
struct TEditingHolder
{
    QString User;     // the database user (the login on SQLite)
    QString Computer; // the host its program runs on
    QString Session;  // its program's session
    QDateTime Since;  // when it opened the card (UTC)
};

// "Сейчас изменяет: NAME, COMPUTER, since TIME", one line per holder in
// the order given, the time in the local zone as dd.MM.yyyy HH:mm; empty
// for nobody.
QString EditingNotice(const QList<TEditingHolder> &holders);

// The marks one program (session) holds on one database, on a connection of
// their own that stays open while any is held, with the heartbeat that keeps
// them. No error of the marks ever reaches the user: a mark that cannot be
// written is written again at the next heartbeat, a list of holders that
// cannot be read is empty. Lives on the interface thread.
class TEditingMarks : public QObject
{
    Q_OBJECT
public:
    explicit TEditingMarks(const QString &connectionString, const QString &session = JournalSessionId(),
                           QObject *parent = nullptr);
    // Releases every mark still held.
    ~TEditingMarks() override;

    // The marks of this program's session on the database, shared by its
    // cards: made when a card first asks, gone with the last one's handle.
    static std::shared_ptr<TEditingMarks> ForSession(const QString &connectionString);

    // Whether the database holds the side table (asked once, at the first
    // connection); false when it cannot be reached.
    bool Present();

    // Records a mark on the row and returns its key; empty when the
    // database has no marks. Marks that expired meanwhile are cleared away.
    QString Take(const QString &table, qint64 rowId);
    void Release(const QString &mark);
    int Held() const { return int(m_marks.size()); }

    // The live marks of other sessions on the row, the oldest first.
    QList<TEditingHolder> Holders(const QString &table, qint64 rowId);

    // Renews every mark held now (the timer does it every heartbeat) and
    // writes again a mark that is missing; then Beaten.
    void Beat();
    // The heartbeat's interval and the age at which a mark counts as gone,
    // for tests and the helper programs that play another user.
    void SetTiming(int heartbeatMs, int expirySeconds);
    // Cuts the connection (as a network failure would); the next call
    // connects again.
    void Disconnect();

signals:
    // After each heartbeat: the holders of a row may have changed.
    void Beaten();

private:
    struct TMark
    {
        QString Table;
        qint64 RowId = 0;
        qint64 Since = 0; // the database's seconds since 1970
    };

    bool ensureConnected();
    TODBCConnection &connection();
    // Runs `work` in one short transaction; false (rolled back, the
    // connection cut) on any ODBC error.
    bool run(const std::function<void()> &work);
    void insert(const QString &key, const TMark &mark);
    void remove(const QString &key);
    qint64 serverNow();
    QString now() const;
    QString serverProcess() const;
    QString live() const;

    QString m_connectionString;
    QString m_session;
    std::unique_ptr<TDriverConnection> m_connection;
    QTimer *m_timer = nullptr;
    QHash<QString, TMark> m_marks;
    int m_expirySeconds = EditingMarks::ExpirySeconds;
    bool m_connected = false;
    bool m_postgres = false;
    int m_present = -1; // unknown, 0, 1
};

// One card's mark on one row: taken when made, released when destroyed.
class TEditingMark
{
public:
    TEditingMark(std::shared_ptr<TEditingMarks> marks, const QString &table, qint64 rowId);
    ~TEditingMark();
    TEditingMark(const TEditingMark &) = delete;
    TEditingMark &operator=(const TEditingMark &) = delete;

    const QString &Table() const { return m_table; }
    qint64 RowId() const { return m_rowId; }
    // Whether a mark was recorded (false on a database without marks).
    bool Recorded() const { return !m_key.isEmpty(); }
    // The other sessions that have the row open for change now.
    QList<TEditingHolder> Others() const;
    TEditingMarks &Marks() const { return *m_marks; }

private:
    std::shared_ptr<TEditingMarks> m_marks;
    QString m_table;
    qint64 m_rowId;
    QString m_key;
};
