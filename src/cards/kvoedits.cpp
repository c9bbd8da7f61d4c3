/*
 * Lets edit widgets trade their values with a record as text or as dates; the number and date
 * boxes show the record's 0 as a blank.
 */
#include "kvoedits.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QRegularExpressionValidator>

void TKVOLineEdit::SetKVOText(const QString &value)
{
    // Setting an equal text would still move the cursor to the end, so it is skipped.
    if (text() != value)
        setText(value);
}

TKVONumberEdit::TKVONumberEdit(int maxDigits, QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setMaxLength(maxDigits);
}

QString TKVONumberEdit::KVOText() const
{
    return text().isEmpty() ? QStringLiteral("0") : text();
}

void TKVONumberEdit::SetKVOText(const QString &value)
{
    // KVOText() makes the reverse step and turns the empty box back into 0.
    const QString shown = value == QLatin1String("0") ? QString() : value;
    if (text() != shown)
        setText(shown);
}

TKVOSpinBox::TKVOSpinBox(int minimum, int maximum, QWidget *parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setLocale(QLocale::c()); // no group separators in the text the record reads
}

void TKVOSpinBox::SetKVOText(const QString &value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // Text that is no number leaves the value as it was; QSpinBox brings a number out of range to
    // the nearest limit.
    if (ok)
        setValue(number);
}

TKVODateEdit::TKVODateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The date before the first real one stands for "no date".
    setMinimumDate(QDate(1899, 12, 30));
    // Shown in place of the minimum date; it is a blank because an empty string would switch this
    // display off.
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
    if (QCalendarWidget *calendar = calendarWidget())
        calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
}

TDateTime TKVODateEdit::KVODate() const
{
    return IsEmptyDate() ? 0 : EncodeDateTime(date().year(), date().month(), date().day());
}

void TKVODateEdit::SetKVODate(TDateTime value)
{
    // A value that converts to no valid date ends at the minimum date as well, just like 0.
    const QDate shown = value == 0 ? minimumDate() : DateTimeToQDate(value);
    if (date() != shown)
        setDate(shown.isValid() ? shown : minimumDate());
}
