#pragma once

#include "reportwindow.h"
#include "whereused.h"

class QTreeWidget;
class QTreeWidgetItem;
class TItemChooser;

// "Где применяется": every product and assembly unit a part enters at any
// depth, with the part's total quantity in each. Opened from the tree with a
// part's node it looks that part up at once; a double click on a row opens
// that parent in the tree.
class TFWhereUsed : public TReportWindow
{
    Q_OBJECT
public:
    explicit TFWhereUsed(QWidget *parent = nullptr);

    TItemChooser *Childs() const { return m_childs; }
    QTreeWidget *List() const { return m_list; }
    const TWhereUsed &Result() const { return m_result; }
    // Opens the parent of a row in the main window's tree.
    void OpenInTree(int row);

protected:
    TWalk PrepareWalk() override;
    void Initialise() override;

private:
    void show(const TWhereUsed &result);
    // Opens "Заменить везде…" or "Удалить везде…" for the part chosen.
    void changeEverywhere(const QString &alias);

    TItemChooser *m_childs;
    QTreeWidget *m_list;
    TWhereUsed m_result;
};
