#pragma once

#include <QString>

// The SQL texts that read the product structure, each one line. Ids are
// written as decimal numbers; user text enters only as quoted literals.
namespace Sql {

// Every item of kind T with the column TableName = T.
QString ItemList(const QString &kindTable);
// The same without the note; " WHERE id = " + id when the id is 1 or more.
QString ItemHeader(const QString &kindTable, int id);
// The children of parent P through link table L, child kind C, with the
// link columns (id_tree, id_parent, id_child, num, zone, position) and
// TreeTableName, then `moreColumns` (", expression AS name", ...). A row of
// CE_CE_tree that links a unit to itself is left out.
QString Children(int parentId, const QString &linkTable, const QString &childTable,
                 const QString &moreColumns = QString());
// id_parent of the rows of P_C_tree that contain the child X.
QString ParentOf(const QString &parentTable, const QString &childTable, int childId);
// id of the link rows between parent and child.
QString LinkId(const QString &linkTable, int parentId, int childId);
// id of the items of the kind with this cipher and this name.
QString SameItem(const QString &kindTable, const QString &cipher, const QString &named);

// People, by surname, first name and patronymic.
QString PeopleList();
QString Person(int id);
// f_name, a blank, l_name, a blank, s_name.
QString PersonName(int id);

} // namespace Sql
