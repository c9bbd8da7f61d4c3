/*
 * Formats numbers in two ways and builds CSV lines. FormatNumberText works on a number already in
 * text form: it removes commas, trims zeros, fits the fraction and groups last. FormatFloatGrouped
 * starts from a double, lets QLocale round it, then splits the result with ExtractToken to group
 * the integer part. The helpers that take a QString reference edit it in place.
 */
#include "textfunctions.h"

#include <QLocale>

#include <algorithm>

namespace {

bool isZeroText(QStringView text, QChar point)
{
    for (QChar ch : text)
        if (ch != QLatin1Char('0') && ch != point)
            return false;
    return true;
}

} // namespace

int TokenCount(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return 0;
    return 1 + int(text.count(separator));
}

QString ExtractToken(const QString &text, QChar separator, int index)
{
    // The count guards the loop below: with enough separators, indexOf cannot return -1 there.
    if (index < 0 || TokenCount(text, separator) < index + 1)
        return {};
    qsizetype start = 0;
    for (int i = 0; i < index; ++i)
        start = text.indexOf(separator, start) + 1;
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

void TrimNumberText(QString &text)
{
    qsizetype leading = 0;
    // One character always stays, so "000" becomes "0"; "0.50" loses its leading zero here, gets
    // it back below and ends as "0.5".
    while (text.size() - leading > 1 && text.at(leading) == QLatin1Char('0'))
        ++leading;
    text.remove(0, leading);

    // Trailing zeros go only when there is a point; in "100" they carry value.
    if (text.contains(QLatin1Char('.'))) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        text.truncate(end);
    }
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
}

void StripGroupSeparators(QString &text)
{
    qsizetype comma;
    // The last character is never removed, so a text of commas alone shrinks to "," and becomes
    // "0" below.
    while (text.size() > 1 && (comma = text.indexOf(QLatin1Char(','))) >= 0)
        text.remove(comma, 1);
    if (text == QLatin1String(","))
        text = QStringLiteral("0");
}

void InsertGroupSeparators(QString &text)
{
    // a is the 1-based position of the point, as the grouping rule counts it.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qsizetype a = point < 0 ? text.size() + 1 : point + 1;
    // For "1234567.8" a starts at 8; commas go in at indexes 4 and 1, giving "1,234,567.8".
    while (a > 4) {
        // Keeps "-123" from becoming "-,123".
        if (a == 5 && text.startsWith(QLatin1Char('-')))
            break;
        a -= 3;
        text.insert(a - 1, QLatin1Char(','));
    }
}

QString FormatNumberText(const QString &text, int decimals)
{
    decimals = qMax(decimals, 0);
    QString s = text.isEmpty() ? QStringLiteral("0") : text;
    StripGroupSeparators(s);
    TrimNumberText(s);

    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const qsizetype present = point < 0 ? 0 : s.size() - point - 1;
    if (present < decimals) {
        if (point < 0)
            s += QLatin1Char('.');
        s += QString(decimals - present, QLatin1Char('0'));
    } else if (present > decimals) {
        // Extra digits are cut, not rounded: "1.239" with 2 decimals gives "1.23". With 0 decimals
        // the point goes too.
        s.chop(present - decimals + (decimals == 0 ? 1 : 0));
    }
    InsertGroupSeparators(s);
    return s;
}

QString FormatFloatGrouped(int decimals, const QString &group, const QString &decimalText, double x)
{
    // The C locale, not the user's: number texts never depend on the locale.
    const QLocale c = QLocale::c();
    QString fixed = c.toString(x, 'f', qMax(decimals, 0));
    const QChar point = c.decimalPoint().at(0);
    // A small negative value that rounds to zero is shown without its minus sign.
    if (fixed.startsWith(QLatin1Char('-')) && isZeroText(QStringView(fixed).mid(1), point))
        fixed.remove(0, 1);

    QString integerPart = ExtractToken(fixed, point, 0);
    const QString fraction = ExtractToken(fixed, point, 1);

    const qsizetype firstDigit = integerPart.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (integerPart.size() >= 2 + firstDigit) {
        // Working from the right keeps the positions still to come valid whatever the length of
        // `group`. "-1234" gets one at index 2; "-123" gets none, as 1 is not past the sign.
        for (qsizetype at = integerPart.size() - 3; at > firstDigit; at -= 3)
            integerPart.insert(at, group);
    }
    return integerPart + decimalText + fraction;
}

QString CsvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(CsvField(field));
    return quoted.join(u',') + u'\n';
}
