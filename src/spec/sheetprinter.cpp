/*
 * Sets up a QPrinter for A4 portrait and prints specification sheets to PDF. Saving prints into a
 * temporary file first and renames it over the target, so an existing file stays as it was until
 * printing has succeeded.
 */
#include "sheetprinter.h"

#include "specsheets.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <cstdio>

void PrepareSheetPrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Without full page the painter's origin is the corner of the printable area, which is why
        // TSpecSheets::Print subtracts the margin offsets.
        printer.setFullPage(false);
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    }
}

void WriteSheetsPdf(TSpecSheets &sheets, const QString &path, const QList<int> &which, bool blank)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(300);
    printer.setCreator(QStringLiteral("Tavrel"));
    printer.setDocName(sheets.Specification().Cipher.trimmed());
    PrepareSheetPrinter(printer);
    sheets.Print(printer, which.isEmpty() ? sheets.AllSheets() : which, blank);
}

void SaveSheetsPdf(TSpecSheets &sheets, const QString &path, const QList<int> &which, bool blank)
{
    const QFileInfo target(path);
    // The temporary file lies in the target's own directory because a rename cannot cross file
    // systems.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (target.isDir() || !part.open())
        throw ESheetPrintError(QStringLiteral("Не могу записать файл %1").arg(QDir::toNativeSeparators(path)).toStdString());
    // Closing keeps the file on disk; the printer then opens it by name.
    part.close();
    WriteSheetsPdf(sheets, part.fileName(), which, blank);
    // Readable as a file the user made, not only by the owner.
    part.setPermissions(target.exists() ? target.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw ESheetPrintError(QStringLiteral("Не могу записать файл %1").arg(QDir::toNativeSeparators(path)).toStdString());
    // Until this point the destructor deletes the temporary file, also when an exception leaves
    // the function.
    part.setAutoRemove(false);
}
