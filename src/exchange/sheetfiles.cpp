/*
 * Writes export sheets as CSV bytes or as an XLSX book, and reads a table back from either format.
 * Books are written with libxlsxwriter, sheet by sheet, and a book that fails part way is removed.
 * An XLSX file is read as a zip archive of XML parts: the shared strings, then the workbook and
 * its relationships to find the first sheet, then the rows of that sheet. Both formats end up as a
 * TSheetTable, and the failures detected here are thrown as ETableFileError with a text for the
 * user.
 */
#include "sheetfiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// ---- writing ----

double textWidth(const QString &text)
{
    // A text of several lines is as wide as its longest line: "ab" above "cdef" gives 4.
    qsizetype widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        widest = std::max(widest, line.size());
    return double(widest);
}

QString xlsxError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Turns a failed library call into the exception that makes WriteXlsxBook drop the unfinished
// file.
void check(lxw_error error, const QString &path)
{
    if (error != LXW_NO_ERROR)
        throw ETableFileError(QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), xlsxError(error)));
}

// Sheet names may hold neither []:*?/\ nor more than 31 characters.
QByteArray sheetName(const QString &title)
{
    QString name = title;
    for (QChar &c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    return name.left(31).toUtf8();
}

void writeSheet(lxw_workbook *book, const TExportSheet &sheet, const QString &path)
{
    // The library gives null for a name it rejects, such as one already used in the book. Two long
    // titles that differ only after character 31 become the same name.
    lxw_worksheet *ws = workbook_add_worksheet(book, sheetName(sheet.Title).constData());
    if (!ws)
        throw ETableFileError(QStringLiteral("Файл %1 не записан: лист «%2»").arg(path, sheet.Title));
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    lxw_format *wrap = workbook_add_format(book);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    // One format per level, made on first use and shared by the cells of that level. The formats
    // belong to the workbook and are freed with it.
    QHash<int, lxw_format *> indents;
    const auto indentFormat = [&](int level) {
        lxw_format *&format = indents[level];
        if (!format) {
            format = workbook_add_format(book);
            // Excel indents by 15 at most, so deeper levels look like level 15.
            format_set_indent(format, uint8_t(std::min(level, 15)));
            format_set_text_wrap(format);
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        }
        return format;
    };

    // Widths first: the constant-memory mode writes row by row.
    const qsizetype columns = sheet.Header.size();
    // Widths are in characters, from 6 to 80. A header asks for its length plus 2, a cell for its
    // length plus 1, and the indent column for 2 more per level: 20 characters at level 3 give 20
    // + 1 + 6 = 27.
    std::vector<double> widths(size_t(columns), 6.0);
    for (qsizetype c = 0; c < columns; ++c)
        widths[size_t(c)] = std::max(widths[size_t(c)], textWidth(sheet.Header[c]) + 2);
    for (qsizetype r = 0; r < sheet.Rows.size(); ++r)
        for (qsizetype c = 0; c < columns && c < sheet.Rows[r].size(); ++c) {
            double width = textWidth(sheet.Rows[r][c]) + 1;
            if (c == sheet.IndentColumn && r < sheet.Indent.size())
                width += 2.0 * std::min(sheet.Indent[r], 15);
            widths[size_t(c)] = std::max(widths[size_t(c)], width);
        }
    for (qsizetype c = 0; c < columns; ++c)
        check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)], 80.0), nullptr), path);
    worksheet_freeze_panes(ws, 1, 0);

    // In constant-memory mode a row is flushed once a later one is begun, so the header has to
    // come before the data and the rows must go in rising order.
    for (qsizetype c = 0; c < columns; ++c)
        check(worksheet_write_string(ws, 0, lxw_col_t(c), sheet.Header[c].toUtf8().constData(), header), path);
    for (qsizetype r = 0; r < sheet.Rows.size(); ++r) {
        const QStringList &row = sheet.Rows[r];
        const lxw_row_t at = lxw_row_t(r + 1);
        // A row shorter than the header leaves its last columns empty; cells beyond the header are
        // not written.
        for (qsizetype c = 0; c < columns && c < row.size(); ++c) {
            const QString &text = row[c];
            if (text.isEmpty())
                continue;
            bool number = false;
            // Only a column marked numeric is tried as a number, and a text that does not parse
            // stays a text. XLSX numbers are doubles, exact for whole numbers below 2^53; a longer
            // one, such as a 17-digit code, is written as text to keep its digits.
            const qlonglong value = sheet.Numeric.value(c) ? text.toLongLong(&number) : 0;
            if (number && std::llabs(value) < (1LL << 53)) {
                check(worksheet_write_number(ws, at, lxw_col_t(c), double(value), nullptr), path);
                continue;
            }
            // The indent formats wrap text themselves, so the plain wrap format is needed only for
            // cells of several lines without an indent.
            lxw_format *format = c == sheet.IndentColumn && r < sheet.Indent.size() && sheet.Indent[r] > 0
                                     ? indentFormat(sheet.Indent[r])
                                     : (text.contains(u'\n') ? wrap : nullptr);
            const lxw_error error = worksheet_write_string(ws, at, lxw_col_t(c), text.toUtf8().constData(), format);
            // This error gets its own message, as the user can find the cell by it. Rows are
            // counted as Excel shows them, from 1 with the header first, so r = 0 is row 2.
            if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                throw ETableFileError(QStringLiteral("Строка %1, столбец «%2»: текст длиннее 32767 знаков, ячейка его не вмещает")
                                          .arg(r + 2)
                                          .arg(sheet.Header[c]));
            check(error, path);
        }
    }
}

// ---- reading ----

struct TZipCloser
{
    // The archive is only read, so it is discarded rather than closed, which would be the call to
    // write changes back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

// The common text for a book that cannot be read: a part not found, too large or damaged, or
// broken XML.
QString missing(const QString &path, const QString &what)
{
    return QStringLiteral("Файл %1 — не книга XLSX: %2").arg(QDir::toNativeSeparators(path), what);
}

// The member of the archive; empty when there is none (and `required` false).
QByteArray member(zip_t *archive, const QString &name, const QString &path, bool required = true)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    const QByteArray utf8 = name.toUtf8();
    // The size has to be known, as the buffer below is allocated from it.
    if (zip_stat(archive, utf8.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        if (required)
            throw ETableFileError(missing(path, QStringLiteral("в нём нет ") + name));
        return {};
    }
    // Checked before the allocation; exactly 2 GB still passes.
    if (stat.size > quint64(1) << 31)
        throw ETableFileError(missing(path, name + QStringLiteral(" больше 2 ГБ")));
    zip_file_t *file = zip_fopen(archive, utf8.constData(), 0);
    if (!file)
        throw ETableFileError(missing(path, name + QStringLiteral(" не читается")));
    QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
    // zip_fread gives -1 on failure and fewer bytes on a short read; both differ from the size and
    // count as damage.
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != zip_int64_t(stat.size))
        throw ETableFileError(missing(path, name + QStringLiteral(" повреждён")));
    return data;
}

// atEnd() is also true after a parse error, so a reading loop ends the same way on broken XML as
// on a whole part. Calling this after the loop tells the two apart.
void xmlCheck(const QXmlStreamReader &xml, const QString &path, const QString &name)
{
    if (xml.hasError())
        throw ETableFileError(missing(path, name + QStringLiteral(": ") + xml.errorString()));
}

// The part of the first sheet, from the workbook and its relationships.
QString firstSheetPart(zip_t *archive, const QString &path)
{
    // The workbook names a sheet's part only by a relationship id; the relationships file turns
    // that id into a path. The loop stops at the first sheet that has one.
    QString relation;
    {
        QXmlStreamReader xml(member(archive, QStringLiteral("xl/workbook.xml"), path));
        while (!xml.atEnd() && relation.isEmpty()) {
            xml.readNext();
            // The namespace is compared by its ending because the transitional and strict forms of
            // the format use different URIs for it.
            if (xml.isStartElement() && xml.name() == u"sheet")
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id" && a.namespaceUri().endsWith(u"relationships"))
                        relation = a.value().toString();
        }
        xmlCheck(xml, path, QStringLiteral("xl/workbook.xml"));
    }
    if (relation.isEmpty())
        throw ETableFileError(missing(path, QStringLiteral("в книге нет листов")));
    QXmlStreamReader xml(member(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), path));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship" && xml.attributes().value(QStringLiteral("Id")) == relation) {
            const QString target = xml.attributes().value(QStringLiteral("Target")).toString();
            // A target from the root, "/xl/worksheets/sheet1.xml", loses its slash, as zip members
            // have none; a relative one, "worksheets/sheet1.xml", counts from the xl folder. Both
            // give "xl/worksheets/sheet1.xml".
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    xmlCheck(xml, path, QStringLiteral("xl/_rels/workbook.xml.rels"));
    throw ETableFileError(missing(path, QStringLiteral("лист ") + relation + QStringLiteral(" не найден")));
}

// The text of an <si> or <is> element: its <t>, or the <t> of its runs;
// phonetic runs left out. The reader stands on the element's start.
QString richText(QXmlStreamReader &xml)
{
    QString text;
    // Remembered because the function serves both elements. It stops on the closing tag of the one
    // it began with, so the caller's loop goes on right after it.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(zip_t *archive, const QString &path)
{
    QStringList strings;
    // A book without shared texts may lack this part, so its absence is no error. A cell that
    // still refers to a shared text is then refused in ReadXlsxTable.
    const QByteArray data = member(archive, QStringLiteral("xl/sharedStrings.xml"), path, false);
    if (data.isEmpty())
        return strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        // An empty element adds an empty string all the same, since cells refer to these texts by
        // position.
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(richText(xml));
    }
    xmlCheck(xml, path, QStringLiteral("xl/sharedStrings.xml"));
    return strings;
}

// The column of a cell reference ("B12" -> 1); -1 when it has none.
int referenceColumn(QStringView reference)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        // The bound is tested before the multiplication, so a long run of letters cannot overflow
        // the int.
        if (c < u'A' || c > u'Z' || column > 16384)
            return -1;
        // Letters are digits from 1 to 26 without a zero: "AB" is 1 * 26 + 2 = 28, returned as 27
        // counting from 0.
        column = column * 26 + (c - u'A' + 1);
    }
    return i == 0 ? -1 : column - 1;
}

// A number cell's text: whole numbers without a fraction or exponent.
QString numberText(const QString &stored)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(stored, &ok);
    // "12.0" becomes "12" and "1E3" becomes "1000", while "12.5" is returned as stored. The bound
    // stays under 2^53, where a double still holds each whole number exactly.
    if (ok && std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return QString::number(qlonglong(value));
    return stored;
}

} // namespace

QByteArray CsvSheetBytes(const TExportSheet &sheet, QChar separator)
{
    QString text;
    text += CsvRecord(sheet.Header, separator);
    for (const QStringList &row : sheet.Rows)
        text += CsvRecord(row, separator);
    // The UTF-8 byte order mark comes first, so that Excel does not take the file for one in the
    // local code page.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void WriteXlsxBook(const QString &path, const QList<const TExportSheet *> &sheets)
{
    {
        // The library would say why on standard error only: asked here first.
        QFile probe(path);
        // Opening for writing creates the file or empties an existing one. The probe goes out of
        // scope, and so is closed, before the library opens the same path.
        if (!probe.open(QIODevice::WriteOnly))
            throw ETableFileError(
                QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), probe.errorString()));
    }
    lxw_workbook_options options{};
    // Rows go to a temporary file instead of staying in memory, at the price of the writing order
    // writeSheet keeps.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        throw ETableFileError(QStringLiteral("Файл %1 не записан").arg(QDir::toNativeSeparators(path)));
    try {
        for (const TExportSheet *sheet : sheets)
            writeSheet(book, *sheet, path);
    } catch (...) {
        // Closing frees the book but may also write the file, so the removal comes after it. The
        // first exception then goes on to the caller.
        workbook_close(book);
        QFile::remove(path);
        throw;
    }
    // The library puts the file together only on closing, so a full disk may show up first here.
    // In the branch below check always throws, as the code is already known to be an error.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(path);
        check(closed, path);
    }
}

TSheetTable ReadXlsxTable(const QString &path)
{
    int error = 0;
    TZip archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw ETableFileError(missing(path, text));
    }
    const QStringList strings = sharedStrings(archive.get(), path);
    const QString part = firstSheetPart(archive.get(), path);
    QXmlStreamReader xml(member(archive.get(), part, path));

    TSheetTable table;
    bool headerRead = false;
    TTableRow row;
    int rowNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            // A row without a usable number follows the one before it: after row 5 comes 6. The
            // number is kept with the row, so it still matches the file when blank rows are
            // skipped.
            rowNumber = ok ? number : rowNumber + 1;
            row = TTableRow{rowNumber, {}};
            int column = 0;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"row")
                    break;
                if (!xml.isStartElement() || xml.name() != u"c")
                    continue;
                const int at = referenceColumn(xml.attributes().value(QStringLiteral("r")));
                // A cell without a usable reference takes the place after the previous cell.
                column = at >= 0 ? at : column;
                const QString type = xml.attributes().value(QStringLiteral("t")).toString();
                QString value;
                QString stored;
                bool haveValue = false;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement() && xml.name() == u"c")
                        break;
                    if (!xml.isStartElement())
                        continue;
                    if (xml.name() == u"v") {
                        stored = xml.readElementText();
                        haveValue = true;
                    } else if (xml.name() == u"is") {
                        value = richText(xml);
                    }
                }
                // The type says how to read the stored value: "s" is an index into the shared
                // strings, "inlineStr" has its text already from richText, "str" and "e" hold a
                // formula's text or an error as it is. Other cells count as numbers, except "b",
                // which stays 0 or 1.
                if (type == u"s") {
                    bool okIndex = false;
                    const int index = stored.toInt(&okIndex);
                    if (!okIndex || index < 0 || index >= strings.size())
                        throw ETableFileError(missing(path, QStringLiteral("строка %1 ссылается на текст, которого нет").arg(rowNumber)));
                    value = strings[index];
                } else if (type == u"inlineStr") {
                    // the text of <is>
                } else if (type == u"str" || type == u"e") {
                    value = stored;
                } else if (haveValue) {
                    value = type == u"b" ? stored.trimmed() : numberText(stored.trimmed());
                }
                // Empty cells may be left out of the file, so the gap is filled: with A2 followed
                // by D2, column is 3 and blanks are added for B and C. A cell that points back to
                // a place already filled replaces its value.
                while (row.Cells.size() < column)
                    row.Cells.append(QString());
                if (row.Cells.size() == column)
                    row.Cells.append(value);
                else
                    row.Cells[column] = value;
                ++column;
            }
            // Formatted but empty cells at the end are dropped, so a row that holds nothing else
            // counts as blank and is skipped.
            while (!row.Cells.isEmpty() && row.Cells.back().isEmpty())
                row.Cells.removeLast();
            if (row.Cells.isEmpty())
                continue;
            // The first row that is not blank is the header, wherever it stands; the rows after it
            // are data.
            if (!headerRead) {
                table.Header = row.Cells;
                headerRead = true;
            } else {
                table.Rows.append(row);
            }
        }
    }
    xmlCheck(xml, path, part);
    return table;
}

TSheetTable ReadTableFile(const QString &path)
{
    // The format is chosen by the ending alone, in any letter case; a file with another ending is
    // read as CSV.
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return ReadXlsxTable(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ETableFileError(QStringLiteral("Файл %1 не открыт: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return ReadCsvTable(file.readAll());
}

QString FileSafeName(QString text)
{
    // Each character is replaced one for one, so the length stays: "a/b c" becomes "a_b_c".
    // Different texts can therefore give the same name.
    for (QChar &c : text)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.isSpace())
            c = u'_';
    return text;
}
