/*
 * Converts column values and typed text into the plain types the records keep. The integer and
 * date readers settle NULL first, use the typed accessor when the field's class fits, and
 * otherwise parse the text; IntegerFromText raises an error where they would fall back to 0.
 */
#include "fieldvalue.h"

#include "db/odbcfield.h"

#include <QDate>
#include <QDateTime>

QString FieldText(const TODBCField &field)
{
    return field.IsNull() ? QString() : field.AsString();
}

qint32 FieldInteger(const TODBCField &field)
{
    if (field.IsNull())
        return 0;
    if (dynamic_cast<const TODBCIntegerField *>(&field))
        return field.AsInteger();
    const QString text = field.AsString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return qint32(whole);
    // Text such as "12.00" is no whole number but still reads as 12; a fraction is cut off, so
    // "2.9" gives 2.
    const double number = text.toDouble(&ok);
    return ok ? qint32(number) : 0;
}

TDateTime FieldDate(const TODBCField &field)
{
    if (field.IsNull())
        return 0;
    if (dynamic_cast<const TODBCDateTimeField *>(&field))
        return field.AsDateTime();
    const QString text = field.AsString().trimmed();
    const QDateTime stamp = QDateTime::fromString(text, Qt::ISODate);
    if (stamp.isValid())
        return QDateTimeToDateTime(stamp);
    // Text that is no full timestamp still counts when its first ten characters are a date, which
    // then means the start of that day.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? QDateTimeToDateTime(date.startOfDay()) : 0;
}

qint32 IntegerFromText(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        ThrowNotInteger(text);
    return value;
}
