/*
 * Turns query rows into TItemRow items and makes the list a copy-only drag source. createRowItem()
 * reads a TIzd and the cell texts from the statement; the lookups and mimeData() later work from
 * the TIzd kept in the row, without another query.
 */
#include "itemlistview.h"

#include "app/itemdrag.h"
#include "db/odbclistrows.h"

#include <QMimeData>

TItemListView::TItemListView(QWidget *parent) : TODBCListView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

QVariant TItemRow::data(int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QTreeWidgetItem::data(column, role);
    // A value stored on the item wins over the kept text; a column past the kept texts returns the
    // stored value, even an invalid one.
    const QVariant own = QTreeWidgetItem::data(column, role);
    return own.isValid() || column >= m_texts.size() ? own : QVariant(m_texts.at(column));
}

QTreeWidgetItem *TItemListView::createRowItem(const TODBCStatement &statement)
{
    TIzd izd;
    ReadIzd(izd, statement);
    // The cipher and name columns show the strings of the TIzd.
    QStringList texts;
    const QStringList &columns = OdbcColumns();
    // Stops at the tree's column count but takes the first column in any case: 5 columns with
    // columnCount() 3 give 3 texts, with columnCount() 0 one.
    for (int i = 0; i < columns.size() && (i == 0 || i < columnCount()); ++i) {
        const QString &column = columns.at(i);
        if (column.compare(QLatin1String("cipher"), Qt::CaseInsensitive) == 0)
            texts.append(izd.Cipher);
        else if (column.compare(QLatin1String("named"), Qt::CaseInsensitive) == 0)
            texts.append(izd.Named);
        else
            texts.append(ListCellText(statement, column));
    }
    return new TItemRow(izd, texts);
}

std::optional<TIzd> TItemListView::RowItem(const QTreeWidgetItem *row)
{
    // The type check is what makes the static_cast valid; other rows give no item.
    if (!row || row->type() != TItemRow::Type)
        return std::nullopt;
    return static_cast<const TItemRow *>(row)->Izd;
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
        QTreeWidgetItem *row = topLevelItem(i);
        if (row->type() == TItemRow::Type && static_cast<const TItemRow *>(row)->Izd.Id == id)
            return row;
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
    // A null result makes the base class start no drag.
    return izd ? MakeItemDrag(*izd) : nullptr;
}

void TItemListView::startDrag(Qt::DropActions)
{
    // The offered actions are ignored: after a move the base class would remove the dragged rows.
    TODBCListView::startDrag(Qt::CopyAction);
}
