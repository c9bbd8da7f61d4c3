#pragma once

#include "datasource.h"

class QCommandLineParser;

// The connection options of tavrel-cli: --dsn NAME or --sqlite FILE, and
// --uid USER. The password comes from the environment variable
// kPasswordVariable only.
void AddConnectionOptions(QCommandLineParser &parser);

// Opens the session the options name, as a logon does in the program: the
// session connection string and the connection pool are set, and one
// connection is made to find out that the database answers. Raises
// ECliUsage for wrong options and ECliFailure when the database cannot be
// reached.
void OpenCliSession(const QCommandLineParser &parser);
