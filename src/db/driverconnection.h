#pragma once

#include "odbcconnection.h"
#include "odbcenvironment.h"

// A connection of its own on a driver connection string, with the
// environment it lives on: for work that must not share the pooled
// connections (a document's builder query, a probe at logon, a command line
// run). The environment is declared first, so it outlives the connection.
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
