/*
 * Turns the current row of a statement into display strings: ListRowTexts walks the column names,
 * ListCellText reads each field, and VariantText formats the value by its type.
 */
#include "odbclistrows.h"

#include "odbcstatement.h"
#include "textfunctions.h"

#include <QDateTime>
#include <QLocale>

QString VariantText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        const QLocale locale;
        QString text = locale.toString(moment.date(), QLocale::ShortFormat);
        // Exactly midnight counts as a bare date, so a column that does hold times shows no
        // 00:00:00 either.
        if (moment.time() != QTime(0, 0))
            text += u' ' + locale.toString(moment.time(), QStringLiteral("HH:mm:ss"));
        return text;
    }
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

QString ListCellText(const TODBCStatement &statement, const QString &column)
{
    QVariant value;
    statement.GetFieldValue(column, value);
    const QString text = VariantText(value);
    const SQLSMALLINT type = statement.FieldByName(column)->SqlType();
    // NULL stays empty rather than showing as 0.00.
    if ((type == SQL_NUMERIC || type == SQL_DECIMAL) && value.isValid())
        return FormatNumberText(text, 2);
    return text;
}

QStringList ListRowTexts(const TODBCStatement &statement, const QStringList &columns, int headingCount)
{
    QStringList texts;
    for (int i = 0; i < columns.size(); ++i) {
        // Position 0 passes even with no headings, as the caption. With three names and two
        // headings the loop ends at position 2.
        if (i > 0 && i >= headingCount)
            break;
        texts.append(ListCellText(statement, columns.at(i)));
    }
    return texts;
}
