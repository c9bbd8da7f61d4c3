#pragma once

#include "db/cataloguecolumns.h"

#include <QList>
#include <QString>

class TODBCStatement;

// What the administrator window reads from a data source's catalogue: its
// tables and views; a table's columns come from CatalogueColumns with the
// table's own schema. Read-only.

struct TCatalogueTable
{
    QString Schema; // TABLE_SCHEM; empty when the driver has no schemas
    QString Name;   // TABLE_NAME
};

// The tables and views (types "TABLE,VIEW", any catalogue, schema and name)
// through the statement, in the driver's order; the statement is closed
// afterwards.
QList<TCatalogueTable> ReadCatalogueTables(TODBCStatement &statement);

// The text of a column node: the name, a blank and the type number.
QString ColumnNodeText(const TCatalogueColumn &column);
