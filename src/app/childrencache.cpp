/*
 * Reads the children of units through the reader and keeps the rows, so a stored unit is not read
 * again. Read() queues a request for each missing unit and calls done after the last answer, while
 * m_pending holds the open requests for Stop() to give up. Clear() stops first, so that a late
 * answer does not land in the emptied cache.
 */
#include "childrencache.h"

#include "structuremodel.h"
#include "structurereader.h"

#include "db/odbcerror.h"

#include <QSet>

TChildrenCache::TChildrenCache(TStructureReader *reader) : m_reader(reader) {}

TChildrenCache::~TChildrenCache()
{
    Stop();
}

void TChildrenCache::Read(const QList<TPathEntry> &units, std::function<void()> done)
{
    QList<TPathEntry> wanted;
    QSet<TPathEntry> seen;
    for (const TPathEntry &unit : units)
        if (!m_rows.contains(unit) && !seen.contains(unit)) {
            seen.insert(unit);
            wanted.append(unit);
        }
    if (wanted.isEmpty()) {
        // With nothing to wait for, done runs before Read() returns.
        done();
        return;
    }
    // One read per unit, all queued now: the worker runs them back to back.
    auto left = std::make_shared<qsizetype>(wanted.size());
    auto finished = std::make_shared<std::function<void()>>(std::move(done));
    for (const TPathEntry &unit : wanted) {
        TIzdNode item;
        item.TableName = unit.first;
        item.Id = unit.second;
        const bool atRoot = unit.first == QLatin1String("Izdelie");
        // Shared because the callback is built before the reader returns the number it needs. The
        // answer has to arrive after the append below, or the number would stay in m_pending.
        auto number = std::make_shared<quint64>(0);
        *number = m_reader->Read(TStructureModel::ChildQueries(item, atRoot),
                                 [this, unit, left, finished, number](const TStructureRows &result) {
                                     m_pending.removeOne(*number);
                                     if (OnError)
                                         for (const auto &error : result.Errors)
                                             OnError(error->message());
                                     // Stored even after errors, so a failed unit counts as read
                                     // until Clear().
                                     m_rows.insert(unit, result.Rows);
                                     if (--*left == 0)
                                         (*finished)();
                                 });
        m_pending.append(*number);
    }
}

void TChildrenCache::Stop()
{
    for (quint64 number : std::exchange(m_pending, {}))
        m_reader->Forget(number);
}

void TChildrenCache::Clear()
{
    Stop();
    m_rows.clear();
}
