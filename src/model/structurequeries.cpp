/*
 * Builds SELECT texts by joining fixed pieces with table names, decimal ids and quoted literals;
 * it runs no query itself. The functions share no state, and each returns one complete statement.
 * Table names and moreColumns are pasted in unquoted, so a caller must pass only names and
 * expressions of the schema there; text typed by a user belongs in SameItem, which quotes it.
 */
#include "structurequeries.h"

#include "db/sqlliteral.h"

namespace Sql {

namespace {

QString number(int value)
{
    return QString::number(value);
}

} // namespace

QString ItemList(const QString &kindTable)
{
    return QStringLiteral("SELECT id,cipher,named,format,FileName,author,description,'") + kindTable
           + QStringLiteral("' as TableName ") + QStringLiteral("FROM ") + kindTable;
}

QString ItemHeader(const QString &kindTable, int id)
{
    QString sql = QStringLiteral("SELECT id,cipher,named,format,FileName,author,'") + kindTable
                  + QStringLiteral("' as TableName ") + QStringLiteral("FROM ") + kindTable;
    // An id of 0 or below adds no WHERE, so the result is the whole table rather than no row.
    if (id >= 1)
        sql += QStringLiteral(" WHERE id = ") + number(id);
    return sql;
}

QString Children(int parentId, const QString &linkTable, const QString &childTable, const QString &moreColumns)
{
    // L is the item row and T the link row. The comma join is held together only by L.id =
    // T.id_child; without it each link of the parent would pair with each item of the child table.
    // moreColumns follows TreeTableName directly, so a non-empty value must bring its own leading
    // comma, and it may use the aliases L and T.
    QString sql = QStringLiteral("SELECT L.id as id, L.cipher, L.named,'") + childTable
                  + QStringLiteral("' as TableName,") + QStringLiteral("T.id as id_tree, T.id_parent, T.id_child, T.num,")
                  + QStringLiteral("L.format, T.zone, T.position, L.description,") + QStringLiteral("'") + linkTable
                  + QStringLiteral("' as TreeTableName") + moreColumns + QStringLiteral(" FROM ") + childTable
                  + QStringLiteral(" L,") + linkTable + QStringLiteral(" T") + QStringLiteral(" WHERE T.id_parent = ")
                  + number(parentId) + QStringLiteral(" AND L.id = T.id_child");
    // A self-link would return the unit as its own child, and a walk that descends through the
    // children would never end.
    if (linkTable == QLatin1String("CE_CE_tree"))
        sql += QStringLiteral(" AND T.id_parent <> T.id_child ");
    return sql;
}

QString ParentOf(const QString &parentTable, const QString &childTable, int childId)
{
    // The link table name is made with the parent first: Izdelie and CE give Izdelie_CE_tree, so
    // swapped arguments name a different table.
    return QStringLiteral("SELECT id_parent FROM ") + parentTable + QLatin1Char('_') + childTable
           + QStringLiteral("_tree") + QStringLiteral(" WHERE id_child = ") + number(childId);
}

QString LinkId(const QString &linkTable, int parentId, int childId)
{
    return QStringLiteral("SELECT id FROM ") + linkTable + QStringLiteral(" WHERE id_parent = ") + number(parentId)
           + QStringLiteral(" AND id_child  = ") + number(childId);
}

QString SameItem(const QString &kindTable, const QString &cipher, const QString &named)
{
    return QStringLiteral("SELECT id FROM ") + kindTable + QStringLiteral(" WHERE cipher = ") + SqlQuoted(cipher)
           + QStringLiteral(" AND named = ") + SqlQuoted(named);
}

QString PeopleList()
{
    // The sort numbers count the selected columns: 2, 3 and 4 are f_name, l_name and s_name.
    // Moving a column in the list changes the order of the people.
    return QStringLiteral("SELECT id, f_name, l_name, s_name, logname FROM Peoples ORDER BY 2,3,4");
}

QString Person(int id)
{
    return QStringLiteral("SELECT id, f_name, l_name, s_name, logname FROM Peoples WHERE id = ") + number(id);
}

QString PersonName(int id)
{
    return QStringLiteral("SELECT f_name + ' '  + l_name + ' ' + s_name FROM Peoples WHERE id = ") + number(id);
}

} // namespace Sql
