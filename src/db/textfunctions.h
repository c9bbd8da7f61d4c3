#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Small helpers for delimited texts (connection strings, parameter lists,
// cell texts) and for number texts shown with thousands grouping.
// Number texts always use "." as the decimal point: they come from the
// driver's character form of NUMERIC and DECIMAL values, not from the locale.

// 0 for an empty text, else 1 + the number of separators in it.
int TokenCount(const QString &text, QChar separator);

// The index-th piece (from 0) of the text split at the separator; empty when
// the text has fewer pieces.
QString ExtractToken(const QString &text, QChar separator, int index);

// Drops leading zeros (keeping one character), trailing decimal zeros and a
// dangling point; a leading point gets a "0" in front.
void TrimNumberText(QString &text);

// Removes "," group separators; a text that is nothing but one "," becomes "0".
void StripGroupSeparators(QString &text);

// Puts "," between groups of three digits of the integer part.
void InsertGroupSeparators(QString &text);

// The number text with exactly `decimals` decimals (surplus digits are cut,
// not rounded) and "," grouping; an empty text counts as 0.
QString FormatNumberText(const QString &text, int decimals);

// x in fixed-point with `decimals` decimals, `group` between groups of three
// digits and `decimalText` before the fraction (also when there is none).
QString FormatFloatGrouped(int decimals, const QString &group, const QString &decimalText, double x);

// Comma-separated values with standard quoting: a field that holds a comma,
// a quote or a line break goes in quotes with every quote doubled.
QString CsvField(const QString &text);
QString CsvLine(const QStringList &fields); // ends with "\n"
