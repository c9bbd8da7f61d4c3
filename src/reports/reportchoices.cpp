/*
 * Fills a choice list and decides which entry it starts on. ReadChoiceRows runs the statement from
 * ChoiceListSql with the values from ChoiceListValues, and PickChoice then works on the rows
 * alone, without the database. Separately, NodeOwner and NodePart turn a tree node into the kind
 * and id a window starts with, of which the id can serve as the preferred one.
 */
#include "reportchoices.h"

#include "entrycount.h"

#include "model/fieldvalue.h"

#include "db/odbcstatement.h"

QString ChoiceListSql(TItemKind kind, bool filtered)
{
    const bool markingFirst = kind == TItemKind::Standartes || kind == TItemKind::Materiales;
    QString sql = QStringLiteral("SELECT ")
                  + (markingFirst ? QStringLiteral("named + ' ' + cipher") : QStringLiteral("cipher + ' ' + named"))
                  + QStringLiteral(", id FROM ") + Schema::TableName(kind);
    // Two markers, so ChoiceListValues must return exactly two values; ReadChoiceRows decides both
    // by the same test for an empty filter.
    if (filtered)
        sql += QStringLiteral(" WHERE cipher LIKE ? OR named LIKE ?");
    return sql + QStringLiteral(" ORDER BY 1");
}

QVariantList ChoiceListValues(const QString &filter)
{
    const QString pattern = u'%' + filter + u'%';
    return {pattern, pattern};
}

QList<TChoiceRow> ReadChoiceRows(TODBCConnection &connection, TItemKind kind, const QString &filter)
{
    TODBCStatement statement;
    statement.OpenQuery(ChoiceListSql(kind, !filter.isEmpty()), &connection,
                        filter.isEmpty() ? QVariantList() : ChoiceListValues(filter));
    QList<TChoiceRow> rows;
    while (statement.FetchRow())
        rows.append({FieldText(*statement.Fields(0)), FieldInteger(*statement.Fields(1))});
    return rows;
}

TChoicePick PickChoice(const QList<TChoiceRow> &rows, const QString &filter, int preferredId)
{
    TChoicePick pick;
    if (rows.isEmpty())
        return pick;
    // Gives an index into rows, not into the list passed; an id of 0 or less means no preference.
    const auto preferred = [&](const QList<int> &among) {
        for (int i : among)
            if (preferredId > 0 && rows[i].Id == preferredId)
                return i;
        return -1;
    };
    QList<int> all, beginning;
    const QString wanted = filter.trimmed();
    for (int i = 0; i < rows.size(); ++i) {
        all.append(i);
        if (!wanted.isEmpty() && rows[i].Text.startsWith(wanted, Qt::CaseInsensitive))
            beginning.append(i);
    }
    // With "12-1" and "12-2" beginning with the filter "12", the first is taken and Ask set; if
    // "12-2" is preferred, it is taken without asking.
    if (!beginning.isEmpty()) {
        // What the user typed decides; the preferred entry only among what it leaves.
        const int chosen = preferred(beginning);
        pick.Index = chosen >= 0 ? chosen : beginning.first();
        pick.Ask = chosen < 0 && beginning.size() > 1;
        return pick;
    }
    const int chosen = preferred(all);
    pick.Index = chosen >= 0 ? chosen : 0;
    pick.Ask = chosen < 0 && !wanted.isEmpty() && rows.size() > 1;
    return pick;
}

std::optional<TChoiceItem> NodeOwner(const TIzdNode &node)
{
    if (const std::optional<TItemKind> kind = Schema::ParentKindOf(node.TableName))
        return TChoiceItem{*kind, node.Id};
    // The node is no owner itself, so its link table is matched against every parent and child
    // pair to learn which kind IdParent belongs to.
    for (TItemKind parent : Schema::ParentKinds()) {
        for (TItemKind child : Schema::ChildKinds()) {
            if (node.IdParent > 0 && Schema::LinkTableName(parent, child) == node.TreeTableName)
                return TChoiceItem{parent, node.IdParent};
        }
    }
    return std::nullopt;
}

std::optional<TChoiceItem> NodePart(const TIzdNode &node)
{
    const std::optional<TItemKind> kind = Schema::KindFromTableName(node.TableName);
    if (!kind || !EntryCountPartKinds().contains(*kind))
        return std::nullopt;
    return TChoiceItem{*kind, node.Id};
}
