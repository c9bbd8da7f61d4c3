#pragma once

#include "odbcconnection.h"

#include <QString>

// The process-wide connection pool: connections opened from one set of
// shared parameters, lent for single use (destroyed when given back) or
// pooled (returned to the pool), with a spare opening in the background.

struct TConnParams
{
    QString DataSourceName;
    QString UserId;
    QString Password;
    QString ConnectionString;
    TConnectionMethod ConnectionMethod = cmDriverConnect;
};

// The shared parameters; the session sets them after every logon.
TConnParams ConnParams();
void SetConnParams(const TConnParams &params);

// A connection lent for single use, or nullptr when opening it failed.
TODBCConnection *GetConnection(TODBCCursorLibraryUsage key = cuDontUse);
// A connection lent until it is given back, or nullptr when opening it failed.
TODBCConnection *GetPooledConnection(TODBCCursorLibraryUsage key = cuDontUse);
// Gives a borrowed connection back; one the pool does not hold is ignored.
void ReleaseConnection(TODBCConnection *connection);

// Closes and forgets every connection of the pool (a new session starts);
// lent connections are destroyed when they are given back.
void ClosePoolConnections();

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
