/*
 * Loads a stored query description from the vqb_ tables into a TQBQuery and has it turned into SQL
 * lines. Build() opens the connection, Read() collects the description over it, and
 * BuildQBuilderSql() then works from that description alone. Read() has to find the query by name
 * first, because its id selects the objects, fields and conditions, while the id of each object
 * selects its columns and links. Row order matters to the generator, so the ORDER BY clauses below
 * affect the resulting SQL and not just its looks.
 */
#include "qbilderdm.h"

#include "docerror.h"

#include "db/driverconnection.h"
#include "db/odbcfield.h"
#include "db/odbcquery.h"

namespace {

// The reading queries, ordered so that the batch never depends on the order
// in which a database happens to return rows.
const QStringList kQueryByName = {
    QStringLiteral("SELECT id_vqb_query, vqb_query_type FROM vqb_query"),
    QStringLiteral("WHERE vqb_query_name = @vqb_query_name"),
};
// The object with the lowest id comes first, and the first object becomes the FROM table from
// which the joins are walked out.
const QStringList kObjects = {
    QStringLiteral("SELECT vqb_object.vqb_table_name, vqb_object.id_vqb_object, vqb_object.vqb_select"),
    QStringLiteral("FROM vqb_query_object INNER JOIN"),
    QStringLiteral("    vqb_object ON vqb_query_object.id_vqb_object = vqb_object.id_vqb_object"),
    QStringLiteral("WHERE (vqb_query_object.id_vqb_query = @id_vqb_query)"),
    QStringLiteral("ORDER BY vqb_object.id_vqb_object"),
};
// One row per column of an object; their order here is the column order of the CREATE TABLE
// statement.
const QStringList kColumns = {
    QStringLiteral("SELECT vqb_field.vqb_field_name, vqb_field.id_vqb_field,"),
    QStringLiteral("    vqb_field.vqb_column_name, vqb_field.id_vqb_field_link,"),
    QStringLiteral("    vqb_datatype.vqb_datatype_sql, vqb_field.vqb_datatype_length"),
    QStringLiteral("FROM vqb_field INNER JOIN"),
    QStringLiteral("    vqb_datatype ON vqb_field.id_vqb_datatype = vqb_datatype.id_vqb_datatype"),
    QStringLiteral("WHERE (vqb_field.id_vqb_object = @id_vqb_object)"),
    QStringLiteral("ORDER BY vqb_field.id_vqb_field"),
};
// Brings the table name along with the column because the SQL refers to a field as #table.column.
// Conditions also look their fields up among these rows, by id_vqb_field.
const QStringList kFields = {
    QStringLiteral("SELECT vqb_field.vqb_column_name, vqb_query_field.field_out, vqb_query_field.field_sort, "),
    QStringLiteral("    vqb_query_field.id_vqb_field, vqb_object.vqb_table_name"),
    QStringLiteral("FROM vqb_query_field INNER JOIN"),
    QStringLiteral("    vqb_field ON vqb_query_field.id_vqb_field = vqb_field.id_vqb_field INNER JOIN"),
    QStringLiteral("    vqb_object ON vqb_field.id_vqb_object = vqb_object.id_vqb_object"),
    QStringLiteral("WHERE (vqb_query_field.id_vqb_query =  @id_vqb_query)"),
    QStringLiteral("ORDER BY vqb_query_field.id_vqb_field"),
};
// vqb_field is joined twice: under its own name for the primary end of the link and as vqb_field1
// for the foreign end. The filter is on the foreign end only, so a link between two objects of the
// query comes up with its foreign object and not a second time with its primary one.
const QStringList kLinks = {
    QStringLiteral("SELECT vqb_link.primary_all, vqb_link.foreign_all, vqb_link.id_vqb_field_primary,"),
    QStringLiteral("       vqb_link.id_vqb_field_foreign,"),
    QStringLiteral("       vqb_field.id_vqb_object AS id_vqb_object_primary, vqb_field1.vqb_column_name,"),
    QStringLiteral("       vqb_field.vqb_column_name AS vqb_column_name_primary"),
    QStringLiteral("FROM vqb_link INNER JOIN"),
    QStringLiteral("     vqb_field ON vqb_link.id_vqb_field_primary = vqb_field.id_vqb_field INNER JOIN"),
    QStringLiteral("     vqb_field vqb_field1 ON vqb_link.id_vqb_field_foreign = vqb_field1.id_vqb_field"),
    QStringLiteral("WHERE (vqb_field1.id_vqb_object = @id_vqb_object)"),
    QStringLiteral("ORDER BY vqb_link.id_vqb_field_primary, vqb_link.id_vqb_field_foreign"),
};
// The groups and lines join in parentheses, which every server reads.
const QStringList kConditions = {
    QStringLiteral("SELECT vqb_oper_ver_list.id_vqb_oper_ver_list, vqb_oper_hor_list.id_vqb_oper_hor_list, "
                   "vqb_query_oper.id_vqb_field, "),
    QStringLiteral("    vqb_query_oper.id_vqb_field_right, vqb_query_oper.vqb_field_right, vqb_oper.vqb_oper_sql, "),
    QStringLiteral("    vqb_field.id_vqb_datatype"),
    QStringLiteral("FROM vqb_oper INNER JOIN"),
    QStringLiteral("    vqb_query_oper ON vqb_oper.id_vqb_oper = vqb_query_oper.id_vqb_oper INNER JOIN"),
    QStringLiteral("    vqb_field ON vqb_query_oper.id_vqb_field = vqb_field.id_vqb_field LEFT OUTER JOIN"),
    QStringLiteral("    (vqb_oper_ver_list INNER JOIN"),
    QStringLiteral("    vqb_oper_hor_list ON vqb_oper_ver_list.id_vqb_oper_ver_list = "
                   "vqb_oper_hor_list.id_vqb_oper_ver_list) ON "),
    QStringLiteral("    vqb_query_oper.id_vqb_oper_hor_list = vqb_oper_hor_list.id_vqb_oper_hor_list"),
    QStringLiteral("WHERE (vqb_oper_ver_list.id_vqb_query = @id_vqb_query)"),
    QStringLiteral("ORDER BY vqb_oper_ver_list.id_vqb_oper_ver_list, vqb_oper_hor_list.id_vqb_oper_hor_list"),
};

// Ties one reading query to a connection and gives typed access to the current row. Variables must
// be set through with() before the first next(), since there is no separate step that runs the
// query. The column getters are meant for use after next() has returned true.
class TReader
{
public:
    TReader(TODBCConnection &connection, const QStringList &sql)
    {
        m_query.setODBCConnection(&connection);
        m_query.setQuery(sql);
    }

    TReader &with(const QString &name, int id)
    {
        m_query.SetVariable(name, QString::number(id), false);
        return *this;
    }
    TReader &with(const QString &name, const QString &text)
    {
        m_query.SetVariable(name, text, true);
        return *this;
    }
    bool next() { return m_query.Fetch(); }
    QString text(const char *column) const { return field(column)->AsString(); }
    // A null becomes 0, which suits flags, lengths and sort positions. Where null and 0 mean
    // different things, ask isNull() first.
    int number(const char *column) const { return field(column)->IsNull() ? 0 : field(column)->AsInteger(); }
    bool isNull(const char *column) const { return field(column)->IsNull(); }

private:
    TODBCField *field(const char *column) const { return m_query.FieldByName(QString::fromLatin1(column)); }

    TODBCQuery m_query;
};

} // namespace

TQBQuery TQBilderDM::Read(const QString &name, TODBCConnection &connection)
{
    TQBQuery query;
    TReader byName(connection, kQueryByName);
    byName.with(QStringLiteral("@vqb_query_name"), name);
    // Without a row there is no id to select the rest by, so the error is raised before the other
    // queries run.
    if (!byName.next())
        throw EDocError(QStringLiteral("Построитель запросов: нет запроса \"%1\"").arg(name));
    query.id = byName.number("id_vqb_query");
    query.type = byName.number("vqb_query_type");

    TReader objects(connection, kObjects);
    objects.with(QStringLiteral("@id_vqb_query"), query.id);
    // The columns start out empty and are filled in the next loop, once the list of objects is
    // complete.
    while (objects.next())
        query.objects.append({objects.number("id_vqb_object"), objects.text("vqb_table_name"),
                              objects.text("vqb_select"), {}});

    // The loop holds references into query.objects, so nothing may be appended to that list inside
    // it. Columns go to the object itself, while links are collected for the whole query.
    for (TQBObject &object : query.objects) {
        TReader columns(connection, kColumns);
        columns.with(QStringLiteral("@id_vqb_object"), object.id);
        while (columns.next())
            object.columns.append({columns.number("id_vqb_field"), columns.text("vqb_column_name"),
                                   columns.text("vqb_datatype_sql"), columns.number("vqb_datatype_length")});

        TReader links(connection, kLinks);
        links.with(QStringLiteral("@id_vqb_object"), object.id);
        // The foreign end is the current object. The primary end may be an object that is not part
        // of this query; joinLines() skips such links.
        while (links.next())
            query.links.append({links.number("primary_all") == 1, links.number("foreign_all") == 1,
                                links.number("id_vqb_object_primary"), links.text("vqb_column_name_primary"),
                                object.id, links.text("vqb_column_name")});
    }

    TReader fields(connection, kFields);
    fields.with(QStringLiteral("@id_vqb_query"), query.id);
    // Only the value 1 marks a field for output. A null field_sort becomes 0, which leaves the
    // field out of the sorting because positions count from 1.
    while (fields.next())
        query.fields.append({fields.number("id_vqb_field"), fields.text("vqb_column_name"),
                             fields.number("field_out") == 1, fields.number("field_sort"),
                             fields.text("vqb_table_name")});

    TReader conditions(connection, kConditions);
    conditions.with(QStringLiteral("@id_vqb_query"), query.id);
    // Rows arrive sorted by group, and conditionLines() relies on that: it starts a new group
    // whenever groupId differs from the previous row.
    while (conditions.next()) {
        TQBCondition c;
        c.groupId = conditions.number("id_vqb_oper_ver_list");
        c.leftFieldId = conditions.number("id_vqb_field");
        // number() would turn a null into field id 0, and the condition would then compare with a
        // field instead of the constant. Leaving rightFieldId unset is what selects rightText.
        if (!conditions.isNull("id_vqb_field_right"))
            c.rightFieldId = conditions.number("id_vqb_field_right");
        c.rightText = conditions.text("vqb_field_right");
        c.operatorSql = conditions.text("vqb_oper_sql");
        // Decides whether the constant on the right is written in quotes, so it is the type of the
        // left field that counts.
        c.leftTypeId = conditions.number("id_vqb_datatype");
        query.conditions.append(c);
    }
    return query;
}

// The connection must be open before Read() runs its queries. It is a local object, so it also
// goes away when Read() or the generator raises an error.
QStringList TQBilderDM::Build(const QString &name, const QString &connectionString)
{
    TDriverConnection own(connectionString);
    own->Connect();
    return BuildQBuilderSql(Read(name, own.connection));
}
