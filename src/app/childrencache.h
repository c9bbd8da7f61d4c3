#pragma once

#include "model/izd.h"
#include "model/pathlist.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class TStructureReader;

// The children rows of products and assembly units, each unit read once
// through the tree's reader (the same queries as the tree's, in the same
// order), for work that goes through much of the structure: expanding all
// below a node, searching. A unit that changes is forgotten and read again
// when next needed.
class TChildrenCache
{
public:
    explicit TChildrenCache(TStructureReader *reader);
    ~TChildrenCache();

    // A unit: (kind table, id) of a product or an assembly unit.
    bool Has(const TPathEntry &unit) const { return m_rows.contains(unit); }
    // The rows read for the unit (none when not read).
    QList<TIzdNode> Rows(const TPathEntry &unit) const { return m_rows.value(unit); }
    // Reads the units not read yet, all queued at once; `done` runs on the
    // interface thread when every one is there. Errors go to OnError; a unit
    // whose read failed counts as read without children.
    void Read(const QList<TPathEntry> &units, std::function<void()> done);
    // Forgets the reads under way (their `done` does not run).
    void Stop();
    void Forget(const TPathEntry &unit) { m_rows.remove(unit); }
    void Clear();
    // Units read so far, and queries sent for them.
    int UnitsRead() const { return int(m_rows.size()); }
    bool Reading() const { return !m_pending.isEmpty(); }

    std::function<void(const QString &error)> OnError;

private:
    TStructureReader *m_reader;
    QHash<TPathEntry, QList<TIzdNode>> m_rows;
    QList<quint64> m_pending; // reads under way
};
