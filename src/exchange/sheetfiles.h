#pragma once

#include "csvtable.h"
#include "structureexport.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

// The files of the structure tables: CSV and XLSX, written from export
// sheets and read back as tables.

// The sheet as CSV in UTF-8 with a byte-order mark (which Russian
// spreadsheet programs need to read UTF-8), the header row first.
QByteArray CsvSheetBytes(const TExportSheet &sheet, QChar separator);

// The sheets as an XLSX workbook at `path`: the header row bold and frozen,
// column widths fitting their texts, numbers as number cells, the indented
// column indented by its row's level. ETableFileError when the file cannot
// be written or a text is longer than a cell takes.
void WriteXlsxBook(const QString &path, const QList<const TExportSheet *> &sheets);

// The first sheet of an XLSX workbook as a table: its first non-empty row
// is the header, the row numbers of the sheet are the lines. Texts as they
// stand, numbers as the sheet stores them (whole numbers without a
// fraction), booleans as 0 and 1. ETableFileError for a file that is no
// workbook, naming what is missing.
TSheetTable ReadXlsxTable(const QString &path);

// A table file by its name: a workbook when it ends in ".xlsx" (letter case
// aside), else CSV. ETableFileError also for a file that cannot be opened.
TSheetTable ReadTableFile(const QString &path);

// A file name made of a text (a cipher): the characters that file systems
// refuse, and blanks, as "_".
QString FileSafeName(QString text);
