// tavrel-cli summary: the summary statement of a product or an assembly unit.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "clioutput.h"
#include "cliprogress.h"

#include "reports/summaryprint.h"
#include "reports/summarystatement.h"

#include "db/sessionconnection.h"

#include <QCommandLineParser>

namespace {

// The printed statement through "Список.tpl", as the window prints it.
void printSummary(const QString &pdfPath, const TSummaryStatement &statement)
{
    // The template is looked up first, so its absence is reported before an output file object
    // exists.
    const QString templatePath = SummaryTemplatePath();
    if (templatePath.isEmpty())
        throw ECliFailure(SummaryTemplateMissingText());
    // Entered as an input before the output path is checked, so the check runs with the template
    // already in the list.
    CliInputs().addFile(templatePath);
    CheckOutputPath(pdfPath);
    TCliOutputFile pdf(pdfPath);
    // This writer reports failure through its result and does not rely on an exception, so the
    // result must be tested before commit(). Otherwise a failed print would be committed as if it
    // were whole.
    const TDocResult result = WriteSummaryPdf(statement, templatePath, SessionConnectionString(), pdf.temporaryPath());
    if (!result)
        throw ECliFailure(result.message);
    pdf.commit();
}

// The statement is built once and serves both outputs, so a PDF and a CSV made by the same run
// show the same quantities.
int runSummary(TCliRun &run)
{
    const TCliItemRef owner =
        ParseItemRef(QStringLiteral("owner"), run.required(QStringLiteral("owner")), Schema::ParentKinds());
    TSummaryStatement statement;
    WithReportConnection([&](TODBCConnection &connection) {
        const TCliProgress progress;
        statement = BuildSummaryStatement(connection, owner.kind, owner.id, progress.control());
    });
    // An unknown owner is reported by a flag, and testing it here keeps an empty statement from
    // being written out for it.
    if (!statement.OwnerFound)
        throw ECliFailure(QStringLiteral("%1 нет в базе данных").arg(owner.text()));
    if (run.isSet(QStringLiteral("pdf"))) {
        printSummary(run.value(QStringLiteral("pdf")), statement);
        // CSV is the default output and --pdf alone turns it off. With both keys the PDF is
        // written first and the CSV after it; with neither, WriteReportCsv still runs.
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
    QStringLiteral("Записывает сводную ведомость изделия или сборочной единицы в CSV."),
    QStringLiteral("Каждая сборочная единица, деталь, стандартная деталь и материал ниже владельца — один раз, с общим "
                   "количеством, в порядке окна «Сводная ведомость»."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("owner"), QStringLiteral("Изделие или сборочная единица (Izdelie:ID или CE:ID)."),
                          QStringLiteral("ВИД:ID")});
        AddCsvOption(parser);
        parser.addOption({QStringLiteral("pdf"),
                          QStringLiteral("Печатает ведомость по шаблону «Список.tpl» в этот файл PDF (CSV тогда "
                                         "только с --csv)."),
                          QStringLiteral("ФАЙЛ")});
    },
    runSummary,
    TCliDatabase::Reads});

} // namespace
