#pragma once

#include "schemanames.h"
#include "windowmessages.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class TKVOType;
class TODBCConnection;
class TODBCStatement;

// The change journal: the side table tavrel_journal holds one row per row
// of the product structure, the people or a dictionary that a write
// inserted, changed or deleted, written in the same transaction as the
// change itself. Other programs follow it to keep their windows current;
// the history of an item is read from it. A database made before the
// journal existed has no such table: then nothing is journalled and the
// program works alone, as it always did.

namespace Journal {

inline constexpr QStringView Table = u"tavrel_journal";
// The channel PostgreSQL notifies at each commit that wrote journal rows.
inline constexpr QStringView Channel = u"tavrel_journal";

inline constexpr QStringView Insert = u"insert";
inline constexpr QStringView Update = u"update";
inline constexpr QStringView Delete = u"delete";

} // namespace Journal

// One changed row, as a write records it.
struct TJournalChange
{
    QString Table;    // the table of the changed row
    qint64 RowId = 0; // its key
    // The ends of a link row (0 for other tables).
    qint64 ParentId = 0;
    qint64 ChildId = 0;
    QString Action; // Journal::Insert, Update or Delete
    // The notification the write announces for this row (0: none, as for
    // the dictionaries and the link tables that have no number).
    quint32 Message = 0;
    // The changed columns: before (update, delete) and after (insert,
    // update), column name -> value (text, number, date as yyyy-mm-dd, or null).
    QJsonObject Before;
    QJsonObject After;
    // Why the change was made, when its writer was given a reason (every
    // row of a replacement everywhere carries the user's); empty otherwise.
    QString Reason;
};

// A journal row as it was committed.
struct TJournalEntry : TJournalChange
{
    qint64 Seq = 0;   // ascending in the order of the commits
    QString Time;     // UTC, yyyy-MM-ddTHH:mm:ss.zzzZ
    QString User;     // the database user
    QString Computer; // the host the writing program ran on
    QString Session;  // the writing program's session

    // One JSON object: seq, time, user, computer, session, table, id,
    // parent, child (link rows), action, message, before, after, and reason
    // when there is one.
    QJsonObject ToJson() const;
};

// The column reason came after the journal's first version: a query that
// counts it (1 when the journal has it), and the statement that adds it to
// a journal made without it.
QString JournalReasonColumnQuery(bool postgres);
QString AddJournalReasonColumn();

// The session id of this program, the same for all its connections.
QString JournalSessionId();
// While one lives, the writes of the process journal this session id
// instead: for tests that play two programs in one process.
class TJournalSessionScope
{
public:
    explicit TJournalSessionScope(const QString &session);
    ~TJournalSessionScope();
    TJournalSessionScope(const TJournalSessionScope &) = delete;
    TJournalSessionScope &operator=(const TJournalSessionScope &) = delete;

private:
    QString m_previous;
};
// The host name written with every journal row.
QString JournalComputer();

// Whether the database of the connection holds the journal; asked once per
// connection string and kept (ForgetJournalPresence clears what is kept,
// for a database upgraded meanwhile). The connection is opened when closed.
bool JournalPresent(TODBCConnection &connection);
void ForgetJournalPresence();
// The user the connection's writes are journalled as: the database user on
// PostgreSQL, the login of the program's user on SQLite (kept with the
// journal's presence).
QString JournalUser(TODBCConnection &connection);
// Whether the database of the connection holds the side table `table` (one
// catalogue query; the connection is opened when closed).
bool SideTablePresent(TODBCConnection &connection, const QString &table);

// The notification a write of that row announces: the kind's insertion,
// update or deletion for an item, the people's for Peoples, the child
// kind's link notification for a link row inserted or changed and the
// table's "links removed" number (child side) for a link row deleted; 0 for
// other tables.
quint32 JournalMessage(const QString &table, QStringView action);

// A link row's change; the fields are those of the row (for an insert
// After, for a delete Before): id_parent, id_child, num, zone, position.
TJournalChange LinkChange(const QString &linkTable, qint64 linkId, qint64 parentId, qint64 childId,
                          QStringView action, int num, const QString &zone, int position);
// The same from the current row of a statement over the link table's
// columns id, id_parent, id_child, num, zone, position.
TJournalChange LinkRowChange(const TODBCStatement &row, const QString &linkTable, QStringView action);

// The key the last insert on the connection wrote into the table.
qint64 LastInsertedKey(TODBCConnection &connection, const QString &table, const QString &keyColumn);

// The value of a descriptor for the journal: saved or current.
QJsonValue JournalValue(TKVOType &field, bool saved);

// Writes the changes as journal rows on the connection, inside the
// transaction the caller holds open (auto-commit off), in order; nothing
// when the database has no journal. On PostgreSQL the rows are numbered
// under a transaction lock held to the commit, so that the numbers ascend in
// the order of the commits, and the followers are notified at the commit.
void WriteJournal(TODBCConnection &connection, const QList<TJournalChange> &changes);

// Runs `body` in one transaction of the connection with the journal rows it
// returns: commits both or neither (rolled back and raised again on any
// error). Auto-commit is switched back on afterwards.
void JournalledTransaction(TODBCConnection &connection, const std::function<QList<TJournalChange>()> &body);

// ---- reading ----

// The highest sequence number committed, 0 for an empty journal (one
// indexed query).
qint64 JournalHighest(TODBCConnection &connection);
// The entries after `since`, ascending, at most `limit` (0: all).
QList<TJournalEntry> ReadJournal(TODBCConnection &connection, qint64 since, int limit = 0);
// The newest entry of a row of the table, none (Seq 0) when the journal
// holds nothing about it.
TJournalEntry LastJournalEntry(TODBCConnection &connection, const QString &table, qint64 rowId);
// The oldest entry, none (Seq 0) for an empty journal.
TJournalEntry FirstJournalEntry(TODBCConnection &connection);
// The highest sequence number committed at or before the UTC time (in the
// journal's form yyyy-MM-ddTHH:mm:ss.zzzZ), 0 when none was.
qint64 JournalSeqAt(TODBCConnection &connection, const QString &utcTime);
// The entries about one item, ascending: its own row and every link row
// that held it as parent or child (also one that an update moved away from
// it or onto it).
QList<TJournalEntry> ReadItemJournal(TODBCConnection &connection, TItemKind kind, int id);
