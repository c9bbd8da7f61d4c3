#include "cataloguecolumns.h"

#include "cataloguepattern.h"
#include "odbcfield.h"
#include "odbcstatement.h"


namespace {

QString fieldText(const TODBCStatement &statement, const QString &name)
{
    const TODBCField *field = statement.FindField(name);
    return field && !field->IsNull() ? field->AsString() : QString();
}

int fieldInteger(const TODBCStatement &statement, const QString &name)
{
    return fieldText(statement, name).trimmed().toInt();
}

} // namespace

std::optional<QString> CatalogueTableName(TODBCConnection &connection, const QString &table)
{
    if (table.isEmpty())
        return std::nullopt;
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.Tables(QString(), QString(), QString(), QStringLiteral("TABLE,VIEW"));
    std::optional<QString> found;
    for (statement.First(); !statement.Eof(); statement.Next()) {
        const QString name = fieldText(statement, QStringLiteral("TABLE_NAME"));
        if (name == table)
            return name;
        if (!found && name.compare(table, Qt::CaseInsensitive) == 0)
            found = name;
    }
    return found;
}

QList<TCatalogueColumn> CatalogueColumns(TODBCConnection &connection, const QString &catalogueTable,
                                         const QString &schema)
{
    QList<TCatalogueColumn> columns;
    const QString escape = SearchPatternEscape(connection);
    TODBCStatement statement;
    statement.setODBCConnection(&connection);
    statement.Columns(QString(), ExactCataloguePattern(schema, escape), ExactCataloguePattern(catalogueTable, escape),
                      QString());
    for (statement.First(); !statement.Eof(); statement.Next()) {
        // A driver that ignores the escape still reaches tables whose names only look alike.
        if (fieldText(statement, QStringLiteral("TABLE_NAME")) != catalogueTable)
            continue;
        if (!schema.isEmpty() && fieldText(statement, QStringLiteral("TABLE_SCHEM")) != schema)
            continue;
        columns.append({fieldText(statement, QStringLiteral("COLUMN_NAME")),
                        fieldInteger(statement, QStringLiteral("DATA_TYPE")),
                        fieldInteger(statement, QStringLiteral("COLUMN_SIZE"))});
    }
    return columns;
}

std::optional<TCatalogueColumn> FindCatalogueColumn(const QList<TCatalogueColumn> &columns, const QString &name)
{
    std::optional<TCatalogueColumn> found;
    for (const TCatalogueColumn &column : columns) {
        if (column.Name == name)
            return column;
        if (!found && column.Name.compare(name, Qt::CaseInsensitive) == 0)
            found = column;
    }
    return found;
}
