/*
 * Shows database items in one tree list per kind and keeps the lists in step with change messages.
 * Toolbar, popup menu and double click lead to the same handlers, which open other windows through
 * OpenTavrelForm() or delete a record; none of them edits the rows itself. Messages arrive in
 * event(): Msg::Initialize leads through tabChanged() to the first ReadList(), and the others go
 * to notification(), which replaces a single row or arranges a new read. One tab index serves
 * Pages, m_lists, m_rereadPending and ListOfListTabs(), so their order must agree.
 */
#include "flistoflist.h"

#include "itemlistview.h"

#include "app/commands.h"
#include "app/iconset.h"
#include "app/treeimages.h"
#include "app/windowregistry.h"
#include "db/connectionpool.h"
#include "db/odbcexptinfoform.h"
#include "db/sessionconnection.h"
#include "model/itemkinds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Перечень ДСЕ");

// "Новая запись" shows the picture of the main window's command that adds an item of the tab's kind.
QIcon newItemIcon(TItemKind kind)
{
    using C = TTavrelCommand;
    switch (kind) {
    case TItemKind::CE: return Icons::ActionIcon(CommandInfo(C::NewCE).Image);
    case TItemKind::Detailes: return Icons::ActionIcon(CommandInfo(C::NewDetail).Image);
    case TItemKind::Standartes: return Icons::ActionIcon(CommandInfo(C::NewStandartDetail).Image);
    case TItemKind::Materiales: return Icons::ActionIcon(CommandInfo(C::NewMaterial).Image);
    case TItemKind::Shoping: return Icons::ActionIcon(CommandInfo(C::NewShoping).Image);
    case TItemKind::Documents: return Icons::ActionIcon(CommandInfo(C::NewDocuments).Image);
    // Products leave the switch for the return below, which also covers a value outside the
    // enumeration. Without a default label a compiler can warn when a kind is added but not
    // handled here.
    case TItemKind::Izdelie: break;
    }
    return Icons::ActionIcon(CommandInfo(C::NewIzdelie).Image);
}

} // namespace

TFListOfList::TFListOfList(QWidget *parent) : TRForm(parent)
{
    setWindowTitle(kCaption);
    Ask = [this](const QString &text, const QString &caption) {
        return QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    ShowDatabaseError = [this](const EODBCException &error) {
        // The cast yields null when the error is not an EODBCInfo, and the dialog is then called
        // with the message alone.
        const auto *info = dynamic_cast<const EODBCInfo *>(&error);
        ShowODBCInfo(QString(), error.message(), info, ibOK | ibDetails, ikError, this);
    };

    // The toolbar and the menu below share these actions, so the actions have to exist first.
    createActions();
    auto *toolBar = new QToolBar;
    toolBar->setIconSize(QSize(16, 16));
    toolBar->addAction(GetList);
    SearchString = new QLineEdit;
    SearchString->setObjectName(QStringLiteral("SearchString"));
    SearchString->setPlaceholderText(QStringLiteral("Поиск по шифру и наименованию"));
    SearchString->setClearButtonEnabled(true);
    SearchString->setMinimumWidth(240);
    toolBar->addWidget(SearchString);
    toolBar->addSeparator();
    for (QAction *action : {NewItem, EditItem, DelItem})
        toolBar->addAction(action);
    toolBar->addSeparator();
    toolBar->addAction(Quit);
    // Enter in the search box reads the current list with the new text.
    connect(SearchString, &QLineEdit::returnPressed, this, [this] { ReadList(Pages->currentIndex()); });

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(GetList);
    PopupMenu->addSeparator();
    PopupMenu->addAction(GetSpecification);
    PopupMenu->addAction(ShowInTree);
    PopupMenu->addAction(QStringLiteral("История изменений"), this, [this] {
        // With no row selected nothing opens. The history window gets the table of the current
        // tab's kind together with the id.
        if (const std::optional<TIzd> row = CurrentList()->FirstSelectedItem()) {
            const TFormParams params{NamedParam(QStringLiteral("TableName"), Schema::TableName(CurrentTab().Kind)),
                                     NamedParam(QStringLiteral("id_item"), row->Id)};
            OpenTavrelForm(QStringLiteral("История изменений"), &params, nullptr, {}, this);
        }
    });
    PopupMenu->addSeparator();
    for (QAction *action : {NewItem, EditItem, DelItem})
        PopupMenu->addAction(action);
    PopupMenu->addSeparator();
    PopupMenu->addAction(Quit);

    // Creates Pages, which the layout below takes in, so it cannot move further down.
    createLists();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(Pages, 1);
    resize(820, 500);

    // Nothing is read in the constructor. The first read starts when event() receives
    // Msg::Initialize, by which time the actions, lists and layout exist.
    PostInitialize(this);
}

TFListOfList::~TFListOfList()
{
    // The lists are child widgets, which the base destructor deletes after this body, so they can
    // still be told to stop here.
    stopReads();
}

void TFListOfList::createActions()
{
    // Builds an action whose trigger calls a member function without arguments.
    const auto make = [this](const QString &hint, const QIcon &icon, void (TFListOfList::*slot)()) {
        auto *action = new QAction(icon, hint, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QStyle *look = style();
    // Made without the helper because ReadList() needs the tab index, which is looked up at each
    // trigger.
    GetList = new QAction(Icons::ActionIcon(0), QStringLiteral("Получить список"), this);
    connect(GetList, &QAction::triggered, this, [this] { ReadList(Pages->currentIndex()); });
    // The picture is only a start value; tabChanged() replaces it with the one for the kind of the
    // tab shown.
    NewItem = make(QStringLiteral("Новая запись"), newItemIcon(TItemKind::CE), &TFListOfList::newItem);
    EditItem = make(QStringLiteral("Редактировать"), look->standardIcon(QStyle::SP_FileDialogDetailedView),
                    &TFListOfList::editItem);
    DelItem = make(QStringLiteral("Удалить запись"), look->standardIcon(QStyle::SP_TrashIcon),
                   &TFListOfList::deleteItem);
    GetSpecification = make(QStringLiteral("Спецификация"), QIcon(), &TFListOfList::openSpecification);
    ShowInTree = make(QStringLiteral("Показать в дереве"), QIcon(), &TFListOfList::showInTree);
    Quit = make(QStringLiteral("Выход"), Icons::ActionIcon(1), &TFListOfList::CloseWindow);
    // GetList did not pass through the helper and gets its tooltip here.
    for (QAction *action : {GetList, NewItem, EditItem, DelItem, GetSpecification, ShowInTree, Quit})
        action->setToolTip(action->text());
}

void TFListOfList::createLists()
{
    Pages = new QTabWidget;
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setDocumentMode(true);
    Pages->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Pages->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { showMenu(Pages->tabBar(), position); });
    for (const TListOfListTab &tab : ListOfListTabs()) {
        auto *list = new TItemListView;
        QStringList headings;
        QStringList columns;
        for (const TListColumn &column : tab.Columns) {
            headings.append(column.Caption);
            columns.append(column.Column);
        }
        list->setHeaderLabels(headings);
        for (int i = 0; i < tab.Columns.size(); ++i)
            list->header()->resizeSection(i, tab.Columns.at(i).Width);
        list->setOdbcColumns(columns);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &position) {
            // A right click may come without itemPressed, for example on the empty area, so the
            // state of the action is set before the menu appears.
            GetSpecification->setEnabled(list == m_lists.first());
            showMenu(list->viewport(), position);
        });
        connect(list, &QTreeWidget::itemPressed, this, [this, list] { listClicked(list); });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { editItem(); });
        // The list, its flag and its tab are appended in the same pass, which is what keeps their
        // indexes equal.
        m_lists.append(list);
        m_rereadPending.append(false);
        Pages->addTab(list, QIcon(Icons::TreeImage(TreeImages::StateImage(tab.Kind))), tab.Caption);
    }
    // Connected after the loop on purpose: adding the first tab makes it current and emits
    // currentChanged, which would otherwise start a read during construction. initialize() makes
    // up for that missed signal.
    connect(Pages, &QTabWidget::currentChanged, this, &TFListOfList::tabChanged);
}

TItemListView *TFListOfList::CurrentList() const
{
    // Needs a current tab, since at() does not accept the -1 that currentIndex() gives for an
    // empty tab widget.
    return m_lists.at(Pages->currentIndex());
}

const TListOfListTab &TFListOfList::CurrentTab() const
{
    return ListOfListTabs().at(Pages->currentIndex());
}

bool TFListOfList::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialize();
        else
            notification(message->Msg(), message->LParam());
        // All message events end here, including those notification() ignores; the base class does
        // not see them.
        return true;
    }
    return TRForm::event(event);
}

void TFListOfList::closeEvent(QCloseEvent *event)
{
    // The base class decides first whether the window may close. A refused close leaves the
    // running fills alone.
    TRForm::closeEvent(event);
    if (event->isAccepted())
        stopReads();
}

void TFListOfList::initialize()
{
    tabChanged(Pages->currentIndex());
}

void TFListOfList::ReadList(int tab)
{
    // Also covers the -1 of a tab widget without a current tab.
    if (tab < 0 || tab >= m_lists.size())
        return;
    // Cleared before the query, so that a notification arriving during the fill can set it again.
    // It also cancels a queued reread: if a notification stopped tab 2 and Enter starts a new read
    // before the queued call runs, rereadPending(2) finds false and does not read twice.
    m_rereadPending[tab] = false;
    const TListRead read = ItemListRead(ListOfListTabs().at(tab).Kind, SearchString->text());
    // The window stays responsive during the fill, so it may be gone when an exception gets here.
    // The guarded pointer is then null and no member may be touched.
    const QPointer<TFListOfList> self(this);
    try {
        m_lists.at(tab)->Query(read.Text, read.Values, GetConnection, ReleaseConnection);
    } catch (const EODBCException &error) {
        // The list keeps what it showed.
        if (self)
            ShowDatabaseError(error);
    }
}

void TFListOfList::tabChanged(int tab)
{
    // The tab widget reports -1 when it has no tab left.
    if (tab < 0)
        return;
    GetSpecification->setEnabled(tab == 0);
    NewItem->setIcon(newItemIcon(ListOfListTabs().at(tab).Kind));
    // A tab is read when first shown and keeps its rows afterwards, as notifications update them.
    // A list that came back empty is read again at each visit, while one still filling is left to
    // finish.
    if (m_lists.at(tab)->topLevelItemCount() == 0 && !m_lists.at(tab)->Reading())
        ReadList(tab);
}

void TFListOfList::listClicked(TItemListView *list)
{
    GetSpecification->setEnabled(list == m_lists.first());
}

void TFListOfList::showMenu(QWidget *source, const QPoint &position)
{
    // The position is relative to the given source, which is the viewport for a list and the tab
    // bar itself for a tab. popup() returns at once, and the chosen action runs later through its
    // signal.
    PopupMenu->popup(source->mapToGlobal(position));
}

void TFListOfList::newItem()
{
    const QPointer<TFListOfList> self(this);
    try {
        // No parameters go along, unlike in editItem(), which passes an id. A new row enters the
        // list only through notification().
        OpenTavrelForm(CurrentTab().NewAlias, nullptr, nullptr, {}, this);
    } catch (const EODBCException &error) {
        if (self)
            ShowDatabaseError(error);
    }
}

void TFListOfList::editItem()
{
    const std::optional<TIzd> row = CurrentList()->FirstSelectedItem();
    if (!row)
        return;
    // Passed by address below, so the parameters must live until OpenTavrelForm() returns.
    const TFormParams params = {NamedParam(QStringLiteral("id_item"), row->Id)};
    const QPointer<TFListOfList> self(this);
    try {
        OpenTavrelForm(CurrentTab().EditAlias, &params, nullptr, {}, this);
    } catch (const EODBCException &error) {
        if (self)
            ShowDatabaseError(error);
    }
}

void TFListOfList::deleteItem()
{
    // The row is held by value and stays usable while the question is open, even if a notification
    // removes it from the list meanwhile.
    const std::optional<TIzd> row = CurrentList()->FirstSelectedItem();
    if (!row)
        return;
    const TListOfListTab &tab = CurrentTab();
    if (!Ask(DeleteQuestion(*row), tab.DeleteCaption))
        return;
    const QPointer<TFListOfList> self(this);
    try {
        // The item and all its links; the deleted notification removes the row.
        const std::unique_ptr<TIzdCustom> record = MakeItemOne(tab.Kind, SessionConnectionString());
        // The id tells Load() which item is meant, so it has to be set first; Delete() then works
        // on the loaded record.
        record->id.SetValue(row->Id);
        record->Load();
        record->Delete();
    } catch (const EODBCException &error) {
        if (self)
            ShowDatabaseError(error);
    }
}

void TFListOfList::openSpecification()
{
    // The action is enabled by tab position, whereas this test goes by kind, so the handler does
    // not depend on the order of the tabs.
    if (CurrentTab().Kind != TItemKind::CE)
        return;
    const std::optional<TIzd> row = CurrentList()->FirstSelectedItem();
    if (!row)
        return;
    const QPointer<TFListOfList> self(this);
    try {
        // Kept in a member so that SpecificationNodeHolder() can still return it after this call;
        // a failure later in the block does not reset it.
        m_node = SpecificationNode(*row);
        const TTreeNodeValue node{{}, m_node};
        OpenTavrelForm(QStringLiteral("Спецификация"), nullptr, &node, {}, this);
    } catch (const EODBCException &error) {
        if (self)
            ShowDatabaseError(error);
    }
}

// Every place of the selected item in the main window's tree, the first selected.
void TFListOfList::showInTree()
{
    if (const std::optional<TIzd> row = CurrentList()->FirstSelectedItem())
        ShowItemInTree(*row);
}

void TFListOfList::notification(quint32 number, TLParam lParam)
{
    // Messages that concern no list give no value and end here.
    const std::optional<TListNotification> change = ListNotification(number);
    if (!change)
        return;
    // The index goes straight into m_lists and m_rereadPending, so a kind reported by
    // ListNotification() must have a tab.
    const int tab = ListOfListTabIndex(change->Kind);
    TItemListView *list = m_lists.at(tab);
    if (m_rereadPending.at(tab))
        return; // the list is read again anyway
    if (list->Reading()) {
        // The running fill may already have passed the item or may still
        // bring its old row: it stops, and the list is read again once the
        // notification has been handled.
        list->setTerminated(true);
        m_rereadPending[tab] = true;
        // Further notifications for this tab return at the test above until the reread starts, so
        // a burst of them costs one read. Qt drops the queued call if the window is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this, tab] { rereadPending(tab); }, Qt::QueuedConnection);
        return;
    }
    const int id = int(lParam);
    // A changed item loses its old row before the new one is read. Deleting a tree item also takes
    // it out of its tree, and deleting null does nothing.
    if (change->Change != TListChange::Added)
        delete list->RowOfItem(id);
    if (change->Change == TListChange::Deleted)
        return;
    // The search text applies to the single row too. If item 57 was listed for a search and its
    // new name no longer matches, its old row is gone and the query should bring none back.
    const TListRead read = ItemRowRead(change->Kind, id, SearchString->text());
    const QPointer<TFListOfList> self(this);
    try {
        list->AddQuery(read.Text, read.Values, GetConnection, ReleaseConnection);
    } catch (const EODBCException &error) {
        if (self)
            ShowDatabaseError(error);
    }
}

void TFListOfList::rereadPending(int tab)
{
    // ReadList() may have run since the call was queued, in which case the flag is already false.
    if (m_rereadPending.at(tab))
        ReadList(tab);
}

void TFListOfList::stopReads()
{
    // Goes through all lists because changing tabs does not stop a fill, so several may be
    // running. as_const keeps the loop from detaching the shared QList.
    for (TItemListView *list : std::as_const(m_lists))
        list->setTerminated(true);
}
