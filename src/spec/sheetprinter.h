#pragma once

#include <QList>
#include <QString>

class QPrinter;
class TSpecSheets;

// The printer side of the specification sheets (Qt PrintSupport).

// A4 portrait for every sheet. A printer that writes a PDF file gets
// margins of 5 mm, the unprintable margins the form is drawn for: the
// frame then stands 20 mm from the left edge and 5 mm from the others, and
// the texts sit in their rows, as on a paper printer.
void PrepareSheetPrinter(QPrinter &printer);

// Prints the sheets on the printer as one job (PrepareSheetPrinter first).
// A printer that writes a file and cannot is reported with the file's name
// and the reason (the name too long, no such folder, no right to write).
void PrintSheets(TSpecSheets &sheets, QPrinter &printer, const QList<int> &which, bool blank);

// Why a file cannot be written there, in a sentence naming it.
QString FileWriteProblem(const QString &path);

// Prints the sheets (all of them when `which` is empty) into the PDF file
// `path` through a QPrinter in PDF mode. ESheetPrintError with the reason.
void WriteSheetsPdf(TSpecSheets &sheets, const QString &path, const QList<int> &which = {}, bool blank = false);

// The same beside the target first: the target is replaced only when the
// file is whole, and nothing is left behind on failure.
void SaveSheetsPdf(TSpecSheets &sheets, const QString &path, const QList<int> &which = {}, bool blank = false);
