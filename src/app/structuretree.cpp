#include "structuretree.h"

#include "iconset.h"
#include "treeimages.h"

#include "db/odbcerror.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <exception>

TStructureNode::TStructureNode(const TIzdNode &izd) : QTreeWidgetItem(Type), Izd(izd)
{
    const std::optional<TItemKind> kind = Schema::KindFromTableName(izd.TableName);
    m_stateImage = TreeImages::StateImage(kind.value_or(TItemKind::Documents));
    m_canHaveChildren = kind && Schema::IsParentKind(*kind);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    if (m_canHaveChildren)
        setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    UpdateText();
    UpdateImage();
}

QString TStructureNode::NodeText(const TIzd &izd)
{
    return izd.Cipher + u' ' + izd.Named;
}

void TStructureNode::UpdateText()
{
    setText(0, NodeText(Izd));
    setToolTip(0, text(0)); // the whole text where the tree is narrower
}

void TStructureNode::UpdateImage()
{
    using namespace TreeImages;
    if (m_canHaveChildren)
        setIcon(0, Icons::NodeIcon(m_stateImage, isExpanded() ? ParentOpen : ParentClosed, ParentOpen));
    else
        setIcon(0, Icons::NodeIcon(m_stateImage, Leaf, LeafSelected));
}

void TStructureNode::SetExpander(bool shown)
{
    setChildIndicatorPolicy(shown ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
}

TStructureTree::TStructureTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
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
    setDropIndicatorShown(false);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::itemExpanded, this, &TStructureTree::nodeExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TStructureTree::nodeCollapsed);
    OnError = [this](const QString &text) { QMessageBox::warning(this, QApplication::applicationName(), text); };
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
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

TStructureNode *TStructureTree::SelectedNode() const
{
    QTreeWidgetItem *item = currentItem();
    return item && item->isSelected() ? static_cast<TStructureNode *>(item) : nullptr;
}

QList<TStructureNode *> TStructureTree::AddNodes(TStructureNode *parent, const QList<TIzdNode> &items)
{
    QList<TStructureNode *> nodes;
    QList<QTreeWidgetItem *> added;
    nodes.reserve(items.size());
    added.reserve(items.size());
    for (const TIzdNode &item : items) {
        auto *node = new TStructureNode(item);
        nodes.append(node);
        added.append(node);
    }
    // One insertion for all, so that the view lays itself out once.
    if (parent)
        parent->addChildren(added);
    else
        addTopLevelItems(added);
    return nodes;
}

TStructureNode *TStructureTree::AddNode(TStructureNode *parent, const TIzdNode &item)
{
    return AddNodes(parent, {item}).constFirst();
}

bool TStructureTree::Contains(const QTreeWidgetItem *node) const
{
    if (!node)
        return false;
    while (node->parent())
        node = node->parent();
    return indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(node)) >= 0;
}

TPathList TStructureTree::PathOf(const TStructureNode *node)
{
    TPathList path;
    for (; node; node = node->ParentNode())
        path.append({node->Izd.TableName, node->Izd.Id});
    return path;
}

TStructureNode *TStructureTree::FindNode(const TPathList &path) const
{
    TStructureNode *node = nullptr;
    for (qsizetype level = path.size() - 1; level >= 0; --level) {
        const TPathEntry &entry = path[level];
        const int count = node ? node->childCount() : RootCount();
        TStructureNode *next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            TStructureNode *candidate = node ? node->Child(i) : RootNode(i);
            if (candidate->Izd.Id == entry.second && candidate->Izd.TableName == entry.first)
                next = candidate;
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

TStructureNode *TStructureTree::Settle(TStructureNode *node)
{
    if (!OnSettle)
        return node;
    const TPathList path = PathOf(node);
    if (!OnSettle())
        return node;
    // Read anew: the levels above the node open again, so that it is shown
    // as before.
    for (qsizetype level = path.size() - 1; level >= 1; --level) {
        TStructureNode *above = FindNode(path.sliced(level));
        if (!above)
            return nullptr;
        if (!above->isExpanded())
            above->setExpanded(true);
    }
    return path.isEmpty() ? nullptr : FindNode(path);
}

void TStructureTree::readChildren(TStructureNode *node)
{
    const bool wasReading = m_reading;
    m_reading = true;
    if (node)
        qDeleteAll(node->takeChildren());
    else
        clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        if (OnChildrenNeeded)
            OnChildrenNeeded(node);
    } catch (const EODBCException &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (node && node->childCount() == 0) {
        node->SetExpander(false);
        node->setExpanded(false);
    }
    m_reading = wasReading;
    if (!error.isEmpty() && OnError)
        OnError(error);
}

TStructureNode *TStructureTree::UpdateNode(TStructureNode *node)
{
    if (node)
        node = Settle(node);
    if (node)
        readChildren(node);
    return node;
}

void TStructureTree::Reset()
{
    readChildren(nullptr);
}

void TStructureTree::nodeExpanded(QTreeWidgetItem *item)
{
    auto *node = static_cast<TStructureNode *>(item);
    if (TStructureNode *settled = Settle(node); settled != node) {
        // The tree was read anew meanwhile: open the node that took this one's place.
        if (settled)
            settled->setExpanded(true);
        return;
    }
    node->UpdateImage();
    if (node->CanHaveChildren())
        readChildren(node);
}

void TStructureTree::nodeCollapsed(QTreeWidgetItem *item)
{
    static_cast<TStructureNode *>(item)->UpdateImage();
}

void TStructureTree::mousePressEvent(QMouseEvent *event)
{
    // The context menu works on the node under the cursor.
    if (event->button() == Qt::RightButton) {
        if (QTreeWidgetItem *item = itemAt(event->position().toPoint())) {
            setCurrentItem(item);
            item->setSelected(true);
        }
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

TStructureNode *TStructureTree::dropTarget(const QPoint &position)
{
    auto *node = static_cast<TStructureNode *>(itemAt(position));
    if (node) {
        setCurrentItem(node);
        node->setSelected(true);
    }
    return node;
}

void TStructureTree::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void TStructureTree::dragMoveEvent(QDragMoveEvent *event)
{
    TStructureNode *node = dropTarget(event->position().toPoint());
    if (node && OnDragOver && OnDragOver(node, event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TStructureTree::dropEvent(QDropEvent *event)
{
    TStructureNode *node = dropTarget(event->position().toPoint());
    if (!node || !OnDragOver || !OnDragOver(node, event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (OnDrop)
        OnDrop(node, event->mimeData());
}
