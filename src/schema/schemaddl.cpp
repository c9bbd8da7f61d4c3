/*
 * Holds the table definitions of the schema as data and turns them into SQL for SQLite or
 * PostgreSQL. buildTables() assembles the list once from the names in Schema and the fixed vqb_
 * tables; SchemaTables() keeps it, and the create, drop and lookup functions walk it in the same
 * order. The backends differ only in the key column type and in the query that lists existing
 * tables. Nothing here touches a database: callers get strings and run them in the order given.
 */
#include "schemaddl.h"

#include "db/sqlliteral.h"
#include "model/peoples.h"
#include "model/schemanames.h"

#include <QSet>

namespace {

TColumnDef col(QStringView name, TColumnType type)
{
    return {name.toString(), type};
}

// The order built here is the order of creation, of dropping and of the names in messages. No
// table declares a foreign key, so the order is free of dependencies.
QList<TTableDef> buildTables()
{
    using T = TColumnType;
    namespace C = Schema::Col;
    QList<TTableDef> tables;

    for (TItemKind kind : Schema::AllKinds()) {
        TTableDef table{Schema::TableName(kind), {}, {C::cipher.toString()}};
        for (const QString &name : Schema::ItemColumns(kind)) {
            // Text is the fallback: a column newly added to ItemColumns becomes VARCHAR(255)
            // unless it is named in the chain below.
            T type = T::Text;
            if (name == C::id)
                type = T::Key;
            else if (name == C::fdate)
                type = T::Date;
            else if (name == C::FileName || name == C::description)
                type = T::Note;
            else if (name == C::author || name == C::auditor || name == C::checker || name == C::supervisor
                     || name == C::pages || name == C::isClosed)
                type = T::Integer;
            table.columns.append({name, type});
        }
        tables.append(table);
    }

    // Structures of many thousand links are walked by parent and by child.
    for (const QString &link : Schema::LinkTableNames()) {
        // The count defaults to 1, while the two ends of a link have no default and stay NULL if
        // an insert omits them.
        tables.append({link,
                       {col(C::id, T::Key), col(C::id_parent, T::Ref), col(C::id_child, T::Ref), col(C::num, T::Count),
                        col(C::zone, T::Text), col(C::position, T::Integer)},
                       {C::id_parent.toString(), C::id_child.toString()}});
    }

    tables.append({Schema::Peoples.toString(),
                   {col(C::id, T::Key), col(C::f_name, T::Text), col(C::l_name, T::Text), col(C::s_name, T::Text),
                    col(C::logname, T::Text)},
                   {}});
    tables.append({Schema::Type_blank.toString(), {col(C::id, T::Key), col(C::named, T::Text)}, {}});
    // Has no key column, so the database does not reject duplicate rows here.
    tables.append({Schema::storage.toString(), {col(C::rus_name, T::Text), col(C::eng_name, T::Text)}, {}});

    // The query builder's tables are filled from outside the program.
    const auto vqb = [&](QStringView name, QList<TColumnDef> columns) {
        // These tables get no indexes. On SQLite the first call below ends up as CREATE TABLE
        // vqb_query (id_vqb_query INTEGER PRIMARY KEY AUTOINCREMENT, vqb_query_name VARCHAR(255),
        // vqb_query_type INTEGER).
        tables.append({name.toString(), std::move(columns), {}});
    };
    vqb(u"vqb_query", {col(u"id_vqb_query", T::Key), col(u"vqb_query_name", T::Name), col(u"vqb_query_type", T::Ref)});
    vqb(u"vqb_object", {col(u"id_vqb_object", T::Key), col(u"vqb_table_name", T::Name),
                        col(u"vqb_select", T::LongText), col(u"vqb_object_name", T::Name)});
    // Pairs a query with an object by two plain references; neither column is unique, so the same
    // pair can be stored twice.
    vqb(u"vqb_query_object", {col(u"id_vqb_query", T::Ref), col(u"id_vqb_object", T::Ref)});
    vqb(u"vqb_field", {col(u"id_vqb_field", T::Key), col(u"id_vqb_object", T::Ref), col(u"vqb_field_name", T::Name),
                       col(u"vqb_column_name", T::Name), col(u"id_vqb_field_link", T::Ref),
                       col(u"id_vqb_datatype", T::Ref), col(u"vqb_datatype_length", T::Ref)});
    vqb(u"vqb_datatype", {col(u"id_vqb_datatype", T::Key), col(u"vqb_datatype_sql", T::Name)});
    vqb(u"vqb_query_field", {col(u"id_vqb_query", T::Ref), col(u"id_vqb_field", T::Ref), col(u"field_out", T::Ref),
                             col(u"field_sort", T::Ref)});
    vqb(u"vqb_link", {col(u"id_vqb_field_primary", T::Ref), col(u"id_vqb_field_foreign", T::Ref),
                      col(u"primary_all", T::Ref), col(u"foreign_all", T::Ref)});
    vqb(u"vqb_oper_ver_list", {col(u"id_vqb_oper_ver_list", T::Key), col(u"id_vqb_query", T::Ref)});
    vqb(u"vqb_oper_hor_list", {col(u"id_vqb_oper_hor_list", T::Key), col(u"id_vqb_oper_ver_list", T::Ref)});
    vqb(u"vqb_query_oper", {col(u"id_vqb_oper_hor_list", T::Ref), col(u"id_vqb_field", T::Ref),
                            col(u"id_vqb_oper", T::Ref), col(u"id_vqb_field_right", T::Ref),
                            col(u"vqb_field_right", T::Name)});
    vqb(u"vqb_oper", {col(u"id_vqb_oper", T::Key), col(u"vqb_oper_sql", T::Name)});
    vqb(u"vqb_variable", {col(u"id_vqb_variable", T::Key), col(u"vqb_variable_name", T::Name),
                          col(u"id_vqb_object", T::Ref), col(u"id_vqb_datatype", T::Ref)});
    vqb(u"vqb_query_variable", {col(u"id_vqb_query_variable", T::Key), col(u"vqb_query_variable_name", T::Name),
                                col(u"id_vqb_query", T::Ref), col(u"id_vqb_datatype", T::Ref)});
    return tables;
}

} // namespace

QString BackendName(TDbBackend backend)
{
    return backend == TDbBackend::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// Built on the first call, which C++ guards against concurrent threads, and kept until the program
// ends, so callers may hold on to the reference.
const QList<TTableDef> &SchemaTables()
{
    static const QList<TTableDef> tables = buildTables();
    return tables;
}

QStringList SchemaTableNames()
{
    QStringList names;
    for (const TTableDef &table : SchemaTables())
        names.append(table.name);
    return names;
}

// Besides the width, the types differ in what an omitted value becomes: Integer gives 0, Count 1,
// Text and Note an empty string, while Ref, Name, LongText and Date stay NULL.
QString ColumnSqlType(TColumnType type, TDbBackend backend)
{
    // psqlODBC and the SQLite driver both report VARCHAR above 255 as long
    // varchar, bound with a fixed number of bytes per row (4096 by default,
    // enough for 1,024 characters of any script).
    switch (type) {
    case TColumnType::Key:
        // SQLite accepts AUTOINCREMENT only in exactly this form and then does not reuse the keys
        // of deleted rows. On PostgreSQL, BY DEFAULT allows an INSERT to give its own key, as the
        // demo rows do; ALWAYS would reject it.
        return backend == TDbBackend::SQLite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                             : QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case TColumnType::Integer: return QStringLiteral("INTEGER DEFAULT 0");
    case TColumnType::Count: return QStringLiteral("INTEGER DEFAULT 1");
    case TColumnType::Ref: return QStringLiteral("INTEGER");
    case TColumnType::Text: return QStringLiteral("VARCHAR(255) DEFAULT ''");
    case TColumnType::Name: return QStringLiteral("VARCHAR(255)");
    // 1,024 characters of up to 4 bytes each make 4,096 bytes, just the buffer size named above; a
    // wider column could be cut off with default settings.
    case TColumnType::Note: return QStringLiteral("VARCHAR(1024) DEFAULT ''");
    case TColumnType::LongText: return QStringLiteral("VARCHAR(4000)");
    case TColumnType::Date: return QStringLiteral("DATE");
    }
    // Reached only with a value outside the enumeration. Without a default label in the switch,
    // compilers can warn when a new type has no case.
    return {};
}

// For an empty schema only: CREATE TABLE has no IF NOT EXISTS, so a leftover table makes the run
// fail. Callers drop the old tables first.
QStringList CreateSchemaStatements(TDbBackend backend)
{
    QStringList out;
    QStringList indexes;
    for (const TTableDef &table : SchemaTables()) {
        QStringList columns;
        for (const TColumnDef &column : table.columns)
            columns.append(column.name + u' ' + ColumnSqlType(column.type, backend));
        out.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QLatin1String(", "))));
        // arg() replaces both uses of each marker, so table t with column c gives "CREATE INDEX
        // ix_t_c ON t (c)". The table name in the index name keeps it unique across the schema.
        for (const QString &column : table.indexed)
            indexes.append(QStringLiteral("CREATE INDEX ix_%1_%2 ON %1 (%2)").arg(table.name, column));
    }
    // Person 1 is "nobody": the signers left empty are stored as 1.
    out.append(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (%6, '', '', '')")
                   .arg(Schema::Peoples, Schema::Col::f_name, Schema::Col::l_name, Schema::Col::s_name,
                        Schema::Col::logname, SqlQuoted(kNoPersonSurname)));
    // The insert names no key, so the new table's generator assigns 1; it has to stay the first
    // row written to that table. The indexes come last, after all their tables.
    return out + indexes;
}

// IF EXISTS lets a partly present schema be dropped as well. The indexes disappear with their
// tables and need no statements.
QStringList DropSchemaStatements()
{
    QStringList out;
    for (const TTableDef &table : SchemaTables())
        out.append(QStringLiteral("DROP TABLE IF EXISTS ") + table.name);
    return out;
}

// The alias gives both backends the same column name for the reader. On PostgreSQL only the
// current schema is searched, which is where unqualified CREATE TABLE statements put their tables.
QString ExistingTablesQuery(TDbBackend backend)
{
    if (backend == TDbBackend::SQLite)
        return QStringLiteral("SELECT name AS table_name FROM sqlite_master WHERE type = 'table'");
    return QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()");
}

// Names are compared in lower case because PostgreSQL folds unquoted identifiers. The result keeps
// the spelling and order of the schema: "VQB_QUERY" in the input comes back as "vqb_query", and
// tables of other programs are ignored.
QStringList SchemaTablesAmong(const QStringList &existing)
{
    QSet<QString> present;
    for (const QString &name : existing)
        present.insert(name.toLower());
    QStringList out;
    for (const QString &name : SchemaTableNames()) {
        if (present.contains(name.toLower()))
            out.append(name);
    }
    return out;
}
