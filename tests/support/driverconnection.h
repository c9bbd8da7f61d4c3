#pragma once

#include "db/odbcconnection.h"

// An environment and a connection on a driver connection string, for tests
// that talk to a test database through the ODBC layer directly.
struct TDriverConnection
{
    explicit TDriverConnection(const QString &connectionString)
    {
        connection.setODBCEnvironment(&environment);
        connection.setConnectionMethod(cmDriverConnect);
        connection.setConnectionString(connectionString);
    }
    TODBCConnection *operator->() { return &connection; }
    TODBCConnection *get() { return &connection; }

    TODBCEnvironment environment;
    TODBCConnection connection;
};
