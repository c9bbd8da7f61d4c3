/*
 * Builds the ZIP in stages, each of which must succeed before the next starts. The drawings are
 * read and the target checked before anything is printed; two PDFs are then made in a temporary
 * directory and handed with the set to WriteDrawingSetZip. The owner is read three times, and its
 * absence at any reading ends the work with a returned set, while a printing failure is thrown as
 * ETableFileError.
 */
#include "drawingsetpack.h"

#include "csvtable.h"

#include "reports/summaryprint.h"
#include "reports/summarystatement.h"
#include "spec/sheetprinter.h"
#include "spec/specsections.h"
#include "spec/specsheets.h"

#include "db/odbcdatetime.h"
#include "db/sessionconnection.h"

#include <QDir>
#include <QTemporaryDir>

TDrawingSet PackDrawingSet(TODBCConnection &connection, TItemKind ownerKind, int ownerId, const QString &zipPath,
                           TInputFiles inputs, const TWalkControl &control)
{
    TDrawingSet set = ReadDrawingSet(connection, ownerKind, ownerId, control);
    if (!set.OwnerFound)
        return set;
    const QString templatePath = SummaryTemplatePath();
    if (templatePath.isEmpty())
        throw ETableFileError(SummaryTemplateMissingText());
    // `inputs` is a copy, so the caller's list stays as it was; both the target check and the ZIP
    // writer get the extended one.
    inputs.addDatabasesOf(connection);
    inputs.addFile(templatePath);
    CheckDrawingSetTarget(set, zipPath, inputs);

    const auto failed = [&](const QString &reason) {
        return ETableFileError(QStringLiteral("Комплект %1 не записан: %2").arg(QDir::toNativeSeparators(zipPath), reason));
    };
    // The directory goes with this object, so it has to outlive WriteDrawingSetZip, which takes
    // the PDFs by path.
    QTemporaryDir work;
    if (!work.isValid())
        throw failed(QStringLiteral("нет места для временных файлов: ") + work.errorString());
    const QString specification = work.filePath(QStringLiteral("specification.pdf"));
    const QString summary = work.filePath(QStringLiteral("summary.pdf"));
    try {
        TSpecSheets sheets;
        // The owner has gone since the first reading: a fresh set is returned, because `set` still
        // has OwnerFound true.
        if (!ReadOwnerSpecification(ownerKind, ownerId, sheets.Specification()))
            return TDrawingSet{};
        sheets.Prepare();
        WriteSheetsPdf(sheets, specification);
    } catch (const EConvertError &error) {
        throw failed(QStringLiteral("спецификация: ") + QString::fromStdString(error.what()));
    } catch (const ESheetPrintError &error) {
        throw failed(QStringLiteral("спецификация: ") + QString::fromStdString(error.what()));
    }
    const TSummaryStatement statement = BuildSummaryStatement(connection, ownerKind, ownerId, control);
    if (!statement.OwnerFound)
        return TDrawingSet{};
    const TDocResult printed = WriteSummaryPdf(statement, templatePath, SessionConnectionString(), summary);
    if (!printed)
        throw failed(QStringLiteral("сводная ведомость: ") + printed.message);
    WriteDrawingSetZip(set, {{kDrawingSetSpecificationEntry, specification}, {kDrawingSetSummaryEntry, summary}},
                       zipPath, inputs);
    return set;
}
