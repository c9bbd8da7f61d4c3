/*
 * Converts column values into the descriptors' types and back into SQL literals: reads go through
 * Assign, which sets current and saved value together, writes through Value(), which first takes
 * over a bound control.
 */
#include "kvotype.h"

#include "fieldvalue.h"

#include "db/sqlliteral.h"
#include "db/storabletext.h"

void TKVOType::SetColumn(const QString &column, const QString &table, bool isKey)
{
    m_columnName = column;
    m_tableName = table;
    m_isKey = isKey;
}

void TKVOString::ReadField(const TODBCField &field)
{
    Assign(FieldText(field));
}

QString TKVOString::SqlValue()
{
    CheckStorableText(Value(), ColumnName());
    return SqlQuoted(Value());
}

void TKVOInteger::ReadField(const TODBCField &field)
{
    Assign(FieldInteger(field));
}

QString TKVOInteger::SqlValue()
{
    return QString::number(Value());
}

qint32 TKVOInteger::controlValue(const TKVOTextControl &control) const
{
    // Runs whenever Value() is called with a control bound, so half-typed text can make a mere
    // read raise EConvertError.
    return IntegerFromText(control.KVOText());
}

void TKVOInteger::showIn(TKVOTextControl &control, const qint32 &value) const
{
    control.SetKVOText(QString::number(value));
}

void TKVODateTime::ReadField(const TODBCField &field)
{
    Assign(FieldDate(field));
}

QString TKVODateTime::SqlValue()
{
    return SqlDateLiteral(Value());
}
