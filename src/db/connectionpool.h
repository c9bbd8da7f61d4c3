#pragma once

#include "odbcconnection.h"

#include <QList>
#include <QString>

#include <functional>

// The process-wide connection pool: connections opened from one set of
// shared parameters, lent for single use (destroyed when given back) or
// pooled (returned to the pool), with a spare opening in the background.
// Every function here may be called from any thread; one lock serialises
// lending and giving back, and a borrower that has to wait for a new
// connection keeps the lock while it waits.

struct TConnParams
{
    QString DataSourceName;
    QString UserId;
    QString Password;
    QString ConnectionString;
    TConnectionMethod ConnectionMethod = cmDriverConnect;

    bool operator==(const TConnParams &) const = default;
};

// The shared parameters; the session sets them after every logon. Setting
// different parameters closes the pool's connections as
// ClosePoolConnections does, so that no borrower gets a connection of the
// previous session.
TConnParams ConnParams();
void SetConnParams(const TConnParams &params);

// A connection lent for single use, or nullptr when opening it failed.
TODBCConnection *GetConnection(TODBCCursorLibraryUsage key = cuDontUse);
// A connection lent until it is given back, or nullptr when opening it failed.
TODBCConnection *GetPooledConnection(TODBCCursorLibraryUsage key = cuDontUse);
// Gives a borrowed connection back; one the pool does not hold is ignored.
// Statements must be detached from it (or freed) first.
void ReleaseConnection(TODBCConnection *connection);

// Closes and forgets every connection of the pool (a new session starts):
// free connections are destroyed, connections still opening are destroyed
// when their worker ends, lent connections are destroyed when they are
// given back.
void ClosePoolConnections();

// Destroys every connection and the pool's environment (program end; also
// done when the process exits). Waits for workers that are still opening.
void FreeConnectionPool();

// Shows one of the pool's error boxes: "Чтение соединений" when a worker
// cannot be started, and a worker's unexpected failure under the caption
// "[TFormConnThread.Execute]". Called on the borrower's or the worker's
// thread, never while the pool lock is held; it must not wait for the
// user-interface thread. The window layer installs a message box (see
// InstallODBCMessageBoxes); without one the text goes to the debug output.
using TPoolMessageBox = std::function<void(const QString &caption, const QString &text)>;
void SetPoolMessageBox(TPoolMessageBox show);

// What the pool holds, for diagnostics and tests.
enum TConnState : int { csLent = 0, csConnecting = 1, csFree = 2, csSingleUse = 3 };
struct TPoolEntry
{
    TConnState State = csConnecting;
    bool HasConnection = false;
    bool Working = false; // its worker has not been waited for yet
    TODBCCursorLibraryUsage Key = cuDontUse;
};
// The entries in creation order (entries of a closed session are left out).
QList<TPoolEntry> PoolEntries();
// Waits until every worker has ended (a spare has finished connecting).
void WaitForPoolWorkers();
// The environment the pool's connections live on.
TODBCEnvironment *PoolEnvironment();

// Borrows a pooled connection for the length of a scope.
class TPooledConnection
{
public:
    explicit TPooledConnection(TODBCCursorLibraryUsage key = cuDontUse) : m_connection(GetPooledConnection(key)) {}
    ~TPooledConnection() { ReleaseConnection(m_connection); }
    TPooledConnection(const TPooledConnection &) = delete;
    TPooledConnection &operator=(const TPooledConnection &) = delete;

    TODBCConnection *get() const { return m_connection; }
    TODBCConnection *operator->() const { return m_connection; }
    explicit operator bool() const { return m_connection != nullptr; }

private:
    TODBCConnection *m_connection;
};
