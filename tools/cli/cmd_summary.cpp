// tavrel-cli summary: the summary statement of a product or an assembly unit.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "clioutput.h"

#include "reports/summaryprint.h"
#include "reports/summarystatement.h"

#include "db/sessionconnection.h"

#include <QCommandLineParser>

namespace {

// The printed statement through "Список.tpl", as the window prints it.
void printSummary(const QString &pdfPath, const TSummaryStatement &statement)
{
    const QString templatePath = SummaryTemplatePath();
    if (templatePath.isEmpty())
        throw ECliFailure(SummaryTemplateMissingText());
    CliInputs().addFile(templatePath);
    CheckOutputPath(pdfPath);
    TSummaryPrint print;
    print.OwnerKind = statement.OwnerKind;
    print.OwnerText = statement.OwnerCipher + u' ' + statement.OwnerNamed;
    print.Rows = statement.Rows;
    TDoc doc;
    SetupSummaryDoc(doc, templatePath, SessionConnectionString(), [print] { return print; });
    TCliOutputFile pdf(pdfPath);
    const TDocResult result = doc.ExecutePdf(pdf.temporaryPath());
    if (!result)
        throw ECliFailure(result.message);
    pdf.commit();
}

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
    if (run.isSet(QStringLiteral("pdf"))) {
        printSummary(run.value(QStringLiteral("pdf")), statement);
        if (!run.isSet(QStringLiteral("csv")))
            return 0;
    }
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
        parser.addOption({QStringLiteral("pdf"),
                          QStringLiteral("Also prints the statement through the template \"Список.tpl\" into this PDF "
                                         "file (CSV then only with --csv)."),
                          QStringLiteral("FILE")});
    },
    runSummary,
    TCliDatabase::Reads});

} // namespace
