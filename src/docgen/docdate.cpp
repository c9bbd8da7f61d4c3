#include "docdate.h"

#include <QRegularExpression>

std::optional<QDate> ReadDocDate(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T][0-9:.]*)?$)"));
    static const QRegularExpression shortForm(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})(?: [0-9:.]*)?$)"));
    const QString t = text.trimmed();
    QDate date;
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const QRegularExpressionMatch s = shortForm.match(t); s.hasMatch())
        date = QDate(s.captured(3).toInt(), s.captured(2).toInt(), s.captured(1).toInt());
    // The patterns check only the shape: 31.02 with a year matches but makes an invalid date. A
    // text of neither form leaves the date null, so both cases end here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DocDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString InvalidDateMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid date").arg(text);
}
