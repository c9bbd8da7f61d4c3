#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// One row of a table read from a file: its cells and the line of the file
// it starts on (1 for the first line), for messages.
struct TTableRow
{
    int Line = 0;
    QStringList Cells;
};

// A table as read: the header row and the rows below it.
struct TSheetTable
{
    QStringList Header;
    QList<TTableRow> Rows;
};

// A file that cannot be read as a table; the message names the line.
class ETableFileError : public std::runtime_error
{
public:
    explicit ETableFileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Comma-separated values as RFC 4180 has them, with a separator of choice:
// a field that holds the separator, a quote, a line break or a blank at an
// end goes in quotes with every quote doubled; records end with CR LF.
QString CsvRecord(const QStringList &fields, QChar separator);

// The separators a table file may use, the first one the one that Russian
// spreadsheet programs expect.
const QList<QChar> &CsvSeparators();

// Reads UTF-8 CSV (a byte-order mark at the start is skipped): the first
// record is the header. The separator is the one of CsvSeparators() that the
// header holds most often outside quotes (";" when it holds none). Quoted
// fields may hold separators, doubled quotes and line breaks. Blank lines
// are skipped. ETableFileError for text that is no UTF-8, a quote left open
// or a quote inside an unquoted field, naming the line.
TSheetTable ReadCsvTable(const QByteArray &data, QChar *separatorUsed = nullptr);
