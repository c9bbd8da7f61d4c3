// tavrel-cli spec: every sheet of the specification of a product or an
// assembly unit as a PDF file, assembled and drawn by the code of the
// specification window.

#include "clicommand.h"
#include "cliitemref.h"
#include "clioutput.h"

#include "model/queryroutines.h"
#include "model/structurequeries.h"
#include "spec/sheetprinter.h"
#include "spec/specsections.h"
#include "spec/specsheets.h"

#include "db/odbcdatetime.h"

#include <QCommandLineParser>

namespace {

int runSpec(TCliRun &run)
{
    const TCliItemRef item =
        ParseItemRef(QStringLiteral("item"), run.required(QStringLiteral("item")), Schema::ParentKinds());
    const QString pdfPath = run.required(QStringLiteral("pdf"));
    int rowShift = 0;
    if (run.isSet(QStringLiteral("row-shift"))) {
        bool ok = false;
        rowShift = run.value(QStringLiteral("row-shift")).toInt(&ok);
        if (!ok || rowShift < -500 || rowShift > 500)
            throw ECliUsage(QStringLiteral("--row-shift: a whole number from -500 to 500"));
    }
    CheckOutputPath(pdfPath);

    const QStringList fields = QueryFirstRow(Sql::ItemHeader(Schema::TableName(item.kind), item.id));
    if (fields.isEmpty())
        throw ECliFailure(QStringLiteral("%1 does not exist").arg(item.text()));

    TSpecSheets sheets;
    try {
        AssembleSpecification(fields.value(1), fields.value(2), ReadSpecSections(item.kind, item.id),
                              sheets.Specification());
    } catch (const EConvertError &error) {
        throw ECliFailure(QString::fromStdString(error.what()));
    }
    sheets.Prepare();
    sheets.SetRowShift(rowShift);

    TCliOutputFile pdf(pdfPath);
    try {
        WriteSheetsPdf(sheets, pdf.temporaryPath());
    } catch (const ESheetPrintError &error) {
        throw ECliFailure(QString::fromStdString(error.what()));
    }
    pdf.commit();
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("spec"),
    QStringLiteral("Writes the specification of a product or an assembly unit as a PDF file."),
    QStringLiteral("Every sheet on A4, the first with the large title block, as the window \"Спецификация\" "
                   "prints it."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("item"), QStringLiteral("The product or assembly unit (Izdelie:ID or CE:ID)."),
                          QStringLiteral("KIND:ID")});
        parser.addOption({QStringLiteral("pdf"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("row-shift"),
                          QStringLiteral("Moves the rows down by N printer units (300 per inch), as the preview's "
                                         "\"Смещение строк\" does; 0 when not given."),
                          QStringLiteral("N")});
    },
    runSpec,
    TCliDatabase::Reads});

} // namespace
