#include "expandall.h"

#include "structuremodel.h"

TExpandAll::TExpandAll(TStructureModel *model, TStructureReader *reader) : m_model(model), m_cache(reader) {}

void TExpandAll::Start(const QModelIndex &node, std::function<void(bool whole)> done)
{
    Stop();
    m_done = std::move(done);
    m_opened.clear();
    m_rows = 0;
    m_asked = false;
    m_running = true;
    nextLevel({QPersistentModelIndex(node)});
}

void TExpandAll::Stop()
{
    ++m_generation;
    m_cache.Clear(); // a later run reads the structure as it is then
    m_running = false;
}

void TExpandAll::nextLevel(const QList<QPersistentModelIndex> &level)
{
    m_level.clear();
    for (const QPersistentModelIndex &node : level)
        if (node.isValid() && m_model->CanHaveChildren(node))
            m_level.append(node);
    m_next.clear();
    m_at = 0;
    if (m_level.isEmpty()) {
        finish(true);
        return;
    }
    nextBatch();
}

// The level's units are read a batch at a time, so that a level that would
// take the rows past the limit is read no further than the node that does.
void TExpandAll::nextBatch()
{
    if (m_at >= m_level.size()) {
        if (OnProgress)
            OnProgress();
        nextLevel(std::exchange(m_next, {}));
        return;
    }
    const QList<QPersistentModelIndex> batch = m_level.mid(m_at, kBatch);
    QList<TPathEntry> units;
    for (const QPersistentModelIndex &node : batch)
        if (node.isValid() && m_model->Children(node) == TStructureModel::TChildren::Unread) {
            const TIzdNode item = m_model->Item(node);
            units.append({item.TableName, item.Id});
        }
    const int generation = m_generation;
    m_cache.Read(units, [this, batch, generation] {
        if (generation != m_generation)
            return;
        for (const QPersistentModelIndex &node : batch) {
            if (!node.isValid())
                continue;
            const TIzdNode item = m_model->Item(node);
            const bool unread = m_model->Children(node) == TStructureModel::TChildren::Unread;
            const int rows = unread ? int(m_cache.Rows({item.TableName, item.Id}).size()) : m_model->rowCount(node);
            // Asked before the rows that would pass the limit are put in.
            if (!m_asked && m_rows + rows > m_limit) {
                m_asked = true;
                if (!OnLimit || !OnLimit(m_rows + rows)) {
                    finish(false);
                    return;
                }
                if (generation != m_generation)
                    return; // stopped while asking
            }
            if (unread)
                m_model->Fill(node, m_cache.Rows({item.TableName, item.Id}));
            if (m_model->Children(node) != TStructureModel::TChildren::Read)
                continue; // being read by the tree itself: left to it
            m_opened.append(node);
            m_rows += m_model->rowCount(node);
            for (int row = 0; row < m_model->rowCount(node); ++row)
                m_next.append(m_model->index(row, 0, node));
        }
        m_at += batch.size();
        if (OnProgress)
            OnProgress();
        nextBatch();
    });
}

void TExpandAll::finish(bool whole)
{
    m_running = false;
    if (m_done)
        std::exchange(m_done, {})(whole);
}
