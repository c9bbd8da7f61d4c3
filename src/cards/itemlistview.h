#pragma once

#include "db/odbclistview.h"
#include "model/izd.h"

#include <optional>

// A row of an item list with the TIzd read with it (freed with the row).
// Its cells show texts kept beside the TIzd (sharing its strings) unless a
// text has been set on the item itself.
class TItemRow : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 2;
    TItemRow(const TIzd &izd, const QStringList &texts) : QTreeWidgetItem(Type), Izd(izd), m_texts(texts) {}
    QVariant data(int column, int role) const override;

    TIzd Izd;

private:
    QStringList m_texts;
};

// A list of items filled from an item list query: every row keeps its TIzd,
// and the list is a drag source carrying the first selected row as the
// structure tree's drag object. The drag only copies: a drop never takes a
// row out of the list.
class TItemListView : public TODBCListView
{
    Q_OBJECT
public:
    explicit TItemListView(QWidget *parent = nullptr);

    static std::optional<TIzd> RowItem(const QTreeWidgetItem *row);
    // The first selected row in list order; nothing without a selection.
    QTreeWidgetItem *FirstSelectedRow() const;
    std::optional<TIzd> FirstSelectedItem() const;
    // The first row whose item id is `id`; null when there is none.
    QTreeWidgetItem *RowOfItem(int id) const;

protected:
    // The row handler: the row's TIzd from the columns id, author, cipher,
    // named, TableName, format, FileName and description.
    QTreeWidgetItem *createRowItem(const TODBCStatement &statement) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
};
