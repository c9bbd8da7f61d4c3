/*
 * Lends a pooled connection to a walk and writes finished rows as CSV. The rows arrive complete,
 * so the connection is already back in the pool and a failed walk has written nothing.
 */
#include "clireports.h"

#include "clicommand.h"
#include "clioutput.h"

#include "db/connectionpool.h"

#include <QCommandLineParser>
#include <QTextStream>

void WithReportConnection(const std::function<void(TODBCConnection &)> &walk)
{
    TPooledConnection connection;
    if (!connection)
        throw ECliFailure(QStringLiteral("нет подключения к базе данных"));
    walk(*connection.get());
}

void WriteReportCsv(const TCliRun &run, const QStringList &titles, const QList<QStringList> &rows)
{
    const QString path = run.value(QStringLiteral("csv"));
    // An empty path selects standard output, for which there is no file to check.
    if (!path.isEmpty())
        CheckOutputPath(path);
    TCliTextOutput output(path);
    output.stream() << CsvLine(titles);
    for (const QStringList &row : rows)
        output.stream() << CsvLine(row);
    output.commit();
}

void AddCsvOption(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("csv"), QStringLiteral("Записывает список в ФАЙЛ (UTF-8); без него — в стандартный вывод."),
                      QStringLiteral("ФАЙЛ")});
}
