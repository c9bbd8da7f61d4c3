#pragma once

#include "model/izd.h"
#include "model/pathlist.h"

#include <QTreeWidget>

#include <functional>

class QMimeData;

// A node of the structure tree: the item data it carries (freed with the
// node) and its state image, which tells the kind.
class TStructureNode : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    // The kind comes from the item's table name.
    explicit TStructureNode(const TIzdNode &izd);

    TIzdNode Izd;

    int StateImage() const { return m_stateImage; }
    // Products and assembly units.
    bool CanHaveChildren() const { return m_canHaveChildren; }
    bool IsRoot() const { return QTreeWidgetItem::parent() == nullptr; }
    TStructureNode *ParentNode() const { return static_cast<TStructureNode *>(QTreeWidgetItem::parent()); }
    TStructureNode *Child(int index) const { return static_cast<TStructureNode *>(child(index)); }

    // Shows the expander (or takes it away) whether or not there are children.
    void SetExpander(bool shown);
    bool HasExpander() const { return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }
    // Cipher, a blank and name, from the item data.
    void UpdateText();
    // The node image for the expanded state.
    void UpdateImage();

    // cipher + " " + named
    static QString NodeText(const TIzd &izd);

private:
    int m_stateImage;
    bool m_canHaveChildren;
};

// The product-structure tree: read-only node texts, the kind images,
// indentation 19, children read afresh every time a node opens.
//
// Before a node is shown open the tree deletes its children and raises
// OnChildrenNeeded under the busy cursor; an error that escapes the handler
// is shown in a message box; a node that got no children loses its expander.
//
// Any call that reads a level again frees the nodes below it, and reading
// the root level frees them all: code keeps no node across such a call but
// its path of item ids (PathOf), and finds the node again with FindNode.
class TStructureTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TStructureTree(QWidget *parent = nullptr);

    // null: the root level.
    std::function<void(TStructureNode *node)> OnChildrenNeeded;
    // Raised before the tree works on a node it was handed (opening it,
    // reading it again): the owner carries out there what would otherwise
    // rebuild the tree in the middle of that work, such as a pending read of
    // the root level. True when the tree was rebuilt.
    std::function<bool()> OnSettle;
    // Shows the text of an error that escaped OnChildrenNeeded (a message
    // box unless replaced).
    std::function<void(const QString &text)> OnError;

    // Drag and drop: whether the node under the cursor takes the dragged
    // data (the node is selected while dragging), and the drop itself.
    std::function<bool(TStructureNode *target, const QMimeData *data)> OnDragOver;
    std::function<void(TStructureNode *target, const QMimeData *data)> OnDrop;

    // Deletes the node's children and reads them again. Returns the node
    // read: `node`, or the one that took its place when the tree was
    // rebuilt first (OnSettle); null when there is none.
    TStructureNode *UpdateNode(TStructureNode *node);
    // The same for the root level.
    void Reset();

    TStructureNode *SelectedNode() const;
    int RootCount() const { return topLevelItemCount(); }
    TStructureNode *RootNode(int index) const { return static_cast<TStructureNode *>(topLevelItem(index)); }
    // Appends nodes (made from the items) below the parent, or at the root.
    QList<TStructureNode *> AddNodes(TStructureNode *parent, const QList<TIzdNode> &items);
    TStructureNode *AddNode(TStructureNode *parent, const TIzdNode &item);
    // Whether the node is still in the tree (it may have gone while a
    // command ran).
    bool Contains(const QTreeWidgetItem *node) const;
    // Whether children are being read (OnChildrenNeeded runs).
    bool Reading() const { return m_reading; }

    // What the tree says while it has no nodes (nothing when empty).
    void SetEmptyText(const QString &text);
    QString EmptyText() const { return m_emptyText; }

    // (table, id) from the node up to its product, the node first.
    static TPathList PathOf(const TStructureNode *node);
    // The node at the end of a path list (the node first, its product
    // last), found from the root level by item ids; null when not shown.
    TStructureNode *FindNode(const TPathList &path) const;
    // Raises OnSettle; returns `node` when the tree stayed, else the node at
    // its path in the rebuilt tree, the levels above it opened again (null
    // when there is none).
    TStructureNode *Settle(TStructureNode *node);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void nodeExpanded(QTreeWidgetItem *item);
    void nodeCollapsed(QTreeWidgetItem *item);
    void readChildren(TStructureNode *node);
    TStructureNode *dropTarget(const QPoint &position);

    bool m_reading = false;
    QString m_emptyText;
};
