/*
 * Walks a structure depth first, one node per path, and adds up each item's quantity over all the
 * paths that reach it. WalkEveryPath reads the owner and starts a TPathWalker, whose expand reads
 * the children of one unit, books them in walk.Met and calls itself for each child unit. The
 * `ancestors` list mirrors the current path and has to be pushed and popped around each descent,
 * because the cycle check reads it.
 */
#include "pathwalk.h"

#include "walkrows_p.h"

#include "model/fieldvalue.h"
#include "model/structurequeries.h"

#include <QHash>

namespace {

struct TPathWalker
{
    TODBCConnection &connection;
    TItemKind ownerKind;
    QList<TItemKind> kinds;
    const TWalkControl &control;
    TPathWalk &walk;
    QHash<quint64, size_t> met;           // item -> index into walk.Met
    std::vector<std::pair<int, QString>> ancestors; // unit ids on the way down, with their labels

    // The kind fills the upper 32 bits and the id the lower ones; the cast to quint32 keeps a
    // negative id from spilling into the kind. A kind of value 2 with id 5 gives 0x200000005.
    static quint64 key(TItemKind kind, int id) { return (quint64(kind) << 32) | quint32(id); }

    void expand(const TWalkItem &unit, bool root, const TPieceCount &weight)
    {
        struct TChild
        {
            TWalkItem item;
            qint64 num;
        };
        // The children of all kinds are collected before any descent, so no statement of this unit
        // is still being read while deeper units run theirs.
        std::vector<TChild> children;
        for (TItemKind kind : kinds) {
            CheckWalkStop(control);
            // Only the root can be a product; every unit further down is a CE and uses the CE link
            // tables.
            const QString linkTable =
                Schema::LinkTableName(root && ownerKind == TItemKind::Izdelie ? TItemKind::Izdelie : TItemKind::CE, kind);
            ++walk.Queries;
            ForEachWalkRow(connection,
                           Sql::Children(unit.Id, linkTable, Schema::TableName(kind)) + QStringLiteral(" ORDER BY 5"),
                           control, [&](const TODBCStatement &s) {
                               TWalkItem item{kind, FieldInteger(*s.FieldByName(QStringLiteral("id"))),
                                              FieldText(*s.FieldByName(QStringLiteral("cipher"))),
                                              FieldText(*s.FieldByName(QStringLiteral("named"))),
                                              FieldText(*s.FieldByName(QStringLiteral("description")))};
                               children.push_back({item, FieldInteger(*s.FieldByName(QStringLiteral("num")))});
                           });
        }
        for (const TChild &child : children) {
            ++walk.Nodes;
            const quint64 k = key(child.item.Kind, child.item.Id);
            auto found = met.constFind(k);
            if (found == met.constEnd()) {
                found = met.insert(k, walk.Met.size());
                walk.Met.push_back({child.item, TPieceCount()});
            }
            // Each path adds its own term: an item met under weights 2 and 3 through links with
            // num 4 gets 8 and then 12, in total 20.
            walk.Met[*found].Total += weight * child.num;
            if (child.item.Kind != TItemKind::CE)
                continue;
            // The cycle reported starts at the repeated unit: on the path A, B, C a child B gives
            // the units B, C.
            for (size_t i = 0; i < ancestors.size(); ++i)
                if (ancestors[i].first == child.item.Id) {
                    QStringList units;
                    for (size_t j = i; j < ancestors.size(); ++j)
                        units.append(ancestors[j].second);
                    throw EStructureCycle(units);
                }
            ancestors.push_back({child.item.Id, ItemLabel(child.item)});
            expand(child.item, false, weight * AncestorFactor(child.num));
            ancestors.pop_back();
        }
    }
};

} // namespace

TPieceCount TPathWalk::Total(TItemKind kind, int id) const
{
    // Met is searched from the start, as the hash of indexes belongs to the walker and ends with
    // it.
    for (const TMetItem &item : Met)
        if (item.Item.Kind == kind && item.Item.Id == id)
            return item.Total;
    return {};
}

TPathWalk WalkEveryPath(TODBCConnection &connection, TItemKind ownerKind, int ownerId,
                        const QList<TItemKind> &childKinds, const TWalkControl &control)
{
    TPathWalk walk;
    // Units are read even when the caller does not ask for them, since the walk descends through
    // them. Repeated kinds and products are left out of the child kinds.
    QList<TItemKind> kinds{TItemKind::CE};
    for (TItemKind kind : childKinds)
        if (!kinds.contains(kind) && kind != TItemKind::Izdelie)
            kinds.append(kind);
    TWalkItem owner{ownerKind, ownerId, {}, {}, {}};
    ++walk.Queries;
    ForEachWalkRow(connection, Sql::ItemList(Schema::TableName(ownerKind)) + QStringLiteral(" WHERE id = ")
                                   + QString::number(ownerId),
                   control, [&](const TODBCStatement &s) {
                       walk.OwnerFound = true;
                       owner.Cipher = FieldText(*s.FieldByName(QStringLiteral("cipher")));
                       owner.Named = FieldText(*s.FieldByName(QStringLiteral("named")));
                   });
    if (!walk.OwnerFound)
        return walk;
    TPathWalker walker{connection, ownerKind, kinds, control, walk, {}, {}};
    // A unit as owner is the first ancestor, so a path leading back to it is found. A product is
    // never read as a child and needs no entry.
    if (ownerKind == TItemKind::CE)
        walker.ancestors.push_back({ownerId, ItemLabel(owner)});
    walker.expand(owner, true, TPieceCount(1));
    return walk;
}
