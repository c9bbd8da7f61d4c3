/*
 * Sets the pool's parameters and the session's string from one connection string, and clears both
 * again in the destructor.
 */
#include "programsession.h"

#include "db/connectionpool.h"
#include "db/sessionconnection.h"

TProgramSession::TProgramSession(const QString &connectionString)
{
    TConnParams params;
    params.ConnectionString = connectionString;
    params.ConnectionMethod = cmDriverConnect;
    SetConnParams(params);
    SetSessionConnectionString(connectionString);
}

TProgramSession::~TProgramSession()
{
    // The connections go first, before the parameters are cleared.
    ClosePoolConnections();
    SetConnParams({});
    SetSessionConnectionString({});
}
