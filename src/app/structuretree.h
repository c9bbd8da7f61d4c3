#pragma once

#include <QTreeView>

#include <functional>

class QMimeData;
class TStructureModel;

// The product-structure tree: a view of the structure model with read-only
// texts, the kind images and indentation 19. Opening a node loads its
// children (read on the model's worker, shown when they are there); closing
// it drops them, so the next opening reads them afresh. A node read without
// children loses its expander.
//
// Selection by mouse-down is off: a right-button press selects the node
// under the cursor, so that the context menu works on it.
class TStructureTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TStructureTree(TStructureModel *model, QWidget *parent = nullptr);

    TStructureModel *Model() const { return m_model; }

    // The selected node; invalid when none is.
    QModelIndex SelectedIndex() const;
    // Makes the node current and selected, and scrolls it into view.
    void Select(const QModelIndex &index);
    // Opens the levels above the node (not the node itself).
    void ShowNode(const QModelIndex &index);

    // Drag and drop: whether the node under the cursor takes the dragged
    // data (the node is selected while dragging), and the drop itself.
    std::function<bool(const QModelIndex &target, const QMimeData *data)> OnDragOver;
    std::function<void(const QModelIndex &target, const QMimeData *data)> OnDrop;

    // "*" on the keyboard: everything below the node opened ("Раскрыть всё").
    std::function<void(const QModelIndex &node)> OnExpandAll;

    // What the tree says while it has no nodes (nothing when empty).
    void SetEmptyText(const QString &text);
    QString EmptyText() const { return m_emptyText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void nodeExpanded(const QModelIndex &index);
    void nodeCollapsed(const QModelIndex &index);
    void childrenRead(const QModelIndex &index);
    QModelIndex dropTarget(const QPoint &position);

    TStructureModel *m_model;
    QString m_emptyText;
};
