#pragma once

#include "schema/demodata.h"
#include "schema/schemaddl.h"
#include "schema/sidetables.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Creates the schema (and, when asked, the demo structure) in a database and
// registers a user data source for it. Used by tavrel-initdb, by the test
// fixtures and by the quick data-source dialog.

class EInitDbError : public std::runtime_error
{
public:
    explicit EInitDbError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct TInitDbOptions
{
    // Exactly one of the two: a SQLite file (created when missing) or an
    // ODBC connection string of an existing database.
    QString sqliteFile;
    QString connectionString;
    bool demo = false;
    // Drop the schema tables that exist and create them anew.
    bool force = false;
    // Register a user data source of this name when not empty.
    QString dsnName;
    // Add the side tables that are missing to a database that holds the
    // schema already, and nothing else (neither demo nor force).
    bool upgrade = false;
};

struct TInitDbResult
{
    TDbBackend backend = TDbBackend::SQLite;
    QString connectionString;
    int tables = 0;
    QStringList replaced; // schema tables that existed and were dropped
    bool demo = false;
    TDemoSummary demoSummary;
    QString dsnName;
    bool upgrade = false;
    QStringList sideTablesAdded; // by an upgrade: the side tables that were missing

    // A few lines for the command line.
    QString summary() const;
};

// All work on the database runs in one transaction: on failure nothing has
// changed. Raises EInitDbError with a one-line reason.
TInitDbResult InitDatabase(const TInitDbOptions &options);

// For a program: a SQLite file that a run is creating is removed, with its
// journal files, when the program is interrupted (SIGINT, SIGTERM, SIGHUP)
// before the run has finished; the program then ends by that signal.
void RemoveNewDatabaseOnInterrupt();

// The schema without demo data in a new or empty SQLite file; false with the
// one-line reason in `error` (the quick data-source creation's tables).
bool CreateSqliteSchema(const QString &file, QString *error);
