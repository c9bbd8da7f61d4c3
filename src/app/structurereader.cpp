/*
 * Runs batches of SQL queries one after another on a worker thread and hands back each batch's
 * rows and errors through the Qt event loop. Read stores the callback under a number, queues the
 * job and starts the thread on first use; run takes jobs from the front, execute queries the
 * database without holding m_mutex, and deliver finds the callback by its number. The callback map
 * has no lock, so Read, Forget, Stop and deliver must stay on the object's own thread.
 */
#include "structurereader.h"

#include "db/odbcconnection.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"

#include <QMetaObject>

namespace {

// The caught exception dies with its catch block while the result goes on to another thread, so a
// heap copy is kept. An error without EODBCInfo is reduced to its message.
std::shared_ptr<EODBCException> copyOf(const EODBCException &error)
{
    if (const auto *info = dynamic_cast<const EODBCInfo *>(&error))
        return std::make_shared<EODBCError>(info->Details(), info->SourceText());
    return std::make_shared<EODBCException>(error.message());
}

} // namespace

TStructureReader::TStructureReader(TODBCConnection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
}

TStructureReader::~TStructureReader()
{
    {
        // Set under the mutex: otherwise the worker could test its condition, miss the notify and
        // sleep on, and the join would hang.
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

quint64 TStructureReader::Read(const QStringList &queries, TDone done)
{
    const quint64 number = ++m_next;
    m_callbacks[number] = std::move(done);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({number, queries});
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_one();
    return number;
}

void TStructureReader::Forget(quint64 read)
{
    m_callbacks.erase(read);
    std::lock_guard lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (it->number == read) {
            m_queue.erase(it);
            break;
        }
}

// Waits out the whole running job, not just its current query: a job of five queries ends after
// the fifth. A result already posted finds no callback.
void TStructureReader::Stop()
{
    m_callbacks.clear();
    std::unique_lock lock(m_mutex);
    m_queue.clear();
    m_idle.wait(lock, [this] { return !m_running; });
}

bool TStructureReader::Idle() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty() && !m_running;
}

qint64 TStructureReader::QueriesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_queries;
}

void TStructureReader::run()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            // Set in the same locked step as the pop, so that Idle and Stop cannot see the job as
            // neither queued nor running.
            m_running = true;
        }
        const TStructureRows result = execute(job.queries);
        {
            std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_idle.notify_all();
        QMetaObject::invokeMethod(
            this, [this, number = job.number, result] { deliver(number, result); }, Qt::QueuedConnection);
    }
}

TStructureRows TStructureReader::execute(const QStringList &queries)
{
    TStructureRows result;
    try {
        if (!m_connection)
            throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
        if (!m_connection->Connected())
            m_connection->Connect();
    } catch (const EODBCException &error) {
        result.Errors.append(copyOf(error)); // one error for the whole read, not one per query
        return result;
    }
    // Local to the job, so it is destroyed before run clears m_running and reports the connection
    // free.
    TODBCStatement statement;
    SetUpStatement(statement, m_connection);
    for (const QString &sql : queries) {
        {
            std::lock_guard lock(m_mutex);
            ++m_queries;
        }
        try {
            statement.setSQLText(sql);
            statement.Open();
            const TIzdColumns columns(statement); // looked up once for all rows
            for (statement.First(); !statement.Eof(); statement.Next()) {
                TIzdNode node;
                columns.Read(node);
                result.Rows.append(std::move(node));
            }
            statement.Close();
        } catch (const EODBCException &error) {
            // Closed so that the next query can reuse the statement; rows read before the failure
            // stay in the result.
            statement.Close();
            result.Errors.append(copyOf(error));
        }
    }
    return result;
}

void TStructureReader::SetUpStatement(TODBCStatement &statement, TODBCConnection *connection)
{
    statement.setODBCConnection(connection);
    statement.setUniDirectional(true);
    statement.setCursorType(ctFORWARD_ONLY);
    statement.setConcurrency(ocREAD_ONLY);
    statement.setExecuteMethod(emExecDirect);
}

void TStructureReader::deliver(quint64 number, const TStructureRows &result)
{
    const auto it = m_callbacks.find(number);
    if (it == m_callbacks.end())
        return; // forgotten meanwhile
    // Taken out of the map before the call, because the callback may itself call Read, Forget or
    // Stop and change the map.
    const TDone done = std::move(it->second);
    m_callbacks.erase(it);
    if (done)
        done(result);
}
