// tavrel-cli history: every journalled change of an item and of its links,
// newest first, as the window "История изменений" lists it.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "history/itemhistory.h"

#include <QCommandLineParser>

namespace {

int runHistory(TCliRun &run)
{
    const TCliItemRef item =
        ParseItemRef(QStringLiteral("item"), run.required(QStringLiteral("item")), Schema::AllKinds());
    TItemHistory history;
    WithReportConnection([&](TODBCConnection &connection) { history = ReadItemHistory(connection, item.kind, item.id); });
    if (!history.JournalPresent)
        throw ECliFailure(QStringLiteral("the database has no change journal; add it with tavrel-initdb --upgrade"));
    QList<QStringList> rows;
    for (const THistoryRow &row : history.Rows)
        rows.append(HistoryRowTexts(row));
    WriteReportCsv(run, HistoryColumnTitles(), rows);
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("history"),
    QStringLiteral("Writes the history of an item (every journalled change of it and of its links) as CSV."),
    QStringLiteral("One line per change, newest first: time (local), user, computer, what changed, before, after "
                   "and the reason where one was given, as the window \"История изменений\" lists them."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("item"), QStringLiteral("The item (KIND:ID, KIND one of the seven tables)."),
                          QStringLiteral("KIND:ID")});
        AddCsvOption(parser);
    },
    runHistory,
    TCliDatabase::Reads});

} // namespace
