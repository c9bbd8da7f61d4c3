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
        printer.setFullPage(false);
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    }
}

void SaveSheetsPdf(TSpecSheets &sheets, const QString &path, const QList<int> &which, bool blank)
{
    const QFileInfo target(path);
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (target.isDir() || !part.open())
        throw ESheetPrintError(QStringLiteral("Не могу записать файл %1").arg(QDir::toNativeSeparators(path)).toStdString());
    part.close();

    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(part.fileName());
        printer.setResolution(300);
        printer.setCreator(QStringLiteral("Tavrel"));
        printer.setDocName(sheets.Specification().Cipher.trimmed());
        PrepareSheetPrinter(printer);
        sheets.Print(printer, which.isEmpty() ? sheets.AllSheets() : which, blank);
    }
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw ESheetPrintError(QStringLiteral("Не могу записать файл %1").arg(QDir::toNativeSeparators(path)).toStdString());
    part.setAutoRemove(false);
}
