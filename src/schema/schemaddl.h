#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The DDL of the whole schema: item, link, people and dictionary tables and
// the query-builder tables, for the two databases the program supports.

enum class TDbBackend { SQLite, PostgreSQL };

QString BackendName(TDbBackend backend);

enum class TColumnType {
    Key,      // generated integer key, never reused
    Integer,  // integer, 0 by default
    Count,    // integer, 1 by default (link quantity)
    Ref,      // integer without default (ids of the query builder, link ends)
    Text,     // VARCHAR(255), '' by default
    Name,     // VARCHAR(255) without default
    Note,     // VARCHAR(1024), '' by default: drawing paths and notes
    LongText, // VARCHAR(4000): SQL texts of the query builder
    Date,
};

struct TColumnDef
{
    QString name;
    TColumnType type;
};

struct TTableDef
{
    QString name;
    QList<TColumnDef> columns;
    // Columns that get an index of their own.
    QStringList indexed;
};

// Every table, in creation order: items, links, Peoples, Type_blank,
// storage, then the vqb_ tables.
const QList<TTableDef> &SchemaTables();
QStringList SchemaTableNames();

QString ColumnSqlType(TColumnType type, TDbBackend backend);

// The tables and indexes, and person 1, the placeholder "—" for no signer.
QStringList CreateSchemaStatements(TDbBackend backend);
// DROP TABLE IF EXISTS for every schema table (indexes go with them).
QStringList DropSchemaStatements();
// One column "table_name": the tables of the database (current schema).
QString ExistingTablesQuery(TDbBackend backend);
// The schema tables among the given names, compared without regard to case
// (PostgreSQL keeps unquoted names in lower case); in schema order.
QStringList SchemaTablesAmong(const QStringList &existing);
