// tavrel-cli summary: the summary statement of a product or an assembly unit.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "reports/summarystatement.h"

#include <QCommandLineParser>

namespace {

int runSummary(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    TSummaryStatement statement;
    WithReportConnection([&](TODBCConnection &connection) {
        statement = BuildSummaryStatement(connection, owner.kind, owner.id);
    });
    if (!statement.OwnerFound)
        throw ECliFailure(QStringLiteral("%1 does not exist").arg(owner.text()));
    QList<QStringList> rows;
    for (const TSummaryRow &row : statement.Rows)
        rows.append(SummaryRowTexts(row));
    WriteReportCsv(run, SummaryColumnTitles(), rows);
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("summary"),
    QStringLiteral("Writes the summary statement of a product or an assembly unit as CSV."),
    QStringLiteral("Every assembly unit, detail, standard part and material below the owner, once, with its total "
                   "quantity, in the order of the window \"Сводная ведомость\"."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("The product or assembly unit (Izdelie:ID or CE:ID)."),
                          QStringLiteral("KIND:ID")});
        AddCsvOption(parser);
    },
    runSummary});

} // namespace
