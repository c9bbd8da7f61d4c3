#include "walktotals.h"

#include <QStringList>

TPieceCount &TPieceCount::operator+=(const TPieceCount &other)
{
    // Once either flag is set the addition is skipped, so Value() is meaningful only while
    // Overflow() is false.
    m_overflow = m_overflow || other.m_overflow || __builtin_add_overflow(m_value, other.m_value, &m_value);
    return *this;
}

TPieceCount operator*(const TPieceCount &a, qint64 factor)
{
    TPieceCount result;
    if (factor == 0)
        return result; // nothing of an overflowed count is carried by a 0
    result.m_overflow = a.m_overflow || __builtin_mul_overflow(a.m_value, factor, &result.m_value);
    return result;
}

std::vector<int> UnitOrder(const TStructureGraph &graph, const std::vector<int> &starts)
{
    enum : char { White, Grey, Black };
    std::vector<char> colour(graph.Items.size(), White);
    std::vector<int> postOrder;
    struct Frame
    {
        int Unit;
        size_t Next; // the next link to follow
    };
    std::vector<Frame> stack;
    for (int start : starts) {
        if (colour[size_t(start)] != White || !graph.IsUnit(start))
            continue;
        colour[size_t(start)] = Grey;
        stack.push_back({start, 0});
        while (!stack.empty()) {
            Frame &top = stack.back();
            const std::vector<TWalkLink> &links = graph.Links[size_t(top.Unit)];
            if (top.Next == links.size()) {
                colour[size_t(top.Unit)] = Black;
                postOrder.push_back(top.Unit);
                stack.pop_back();
                continue;
            }
            const int child = links[top.Next++].Child;
            if (!graph.IsUnit(child) || colour[size_t(child)] == Black)
                continue;
            if (colour[size_t(child)] == Grey) {
                QStringList units;
                size_t first = stack.size();
                while (first > 0 && stack[first - 1].Unit != child)
                    --first;
                for (size_t i = first - 1; i < stack.size(); ++i)
                    units.append(graph.Label(stack[i].Unit));
                throw EStructureCycle(units);
            }
            colour[size_t(child)] = Grey;
            stack.push_back({child, 0});
        }
    }
    return {postOrder.rbegin(), postOrder.rend()};
}

std::vector<TPieceCount> TotalsBelow(const TStructureGraph &graph)
{
    std::vector<TPieceCount> totals(graph.Items.size());
    if (graph.Items.empty())
        return totals;
    // The weight of a unit as an ancestor: the sum over its paths of the
    // product of the factors of their links.
    std::vector<TPieceCount> weight(graph.Items.size());
    weight[0] = TPieceCount(1);
    for (int unit : UnitOrder(graph, {0})) {
        const TPieceCount &above = weight[size_t(unit)];
        for (const TWalkLink &link : graph.Links[size_t(unit)]) {
            totals[size_t(link.Child)] += above * link.Num;
            if (graph.IsUnit(link.Child))
                weight[size_t(link.Child)] += above * AncestorFactor(link.Num);
        }
    }
    return totals;
}

std::vector<TPieceCount> TotalsAbove(const TStructureGraph &graph)
{
    std::vector<TPieceCount> totals(graph.Items.size());
    std::vector<int> starts;
    for (int i = 1; i < int(graph.Items.size()); ++i)
        starts.push_back(i);
    const std::vector<int> order = UnitOrder(graph, starts);
    // Units that hold others come first: walk from the part upward.
    for (auto unit = order.rbegin(); unit != order.rend(); ++unit) {
        TPieceCount total;
        // A direct link to the part adds its own quantity; any other link passes on the held
        // unit's finished total. If A holds 3 of the part and B holds 2 of A, A gets 3 and B gets
        // 6.
        for (const TWalkLink &link : graph.Links[size_t(*unit)])
            total += link.Child == 0 ? TPieceCount(link.Num) : totals[size_t(link.Child)] * AncestorFactor(link.Num);
        totals[size_t(*unit)] = total;
    }
    return totals;
}

std::vector<int> FirstMetOrder(const TStructureGraph &graph)
{
    std::vector<int> order;
    if (graph.Items.empty())
        return order;
    order.reserve(graph.Items.size() - 1);
    std::vector<bool> met(graph.Items.size(), false);
    met[0] = true;
    // The tree shows a unit's whole subtree right after the unit, so a unit
    // met again adds nothing new: each unit is opened once.
    std::vector<std::pair<int, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto &[unit, next] = stack.back();
        const std::vector<TWalkLink> &links = graph.Links[size_t(unit)];
        if (next == links.size()) {
            stack.pop_back();
            continue;
        }
        const int child = links[next++].Child;
        if (met[size_t(child)])
            continue;
        met[size_t(child)] = true;
        order.push_back(child);
        if (graph.IsUnit(child))
            stack.push_back({child, 0});
    }
    return order;
}
