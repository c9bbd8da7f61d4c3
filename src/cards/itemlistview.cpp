#include "itemlistview.h"

#include "app/itemdrag.h"

#include <QMimeData>

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

} // namespace

TItemListView::TItemListView(QWidget *parent) : TODBCListView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    OnReadItem = ReadItemRow;
}

void TItemListView::ReadItemRow(TODBCListView *, QTreeWidgetItem *item, TODBCStatement *statement)
{
    TIzd izd;
    ReadIzd(izd, *statement);
    item->setData(0, kItemRole, QVariant::fromValue(izd));
}

std::optional<TIzd> TItemListView::RowItem(const QTreeWidgetItem *row)
{
    if (!row)
        return std::nullopt;
    const QVariant value = row->data(0, kItemRole);
    if (!value.canConvert<TIzd>())
        return std::nullopt;
    return value.value<TIzd>();
}

QTreeWidgetItem *TItemListView::FirstSelectedRow() const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            return topLevelItem(i);
    return nullptr;
}

std::optional<TIzd> TItemListView::FirstSelectedItem() const
{
    return RowItem(FirstSelectedRow());
}

QTreeWidgetItem *TItemListView::RowOfItem(int id) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const std::optional<TIzd> izd = RowItem(topLevelItem(i));
        if (izd && izd->Id == id)
            return topLevelItem(i);
    }
    return nullptr;
}

QStringList TItemListView::mimeTypes() const
{
    return {kItemDragMimeType};
}

QMimeData *TItemListView::mimeData(const QList<QTreeWidgetItem *> &) const
{
    const std::optional<TIzd> izd = FirstSelectedItem();
    return izd ? MakeItemDrag(*izd) : nullptr;
}

void TItemListView::startDrag(Qt::DropActions)
{
    TODBCListView::startDrag(Qt::CopyAction);
}
