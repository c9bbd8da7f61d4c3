/*
 * Turns the structure below an owner into the rows of the summary statement. The structure is read
 * into a graph, each item gets its total, and the items, in the order first met, are grouped by
 * kind, reduced to one row per key and sorted. The grouping works on plain items and needs no
 * connection, so it can be used apart from the reading. Which field serves as the key depends on
 * the kind, and the same rule holds for graph items and finished rows.
 */
#include "summarystatement.h"

#include "russianorder.h"

#include <QSet>

#include <algorithm>
#include <map>

// The result -1 is also the test by which GroupSummaryRows leaves an item out. A kind added here
// must be added to SummaryGroupKinds as well, or its items are collected but never become rows.
int SummaryKindIcon(TItemKind kind)
{
    switch (kind) {
    case TItemKind::Documents: return 2;
    case TItemKind::CE: return 6;
    case TItemKind::Detailes: return 7;
    case TItemKind::Standartes: return 8;
    case TItemKind::Materiales: return 9;
    default: return -1;
    }
}

int TSummaryRow::Icon() const
{
    return SummaryKindIcon(Kind);
}

namespace {

bool keyedByName(TItemKind kind)
{
    return kind == TItemKind::Standartes || kind == TItemKind::Materiales;
}

// Returns a reference into the item, so the item must outlive the use of the key.
const QString &itemKey(const TWalkItem &item)
{
    return keyedByName(item.Kind) ? item.Named : item.Cipher;
}

} // namespace

QString TSummaryRow::Key() const
{
    return keyedByName(Kind) ? Named : Cipher;
}

const QList<TItemKind> &SummaryGroupKinds()
{
    static const QList<TItemKind> kinds{TItemKind::Documents, TItemKind::CE, TItemKind::Detailes,
                                        TItemKind::Standartes, TItemKind::Materiales};
    return kinds;
}

const QStringList &SummaryColumnTitles()
{
    static const QStringList titles{QStringLiteral("Обозначение"), QStringLiteral("Наименование"),
                                    QStringLiteral("Количество"), QStringLiteral("Примечание")};
    return titles;
}

QStringList SummaryRowTexts(const TSummaryRow &row)
{
    return {row.Cipher, row.Named, QString::number(row.Quantity), row.Description};
}

QList<TSummaryRow> SummaryRows(const TStructureGraph &graph)
{
    // The totals are indexed like graph.Items, so one index picks both the item and its total. The
    // order of the loop matters: it decides which of several items with the same key gets the row.
    const std::vector<TPieceCount> totals = TotalsBelow(graph);
    std::vector<TMetItem> met;
    for (int index : FirstMetOrder(graph))
        met.push_back({graph.Items[size_t(index)], totals[size_t(index)]});
    return GroupSummaryRows(met);
}

namespace {

// True for empty text as well, because all_of holds for an empty range; a key of spaces alone
// therefore counts as no key.
bool blank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QList<TSummaryRow> GroupSummaryRows(const std::vector<TMetItem> &met)
{
    // Per group: the rows without a key in the order met, then the keyed
    // ones in Russian order of their key, each key (letter case aside)
    // represented by the item met first.
    struct TGroup
    {
        std::vector<size_t> unkeyed;
        std::vector<size_t> keyed; // the first item met of each folded key
        QSet<QString> seen;        // the folded keys
    };
    const TRussianOrder order;
    // Groups come into being when their first item is met. The order of the output is taken from
    // SummaryGroupKinds, not from this map.
    std::map<TItemKind, TGroup> groups;
    // Runs parallel to met. Only the places of items that enter a keyed list are filled, and the
    // sort looks at no others.
    std::vector<TRussianOrder::TKey> keys(met.size());
    for (size_t index = 0; index < met.size(); ++index) {
        const TWalkItem &item = met[index].Item;
        if (SummaryKindIcon(item.Kind) < 0)
            continue;
        TGroup &group = groups[item.Kind];
        const QString &key = itemKey(item);
        if (blank(key)) {
            group.unkeyed.push_back(index);
            continue;
        }
        TRussianOrder::TKey place = order.Key(key);
        // An unchanged size after the insert means the folded key was there already. With the keys
        // "ABC" and "abc" the first raises the size from 0 to 1, the second leaves it at 1 and is
        // skipped.
        const qsizetype before = group.seen.size();
        group.seen.insert(place.Folded());
        if (group.seen.size() == before)
            continue;
        keys[index] = std::move(place);
        group.keyed.push_back(index);
    }
    QList<TSummaryRow> rows;
    rows.reserve(qsizetype(met.size()));
    const auto add = [&](size_t index) {
        const TWalkItem &item = met[index].Item;
        // The check stands before Value() is taken. One overflowing total among the items that
        // become rows ends the whole statement with an exception; no partial list is returned.
        if (met[index].Total.Overflow())
            throw EQuantityOverflow(ItemLabel(item));
        rows.append({item.Kind, item.Id, item.Cipher, item.Named, met[index].Total.Value(), item.Description});
    };
    for (TItemKind kind : SummaryGroupKinds()) {
        const auto group = groups.find(kind);
        if (group == groups.end())
            continue;
        for (size_t index : group->second.unkeyed)
            add(index);
        std::vector<size_t> &keyed = group->second.keyed;
        // Sorts indices instead of items, so met stays untouched and each index still leads to its
        // key, item and total.
        std::sort(keyed.begin(), keyed.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
        for (size_t index : keyed)
            add(index);
    }
    return rows;
}

TSummaryStatement BuildSummaryStatement(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                                        const TWalkControl &control)
{
    // Documentation is not asked for here, although the grouping has a place for it.
    const QList<TItemKind> kinds{TItemKind::CE, TItemKind::Detailes, TItemKind::Standartes, TItemKind::Materiales};
    const TStructureGraph graph = ReadStructureBelow(connection, ownerKind, ownerId, kinds, control);
    TSummaryStatement statement;
    statement.OwnerKind = ownerKind;
    statement.OwnerId = ownerId;
    statement.OwnerFound = graph.OwnerFound;
    statement.UnitsRead = graph.UnitsRead;
    statement.Queries = graph.Queries;
    // Without an owner the counters are still handed back, with empty texts and no rows, and
    // Items.front() below is not reached.
    if (!graph.OwnerFound)
        return statement;
    // The owner is the first item of the graph.
    statement.OwnerCipher = graph.Items.front().Cipher;
    statement.OwnerNamed = graph.Items.front().Named;
    statement.Rows = SummaryRows(graph);
    return statement;
}
