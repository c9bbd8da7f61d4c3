#include "admincatalogue.h"

#include "db/cataloguepattern.h"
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

QList<TCatalogueColumnType> ReadCatalogueColumns(TODBCStatement &statement, const TCatalogueTable &table)
{
    TCloseAtEnd closing{statement};
    const QString escape = SearchPatternEscape(*statement.ODBCConnection());
    statement.Columns(QString(), ExactCataloguePattern(table.Schema, escape), ExactCataloguePattern(table.Name, escape),
                      QStringLiteral("%"));
    QList<TCatalogueColumnType> columns;
    for (statement.First(); !statement.Eof(); statement.Next()) {
        if (textOf(statement, "TABLE_NAME") != table.Name || textOf(statement, "TABLE_SCHEM") != table.Schema)
            continue;
        const TODBCField *type = statement.FindField(QStringLiteral("DATA_TYPE"));
        columns.append({textOf(statement, "COLUMN_NAME"), type ? type->AsInteger() : 0});
    }
    return columns;
}

QString ColumnNodeText(const TCatalogueColumnType &column)
{
    return column.Name + QLatin1Char(' ') + QString::number(column.DataType);
}
