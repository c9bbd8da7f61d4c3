// tavrel-cli where-used: the products and assembly units a part enters.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "reports/entrycount.h"
#include "reports/whereused.h"

#include <QCommandLineParser>

namespace {

int runWhereUsed(TCliRun &run)
{
    const TCliItemRef part =
        ParseItemRef(QStringLiteral("part"), run.required(QStringLiteral("part")), EntryCountPartKinds());
    TWhereUsed used;
    WithReportConnection([&](TODBCConnection &connection) { used = FindWhereUsed(connection, part.kind, part.id); });
    if (!used.PartFound)
        throw ECliFailure(QStringLiteral("%1 does not exist").arg(part.text()));
    QList<QStringList> rows;
    for (const TWhereUsedRow &row : used.Rows)
        rows.append(WhereUsedRowTexts(row));
    WriteReportCsv(run, WhereUsedColumnTitles(), rows);
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("where-used"),
    QStringLiteral("Writes, as CSV, every product and assembly unit a part enters, with its quantity in each."),
    QStringLiteral("The products first, then the assembly units, each by cipher, as the window \"Где применяется\" "
                   "lists them."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("part"),
                          QStringLiteral("The part: CE:ID, Detailes:ID, Standartes:ID or Materiales:ID."),
                          QStringLiteral("KIND:ID")});
        AddCsvOption(parser);
    },
    runWhereUsed,
    TCliDatabase::Reads});

} // namespace
