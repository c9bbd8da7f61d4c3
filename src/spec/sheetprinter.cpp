/*
 * Sends specification sheets to a printer or into a PDF file. SaveSheetsPdf gives a temporary path
 * to WriteSheetsPdf, which sets up a PDF printer and passes it to PrintSheets; that prepares the
 * page and has the TSpecSheets print the job. Failures come back as exceptions, and
 * FileWriteProblem words those that concern the output file.
 */
#include "sheetprinter.h"

#include "specsheets.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <climits>
#include <cstdio>

#include <unistd.h>

void PrepareSheetPrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printer.setFullPage(false);
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    }
}

QString FileWriteProblem(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    const QByteArray name = QFile::encodeName(info.fileName());
    const long nameMax = pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
    QString reason;
    // The limit counts encoded bytes, not letters: in UTF-8, 130 Cyrillic letters take 260 bytes
    // and exceed 255. That number also stands in when pathconf gives no limit, as for a folder
    // that does not exist.
    if (name.size() > (nameMax > 0 ? nameMax : 255))
        reason = QStringLiteral("имя файла слишком длинное (%1 байт, можно не больше %2)")
                     .arg(name.size())
                     .arg(nameMax > 0 ? nameMax : 255);
    else if (QFile::encodeName(info.absoluteFilePath()).size() >= PATH_MAX)
        reason = QStringLiteral("путь слишком длинный");
    else if (!info.absoluteDir().exists())
        reason = QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    else if (info.isDir())
        reason = QStringLiteral("это папка");
    else {
        QFile probe(path);
        const bool existed = probe.exists();
        // Append keeps the contents of an existing file, which WriteOnly alone would truncate. A
        // file that the probe itself created is removed again.
        if (probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            probe.close();
            if (!existed)
                probe.remove();
            reason = QStringLiteral("файл не удалось открыть для записи");
        } else {
            reason = probe.errorString();
        }
    }
    return QStringLiteral("Не могу записать файл %1: %2").arg(shown, reason);
}

void PrintSheets(TSpecSheets &sheets, QPrinter &printer, const QList<int> &which, bool blank)
{
    PrepareSheetPrinter(printer);
    try {
        sheets.Print(printer, which, blank);
    } catch (const ESheetJobRefused &) {
        // A printer that writes a file refuses the job when the file cannot
        // be made: say which file and why.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            throw ESheetJobRefused(FileWriteProblem(printer.outputFileName()).toStdString());
        // Other refusals, such as a paper printer's, go on unchanged, as there is no output file
        // to name.
        throw;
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
    // PrintSheets takes the list as it is, so an empty one becomes all sheets here.
    PrintSheets(sheets, printer, which.isEmpty() ? sheets.AllSheets() : which, blank);
}

void SaveSheetsPdf(TSpecSheets &sheets, const QString &path, const QList<int> &which, bool blank)
{
    const QFileInfo target(path);
    // Beside the target under a short name of its own, so that a name that
    // is too long is reported as such by the rename.
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".tavrel-XXXXXX.pdf")));
    if (target.isDir() || !part.open())
        throw ESheetPrintError(FileWriteProblem(path).toStdString());
    // Closing leaves the file on disk, so the name stays taken while the printer writes to it by
    // path.
    part.close();
    WriteSheetsPdf(sheets, part.fileName(), which, blank);
    // Readable as a file the user made, not only by the owner.
    part.setPermissions(target.exists() ? target.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther);
    // Both names are in one folder, so the rename replaces the target in a single step. Until then
    // an exception leaves the target untouched, and the destructor of part deletes the temporary
    // file.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw ESheetPrintError(FileWriteProblem(path).toStdString());
    part.setAutoRemove(false);
}
