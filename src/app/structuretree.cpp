/*
 * Shows the structure model as a tree and turns the opening and closing of nodes into loading and
 * unloading of model rows. Expanding a node makes nodeExpanded ask the model for its children; the
 * model answers with ChildrenRead, and a node that proved empty is collapsed again. Mouse, key and
 * drag events are handled here, handed to the On... callbacks, or left to QTreeView. The model is
 * held by a plain pointer and is not owned.
 */
#include "structuretree.h"

#include "iconset.h"
#include "structuremodel.h"

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TStructureTree::TStructureTree(TStructureModel *model, QWidget *parent) : QTreeView(parent), m_model(model)
{
    // Comes first: the header has no section 0 to configure, and the view no selection model,
    // until a model is set.
    setModel(model);
    setHeaderHidden(true);
    setIndentation(19);
    setIconSize(Icons::NodeIconSize());
    setUniformRowHeights(true); // tens of thousands of rows stay cheap to lay out
    // Whole texts, scrolled sideways when they are longer than the tree is wide.
    setTextElideMode(Qt::ElideNone);
    // Measuring is text shaping: only the rows in view are measured, so that
    // opening a node with thousands of children stays quick.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setResizeContentsPrecision(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // No drop line is needed, since dropTarget selects the row under the cursor instead.
    setDropIndicatorShown(false);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeView::expanded, this, &TStructureTree::nodeExpanded);
    connect(this, &QTreeView::collapsed, this, &TStructureTree::nodeCollapsed);
    connect(model, &TStructureModel::ChildrenRead, this, &TStructureTree::childrenRead);
}

QModelIndex TStructureTree::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    // Clearing the selection leaves Qt's current index in place, so being current is not enough to
    // count as selected.
    return current.isValid() && selectionModel()->isSelected(current) ? current : QModelIndex();
}

void TStructureTree::Select(const QModelIndex &index)
{
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    setCurrentIndex(index); // selects it too (single selection)
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

// Collects the ancestors outermost first, so that each level is opened inside one already open.
// Each expand also passes through nodeExpanded and its Load.
void TStructureTree::ShowNode(const QModelIndex &index)
{
    QModelIndexList above;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        above.prepend(parent);
    for (const QModelIndex &level : above)
        if (!isExpanded(level))
            expand(level);
}

void TStructureTree::nodeExpanded(const QModelIndex &index)
{
    m_model->SetExpanded(index, true);
    m_model->Load(index);
}

void TStructureTree::nodeCollapsed(const QModelIndex &index)
{
    m_model->SetExpanded(index, false);
    // A node read without children keeps what it has: no expander.
    if (m_model->Children(index) == TStructureModel::TChildren::Read && m_model->rowCount(index) == 0)
        return;
    m_model->Unload(index);
}

// The collapse comes back through nodeCollapsed, which returns before Unload for a node read as
// empty, so the knowledge that it has no children is kept.
void TStructureTree::childrenRead(const QModelIndex &index)
{
    if (m_model->rowCount(index) == 0 && isExpanded(index))
        collapse(index);
}

void TStructureTree::SetEmptyText(const QString &text)
{
    if (text == m_emptyText)
        return;
    m_emptyText = text;
    viewport()->update();
}

void TStructureTree::paintEvent(QPaintEvent *event)
{
    // The rows and background are painted first, or they would cover the text.
    QTreeView::paintEvent(event);
    if (m_model->rowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

void TStructureTree::mousePressEvent(QMouseEvent *event)
{
    // The context menu works on the node under the cursor.
    if (event->button() == Qt::RightButton) {
        // A right press on empty space keeps the selection. The base class is not called, so its
        // own press handling does not run.
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            Select(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TStructureTree::keyPressEvent(QKeyEvent *event)
{
    // Qt's own "*" opens what is there already; here it reads what is below.
    if (event->key() == Qt::Key_Asterisk && OnExpandAll) {
        // The current index may be invalid here, so the handler has to cope with that.
        OnExpandAll(currentIndex());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Selects the row only when it changes, as drag moves arrive in quick succession over the same
// row. Over empty space the old selection stays and an invalid index is returned.
QModelIndex TStructureTree::dropTarget(const QPoint &position)
{
    const QModelIndex index = indexAt(position);
    if (index.isValid() && index != SelectedIndex()) {
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    return index;
}

void TStructureTree::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepted whatever is dragged, because Qt sends no move events to a widget that refused the
    // enter; dragMoveEvent decides node by node.
    event->acceptProposedAction();
}

void TStructureTree::dragMoveEvent(QDragMoveEvent *event)
{
    const QModelIndex index = dropTarget(event->position().toPoint());
    if (index.isValid() && OnDragOver && OnDragOver(index, event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TStructureTree::dropEvent(QDropEvent *event)
{
    const QModelIndex index = dropTarget(event->position().toPoint());
    // Asked again for the drop itself, since its position need not be that of the last move.
    if (!index.isValid() || !OnDragOver || !OnDragOver(index, event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (OnDrop)
        OnDrop(index, event->mimeData());
}
