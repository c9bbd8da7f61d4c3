#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TODBCConnection;
class TCliRun;

// What the report commands share: a pooled connection of the session for
// the walk, and a result list written as CSV.

// Runs `walk` on a connection borrowed from the pool for its length;
// ECliFailure when none can be opened.
void WithReportConnection(const std::function<void(TODBCConnection &)> &walk);

// The header line and the rows as CSV to --csv FILE or, without the
// option, to standard output.
void WriteReportCsv(const TCliRun &run, const QStringList &titles, const QList<QStringList> &rows);

// Adds --csv FILE.
class QCommandLineParser;
void AddCsvOption(QCommandLineParser &parser);
