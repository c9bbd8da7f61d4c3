#pragma once

#include "listoflistdata.h"

#include "app/rform.h"
#include "model/izd.h"
#include "model/windowmessages.h"

#include <QList>

#include <functional>

class EODBCException;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class TItemListView;

// "Перечень ДСЕ", registered as "Список списков": every item of every kind
// but products, one tab per kind, optionally filtered by a search text.
// Items are created, changed and deleted through the single-item cards,
// an assembly unit's specification opens by alias, rows are dragged onto
// the structure tree, and the lists follow the items' notifications.
//
// A list fills while the window stays responsive; a new read of a list
// (another search, a notification while it fills) stops the running one
// first, and closing the window stops every fill.
class TFListOfList : public TRForm
{
    Q_OBJECT
public:
    explicit TFListOfList(QWidget *parent = nullptr);
    ~TFListOfList() override;

    QTabWidget *Pages = nullptr;
    QLineEdit *SearchString = nullptr;
    QAction *GetList = nullptr;
    QAction *NewItem = nullptr;
    QAction *EditItem = nullptr;
    QAction *DelItem = nullptr;
    QAction *GetSpecification = nullptr;
    QAction *ShowInTree = nullptr;
    QAction *Quit = nullptr;
    QMenu *PopupMenu = nullptr;

    TItemListView *List(int tab) const { return m_lists.at(tab); }
    TItemListView *CurrentList() const;
    const TListOfListTab &CurrentTab() const;
    // Reads a tab's list with the current search text (step "Получить список").
    void ReadList(int tab);
    // The node last handed to the specification window.
    const TIzdNode &SpecificationNodeHolder() const { return m_node; }

    // A question with OK and Cancel; true for OK (a message box unless replaced).
    std::function<bool(const QString &text, const QString &caption)> Ask;
    // A database error (the diagnostics dialog unless replaced).
    std::function<void(const EODBCException &error)> ShowDatabaseError;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createLists();
    void initialize();
    void tabChanged(int tab);
    void listClicked(TItemListView *list);
    void showMenu(QWidget *source, const QPoint &position);
    void newItem();
    void editItem();
    void deleteItem();
    void openSpecification();
    void showInTree();
    void notification(quint32 number, TLParam lParam);
    void rereadPending(int tab);
    void stopReads();

    QList<TItemListView *> m_lists;
    // Tabs whose fill a notification stopped, to be read again.
    QList<bool> m_rereadPending;
    TIzdNode m_node;
};
