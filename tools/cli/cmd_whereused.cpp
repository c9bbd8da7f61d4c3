// tavrel-cli where-used: the products and assembly units a part enters.

#include "clicommand.h"
#include "cliitemref.h"
#include "cliprogress.h"
#include "clireports.h"

#include "reports/entrycount.h"
#include "reports/whereused.h"

#include <QCommandLineParser>

namespace {

// Writes the parents that a part enters as CSV rows, with one search and one conversion to text.
// FindWhereUsed fills the result under a report connection while a progress object lives; the rows
// are then formatted and handed to WriteReportCsv together with the column titles.
int runWhereUsed(TCliRun &run)
{
    const TCliItemRef part =
        ParseItemRef(QStringLiteral("part"), run.required(QStringLiteral("part")), EntryCountPartKinds());
    TWhereUsed used;
    WithReportConnection([&](TODBCConnection &connection) {
        const TCliProgress progress;
        used = FindWhereUsed(connection, part.kind, part.id, progress.control());
    });
    // The flag tells an unknown part from one that is used nowhere: the first ends with exit code
    // 1, the second goes on with an empty list of rows and succeeds.
    if (!used.PartFound)
        throw ECliFailure(QStringLiteral("%1 нет в базе данных").arg(part.text()));
    QList<QStringList> rows;
    for (const TWhereUsedRow &row : used.Rows)
        rows.append(WhereUsedRowTexts(row));
    WriteReportCsv(run, WhereUsedColumnTitles(), rows);
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("where-used"),
    QStringLiteral("Записывает в CSV все изделия и сборочные единицы, куда входит составная часть, с её "
                   "количеством в каждой."),
    QStringLiteral("Сначала изделия, затем сборочные единицы, по обозначению, как в окне «Где применяется»."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("part"),
                          QStringLiteral("Составная часть: CE:ID, Detailes:ID, Standartes:ID или Materiales:ID."),
                          QStringLiteral("ВИД:ID")});
        // The shared helper declares the CSV option that WriteReportCsv works with, so this
        // command and the summary take it in the same form.
        AddCsvOption(parser);
    },
    runWhereUsed,
    TCliDatabase::Reads});

} // namespace
