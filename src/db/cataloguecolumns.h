#pragma once

#include <QList>
#include <QString>

#include <optional>

class TODBCConnection;

// What the database catalogue says about the tables and columns of the
// connected data source (SQLTables, SQLColumns). Names are matched without
// regard to letter case: PostgreSQL folds unquoted names to lower case.

struct TCatalogueColumn
{
    QString Name;     // as the catalogue spells it
    int DataType = 0; // DATA_TYPE, the ODBC type number
    int Size = 0;     // COLUMN_SIZE: characters of a text column; 0 when the driver gives none
};

// The table's name as the catalogue spells it; nothing when there is no
// such table or view.
std::optional<QString> CatalogueTableName(TODBCConnection &connection, const QString &table);
// The columns of a table named as the catalogue spells it, of that schema
// (when it is empty: on PostgreSQL the table of the search path, which is
// the one statements reach). Table and schema go to the catalogue as
// escaped patterns, so "_" in them matches only "_".
QList<TCatalogueColumn> CatalogueColumns(TODBCConnection &connection, const QString &catalogueTable,
                                         const QString &schema = QString());
// The column of that name, nothing when there is none.
std::optional<TCatalogueColumn> FindCatalogueColumn(const QList<TCatalogueColumn> &columns, const QString &name);
