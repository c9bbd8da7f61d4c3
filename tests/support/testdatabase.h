#pragma once

#include "schema/schemaddl.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh database for one test case, gone again when the object is.
//
// SQLite: a new file in a temporary folder, opened through the SQLite3
// driver with WAL, a busy time-out and the LIKE extension.
// PostgreSQL: a new database on the server that the environment variable
// TAVREL_TEST_PG names by a connection string to a maintenance database
// (e.g. "DRIVER={PostgreSQL Unicode};Servername=/tmp/pgdev/sock;Port=55432;
// Username=postgres;Database=postgres"), named tavrel_t_..., dropped at the
// end. When a process runs several test cases, the schema is built once into
// a template database and each case copies it.

enum class TTestContent {
    Empty,  // no tables
    Schema, // every table, no rows
    Demo,   // the schema with the demo structure
};

class TTestDatabase
{
public:
    explicit TTestDatabase(TDbBackend backend, TTestContent content = TTestContent::Schema);
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase &) = delete;
    TTestDatabase &operator=(const TTestDatabase &) = delete;

    TDbBackend backend() const { return m_backend; }
    // Driver connection string of the fresh database.
    const QString &connectionString() const { return m_connectionString; }
    // The SQLite file or the PostgreSQL database name.
    const QString &name() const { return m_name; }

    // TAVREL_TEST_PG, empty when it is not set.
    static QString postgresMaintenance();
    static bool postgresAvailable() { return !postgresMaintenance().isEmpty(); }
    // The maintenance connection string with another database.
    static QString postgresConnectionString(const QString &database);

private:
    TDbBackend m_backend;
    QString m_connectionString;
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_folder;
};
