/*
 * Converts between calendar values and TDateTime, a double whose whole part counts days from the
 * epoch and whose fraction is the time of day. Encoding validates the date and time parts and
 * raises EConvertError for impossible ones; decoding rounds the fraction to whole milliseconds.
 */
#include "odbcdatetime.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsecPerDay = 86400000.0;

} // namespace

void ThrowNotInteger(const QString &text)
{
    // A whole number beyond the 32 bits of the integer columns.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    // Text made up of digits failed on size and not on form, so "3000000000" gets the range
    // message and "12a" the not-a-number one.
    if (digits.match(text).hasMatch())
        throw EConvertError(QStringLiteral("Число %1 вне допустимого диапазона целых чисел: от -2147483648 до 2147483647")
                                .arg(text.trimmed())
                                .toStdString());
    throw EConvertError(QStringLiteral("'%1' не является целым числом").arg(text).toStdString());
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        throw EConvertError("Недопустимое значение времени");
    return time.msecsSinceStartOfDay() / kMsecPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        throw EConvertError("Недопустимое значение даты");
    // For 1899-12-29 06:00 this is -1 and the time is 0.25, which gives -1.25 and not -0.75.
    const double days = double(kEpoch.daysTo(date));
    const double time = EncodeTime(hour, minute, second, msec);
    // Before the epoch the fraction counts forward from the day, as in TDateTime.
    return days >= 0 ? days + time : days - time;
}

TDateTime QDateTimeToDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    const QDate d = value.date();
    const QTime t = value.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    // Truncation, not floor, undoes that encoding: -1.25 splits into day -1 and 0.25, again 06:00.
    double days = std::trunc(value);
    const double fraction = std::fabs(value - days);
    qint64 msec = std::llround(fraction * kMsecPerDay);
    // Rounding can produce a full 86400000 ms, which QTime cannot hold; 1.9999999999 becomes day 2
    // at 00:00.
    if (msec >= qint64(kMsecPerDay)) {
        msec -= qint64(kMsecPerDay);
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(int(msec)));
}

QDate DateTimeToQDate(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}
