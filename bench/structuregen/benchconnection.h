#pragma once

#include "structuregenerator.h"

#include <QString>

#include <memory>
#include <vector>

class TODBCConnection;
class TODBCEnvironment;

// What the benchmarks do with their databases besides the work measured.

// A connection of the environment, connected by the driver connection string.
std::unique_ptr<TODBCConnection> BenchConnect(TODBCEnvironment &environment, const QString &connectionString);
// Runs one statement on a connection of its own (CREATE or DROP DATABASE).
void BenchExecute(const QString &connectionString, const QString &sql);
// The connection string with another Database=.
QString BenchWithDatabase(QString connectionString, const QString &name);

// The benchmarks' own options taken out of the command line: --pg=CONNECTION
// (else TAVREL_TEST_PG), and --items=N and --links=N for the generated
// structure; the rest, the program's name first, goes to the benchmark library.
struct TBenchOptions
{
    QString pg;
    TStructureShape shape;
    std::vector<char *> rest;
};
TBenchOptions BenchOptions(int argc, char **argv);
