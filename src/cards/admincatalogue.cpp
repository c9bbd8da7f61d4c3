#include "admincatalogue.h"

#include "db/odbcstatement.h"

namespace {

QString textOf(const TODBCStatement &statement, const char *column)
{
    const TODBCField *field = statement.FindField(QLatin1String(column));
    return field && !field->IsNull() ? field->AsString() : QString();
}

// Closes the statement when the reading ends, also on an error.
struct TCloseAtEnd
{
    TODBCStatement &statement;
    ~TCloseAtEnd()
    {
        try {
            statement.Close();
        } catch (const EODBCException &) {
            // Nothing is left to read from it either way.
        }
    }
};

} // namespace

QList<TCatalogueTable> ReadCatalogueTables(TODBCStatement &statement)
{
    TCloseAtEnd closing{statement};
    statement.Tables(QString(), QString(), QString(), QStringLiteral("TABLE,VIEW"));
    QList<TCatalogueTable> tables;
    for (statement.First(); !statement.Eof(); statement.Next())
        tables.append({textOf(statement, "TABLE_SCHEM"), textOf(statement, "TABLE_NAME")});
    return tables;
}

QString ColumnNodeText(const TCatalogueColumn &column)
{
    return column.Name + QLatin1Char(' ') + QString::number(column.DataType);
}
