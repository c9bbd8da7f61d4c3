#pragma once

#include "childrencache.h"

#include <QList>
#include <QPersistentModelIndex>

#include <functional>

class TStructureModel;
class TStructureReader;

// Opens every level below a node of the structure model, level by level:
// each unit's children are read once, however often the unit is shared,
// and put under every node of it. Before a node's rows would take the rows
// below the node past the limit, the owner is asked once whether to go on.
class TExpandAll
{
public:
    static constexpr int kRowLimit = 10000;
    // Units read together (queued at once, run back to back by the worker).
    static constexpr int kBatch = 32;

    TExpandAll(TStructureModel *model, TStructureReader *reader);

    // `done` gets whether every level is in (false: stopped, or not past
    // the limit); it does not run after Stop().
    void Start(const QModelIndex &node, std::function<void(bool whole)> done);
    void Stop();
    bool Running() const { return m_running; }

    // The nodes whose children are in, outer levels first (to be shown open).
    const QList<QPersistentModelIndex> &Opened() const { return m_opened; }
    // Rows below the node so far, and units read for them.
    int Rows() const { return m_rows; }
    int UnitsRead() const { return m_cache.UnitsRead(); }
    void SetRowLimit(int rows) { m_limit = rows; }

    // Asked once, with the rows there would be: false stops before them.
    std::function<bool(int rows)> OnLimit;
    // After each level.
    std::function<void()> OnProgress;
    std::function<void(const QString &error)> &OnError() { return m_cache.OnError; }

private:
    void nextLevel(const QList<QPersistentModelIndex> &level);
    void nextBatch();
    void finish(bool whole);

    TStructureModel *m_model;
    TChildrenCache m_cache;
    QList<QPersistentModelIndex> m_opened;
    QList<QPersistentModelIndex> m_level; // the parents of the level being read
    QList<QPersistentModelIndex> m_next;  // their children: the next level
    qsizetype m_at = 0;
    std::function<void(bool)> m_done;
    int m_rows = 0;
    int m_limit = kRowLimit;
    bool m_asked = false;
    bool m_running = false;
    int m_generation = 0;
};
