#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Dates inside documents are shown in the short form of the Russian
// system, dd.MM.yyyy. The drivers hand dates over in ISO form
// (yyyy-MM-dd, with a time of day for timestamps), whatever the locale, so
// both forms are read.
std::optional<QDate> ReadDocDate(const QString &text);
QString DocDateText(const QDate &date);

// The conversion error for a text that is no date: "'31.02.2001' is not a
// valid date".
QString InvalidDateMessage(const QString &text);
