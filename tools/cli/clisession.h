#pragma once

#include "schema/datasource.h"

class QCommandLineParser;

// The connection options of tavrel-cli: --dsn NAME or --sqlite FILE, and
// --uid USER. The password comes from the environment variable
// kPasswordVariable only.
void AddConnectionOptions(QCommandLineParser &parser);

// What a command does with the database. A reading command opens a SQLite
// file as it finds it: no journal mode is forced on it, so a file in
// another mode, an empty file or one in a read-only folder stays as it was.
enum class TCliDatabase {
    Writes,
    Reads,
    None, // the command needs no database
};

// Opens the session the options name, as a logon does in the program: the
// session connection string and the connection pool are set, and one
// connection is made to find out that the database answers. Raises
// ECliUsage for wrong options and ECliFailure when the database cannot be
// reached.
void OpenCliSession(const QCommandLineParser &parser, TCliDatabase use = TCliDatabase::Writes);
