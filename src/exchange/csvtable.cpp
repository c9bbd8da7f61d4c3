/*
 * Turns lists of fields into CSV records and CSV bytes into a table. Reading decodes the whole
 * input, picks the separator from the text up to the first unquoted line break, then walks the
 * text once, gathering characters into a field, fields into a record and records into a list whose
 * first entry becomes the header. Bad encoding or malformed quoting ends the read with
 * ETableFileError, so a caller gets a whole table or none.
 */
#include "csvtable.h"

#include <QStringDecoder>

namespace {

bool needsQuotes(const QString &field, QChar separator)
{
    // front() and back() below need a non-empty field.
    if (field.isEmpty())
        return false;
    if (field.front().isSpace() || field.back().isSpace())
        return true;
    for (QChar c : field)
        if (c == separator || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

QChar headerSeparator(const QString &text)
{
    QList<int> counts(CsvSeparators().size(), 0);
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote flips the flag twice, so the text after it still counts as quoted: in
        // "a""b;c" the semicolon is not counted.
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            for (qsizetype i = 0; i < CsvSeparators().size(); ++i)
                if (c == CsvSeparators()[i])
                    ++counts[i];
    }
    qsizetype best = 0;
    // The strict comparison keeps the earlier separator on a tie: one ";" and one "," choose ";".
    for (qsizetype i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return CsvSeparators()[best];
}

QString lineError(int line, const char *what)
{
    return QStringLiteral("Строка %1: %2").arg(line).arg(QString::fromUtf8(what));
}

} // namespace

const QList<QChar> &CsvSeparators()
{
    static const QList<QChar> separators{u';', u',', u'\t'};
    return separators;
}

QString CsvRecord(const QStringList &fields, QChar separator)
{
    QString record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += separator;
        const QString &field = fields[i];
        if (!needsQuotes(field, separator)) {
            record += field;
            continue;
        }
        record += u'"';
        for (QChar c : field) {
            if (c == u'"')
                record += u'"';
            record += c;
        }
        record += u'"';
    }
    record += QStringLiteral("\r\n");
    return record;
}

TSheetTable ReadCsvTable(const QByteArray &data, QChar *separatorUsed)
{
    // Stateless makes a sequence cut off at the end of the data an error instead of holding it for
    // a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw ETableFileError(QStringLiteral("Файл не в кодировке UTF-8"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QChar separator = headerSeparator(text);
    if (separatorUsed)
        *separatorUsed = separator;

    QList<TTableRow> records;
    TTableRow record;
    QString field;
    int line = 1;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field began with a quote
    bool fieldStarted = false;
    const auto endField = [&] {
        record.Cells.append(field);
        field.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A line of ";" alone has two empty cells, so it is not blank and is kept.
        const bool blank = record.Cells.size() == 1 && record.Cells.front().isEmpty();
        if (!blank)
            records.append(record);
        record = TTableRow{};
    };
    record.Line = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is taken as one line end; otherwise the LF would count the line twice.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
            ++line;
            record.Line = line;
        } else if (c == u'"') {
            if (fieldStarted)
                throw ETableFileError(lineError(line, "кавычка внутри поля без кавычек"));
            quoted = wasQuoted = fieldStarted = true;
        } else {
            // wasQuoted outlasts the closing quote until endField, so only a separator or a line
            // break may follow it; even a blank is refused.
            if (wasQuoted)
                throw ETableFileError(lineError(line, "после закрывающей кавычки поле продолжается"));
            field += c;
            fieldStarted = true;
        }
    }
    // The line counter has run on through the open field, so the message gives the line where the
    // record starts.
    if (quoted)
        throw ETableFileError(lineError(record.Line, "кавычка не закрыта до конца файла"));
    // Takes a last record without a line break: "a;" at the end gives two cells, the second empty.
    // After a final line break both tests are false and nothing is added.
    if (fieldStarted || !record.Cells.isEmpty())
        endRecord();

    TSheetTable table;
    if (records.isEmpty())
        return table;
    table.Header = records.takeFirst().Cells;
    table.Rows = std::move(records);
    return table;
}
