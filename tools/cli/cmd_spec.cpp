// tavrel-cli spec: every sheet of the specification of a product or an
// assembly unit as a PDF file, assembled and drawn by the code of the
// specification window.

#include "clicommand.h"
#include "cliitemref.h"
#include "clioutput.h"

#include "spec/sheetprinter.h"
#include "spec/specsections.h"
#include "spec/specsheets.h"

#include "db/odbcdatetime.h"

#include <QCommandLineParser>

namespace {

// Draws the specification of one product or assembly unit into a PDF file. Options and output path
// are checked first, then the specification is read into the TSpecSheets object, prepared, shifted
// and printed. Errors of reading and of printing are each turned into ECliFailure with their own
// text.
int runSpec(TCliRun &run)
{
    const TCliItemRef item =
        ParseItemRef(QStringLiteral("item"), run.required(QStringLiteral("item")), Schema::ParentKinds());
    const QString pdfPath = run.required(QStringLiteral("pdf"));
    int rowShift = 0;
    if (run.isSet(QStringLiteral("row-shift"))) {
        bool ok = false;
        rowShift = run.value(QStringLiteral("row-shift")).toInt(&ok);
        // Both ends are allowed: 500 passes and 501 is refused. Text such as "12x" fails in toInt,
        // which clears ok. At 300 units to the inch, 150 moves the rows down by half an inch.
        if (!ok || rowShift < -500 || rowShift > 500)
            throw ECliUsage(QStringLiteral("--row-shift: целое число от -500 до 500"));
    }
    CheckOutputPath(pdfPath);

    TSpecSheets sheets;
    try {
        // The rows are read straight into the specification owned by sheets, so this has to come
        // before Prepare(). A false result means the item was not found.
        if (!ReadOwnerSpecification(item.kind, item.id, sheets.Specification()))
            throw ECliFailure(QStringLiteral("%1 нет в базе данных").arg(item.text()));
    } catch (const EConvertError &error) {
        throw ECliFailure(QString::fromStdString(error.what()));
    }
    sheets.Prepare();
    sheets.SetRowShift(rowShift);

    // The pages go to a temporary path, and commit() is reached only after they are written. A
    // print error leaves the function before it, so an unfinished PDF is not committed as the
    // requested file.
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
    QStringLiteral("Записывает спецификацию изделия или сборочной единицы в файл PDF."),
    QStringLiteral("Все листы на A4, первый — с большой основной надписью, как печатает окно «Спецификация»."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("item"), QStringLiteral("Изделие или сборочная единица (Izdelie:ID или CE:ID)."),
                          QStringLiteral("ВИД:ID")});
        parser.addOption({QStringLiteral("pdf"), QStringLiteral("Записываемый файл PDF."), QStringLiteral("ФАЙЛ")});
        parser.addOption({QStringLiteral("row-shift"),
                          QStringLiteral("Сдвигает строки вниз на N единиц принтера (300 на дюйм), как «Смещение строк» "
                                         "предварительного просмотра; без него 0."),
                          QStringLiteral("N")});
    },
    runSpec,
    TCliDatabase::Reads});

} // namespace
