#pragma once

#include <QList>
#include <QString>

class TODBCStatement;

// What the administrator window reads from a data source's catalogue: its
// tables and views, and the columns of one of them with their ODBC type
// numbers. Read-only.

struct TCatalogueTable
{
    QString Schema; // TABLE_SCHEM; empty when the driver has no schemas
    QString Name;   // TABLE_NAME
};

struct TCatalogueColumnType
{
    QString Name; // COLUMN_NAME
    int DataType = 0; // DATA_TYPE
};

// The tables and views (types "TABLE,VIEW", any catalogue, schema and name)
// through the statement, in the driver's order; the statement is closed
// afterwards.
QList<TCatalogueTable> ReadCatalogueTables(TODBCStatement &statement);

// The columns of exactly that table of exactly that schema: both are passed
// as escaped patterns, and rows of other tables that a driver still returns
// are left out. The statement is closed afterwards.
QList<TCatalogueColumnType> ReadCatalogueColumns(TODBCStatement &statement, const TCatalogueTable &table);

// The text of a column node: the name, a blank and the type number.
QString ColumnNodeText(const TCatalogueColumnType &column);
