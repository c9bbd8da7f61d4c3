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
    QList<QPersistentModelIndex> parents;
    QList<TPathEntry> units;
    for (const QPersistentModelIndex &node : level)
        if (node.isValid() && m_model->CanHaveChildren(node)) {
            parents.append(node);
            if (m_model->Children(node) == TStructureModel::TChildren::Unread) {
                const TIzdNode item = m_model->Item(node);
                units.append({item.TableName, item.Id});
            }
        }
    if (parents.isEmpty()) {
        finish(true);
        return;
    }
    const int generation = m_generation;
    m_cache.Read(units, [this, parents, generation] {
        if (generation != m_generation)
            return;
        // What the level adds, before any of it is put in.
        int added = 0;
        for (const QPersistentModelIndex &node : parents) {
            if (!node.isValid())
                continue;
            const TIzdNode item = m_model->Item(node);
            added += m_model->Children(node) == TStructureModel::TChildren::Unread
                         ? int(m_cache.Rows({item.TableName, item.Id}).size())
                         : m_model->rowCount(node);
        }
        if (!m_asked && m_rows + added > m_limit) {
            m_asked = true;
            if (!OnLimit || !OnLimit(m_rows + added)) {
                finish(false);
                return;
            }
            if (generation != m_generation)
                return; // stopped while asking
        }
        QList<QPersistentModelIndex> next;
        for (const QPersistentModelIndex &node : parents) {
            if (!node.isValid())
                continue;
            if (m_model->Children(node) == TStructureModel::TChildren::Unread) {
                const TIzdNode item = m_model->Item(node);
                m_model->Fill(node, m_cache.Rows({item.TableName, item.Id}));
            }
            if (m_model->Children(node) != TStructureModel::TChildren::Read)
                continue; // being read by the tree itself: left to it
            m_opened.append(node);
            m_rows += m_model->rowCount(node);
            for (int row = 0; row < m_model->rowCount(node); ++row)
                next.append(m_model->index(row, 0, node));
        }
        if (OnProgress)
            OnProgress();
        nextLevel(next);
    });
}

void TExpandAll::finish(bool whole)
{
    m_running = false;
    if (m_done)
        std::exchange(m_done, {})(whole);
}
