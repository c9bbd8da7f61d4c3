#pragma once

#include "db/odbcconnection.h"

#include <QString>

#include <stdexcept>

// A value that does not fit its column: refused before anything is written.
class EValueTooLarge : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The number of characters a text column of the table takes, as the
// database's catalogue reports it (read once per database and table);
// 0 when the column is unknown or no text column.
int TextColumnLimit(TODBCConnection &connection, const QString &table, const QString &column);

// Raises EValueTooLarge, naming the column and its limit, when the text is
// longer than the column takes, and ETextRefused, naming the column, when
// it cannot be stored at all (NUL, a lone surrogate).
void CheckTextFits(TODBCConnection &connection, const QString &table, const QString &column, const QString &text);
