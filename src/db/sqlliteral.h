#pragma once

#include "odbcdatetime.h"

#include <QString>

// Values typed by users enter SQL only as literals built here, so that they
// can never change the structure of a statement.

// 'text' with every inner quote doubled. A text that cannot be stored (NUL,
// a lone surrogate) is refused with ETextRefused.
QString SqlQuoted(const QString &text);

// The ODBC date escape {d 'yyyy-mm-dd'}, or NULL for the date 0.
QString SqlDateLiteral(TDateTime date);

// A whole number that fits a 32-bit integer column as SQL text; false when
// the text is not one.
bool SqlIntegerLiteral(const QString &text, QString &literal);

// A decimal number (digits, an optional sign and "." fraction) as SQL
// text; false when the text is not one.
bool SqlNumberLiteral(const QString &text, QString &literal);
