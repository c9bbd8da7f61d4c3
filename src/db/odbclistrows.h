#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TODBCStatement;

// What a query-bound list shows for the current row of a statement. Kept
// apart from the list control so that it is tested without a window.

// A field value as text: empty for NULL, a date with its time when it has
// one, a floating value with up to 15 significant digits.
QString VariantText(const QVariant &value);

// The text of one column of the current row; NUMERIC and DECIMAL values
// get two decimals and comma grouping (1234.5 shows 1,234.50).
QString ListCellText(const TODBCStatement &statement, const QString &column);

// The caption (first column) and the sub-item texts of the current row: a
// further column at position i is shown only while i is below the number
// of column headings; the names beyond are skipped.
QStringList ListRowTexts(const TODBCStatement &statement, const QStringList &columns, int headingCount);
