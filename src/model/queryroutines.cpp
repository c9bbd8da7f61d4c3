/*
 * Runs single SQL statements over borrowed pool connections and builds the linking of items on top
 * of them. The Query functions differ only in the work they hand to onPooledStatement, which
 * prepares the statement and gives back what the work returns. AddLink and RemoveLinkRow wrap
 * their write and its journal entries in one JournalledTransaction. LinkExistingItem ties it
 * together: it picks the link table, refuses cycles, adds the row, then notifies with the ancestor
 * path of the parent.
 */
#include "queryroutines.h"

#include "busycursor.h"
#include "columnlimits.h"
#include "fieldvalue.h"
#include "journal.h"
#include "kindmessages.h"
#include "newkey.h"
#include "schemanames.h"
#include "structurequeries.h"
#include "windowmessages.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"
#include "db/odbcstatement.h"
#include "db/sqlliteral.h"
#include "db/storabletext.h"

#include <QSet>

namespace {

const QString kNoConnection = QStringLiteral("Нет соединения с базой данных");

// Runs `work` on a fresh statement over the borrowed connection; the
// statement goes before the connection is given back.
template <class Work>
auto onPooledStatement(const QString &sql, Work work)
{
    TBusyCursor busy;
    TPooledConnection connection(cuDontUse);
    if (!connection)
        throw EODBCFatalError(kNoConnection);
    TODBCStatement statement;
    statement.setODBCConnection(connection.get());
    statement.setUniDirectional(true);
    statement.setCursorType(ctFORWARD_ONLY);
    statement.setConcurrency(ocREAD_ONLY);
    statement.setExecuteMethod(emExecDirect);
    // This only sets the text. The work decides whether to open it, execute it or, as
    // RemoveLinkRow does, replace it later.
    statement.setSQLText(sql);
    return work(statement);
}

} // namespace

// No row and no column both give an empty string, so a caller that needs a number must check the
// conversion, as QueryLinkId does.
QString QueryFirstValue(const QString &sql)
{
    return onPooledStatement(sql, [](TODBCStatement &s) {
        s.Open();
        s.First();
        return s.Eof() || s.FieldCount() == 0 ? QString() : FieldText(*s.Fields(0));
    });
}

QStringList QueryFirstRow(const QString &sql)
{
    return onPooledStatement(sql, [](TODBCStatement &s) {
        s.Open();
        s.First();
        QStringList row;
        if (s.Eof())
            return row;
        for (int i = 0; i < s.FieldCount(); ++i)
            row.append(FieldText(*s.Fields(i)));
        return row;
    });
}

void QueryExecute(const QString &sql)
{
    onPooledStatement(sql, [](TODBCStatement &s) {
        s.ExecSQL();
        return 0;
    });
}

int QueryLinkId(const QString &linkTable, int parentId, int childId)
{
    bool ok = false;
    const int id = QueryFirstValue(Sql::LinkId(linkTable, parentId, childId)).trimmed().toInt(&ok);
    // Zero stands for "no such link": the empty string of a missing row fails the conversion.
    // LinkExists relies on this.
    return ok ? id : 0;
}

TQueryTable QueryRows(const QString &sql)
{
    return onPooledStatement(sql, [](TODBCStatement &s) {
        s.Open();
        TQueryTable table;
        QVariantList names;
        for (int i = 0; i < s.FieldCount(); ++i)
            names.append(s.Fields(i)->Name());
        // Row 0 holds the column names, so data starts at index 1 and a result without rows has
        // size 1. Callers loop from 1 or test for size() > 1.
        table.append(names);
        for (s.First(); !s.Eof(); s.Next()) {
            QVariantList row;
            for (int i = 0; i < s.FieldCount(); ++i) {
                const TODBCField *field = s.Fields(i);
                // NULL becomes an invalid QVariant, whose toInt() is 0; the ancestor searches
                // below skip such a parent through their "> 0" test.
                row.append(field->IsNull() ? QVariant() : field->AsVariant());
            }
            table.append(row);
        }
        return table;
    });
}

// Hands over rows one at a time without collecting them. The callback gets the same statement each
// time, already on the current row, so it must take its values before returning.
void QueryEachRow(const QString &sql, const std::function<void(const TODBCStatement &row)> &onRow)
{
    onPooledStatement(sql, [&](TODBCStatement &s) {
        s.Open();
        for (s.First(); !s.Eof(); s.Next())
            onRow(s);
        return 0;
    });
}

bool LinkExists(const QString &linkTable, int parentId, int childId)
{
    return QueryLinkId(linkTable, parentId, childId) > 0;
}

int AddLink(const QString &linkTable, int parentId, int childId, int position, const QString &zone,
            const QString &quantityText)
{
    QString quantity;
    // The quantity goes into the SQL without quotes, so only text that converts to an integer
    // literal may pass.
    if (!SqlIntegerLiteral(quantityText, quantity))
        ThrowNotInteger(quantityText);
    CheckStorableText(zone, QStringLiteral("zone"));
    if (LinkExists(linkTable, parentId, childId))
        return 0;
    // A position of 0 or less is left out of the column list. Parent 5, child 9, quantity 2 give
    // "(id_parent, id_child, num, zone) VALUES ( 5,9,2," and the zone; position 4 adds the column
    // and ",4".
    const bool withPosition = position > 0;
    QString sql = QStringLiteral("INSERT INTO ") + linkTable + QStringLiteral(" (id_parent, id_child, num,")
                  + (withPosition ? QStringLiteral(" zone, position) VALUES ( ") : QStringLiteral(" zone) VALUES ( "))
                  + QString::number(parentId) + u',' + QString::number(childId) + u',' + quantity + u','
                  + SqlQuoted(zone);
    if (withPosition)
        sql += u',' + QString::number(position);
    sql += u')';
    return onPooledStatement(sql, [&](TODBCStatement &s) {
        // The column limit depends on the connection, so this check waits until one is borrowed,
        // yet still precedes the transaction.
        CheckTextFits(*s.ODBCConnection(), linkTable, QStringLiteral("zone"), zone);
        int linkId = 0;
        JournalledTransaction(*s.ODBCConnection(), [&] {
            // The statement already holds the INSERT; its lines are passed back in so that the
            // helper can extend or follow them to read the key.
            linkId = ExecInsertReadKey(s, s.SQL(), linkTable, QStringLiteral("id"));
            QList<TJournalChange> changes;
            if (linkId > 0)
                changes.append(LinkChange(linkTable, linkId, parentId, childId, Journal::Insert, quantity.toInt(), zone,
                                          position > 0 ? position : 0));
            return changes;
        });
        return linkId;
    });
}

bool RemoveLinkRow(const QString &linkTable, int linkId)
{
    bool removed = false;
    onPooledStatement(QStringLiteral("SELECT id, id_parent, id_child, num, zone, position FROM ") + linkTable
                          + QStringLiteral(" WHERE id = ") + QString::number(linkId),
                      [&](TODBCStatement &s) {
                          // Reading and deleting share one transaction, because the journal entry
                          // needs the row's values and they are gone after the DELETE.
                          JournalledTransaction(*s.ODBCConnection(), [&] {
                              QList<TJournalChange> changes;
                              s.Open();
                              for (s.First(); !s.Eof(); s.Next())
                                  changes.append(LinkRowChange(s, linkTable, Journal::Delete));
                              // The same statement runs the DELETE next, so its cursor is closed
                              // first.
                              s.Close();
                              s.setSQLText(QStringLiteral("DELETE FROM ") + linkTable + QStringLiteral(" WHERE id = ")
                                           + QString::number(linkId));
                              s.ExecSQL();
                              // An id without a row leaves the list empty: nothing is journalled
                              // and the function returns false.
                              removed = !changes.isEmpty();
                              return changes;
                          });
                          return 0;
                      });
    return removed;
}

namespace {

bool inChain(const TPathList &chain, const QString &table, int id)
{
    for (const TPathEntry &entry : chain) {
        if (entry.first == table && entry.second == id)
            return true;
    }
    return false;
}

} // namespace

// Appends to `list` without clearing it. If unit 7 is in unit 3 and unit 3 is in product 1, it
// adds units 7 and 3, then product 1. Kinds other than CE and Izdelie add nothing.
void AncestorChain(const QString &kindTable, int id, TPathList &list)
{
    const QString ce = Schema::TableName(TItemKind::CE);
    const QString izdelie = Schema::TableName(TItemKind::Izdelie);
    if (kindTable == izdelie) {
        list.append({izdelie, id});
        return;
    }
    if (kindTable != ce)
        return;
    TPathList chain{{ce, id}};
    for (;;) {
        const TQueryTable parents = QueryRows(Sql::ParentOf(ce, ce, chain.last().second));
        int next = 0;
        for (qsizetype row = 1; row < parents.size() && next == 0; ++row) {
            const int parent = parents.at(row).value(0).toInt();
            // Takes the first parent not yet in the chain and ignores the others. Each pass
            // therefore adds a new unit, and the loop ends even if the stored links form a ring.
            if (parent > 0 && !inChain(chain, ce, parent))
                next = parent;
        }
        if (next == 0)
            break;
        chain.append({ce, next});
    }
    bool ok = false;
    // The product is looked up only for the topmost unit reached; without one the chain ends at
    // that unit.
    const int product = QueryFirstValue(Sql::ParentOf(izdelie, ce, chain.last().second)).trimmed().toInt(&ok);
    if (ok && product > 0)
        chain.append({izdelie, product});
    list += chain;
}

void CheckLinkCycle(const QString &parentTable, int parentId, const QString &childTable, int childId)
{
    const QString ce = Schema::TableName(TItemKind::CE);
    if (parentTable != ce || childTable != ce)
        return;
    // Climbs from the future parent through all its parents, not just one as AncestorChain does.
    // If unit 3 contains 7, putting 3 under 7 starts at 7, finds parent 3, which is the child, and
    // throws. Linking a unit to itself is caught on the first pass.
    QList<int> pending{parentId};
    QSet<int> visited;
    bool cycle = false;
    while (!pending.isEmpty() && !cycle) {
        const int unit = pending.takeLast();
        if (unit == childId) {
            cycle = true;
            break;
        }
        // A unit reachable by several routes is queried once, which also ends the search on links
        // that already form a ring.
        if (visited.contains(unit))
            continue;
        visited.insert(unit);
        const TQueryTable parents = QueryRows(Sql::ParentOf(ce, ce, unit));
        for (qsizetype row = 1; row < parents.size(); ++row)
            if (const int parent = parents.at(row).value(0).toInt(); parent > 0 && !visited.contains(parent))
                pending.append(parent);
    }
    if (!cycle)
        return;
    const TQueryTable unit = QueryRows(Sql::ItemHeader(ce, childId));
    QString name = QString::number(childId);
    // Without a header row the message falls back to the bare id.
    if (unit.size() > 1)
        name = (unit.at(1).value(1).toString() + u' ' + unit.at(1).value(2).toString()).trimmed();
    throw ELinkCycle((QStringLiteral("Сборочная единица «") + name
                      + QStringLiteral("» не может входить сама в себя, ни прямо, ни через другие узлы. Связь не добавлена."))
                         .toStdString());
}

int LinkExistingItem(const QString &parentTable, int parentId, const QString &childTable, int childId, int position,
                     const QString &zone, const QString &quantityText)
{
    const std::optional<TItemKind> parentKind = Schema::KindFromTableName(parentTable);
    const std::optional<TItemKind> childKind = Schema::KindFromTableName(childTable);
    const QString linkTable = parentKind && childKind ? Schema::LinkTableName(*parentKind, *childKind) : QString();
    // A non-empty name implies that both kinds were found, so *childKind has a value below. A pair
    // of kinds without a link table returns 0 silently.
    if (linkTable.isEmpty())
        return 0;
    // Must come before AddLink, since the exception says that no link was added.
    CheckLinkCycle(parentTable, parentId, childTable, childId);
    const int linkId = AddLink(linkTable, parentId, childId, position, zone, quantityText);
    // An already existing link also ends here with 0, and no one is notified.
    if (linkId <= 0)
        return linkId;
    SendNotification(Msg::LinkUpdated(*childKind), childId);
    TPathList path;
    AncestorChain(parentTable, parentId, path);
    // The pointer refers to a local list and is valid only until this function returns. The list
    // is empty when the parent is neither a unit nor a product, and 0 is sent instead.
    SendNotification(Msg::PathChanged, path.isEmpty() ? 0 : PointerParam(&path));
    return linkId;
}
