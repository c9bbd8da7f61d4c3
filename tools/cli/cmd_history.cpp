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
    // Takes every kind, not just those that can own a structure, since any item can have a
    // history.
    const TCliItemRef item =
        ParseItemRef(QStringLiteral("item"), run.required(QStringLiteral("item")), Schema::AllKinds());
    TItemHistory history;
    WithReportConnection([&](TODBCConnection &connection) { history = ReadItemHistory(connection, item.kind, item.id); });
    // A database without a journal is a failure, so that it is not mistaken for an item that was
    // never changed. The latter gives the header line alone.
    if (!history.JournalPresent)
        throw ECliFailure(QStringLiteral("в базе данных нет журнала изменений; его добавляет tavrel-initdb --upgrade"));
    QList<QStringList> rows;
    // Keeps the order in which the history was read. Each row's texts must match
    // HistoryColumnTitles() in number and order, as the CSV joins them only by position.
    for (const THistoryRow &row : history.Rows)
        rows.append(HistoryRowTexts(row));
    // Called after the walk, when the connection has been given back.
    WriteReportCsv(run, HistoryColumnTitles(), rows);
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("history"),
    QStringLiteral("Записывает историю ДСЕ (каждое изменение её и её связей из журнала) в CSV."),
    QStringLiteral("Строка на изменение, новые сначала: время (местное), пользователь, компьютер, что изменено, "
                   "было, стало и причина, если её указали, как в окне «История изменений»."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("item"), QStringLiteral("ДСЕ (ВИД:ID, ВИД — одна из семи таблиц)."),
                          QStringLiteral("ВИД:ID")});
        AddCsvOption(parser);
    },
    runHistory,
    TCliDatabase::Reads});

} // namespace
