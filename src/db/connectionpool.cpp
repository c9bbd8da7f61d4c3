/*
 * Lends database connections that worker threads open, and takes them back. A request reuses a
 * free entry with the same key or starts a worker and waits for it; giving back either frees the
 * entry or destroys its connection. Entries of the current session are kept apart from those of
 * closed sessions, which stay only until their worker has ended and their borrower has given the
 * connection back. One mutex guards the lists, while slow or re-entrant work is collected in a
 * TAfterUnlock and done once the mutex is free. The free functions at the end forward to a single
 * pool instance.
 */
#include "connectionpool.h"

#include "connectionpool_p.h"
#include "formconnthread.h"

#include <QDebug>

#include <algorithm>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

using TDescriptionPtr = std::shared_ptr<TConnDescription>;
using TConnections = std::vector<std::unique_ptr<TODBCConnection>>;

std::mutex messageBoxLock;
TPoolMessageBox messageBox;

// Work that waits until the pool lock is released: destroying connections
// (a disconnect may wait for the server) and showing error boxes (a modal
// box runs an event loop that may borrow again).
struct TAfterUnlock
{
    TConnections connections;
    QStringList messages;

    ~TAfterUnlock()
    {
        // Connections go first, so that a box left open does not hold up their disconnecting.
        connections.clear();
        for (const QString &text : messages)
            ShowPoolMessage(QStringLiteral("Ошибка"), text);
    }
};

class TConnectionPool
{
public:
    ~TConnectionPool() { free(); }

    TODBCConnection *lend(TODBCCursorLibraryUsage key, bool singleUse)
    {
        // Must be declared before the guard: locals are destroyed in reverse order, so the mutex
        // is released first and the collected work runs after it. The other methods that use both
        // keep the same order.
        TAfterUnlock after;
        std::lock_guard guard(m_lock);
        reap(after);
        TDescriptionPtr entry = findFree(key);
        if (!entry)
            entry = start(key, true, after);
        TODBCConnection *connection = entry->connection.load(std::memory_order_relaxed);
        if (!singleUse) {
            // A null connection means that opening failed, so the entry is not marked as lent and
            // the caller gets nullptr.
            if (connection)
                entry->state.store(csLent);
            return connection;
        }
        // Marked before the search below, so that this entry does not count as its own spare.
        entry->state.store(csSingleUse);
        // A spare is started only when no entry, of whatever key, is lent, connecting or free. On
        // an empty pool the first single-use request opens A and waits, then starts B in the
        // background. If the next request comes while B is still connecting, it opens C and waits
        // for it, and no further spare is started because B counts.
        const bool spareNeeded = std::none_of(m_entries.begin(), m_entries.end(), [](const TDescriptionPtr &d) {
            const int state = d->state.load(std::memory_order_acquire);
            return state == csLent || state == csConnecting || state == csFree;
        });
        if (spareNeeded)
            start(key, false, after);
        return connection;
    }

    void release(TODBCConnection *connection)
    {
        if (!connection)
            return;
        TAfterUnlock after;
        std::lock_guard guard(m_lock);
        reap(after);
        // Closed sessions are searched as well, since a connection may be given back after its
        // session has ended.
        for (auto *list : {&m_entries, &m_closed}) {
            const auto found = std::find_if(list->begin(), list->end(), [connection](const TDescriptionPtr &d) {
                return d->connection.load(std::memory_order_relaxed) == connection;
            });
            if (found == list->end())
                continue;
            const int state = (*found)->state.load();
            // Only a pooled connection of the current session becomes free again. A pooled one of
            // an earlier session, or a single-use one, passes to the unique_ptr in the collected
            // work and its entry is dropped.
            if (state == csLent && list == &m_entries) {
                (*found)->state.store(csFree);
            } else if (state == csLent || state == csSingleUse) {
                after.connections.emplace_back(connection);
                list->erase(found);
            }
            // A connection that is not lent (given back twice) stays as it is.
            return;
        }
    }

    TConnParams params()
    {
        std::lock_guard guard(m_lock);
        return m_params;
    }

    void setParams(const TConnParams &value)
    {
        TAfterUnlock after;
        std::lock_guard guard(m_lock);
        // Setting equal parameters again keeps the open connections.
        if (value == m_params)
            return;
        // Closing and replacing happen under one lock, so no request can start a worker with the
        // old parameters in between.
        closeAll(after);
        m_params = value;
    }

    void close()
    {
        TAfterUnlock after;
        std::lock_guard guard(m_lock);
        closeAll(after);
    }

    void free()
    {
        TAfterUnlock after;
        std::lock_guard guard(m_lock);
        // Every worker is told to stop before the first one is dropped, so they can wind down side
        // by side instead of one after another.
        eachWorker([](TFormConnThread &worker) { worker.Terminate(); });
        for (auto *list : {&m_entries, &m_closed}) {
            for (const TDescriptionPtr &d : *list) {
                // The worker goes before the connection is read; in the other order, a connection
                // published in between would be missed. Lent connections are destroyed here too,
                // so borrowers must have finished with them.
                d->worker.reset();
                if (TODBCConnection *connection = d->connection.load(std::memory_order_acquire))
                    after.connections.emplace_back(connection);
            }
            list->clear();
        }
        // The connections go before their environment.
        after.connections.clear();
        m_environment.reset();
    }

    QList<TPoolEntry> entries()
    {
        std::lock_guard guard(m_lock);
        QList<TPoolEntry> out;
        for (const TDescriptionPtr &d : m_entries) {
            TPoolEntry entry;
            // The acquire load of the state comes first and pairs with the worker's release store,
            // which is why the connection can be read relaxed after it.
            entry.State = TConnState(d->state.load(std::memory_order_acquire));
            entry.HasConnection = d->connection.load(std::memory_order_relaxed) != nullptr;
            entry.Working = d->worker != nullptr;
            entry.Key = d->key;
            out.append(entry);
        }
        return out;
    }

    void waitForWorkers()
    {
        TAfterUnlock after;
        std::lock_guard guard(m_lock);
        // Waits with the pool lock held, so other callers of the pool block until the last worker
        // has ended.
        eachWorker([](TFormConnThread &worker) { worker.WaitFor(); });
        reap(after);
    }

    TODBCEnvironment *environment()
    {
        std::lock_guard guard(m_lock);
        return ensureEnvironment();
    }

    void setStarter(TPoolThreadStarter starter)
    {
        std::lock_guard guard(m_lock);
        m_starter = std::move(starter);
    }

private:
    template <typename F>
    void eachWorker(F &&f)
    {
        for (auto *list : {&m_entries, &m_closed})
            for (const TDescriptionPtr &d : *list)
                if (d->worker)
                    f(*d->worker);
    }

    TODBCEnvironment *ensureEnvironment()
    {
        // Created on first use and shared by all workers; after free() the next request makes a
        // new one.
        if (!m_environment)
            m_environment = std::make_unique<TODBCEnvironment>();
        return m_environment.get();
    }

    TDescriptionPtr findFree(TODBCCursorLibraryUsage key) const
    {
        for (const TDescriptionPtr &d : m_entries) {
            if (d->key == key && d->state.load(std::memory_order_acquire) == csFree)
                return d;
        }
        return nullptr;
    }

    TDescriptionPtr start(TODBCCursorLibraryUsage key, bool wait, TAfterUnlock &after)
    {
        auto entry = std::make_shared<TConnDescription>(key);
        // The entry joins the list before its worker runs. If the thread cannot be started, the
        // connection in it stays null and lend() returns nullptr.
        m_entries.push_back(entry);
        auto worker = std::make_unique<TFormConnThread>(m_params, ensureEnvironment(), entry);
        try {
            worker->Start(m_starter);
        } catch (const std::system_error &) {
            // The mutex is held here, so the message is only queued and shown when the caller's
            // TAfterUnlock is destroyed.
            after.messages.append(QStringLiteral("Чтение соединений"));
            return entry;
        }
        // A worker that was waited for ends with this function. A background one is stored in its
        // entry, where reap(), free() and waitForWorkers() find it.
        if (wait)
            worker->WaitFor();
        else
            entry->worker = std::move(worker);
        return entry;
    }

    // Forgets the workers that have ended; the entries of a closed session
    // go with their connections once their worker has ended.
    void reap(TAfterUnlock &after)
    {
        for (const TDescriptionPtr &d : m_entries) {
            if (d->worker && d->worker->Finished())
                d->worker.reset();
        }
        m_closed.erase(std::remove_if(m_closed.begin(), m_closed.end(),
                                      [&after](const TDescriptionPtr &d) {
                                          // A running worker may still publish a connection, so
                                          // its entry has to stay until a later reap.
                                          if (d->worker && !d->worker->Finished())
                                              return false;
                                          d->worker.reset();
                                          TODBCConnection *c = d->connection.load(std::memory_order_acquire);
                                          const int state = d->state.load(std::memory_order_acquire);
                                          if (c && (state == csLent || state == csSingleUse))
                                              return false; // destroyed when given back
                                          if (c)
                                              after.connections.emplace_back(c);
                                          return true;
                                      }),
                       m_closed.end());
    }

    void closeAll(TAfterUnlock &after)
    {
        for (const TDescriptionPtr &d : m_entries) {
            // Entries move to the closed list whatever their state. The reap below destroys what
            // is idle, and the rest goes on later calls or when it is given back.
            if (d->worker)
                d->worker->Terminate();
            m_closed.push_back(d);
        }
        m_entries.clear();
        reap(after);
    }

    std::mutex m_lock;
    TConnParams m_params;
    std::unique_ptr<TODBCEnvironment> m_environment;
    std::vector<TDescriptionPtr> m_entries;
    std::vector<TDescriptionPtr> m_closed; // entries of an earlier session
    TPoolThreadStarter m_starter;
};

TConnectionPool &pool()
{
    static TConnectionPool instance;
    return instance;
}

} // namespace

void ShowPoolMessage(const QString &caption, const QString &text)
{
    // The function is copied under its lock and called outside it, so an open box blocks neither
    // another message nor SetPoolMessageBox.
    TPoolMessageBox show;
    {
        std::lock_guard guard(messageBoxLock);
        show = messageBox;
    }
    if (show)
        show(caption, text);
    else
        qWarning().noquote() << caption << text;
}

void SetPoolMessageBox(TPoolMessageBox show)
{
    std::lock_guard guard(messageBoxLock);
    messageBox = std::move(show);
}

void SetPoolThreadStarter(TPoolThreadStarter starter)
{
    pool().setStarter(std::move(starter));
}

TConnParams ConnParams()
{
    return pool().params();
}

void SetConnParams(const TConnParams &params)
{
    pool().setParams(params);
}

TODBCConnection *GetConnection(TODBCCursorLibraryUsage key)
{
    return pool().lend(key, true);
}

TODBCConnection *GetPooledConnection(TODBCCursorLibraryUsage key)
{
    return pool().lend(key, false);
}

void ReleaseConnection(TODBCConnection *connection)
{
    pool().release(connection);
}

void ClosePoolConnections()
{
    pool().close();
}

void FreeConnectionPool()
{
    pool().free();
}

QList<TPoolEntry> PoolEntries()
{
    return pool().entries();
}

void WaitForPoolWorkers()
{
    pool().waitForWorkers();
}

TODBCEnvironment *PoolEnvironment()
{
    return pool().environment();
}
