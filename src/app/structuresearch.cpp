/*
 * Counts and locates the places of matching items in a structure with shared units, without
 * walking each occurrence. readLevel reads the units breadth-first through m_cache; when no unread
 * unit is left, finish walks them depth-first and fills m_below with the number of matches below
 * each unit. Place and PlaceFrom then turn an index into a path and a path into an index, passing
 * over whole subtrees by those counts, so they mean something only after finish has run.
 */
#include "structuresearch.h"

#include <QSet>

#include <algorithm>

namespace {

TPathEntry unitOf(const TIzd &item)
{
    return {item.TableName, item.Id};
}

} // namespace

TStructureSearch::TStructureSearch(TStructureReader *reader) : m_cache(reader) {}

TStructureSearch::TMatch TStructureSearch::TextMatch(const QString &text)
{
    return [text](const TIzd &item) {
        return item.Cipher.contains(text, Qt::CaseInsensitive) || item.Named.contains(text, Qt::CaseInsensitive);
    };
}

bool TStructureSearch::isUnit(const TIzd &item) const
{
    return item.TableName == QLatin1String("CE") || item.TableName == QLatin1String("Izdelie");
}

void TStructureSearch::Start(const QList<TIzdNode> &products, const QString &key, TMatch match,
                             std::function<void()> done)
{
    Stop();
    m_products = products;
    m_key = key;
    m_match = std::move(match);
    m_done = std::move(done);
    // The counts depend on the match and must go with it, while the rows in m_cache do not and are
    // kept for the new search.
    m_below.clear();
    m_count = 0;
    m_running = true;
    QList<TPathEntry> units;
    for (const TIzdNode &product : products)
        units.append(unitOf(product));
    readLevel(units);
}

void TStructureSearch::Stop()
{
    // A read callback holding the older number returns at once, so an abandoned search can neither
    // read on nor finish.
    ++m_generation;
    m_cache.Stop();
    m_running = false;
}

// The units of one level are read together; their units not read yet make
// the next level.
void TStructureSearch::readLevel(const QList<TPathEntry> &units)
{
    const int generation = m_generation;
    m_cache.Read(units, [this, units, generation] {
        if (generation != m_generation)
            return;
        if (OnProgress)
            OnProgress();
        QList<TPathEntry> next;
        QSet<TPathEntry> seen;
        for (const TPathEntry &unit : units)
            for (const TIzdNode &child : m_cache.Rows(unit))
                if (isUnit(child) && !m_cache.Has(unitOf(child)) && !seen.contains(unitOf(child))) {
                    seen.insert(unitOf(child));
                    next.append(unitOf(child));
                }
        if (next.isEmpty())
            finish();
        else
            readLevel(next);
    });
}

void TStructureSearch::finish()
{
    m_running = false;
    m_count = 0;
    for (const TIzdNode &product : m_products)
        m_count += (Matches(product) ? 1 : 0) + countBelow(unitOf(product));
    // Emptied before the call, so that the callback can start another search without its new
    // m_done being overwritten.
    if (m_done)
        std::exchange(m_done, {})();
}

// A shared unit is walked once: if B has 2 matches below it and stands three times in A, A gets 6
// from B's stored count.
qint64 TStructureSearch::countBelow(const TPathEntry &unit)
{
    if (const auto it = m_below.constFind(unit); it != m_below.constEnd())
        return *it;
    if (m_counting.contains(unit))
        return 0; // a unit inside itself further down: counted once
    m_counting.insert(unit);
    qint64 count = 0;
    for (const TIzdNode &child : m_cache.Rows(unit))
        count += (Matches(child) ? 1 : 0) + (isUnit(child) ? countBelow(unitOf(child)) : 0);
    m_counting.remove(unit);
    m_below.insert(unit, count);
    return count;
}

// Goes down by subtracting counts. With P1 not matching but holding 2 places, and P2 matching,
// index 2 passes P1, becomes 0 and lands on P2.
TPathList TStructureSearch::Place(qint64 index) const
{
    if (index < 0 || index >= m_count)
        return {};
    TPathList down; // from the product down
    QList<TIzdNode> level = m_products;
    for (;;) {
        bool descended = false;
        for (const TIzdNode &node : level) {
            const TPathEntry unit = unitOf(node);
            if (Matches(node)) {
                if (index == 0) {
                    down.append(unit);
                    std::reverse(down.begin(), down.end());
                    return down;
                }
                --index;
            }
            const qint64 below = isUnit(node) ? m_below.value(unit) : 0;
            if (index < below) {
                down.append(unit);
                level = m_cache.Rows(unit);
                descended = true;
                break;
            }
            index -= below;
        }
        if (!descended)
            return {};
    }
}

// The reverse of Place. If P1 does not match and holds the matching leaves a and b, the path of b
// gives 1, or 2 with `after`.
qint64 TStructureSearch::PlaceFrom(const TPathList &path, bool after) const
{
    // The places before the path in tree order, counted level by level.
    qint64 before = 0;
    QList<TIzdNode> level = m_products;
    for (qsizetype depth = path.size() - 1; depth >= 0; --depth) {
        const TPathEntry &entry = path[depth];
        bool found = false;
        for (const TIzdNode &node : level) {
            const TPathEntry unit = unitOf(node);
            const bool matches = Matches(node);
            const qint64 below = isUnit(node) ? m_below.value(unit) : 0;
            if (unit == entry) {
                // The node itself comes before what is below it.
                if (depth == 0)
                    return before + ((after && matches) ? 1 : 0);
                before += matches ? 1 : 0;
                level = m_cache.Rows(unit);
                found = true;
                break;
            }
            before += (matches ? 1 : 0) + below;
        }
        // The path leaves the known structure here; the result is the index following all places
        // of this level.
        if (!found)
            return before;
    }
    return before;
}
