#pragma once

#include "db/odbcdatetime.h"

#include <QString>

class TODBCField;

// Column values of the current row as the records keep them: NULL reads as
// the empty text, 0 or the date 0.

QString FieldText(const TODBCField &field);
// Whole numbers whatever the column's type (BIGINT and computed values come
// as text from some drivers); a value that is no number reads as 0.
qint32 FieldInteger(const TODBCField &field);
// Date and timestamp columns, or text in ISO form (yyyy-mm-dd).
TDateTime FieldDate(const TODBCField &field);

// The whole-number value of a text; EConvertError when it is none.
qint32 IntegerFromText(const QString &text);
