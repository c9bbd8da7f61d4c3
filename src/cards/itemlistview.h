#pragma once

#include "db/odbclistview.h"
#include "model/izd.h"

#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(TIzd)

// A list of items filled from an item list query: every row keeps its TIzd
// (freed with the row), and the list is a drag source carrying the first
// selected row as the structure tree's drag object. The drag only copies:
// a drop never takes a row out of the list.
class TItemListView : public TODBCListView
{
    Q_OBJECT
public:
    explicit TItemListView(QWidget *parent = nullptr);

    // The row handler: stores the row's TIzd with the list item.
    static void ReadItemRow(TODBCListView *sender, QTreeWidgetItem *item, TODBCStatement *statement);

    static std::optional<TIzd> RowItem(const QTreeWidgetItem *row);
    // The first selected row in list order; nothing without a selection.
    QTreeWidgetItem *FirstSelectedRow() const;
    std::optional<TIzd> FirstSelectedItem() const;
    // The first row whose item id is `id`; null when there is none.
    QTreeWidgetItem *RowOfItem(int id) const;

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
};
