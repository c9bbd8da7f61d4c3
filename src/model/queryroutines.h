#pragma once

#include "pathlist.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

class TODBCStatement;

// Short reads and writes of one statement each. Every routine borrows the
// pooled connection with key 0, runs its text forward-only and read-only
// with direct execution under the busy cursor, and gives the connection
// back afterwards, also when the statement fails (the ODBC error is raised
// to the caller then). EODBCFatalError when no connection can be opened.

// The first column of the first row as text; empty without a row or for NULL.
QString QueryFirstValue(const QString &sql);
// Every column of the first row as text (a NULL column as an empty text);
// empty without a row. No character of the data can move a column.
QStringList QueryFirstRow(const QString &sql);
// A statement that returns no rows.
void QueryExecute(const QString &sql);
// The id of a link row between parent and child; 0 when there is none.
int QueryLinkId(const QString &linkTable, int parentId, int childId);

// Row 0: the column names; rows 1 onward: the values (NULL stays a null QVariant).
using TQueryTable = QList<QVariantList>;
TQueryTable QueryRows(const QString &sql);
// Calls `onRow` with the statement on each row of the result, in order.
void QueryEachRow(const QString &sql, const std::function<void(const TODBCStatement &row)> &onRow);

// ---- link operations ----

// A link row joins the parent to the child (the forward pair exists).
bool LinkExists(const QString &linkTable, int parentId, int childId);

// Inserts the link row unless the parent already holds the child, and
// returns its id read back on the same connection (0 when nothing was
// inserted). A position of 0 or below is not written. The quantity text must
// be a whole number: EConvertError otherwise, before anything is written.
int AddLink(const QString &linkTable, int parentId, int childId, int position, const QString &zone,
            const QString &quantityText);

// Deletes one link row by its id ("DELETE FROM " + link table + " WHERE id
// = " + id), journalled in the same transaction; false when there was none.
bool RemoveLinkRow(const QString &linkTable, int linkId);

// A link that would make an assembly unit contain itself, directly or
// through other units; refused before anything is written.
class ELinkCycle : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raises ELinkCycle, with a message naming the unit, when putting the child
// into the parent would close a cycle: the child is an assembly unit and
// the parent is that unit or lies inside it (every parent of every level is
// followed, each unit once).
void CheckLinkCycle(const QString &parentTable, int parentId, const QString &childTable, int childId);

// Puts an existing item into a parent, as a drop onto the tree does:
// refuses a cycle (ELinkCycle), adds the link row (AddLink) and, when one
// was added, announces it: the child kind's link notification, then 0x0432
// with the parent and its ancestors. Returns the new link id, 0 when the
// parent held the child already.
int LinkExistingItem(const QString &parentTable, int parentId, const QString &childTable, int childId, int position,
                     const QString &zone, const QString &quantityText);

// Appends the ancestors of an item, lowest level first: for an assembly
// unit ("CE", id) and its parents through CE_CE_tree, then the product that
// holds the topmost unit reached; for a product ("Izdelie", id), so that the
// windows of that product hear the change. At each level the first parent
// not yet in the chain is followed, so a cycle or a self-link ends the walk.
// Other kinds add nothing.
void AncestorChain(const QString &kindTable, int id, TPathList &list);
