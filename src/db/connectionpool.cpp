// Interim pool: opens a connection per borrow on the calling thread.
// The background pool with its spare connection replaces this file.

#include "connectionpool.h"

#include "odbcerror.h"

#include <memory>
#include <mutex>

namespace {

std::mutex poolLock;
TConnParams params;

TODBCEnvironment &poolEnvironment()
{
    static TODBCEnvironment environment;
    return environment;
}

TODBCConnection *open(TODBCCursorLibraryUsage key)
{
    TConnParams p = ConnParams();
    auto connection = std::make_unique<TODBCConnection>();
    connection->setODBCEnvironment(&poolEnvironment());
    connection->setDataSourceName(p.DataSourceName);
    connection->setUserId(p.UserId);
    connection->setPassword(p.Password);
    connection->setODBCCursorLibrary(key);
    connection->setConnectionString(p.ConnectionString);
    connection->setConnectionMethod(p.ConnectionMethod);
    try {
        connection->Connect();
    } catch (const EODBCError &) {
        return nullptr;
    }
    return connection.release();
}

} // namespace

TConnParams ConnParams()
{
    std::lock_guard guard(poolLock);
    return params;
}

void SetConnParams(const TConnParams &value)
{
    std::lock_guard guard(poolLock);
    params = value;
}

TODBCConnection *GetConnection(TODBCCursorLibraryUsage key) { return open(key); }
TODBCConnection *GetPooledConnection(TODBCCursorLibraryUsage key) { return open(key); }
void ReleaseConnection(TODBCConnection *connection) { delete connection; }
void ClosePoolConnections() {}
