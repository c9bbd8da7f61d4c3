/*
 * Maps item kinds and link tables to the notification numbers that announce their writes. The four
 * functions by kind pick one member of the set that numbers() returns, while LinksRemoved searches
 * a table by name and then chooses by side. In both lookups 0 means that there is no number.
 */
#include "kindmessages.h"

#include "windowmessages.h"

namespace {

struct TKindNumbers
{
    // The initialisers in numbers() are positional and all of one type, so a swapped pair would
    // compile and announce the wrong event. Keep this order there.
    quint32 inserted, deleted, updated, linkUpdated;
};

TKindNumbers numbers(TItemKind kind)
{
    switch (kind) {
    case TItemKind::Izdelie:
        return {Msg::IzdelieInserted, Msg::IzdelieDeleted, Msg::IzdelieUpdated, Msg::IzdelieLinkUpdated};
    case TItemKind::CE: return {Msg::CEInserted, Msg::CEDeleted, Msg::CEUpdated, Msg::CELinkUpdated};
    case TItemKind::Detailes:
        return {Msg::DetailesInserted, Msg::DetailesDeleted, Msg::DetailesUpdated, Msg::DetailesLinkUpdated};
    case TItemKind::Standartes:
        return {Msg::StandartesInserted, Msg::StandartesDeleted, Msg::StandartesUpdated, Msg::StandartesLinkUpdated};
    case TItemKind::Materiales:
        return {Msg::MaterialesInserted, Msg::MaterialesDeleted, Msg::MaterialesUpdated, Msg::MaterialesLinkUpdated};
    case TItemKind::Shoping:
        return {Msg::ShopingInserted, Msg::ShopingDeleted, Msg::ShopingUpdated, Msg::ShopingLinkUpdated};
    case TItemKind::Documents:
        return {Msg::DocumentsInserted, Msg::DocumentsDeleted, Msg::DocumentsUpdated, Msg::DocumentsLinkUpdated};
    }
    // Reached only for a value outside the enumerators; each lookup by kind then yields 0.
    return {0, 0, 0, 0};
}

struct TRemoval
{
    const char *table;
    // The child number comes first in each row of kRemovals as well.
    quint32 child, parent;
};

// The names have to match what Schema::LinkTableName produces. A link table added without a row
// here still loses its links on delete, but RemoveLinks then announces nothing.
constexpr TRemoval kRemovals[] = {
    {"Izdelie_CE_tree", Msg::ChildLinksRemoved_Izdelie_CE_tree, Msg::ParentLinksRemoved_Izdelie_CE_tree},
    {"Izdelie_Detailes_tree", Msg::ChildLinksRemoved_Izdelie_Detailes_tree,
     Msg::ParentLinksRemoved_Izdelie_Detailes_tree},
    {"Izdelie_Materiales_tree", Msg::ChildLinksRemoved_Izdelie_Materiales_tree,
     Msg::ParentLinksRemoved_Izdelie_Materiales_tree},
    {"Izdelie_Standartes_tree", Msg::ChildLinksRemoved_Izdelie_Standartes_tree,
     Msg::ParentLinksRemoved_Izdelie_Standartes_tree},
    {"CE_Detailes_tree", Msg::ChildLinksRemoved_CE_Detailes_tree, Msg::ParentLinksRemoved_CE_Detailes_tree},
    {"CE_Materiales_tree", Msg::ChildLinksRemoved_CE_Materiales_tree, Msg::ParentLinksRemoved_CE_Materiales_tree},
    {"CE_Standartes_tree", Msg::ChildLinksRemoved_CE_Standartes_tree, Msg::ParentLinksRemoved_CE_Standartes_tree},
    {"CE_CE_tree", Msg::ChildLinksRemoved_CE_CE_tree, Msg::ParentLinksRemoved_CE_CE_tree},
};

} // namespace

namespace Msg {

quint32 ItemInserted(TItemKind kind) { return numbers(kind).inserted; }
quint32 ItemDeleted(TItemKind kind) { return numbers(kind).deleted; }
quint32 ItemUpdated(TItemKind kind) { return numbers(kind).updated; }
quint32 LinkUpdated(TItemKind kind) { return numbers(kind).linkUpdated; }

quint32 LinksRemoved(const QString &linkTable, TLinkSide side)
{
    for (const TRemoval &r : kRemovals) {
        // The comparison is exact, including case. "CE_CE_tree" with side Parent gives
        // ParentLinksRemoved_CE_CE_tree, and with Child the other number of the same row.
        if (linkTable == QLatin1String(r.table))
            return side == TLinkSide::Child ? r.child : r.parent;
    }
    return 0;
}

} // namespace Msg
