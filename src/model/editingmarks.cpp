/*
 * Keeps rows in tavrel_editing that tell other sessions who has an item open for change. A
 * TEditingMark calls Take when it is made and Release when it is destroyed; in between the timer
 * calls Beat, which renews the session's rows and puts back missing ones. m_marks is the program's
 * own list of what should be in the table, so a failed insert is made good from it at a later
 * beat. Reads and writes of marks go through run, which connects when needed, commits or rolls
 * back, and drops the connection on an ODBC error.
 */
#include "editingmarks.h"

#include "fieldvalue.h"

#include "db/driverconnection.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <QSet>
#include <QTimer>
#include <QUuid>

namespace {

const QString kNoticeLine = QStringLiteral("Сейчас изменяет: %1, %2, since %3");

// The statement carries no SQL; it is bound to the connection only to end the transaction open
// there.
void endTransaction(TODBCConnection &connection, bool commit)
{
    TODBCStatement control;
    control.setODBCConnection(&connection);
    commit ? control.Commit() : control.Rollback();
}

void execute(TODBCConnection &connection, const QString &sql, const QVariantList &values)
{
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.setExecuteMethod(emPrepareThenExecute);
    statement.setSQLText(sql);
    statement.ExecSQLParams(values);
}

} // namespace

QString EditingNotice(const QList<TEditingHolder> &holders)
{
    QStringList lines;
    // The three texts go into one arg call, which replaces all places in one pass; chained calls
    // would also replace a "%2" that happens to stand in a user name.
    for (const TEditingHolder &holder : holders)
        lines.append(kNoticeLine.arg(holder.User, holder.Computer,
                                     holder.Since.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    return lines.join(u'\n');
}

TEditingMarks::TEditingMarks(const QString &connectionString, const QString &session, QObject *parent)
    : QObject(parent), m_connectionString(connectionString), m_session(session), m_timer(new QTimer(this))
{
    // Only the interval is set here; the timer runs from the first Take until the last Release, so
    // an idle object causes no database traffic.
    m_timer->setInterval(EditingMarks::HeartbeatMs);
    QObject::connect(m_timer, &QTimer::timeout, this, &TEditingMarks::Beat);
}

TEditingMarks::~TEditingMarks()
{
    m_timer->stop();
    // Not connected now: the marks expire by themselves, and the end of the
    // program waits for no connection.
    if (!m_marks.isEmpty() && m_connected)
        run([this] {
            // remove deletes the database row and leaves m_marks alone, so the iterator stays
            // valid during the loop.
            for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
                remove(it.key());
        });
    m_connection.reset();
}

std::shared_ptr<TEditingMarks> TEditingMarks::ForSession(const QString &connectionString)
{
    // Weak pointers let the object die with its last card; an expired entry stays in the hash and
    // is replaced when the same key is asked for again. The hash has no lock, so calls must stay
    // on one thread.
    static QHash<QString, std::weak_ptr<TEditingMarks>> open;
    const QString key = JournalSessionId() + u'\n' + connectionString;
    if (std::shared_ptr<TEditingMarks> marks = open.value(key).lock())
        return marks;
    auto marks = std::make_shared<TEditingMarks>(connectionString);
    open.insert(key, marks);
    return marks;
}

TODBCConnection &TEditingMarks::connection()
{
    return m_connection->connection;
}

bool TEditingMarks::ensureConnected()
{
    if (m_connected)
        return true;
    try {
        if (!m_connection)
            m_connection = std::make_unique<TDriverConnection>(m_connectionString);
        // Starts from a closed connection, whatever an earlier attempt left behind.
        connection().Disconnect();
        // Short transactions of their own: a lost connection is an error
        // to pass over, never a question to the user (see TODBCStatement).
        connection().setAutoCommit(acAutoCommit_Off);
        connection().Connect();
        m_postgres = connection().Dialect().kind() == TDialect::PostgreSQL;
        // A failed attempt leaves m_present at -1, so the question is put again at the next
        // connection; once answered with 0 or 1 it is not repeated. With autocommit off the lookup
        // opens a transaction, which is ended before any work begins.
        if (m_present < 0) {
            m_present = SideTablePresent(connection(), EditingMarks::Table.toString()) ? 1 : 0;
            endTransaction(connection(), true);
        }
        m_connected = true;
        return true;
    } catch (const EODBCException &) {
        try {
            connection().Disconnect();
        } catch (const EODBCException &) {
        }
        return false;
    }
}

void TEditingMarks::Disconnect()
{
    if (!m_connection)
        return;
    try {
        connection().Disconnect();
    } catch (const EODBCException &) {
    }
    m_connected = false;
}

// Calls must not be nested: the inner one would commit the outer one's half-done work, or cut the
// connection under it. Only EODBCException is turned into false; any other exception passes
// through without commit or rollback here. What work has changed in memory is not undone on
// failure.
bool TEditingMarks::run(const std::function<void()> &work)
{
    if (!ensureConnected() || m_present != 1)
        return false;
    try {
        work();
        endTransaction(connection(), true);
        return true;
    } catch (const EODBCException &) {
        try {
            endTransaction(connection(), false);
        } catch (const EODBCException &) {
        }
        Disconnect();
        return false;
    }
}

bool TEditingMarks::Present()
{
    // Connects only while the answer is unknown; afterwards the cached answer is given even when
    // the connection is down.
    if (m_present < 0)
        ensureConnected();
    return m_present == 1;
}

void TEditingMarks::SetTiming(int heartbeatMs, int expirySeconds)
{
    // The expiry has to exceed the heartbeat, or marks would count as gone between two beats. With
    // 10000 ms and 30 s, a mark written at second 0 is still live at second 30, so two beats may
    // be missed.
    m_timer->setInterval(heartbeatMs);
    m_expirySeconds = expirySeconds;
}

// The database's clock, in whole seconds since 1970 (UTC).
QString TEditingMarks::now() const
{
    // This is an SQL expression, not a value: it is put into larger statements so that the server
    // computes the time. m_postgres is set on connecting, so the text is right only after
    // ensureConnected.
    return m_postgres ? QStringLiteral("CAST(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP) AS BIGINT)")
                      : QStringLiteral("CAST(strftime('%s', 'now') AS INTEGER)");
}

// The server process of the connection on PostgreSQL; 0 elsewhere.
QString TEditingMarks::serverProcess() const
{
    return m_postgres ? QStringLiteral("pg_backend_pid()") : QStringLiteral("0");
}

// The condition of a mark that its program still keeps.
QString TEditingMarks::live() const
{
    // With a database time of 1000 and an expiry of 30, beat_at 970 is live and 969 is not. Take
    // deletes by the negation of this condition and Holders selects by it, so both agree on which
    // marks count.
    QString condition =
        QStringLiteral("beat_at >= ") + now() + QStringLiteral(" - ") + QString::number(m_expirySeconds);
    if (m_postgres)
        condition += QStringLiteral(" AND backend_pid IN (SELECT pid FROM pg_stat_activity)");
    return condition;
}

qint64 TEditingMarks::serverNow()
{
    TODBCStatement statement;
    statement.OpenQuery(QStringLiteral("SELECT ") + now(), &connection());
    const qint64 seconds = statement.FetchRow() ? FieldText(*statement.Fields(0)).trimmed().toLongLong() : 0;
    statement.Close();
    return seconds;
}

void TEditingMarks::insert(const QString &key, const TMark &mark)
{
    // The seven values fill the question marks in order; backend_pid and beat_at are computed by
    // the server in between. since_at comes from the mark, so a row written again keeps the time
    // the card was opened, while beat_at starts afresh.
    execute(connection(),
            QStringLiteral("INSERT INTO tavrel_editing (mark_id, table_name, row_id, db_user, computer, session_id, "
                           "backend_pid, since_at, beat_at) VALUES (?, ?, ?, ?, ?, ?, ")
                + serverProcess() + QStringLiteral(", ?, ") + now() + u')',
            {key, mark.Table, qlonglong(mark.RowId), JournalUser(connection()), JournalComputer(), m_session,
             qlonglong(mark.Since)});
}

void TEditingMarks::remove(const QString &key)
{
    execute(connection(), QStringLiteral("DELETE FROM tavrel_editing WHERE mark_id = ?"), {key});
}

QString TEditingMarks::Take(const QString &table, qint64 rowId)
{
    // An empty key is also returned when the first connection fails; such a card then has no mark
    // to renew.
    if (!Present())
        return {};
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    TMark mark{table, rowId, 0};
    run([&] {
        // Clears expired marks of every session, not just those on this row. If one belongs to a
        // program that is still running, its next Beat inserts it again.
        execute(connection(), QStringLiteral("DELETE FROM tavrel_editing WHERE NOT (") + live() + u')', {});
        mark.Since = serverNow();
        insert(key, mark);
    });
    // Unwritten (the database is out of reach): the heartbeat writes it.
    if (mark.Since == 0)
        mark.Since = QDateTime::currentSecsSinceEpoch();
    // Stored whether or not the run succeeded, since Beat restores rows from this list.
    m_marks.insert(key, mark);
    if (!m_timer->isActive())
        m_timer->start();
    return key;
}

void TEditingMarks::Release(const QString &mark)
{
    // An unknown or already released key does nothing. The key leaves m_marks before the row is
    // deleted, so that a later beat does not insert it again.
    if (!m_marks.remove(mark))
        return;
    if (m_marks.isEmpty())
        m_timer->stop();
    run([&] { remove(mark); });
}

void TEditingMarks::Beat()
{
    if (!m_marks.isEmpty())
        run([this] {
            // The server process changes when the connection was made anew.
            execute(connection(),
                    QStringLiteral("UPDATE tavrel_editing SET beat_at = ") + now() + QStringLiteral(", backend_pid = ")
                        + serverProcess() + QStringLiteral(" WHERE session_id = ?"),
                    {m_session});
            // Cleared away by another program while this one could not
            // reach the database: written again.
            TODBCStatement kept;
            // Read after the update in the same transaction; keys held in m_marks but absent from
            // this answer are the ones to insert.
            kept.OpenQuery(QStringLiteral("SELECT mark_id FROM tavrel_editing WHERE session_id = ?"),
                           &connection(), {m_session});
            QSet<QString> there;
            while (kept.FetchRow())
                there.insert(FieldText(*kept.Fields(0)).trimmed());
            for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it)
                if (!there.contains(it.key()))
                    insert(it.key(), it.value());
        });
    // Sent even when no mark is held or the run failed, so it is no proof that the marks were
    // renewed. It comes after run has ended, so a slot may call Holders.
    emit Beaten();
}

QList<TEditingHolder> TEditingMarks::Holders(const QString &table, qint64 rowId)
{
    QList<TEditingHolder> holders;
    run([&] {
        TODBCStatement statement;
        // The session's own marks are left out, so a second card in the same program is not
        // reported. Another session with two cards on the row gives two holders; mark_id settles
        // the order of equal times.
        statement.OpenQuery(QStringLiteral("SELECT db_user, computer, session_id, since_at FROM tavrel_editing "
                                           "WHERE table_name = ? AND row_id = ? AND session_id <> ? AND ")
                                + live() + QStringLiteral(" ORDER BY since_at, mark_id"),
                            &connection(), {table, qlonglong(rowId), m_session});
        while (statement.FetchRow()) {
            TEditingHolder holder;
            holder.User = FieldText(*statement.Fields(0));
            holder.Computer = FieldText(*statement.Fields(1));
            holder.Session = FieldText(*statement.Fields(2));
            holder.Since = QDateTime::fromSecsSinceEpoch(FieldText(*statement.Fields(3)).trimmed().toLongLong(),
                                                         Qt::UTC);
            holders.append(holder);
        }
    });
    return holders;
}

// ---- one card's mark ------------------------------------------------------------

TEditingMark::TEditingMark(std::shared_ptr<TEditingMarks> marks, const QString &table, qint64 rowId)
    : m_marks(std::move(marks)), m_table(table), m_rowId(rowId), m_key(m_marks->Take(table, rowId))
{
}

// The body runs before m_marks is destroyed, so the shared object is still there for Release even
// when this is its last card.
TEditingMark::~TEditingMark()
{
    if (!m_key.isEmpty())
        m_marks->Release(m_key);
}

QList<TEditingHolder> TEditingMark::Others() const
{
    return m_key.isEmpty() ? QList<TEditingHolder>() : m_marks->Holders(m_table, m_rowId);
}
