#pragma once

#include "structuregraph.h"

#include <optional>
#include <vector>

// A whole number of pieces that remembers when it no longer fits into 64
// bits instead of wrapping.
class TPieceCount
{
public:
    TPieceCount() = default;
    explicit TPieceCount(qint64 value) : m_value(value) {}

    bool Overflow() const { return m_overflow; }
    qint64 Value() const { return m_value; }

    TPieceCount &operator+=(const TPieceCount &other);
    friend TPieceCount operator*(const TPieceCount &a, qint64 factor);

private:
    qint64 m_value = 0;
    bool m_overflow = false;
};

// The quantity rule of the structure reports. A path from the owner down to
// an item contributes the quantity of the item's own link multiplied by the
// quantities of the links above it, where a link's 0 counts as 1 when it is
// an ancestor's link (the owner counts as 1); the total of an item is the
// sum over every path that reaches it. The totals are combined over the
// graph, each link once, instead of path by path.
//
// Below: totals in the owner (item 0) of every item of a graph read
// downward. EStructureCycle when a unit contains itself.
std::vector<TPieceCount> TotalsBelow(const TStructureGraph &graph);

// Above: for every item of a graph read upward, the total of the part
// (item 0) in it, by the same rule with that item as the owner; the part's
// own entry is 0. EStructureCycle when a unit contains itself.
std::vector<TPieceCount> TotalsAbove(const TStructureGraph &graph);

// The units (products and assembly units) of a graph in an order in which
// every unit comes before the units it holds; `starts` are the units the
// order begins from. EStructureCycle, naming the units of the first cycle
// met, when there is no such order.
std::vector<int> UnitOrder(const TStructureGraph &graph, const std::vector<int> &starts);

// The items of a graph read downward, except the owner, in the order a tree
// of every path shows them first, depth first (each item at the first node
// that shows it).
std::vector<int> FirstMetOrder(const TStructureGraph &graph);

// The factor of an ancestor's link.
inline qint64 AncestorFactor(qint64 num)
{
    return num == 0 ? 1 : num;
}
