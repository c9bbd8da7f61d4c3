#pragma once

#include <QString>

#include <memory>

class TODBCConnection;
class TODBCEnvironment;

// What the benchmarks do with their databases besides the work measured.

// A connection of the environment, connected by the driver connection string.
std::unique_ptr<TODBCConnection> BenchConnect(TODBCEnvironment &environment, const QString &connectionString);
// Runs one statement on a connection of its own (CREATE or DROP DATABASE).
void BenchExecute(const QString &connectionString, const QString &sql);
// The connection string with another Database=.
QString BenchWithDatabase(QString connectionString, const QString &name);
