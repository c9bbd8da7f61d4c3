#pragma once

#include <QDateTime>

#include <stdexcept>

// Dates travel through the program as TDateTime: days since 1899-12-30 with
// the time of day as the fraction, 0 meaning "no date" (written as NULL).
using TDateTime = double;

class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The EConvertError for a text that is no whole number, or one that does
// not fit the 32 bits of an integer column.
[[noreturn]] void ThrowNotInteger(const QString &text);

// Raises EConvertError for a date that is not a calendar date.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
TDateTime QDateTimeToDateTime(const QDateTime &value);
QDateTime DateTimeToQDateTime(TDateTime value);
QDate DateTimeToQDate(TDateTime value);
