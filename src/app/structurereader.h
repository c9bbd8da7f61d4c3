#pragma once

#include "model/izd.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class EODBCException;
class TODBCConnection;
class TODBCStatement;

// What one read of the tree brought: the rows of its queries in their
// order, and the error of each query that failed (the next one still ran).
struct TStructureRows
{
    QList<TIzdNode> Rows;
    QList<std::shared_ptr<EODBCException>> Errors;
};

// Reads rows of the structure (item lists, children queries) on a worker
// thread of its own, one read after the other in the order they were asked
// for, and hands each result to its callback on the interface thread, from
// the event loop: the interface thread never waits for a query.
//
// The connection is the tree's own. While reads are queued or running only
// the worker uses it; Stop() must be called before anyone else touches it
// (a new session), and before the connection goes.
class TStructureReader : public QObject
{
    Q_OBJECT
public:
    using TDone = std::function<void(const TStructureRows &result)>;

    explicit TStructureReader(TODBCConnection *connection, QObject *parent = nullptr);
    ~TStructureReader() override;

    // Queues the queries as one read; `done` runs on the interface thread
    // once they have all run. Returns the read's number.
    quint64 Read(const QStringList &queries, TDone done);
    // Forgets a read: its callback will not run.
    void Forget(quint64 read);
    // Forgets every read asked for so far and waits for a running query to
    // end; the connection is free afterwards.
    void Stop();

    // Reads asked for whose callback has not run yet.
    int Pending() const { return int(m_callbacks.size()); }
    // Nothing queued or running: the connection is free for the interface
    // thread until the next Read.
    bool Idle() const;
    // The number of queries sent so far (tests and benchmarks).
    qint64 QueriesSent() const;
    // A statement as the reader reads with: forward only, read only,
    // executed directly.
    static void SetUpStatement(TODBCStatement &statement, TODBCConnection *connection);

private:
    struct TJob
    {
        quint64 number = 0;
        QStringList queries;
    };

    void run();
    TStructureRows execute(const QStringList &queries);
    void deliver(quint64 number, const TStructureRows &result);

    TODBCConnection *m_connection;
    std::map<quint64, TDone> m_callbacks; // interface thread
    quint64 m_next = 0;                   // interface thread

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<TJob> m_queue;
    bool m_running = false; // a job is being executed
    bool m_quit = false;
    qint64 m_queries = 0;
    std::thread m_thread;
};
