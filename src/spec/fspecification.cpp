/*
 * Shows the specification of one owner item as a set of lists, one for each section, and lets the
 * user add, change, remove and print its rows. An initialisation message settles the owner, loads
 * its record and reads the lists from the database. The rows live in the list items themselves, so
 * commands and the printed sheet work from what is listed. Notifications from elsewhere are turned
 * into changes such as refreshing an item, removing its rows or closing the window. Reading can
 * overlap with other events and can even outlive the window: a counter and a flag put off repeated
 * reads, and guarded pointers are tested before members are touched again.
 */
#include "fspecification.h"

#include "fasktodel.h"
#include "formspecpreview.h"

#include "app/iconset.h"
#include "app/treeimages.h"
#include "app/windowregistry.h"
#include "db/connectionpool.h"
#include "db/odbcdatetime.h"
#include "db/odbcerror.h"
#include "db/odbcexptinfoform.h"
#include "db/odbclistview.h"
#include "db/sessionconnection.h"
#include "model/itemkinds.h"
#include "model/queryroutines.h"
#include "model/structurequeries.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QFocusEvent>
#include <QVBoxLayout>

namespace {

// An empty function means that ShowPreview() runs the preview as a modal dialog.
TFSpecification::TPreviewShow &previewShow()
{
    static TFSpecification::TPreviewShow show;
    return show;
}

// An empty function means that report() shows its own message boxes.
TFSpecification::TErrorReport &errorReport()
{
    static TFSpecification::TErrorReport report;
    return report;
}

// One list column: the field of the query result, the heading, the width in pixels and whether the
// heading is aligned right.
struct TColumn
{
    const char *field;
    QString title;
    int width;
    bool right;
};
// The order counts: OnReadItem in the constructor puts the picture into column 0 and aligns column
// 5, the quantity, by number. A column inserted before them needs those numbers changed too.
const TColumn kColumns[] = {
    {"format", QStringLiteral("Формат"), 64, false}, // the kind's picture beside the format
    {"zone", QStringLiteral("Зона"), 40, false},
    {"position", QStringLiteral("Поз."), 40, false},      {"cipher", QStringLiteral("Обозначение"), 155, false},
    {"named", QStringLiteral("Наименование"), 155, false}, {"num_text", QStringLiteral("Кол."), 40, true},
    {"description", QStringLiteral("Примечание"), 100, false},
};

// A plain function that can be handed to the lists' queries together with ReleaseConnection, so
// that a list borrows a pooled connection for its read and gives it back.
TODBCConnection *lendConnection(TODBCCursorLibraryUsage key)
{
    return GetPooledConnection(key);
}

} // namespace

void TFSpecification::SetPreviewShow(TPreviewShow show)
{
    previewShow() = std::move(show);
}

void TFSpecification::SetErrorReport(TErrorReport report)
{
    errorReport() = std::move(report);
}

// Builds the actions, the menu and one list for each section, then asks for initialisation.
// Nothing is read from the database here; that starts when event() gets Msg::Initialize.
TFSpecification::TFSpecification(QWidget *parent) : TRForm(parent)
{
    setWindowTitle(Alias());
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(16, 16));
    // A command without an entry here keeps an action with text alone.
    const std::map<TSpecCommand, int> images = {{TSpecCommand::RefreshCards, 0}, {TSpecCommand::cardAddNew, 17},
                                                {TSpecCommand::PrintPreView, 23}, {TSpecCommand::cardExit, 1}};
    for (const TSpecCommandInfo &info : SpecCommands()) {
        auto *action = new QAction(info.Hint, this);
        action->setObjectName(QLatin1String(info.Name));
        action->setToolTip(info.Hint);
        if (const auto image = images.find(info.Command); image != images.end())
            action->setIcon(Icons::ActionIcon(image->second));
        connect(action, &QAction::triggered, this, [this, command = info.Command] { Execute(command); });
        m_actions[info.Command] = action;
    }
    // Each command named in this list and in the menu's must also occur in SpecCommands():
    // operator[] would add a null action for a missing one, and updateActions() dereferences every
    // entry.
    for (TSpecCommand command : {TSpecCommand::RefreshCards, TSpecCommand::cardAddNew, TSpecCommand::cardUpdate,
                                 TSpecCommand::cardDelite, TSpecCommand::PrintPreView, TSpecCommand::cardExit})
        toolBar->addAction(m_actions[command]);

    m_contextMenu = new QMenu(this);
    for (TSpecCommand command : {TSpecCommand::GetSpecification, TSpecCommand::RefreshCards, TSpecCommand::cardAddNew,
                                 TSpecCommand::cardUpdate, TSpecCommand::cardDelite, TSpecCommand::cardExit})
        m_contextMenu->addAction(m_actions[command]);
    // The row's item in the main window's tree, at every place it has there.
    m_contextMenu->addSeparator();
    QAction *showInTree = m_contextMenu->addAction(QStringLiteral("Показать в дереве"));
    showInTree->setObjectName(QStringLiteral("ShowInTree"));
    // The selection is looked up when the action is triggered, not when the menu is built, so it
    // belongs to the list in use at that moment.
    connect(showInTree, &QAction::triggered, this, [this] {
        if (const QTreeWidgetItem *item = selectedItem(ActiveSection()))
            ShowItemInTree(RowOf(item).Item);
    });
    // The export and drawing-set windows are another subsystem's: opened by
    // their aliases for the owner.
    for (const QString &alias : {QStringLiteral("Экспорт структуры…"), QStringLiteral("Собрать комплект…")})
        m_contextMenu->addAction(alias, this, [this, alias] {
            // Built at the moment of the click from the owner record as last loaded; while there
            // is no record, cipher and name stay empty but the table and id are still passed.
            TTreeNodeValue owner;
            owner.Item.TableName = Schema::TableName(m_ownerKind);
            owner.Item.Id = m_ownerId;
            owner.Item.Cipher = m_owner ? m_owner->cipher.Value() : QString();
            owner.Item.Named = m_owner ? m_owner->named.Value() : QString();
            OpenTavrelForm(alias, nullptr, &owner, {}, this);
        });

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    QStringList fields, titles;
    for (const TColumn &column : kColumns) {
        fields.append(QLatin1String(column.field));
        titles.append(column.title);
    }
    // The index s means the same section in SpecSections(), m_lists, m_headings, m_chosen and the
    // rows of ListedRows().
    for (int s = 0; s < kSpecSectionCount; ++s) {
        // Each list under its section's heading.
        auto *pane = new QWidget(splitter);
        auto *heading = new QLabel(SpecSections()[size_t(s)].Heading, pane);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setContentsMargins(4, 2, 4, 1);
        auto *list = new TODBCListView(pane);
        heading->setBuddy(list);
        auto *paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        paneLayout->setSpacing(0);
        paneLayout->addWidget(heading);
        paneLayout->addWidget(list, 1);
        m_headings[size_t(s)] = heading;
        list->setObjectName(QStringLiteral("List") + Schema::TableName(SpecSections()[size_t(s)].Kind));
        list->setHeaderLabels(titles);
        list->setOdbcColumns(fields);
        list->setMinimumHeight(40);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            list->setColumnWidth(c, kColumns[c].width);
            if (kColumns[c].right)
                list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        const QIcon icon(Icons::TreeImage(TreeImages::StateImage(SpecSections()[size_t(s)].Kind)));
        // The whole row is stored under UserRole of column 0, where RowOf() finds it again. The
        // icon is captured by value because this function outlives the loop.
        list->OnReadItem = [icon](TODBCListView *, QTreeWidgetItem *item, TODBCStatement *statement) {
            item->setData(0, Qt::UserRole, QVariant::fromValue(ReadSpecListRow(*statement)));
            item->setIcon(0, icon);
            item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        };
        // The list is made the chosen one before updateActions(), so the menu opens with the
        // states that fit this list. A click beside the rows leaves the current row as it was.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list, s](const QPoint &at) {
            list->setFocus(Qt::MouseFocusReason);
            m_chosen = s;
            if (QTreeWidgetItem *item = list->itemAt(at))
                list->setCurrentItem(item);
            updateActions();
            m_contextMenu->exec(list->viewport()->mapToGlobal(at));
        });
        // The press that begins the double click has already set m_chosen, so the command acts on
        // this list.
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { Execute(TSpecCommand::cardUpdate); });
        // The list the commands act on is the one the user last worked in,
        // not merely the one with the focus: activating the window hands the
        // focus back to the list that had it before the click. Keys and Tab
        // are watched by the event filter.
        connect(list, &QTreeWidget::itemPressed, this, [this, s] { m_chosen = s; });
        list->installEventFilter(this);
        splitter->addWidget(pane);
        // Equal shares: a window lower than the six lists' preferred heights
        // would otherwise squeeze the last list (purchased items) to its header.
        splitter->setStretchFactor(s, 1);
        m_lists[size_t(s)] = list;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    resize(640, 620);
    updateActions();
    PostInitialize(this);
}

// The child lists are destroyed after this body has run, so they can still be told here to stop. A
// read still on the stack then finds its guarded pointer null in readList().
TFSpecification::~TFSpecification()
{
    for (TODBCListView *list : m_lists)
        list->setTerminated(true);
}

// Program messages end here and are reported as handled; other events go on to the base class.
bool TFSpecification::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        if (message->Msg() == Msg::Initialize)
            initialise();
        else
            received(message->Msg(), message->LParam());
        return true;
    }
    return TRForm::event(event);
}

// The text of an ODBC error comes from its own message. A hook that was set receives the text in
// place of any message box.
void TFSpecification::report(const std::exception &error)
{
    QString text;
    if (const auto *odbc = dynamic_cast<const EODBCException *>(&error))
        text = odbc->message();
    else
        text = QString::fromStdString(error.what());
    if (const TErrorReport &hook = errorReport()) {
        hook(this, text);
        return;
    }
    if (const auto *odbc = dynamic_cast<const EODBCException *>(&error)) {
        // The inner cast gives null when the exception carries no EODBCInfo.
        ShowODBCInfo(QString(), text, dynamic_cast<const EODBCInfo *>(odbc), ibOK | ibDetails, ikError, this);
        return;
    }
    QMessageBox::critical(this, windowTitle(), text);
}

// ---- opening and reading ----

void TFSpecification::initialise()
{
    // Starting again in the middle of a read would mix two sets of rows. The request is only
    // noted, and reread() carries it out once the running read is over; several requests end up as
    // one.
    if (Reading()) {
        m_rereadAfterReading = true;
        return;
    }
    try {
        // The caller's node is read at the first initialisation only: a tree
        // node or a window's node holder may be gone by a later one.
        if (const TIzdNode *node = m_node || !NodeValue() ? nullptr : &NodeValue()->Item) {
            // A copy, so it stays valid after the caller's node is gone. Once it is set, later
            // initialisations skip both branches and keep the owner.
            m_node = *node;
            m_ownerKind = SpecOwnerKind(node->TableName);
            m_ownerId = node->Id;
        } else if (!m_node) {
            // Opened without a node: the owner is named by the parameters "table" and "id_item",
            // the two that openSpecification() passes.
            m_ownerKind = SpecOwnerKind(StrParam(QStringLiteral("table")));
            m_ownerId = IntParam(QStringLiteral("id_item"));
        }
        m_notifications.SetOwner(m_ownerKind, m_ownerId);
    } catch (const std::exception &error) {
        report(error);
    }
    loadOwner();
    reread();
}

// The new record replaces m_owner only after it has loaded, so a failed read leaves the former
// owner and caption in place. An id of 0 or less is not looked up and gives an empty cipher and
// name.
void TFSpecification::loadOwner()
{
    try {
        auto owner = MakeItemOne(m_ownerKind, SessionConnectionString());
        owner->id.Assign(m_ownerId);
        owner->cipher.Assign(QString());
        owner->named.Assign(QString());
        if (m_ownerId > 0)
            owner->Load();
        m_owner = std::move(owner);
        setWindowTitle(SpecCaption(m_ownerKind, m_owner->cipher.Value(), m_owner->named.Value()));
    } catch (const std::exception &error) {
        report(error);
    }
}

// Runs one section's query, adding to the rows when append is set. The commands are updated at
// both ends because their state depends on whether a read is running. The result is false after an
// error or when the window has gone.
bool TFSpecification::readList(int section, const QString &sql, bool append)
{
    TODBCListView *list = m_lists[size_t(section)];
    ++m_reading;
    updateActions();
    const QPointer<TFSpecification> self(this);
    bool read = false;
    try {
        read = append ? list->AddQuery(sql, lendConnection, ReleaseConnection)
                      : list->Query(sql, lendConnection, ReleaseConnection);
    } catch (const std::exception &error) {
        if (self)
            report(error);
    }
    // Must come before the counter is touched: if the window was destroyed during the query,
    // m_reading no longer exists.
    if (!self)
        return false;
    --m_reading;
    updateActions();
    return read;
}

// Reads the sections one after another and stops if the window disappears on the way.
void TFSpecification::reread()
{
    const QPointer<TFSpecification> self(this);
    for (int s = 0; s < kSpecSectionCount && self; ++s)
        readList(s, SpecSectionQuery(m_ownerKind, m_ownerId, SpecSections()[size_t(s)].Kind), false);
    // If this call ran inside another read, Reading() is still true and the noted request is left
    // for the outer one. The flag is cleared first, or initialise() would lead back here without
    // end.
    if (self && !Reading() && m_rereadAfterReading) {
        m_rereadAfterReading = false;
        initialise();
    }
}

// ---- rows ----

TSpecListRow TFSpecification::RowOf(const QTreeWidgetItem *item)
{
    // No item gives a default row, so callers need not test for null first.
    return item ? item->data(0, Qt::UserRole).value<TSpecListRow>() : TSpecListRow();
}

// Collects the rows in the order shown, without asking the database.
TSpecSectionRows TFSpecification::ListedRows() const
{
    TSpecSectionRows rows;
    for (int s = 0; s < kSpecSectionCount; ++s) {
        const TODBCListView *list = m_lists[size_t(s)];
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows[size_t(s)].append(RowOf(list->topLevelItem(i)));
    }
    return rows;
}

// Takes the saved cipher and name of the owner, not values assigned since. Without an owner record
// these are empty and the signers are left as they stand in spec.
void TFSpecification::Assemble(TSpecification &spec) const
{
    const QString cipher = m_owner ? m_owner->cipher.SavedValue() : QString();
    const QString name = m_owner ? m_owner->named.SavedValue() : QString();
    AssembleSpecification(cipher, name, ListedRows(), spec);
    if (m_owner) {
        spec.Author = TitleBlockName(m_owner->AuthorName());
        spec.Auditor = TitleBlockName(m_owner->AuditorName());
        spec.Checker = TitleBlockName(m_owner->CheckerName());
        spec.Supervisor = TitleBlockName(m_owner->SupervisorName());
    }
}

// Watches without swallowing anything: the event still goes on to the list.
bool TFSpecification::eventFilter(QObject *watched, QEvent *event)
{
    // A key pressed in a list, or the list reached by Tab, makes it the
    // chosen one; a focus handed back by the window's activation does not
    // (nor the current row that a list takes with the focus).
    bool chosen = event->type() == QEvent::KeyPress;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        chosen = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }
    if (chosen)
        for (int s = 0; s < kSpecSectionCount; ++s)
            if (watched == m_lists[size_t(s)])
                m_chosen = s;
    return QWidget::eventFilter(watched, event);
}

// The order of preference is the list last worked in, then the one holding the window's focus,
// then the assembly units. A negative m_chosen means that no list has been used yet.
int TFSpecification::ActiveSection() const
{
    if (m_chosen >= 0)
        return m_chosen;
    // The window's focus child, also while another window is active.
    const QWidget *focused = focusWidget();
    for (int s = 0; s < kSpecSectionCount; ++s) {
        const TODBCListView *list = m_lists[size_t(s)];
        if (focused && (focused == list || list->isAncestorOf(focused)))
            return s;
    }
    return SpecSectionIndex(TItemKind::CE);
}

// The lists allow a single selection, so the first entry is the only one. A section out of range
// gives null, as does a list with nothing selected.
QTreeWidgetItem *TFSpecification::selectedItem(int section) const
{
    if (section < 0 || section >= kSpecSectionCount)
        return nullptr;
    const QList<QTreeWidgetItem *> selected = m_lists[size_t(section)]->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Goes from the last row to the first because taking one out moves the later ones up: with rows 1
// and 2 matching, a forward loop would take 1, find the old 2 in its place and step past it. The
// taken item belongs to the caller and is deleted.
void TFSpecification::removeRows(int section, const std::function<bool(const TSpecListRow &)> &which)
{
    TODBCListView *list = m_lists[size_t(section)];
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
        if (which(RowOf(list->topLevelItem(i))))
            delete list->takeTopLevelItem(i);
    }
}

// The old rows go first, so the item is not listed twice. If the query returns nothing for it, the
// item simply disappears from the section.
void TFSpecification::refreshItem(int section, int itemId)
{
    removeRows(section, [itemId](const TSpecListRow &row) { return row.Item.Id == itemId; });
    readList(section, SpecSectionItemQuery(m_ownerKind, m_ownerId, SpecSections()[size_t(section)].Kind, itemId), true);
}

// The result serves both as the first parameters of the forms opened from here and as the path
// list for deletions and notifications.
TPathList TFSpecification::ownerAncestors() const
{
    TPathList path;
    AncestorChain(Schema::TableName(m_ownerKind), m_ownerId, path);
    return path;
}

// Hands out a copy so that a form given a pointer to it cannot change m_node. Empty when the
// window was opened by parameters instead of a node.
std::optional<TTreeNodeValue> TFSpecification::nodeCopy() const
{
    return m_node ? std::optional<TTreeNodeValue>({{}, *m_node}) : std::nullopt;
}

// ---- notifications ----

void TFSpecification::received(quint32 number, TLParam lParam)
{
    // This message carries a pointer to a path list in lParam, unlike the ones passed to
    // Receive(), so it has to be told apart before the parameter is read. Either call may yield no
    // change, and then nothing happens.
    if (number == Msg::PathChanged) {
        if (const std::optional<TSpecPending> change = m_notifications.PathChanged(ParamPointer<TPathList>(lParam)))
            carryOut(*change);
        return;
    }
    if (const std::optional<TSpecPending> now = m_notifications.Receive(number, lParam))
        carryOut(*now);
}

void TFSpecification::carryOut(const TSpecPending &change)
{
    switch (change.Change) {
    case TSpecChange::None:
    case TSpecChange::Nothing:
        break;
    case TSpecChange::Close:
        // Queued, so that the window closes after the message being handled has returned through
        // event(), not underneath it.
        QMetaObject::invokeMethod(this, &TRForm::CloseWindow, Qt::QueuedConnection);
        break;
    case TSpecChange::Reinitialise:
        PostInitialize(this);
        break;
    case TSpecChange::Refresh:
        // Rows added while a read runs would mix with it: read everything
        // again once it has finished.
        if (Reading())
            m_rereadAfterReading = true;
        else
            refreshItem(change.Section, change.ItemId);
        break;
    // Removes every row of the item in the section, however many links it has there.
    case TSpecChange::Remove: {
        const int itemId = change.ItemId;
        removeRows(change.Section, [itemId](const TSpecListRow &row) { return row.Item.Id == itemId; });
        break;
    }
    }
}

// ---- commands ----

QAction *TFSpecification::Action(TSpecCommand command) const
{
    // Uses find() rather than operator[], which would add an empty entry for an unknown command.
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

void TFSpecification::updateActions()
{
    const int active = ActiveSection();
    for (const auto &[command, action] : m_actions)
        action->setEnabled(SpecCommandEnabled(command, active, Reading()));
}

// Pressing a row or a key in another list sets m_chosen without touching the actions, so their
// states are brought up to date first. The test is needed because a double click or a direct call
// gets here without passing a disabled action.
void TFSpecification::Execute(TSpecCommand command)
{
    updateActions();
    if (QAction *action = Action(command); action && !action->isEnabled())
        return;
    switch (command) {
    case TSpecCommand::RefreshCards:
        // The owner too: its cipher and name make the caption and the title block.
        loadOwner();
        reread();
        break;
    case TSpecCommand::cardAddNew:
        addNew();
        break;
    case TSpecCommand::cardUpdate:
        update();
        break;
    case TSpecCommand::cardDelite:
        remove();
        break;
    case TSpecCommand::PrintPreView:
        previewAndPrint();
        break;
    case TSpecCommand::GetSpecification:
        openSpecification();
        break;
    case TSpecCommand::cardExit:
        CloseWindow();
        break;
    }
}

// Opens the section's add form with the owner's ancestors as parameters. The node copy lives until
// the call returns.
void TFSpecification::addNew()
{
    m_remembered = ActiveSection();
    try {
        const TFormParams params = ownerAncestors();
        const std::optional<TTreeNodeValue> node = nodeCopy();
        OpenTavrelForm(SpecAddAlias(m_remembered), &params, node ? &*node : nullptr, {}, this);
    } catch (const std::exception &error) {
        report(error);
    }
}

// The form gets two ids beside the ancestors: id_item for the item and id_tree for the link that
// places it under this owner. With nothing selected the command does nothing.
void TFSpecification::update()
{
    m_remembered = ActiveSection();
    const QTreeWidgetItem *item = selectedItem(m_remembered);
    if (!item)
        return;
    // Copied out of the list, as the item may be deleted by a refresh while the form is being
    // opened.
    const TSpecListRow row = RowOf(item);
    try {
        TFormParams params = ownerAncestors();
        params.append(NamedParam(QStringLiteral("id_item"), row.Item.Id));
        params.append(NamedParam(QStringLiteral("id_tree"), row.Item.IdTree));
        const std::optional<TTreeNodeValue> node = nodeCopy();
        OpenTavrelForm(SpecChangeAlias(m_remembered), &params, node ? &*node : nullptr, {}, this);
    } catch (const std::exception &error) {
        report(error);
    }
}

// Asks first, then either deletes the link row, which leaves the item itself in place, or deletes
// the item's own record, depending on the dialog's check box.
void TFSpecification::remove()
{
    m_remembered = ActiveSection();
    const int section = m_remembered;
    const QTreeWidgetItem *item = selectedItem(section);
    if (!item)
        return;
    // Taken before the dialog opens: its event loop can let a notification reread the list and
    // delete the item.
    const TSpecListRow row = RowOf(item);
    TFAskToDel dialog(SpecDeleteCaption(section), SpecDeleteQuestion(row), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TItemKind kind = SpecSections()[size_t(section)].Kind;
    // Deleting and sending notifications can lead to this window being closed, so it is tested
    // before it is used again.
    const QPointer<TFSpecification> self(this);
    try {
        const TPathList path = ownerAncestors();
        if (dialog.OnlyFromSpecification()) {
            const QString linkTable = Schema::LinkTableName(m_ownerKind, kind);
            RemoveLinkRow(linkTable, row.Item.IdTree);
            // This window's row goes at once; windows of other owners hear
            // of it where the link table has a number.
            const int linkId = row.Item.IdTree;
            // Compares the link id, not the item id: if one item is listed through links 17 and
            // 18, removing 17 leaves the row of 18 standing.
            removeRows(section, [linkId](const TSpecListRow &listed) { return listed.Item.IdTree == linkId; });
            // A result of 0 means the link table has no message, and then nothing is sent.
            // Otherwise the item id goes first and the path follows in PathChanged, the order in
            // which received() takes them.
            if (const quint32 removed = Msg::LinksRemoved(linkTable, TLinkSide::Child)) {
                SendNotification(removed, row.Item.Id);
                if (self)
                    SendNotification(Msg::PathChanged, PointerParam(&path));
            }
        } else {
            // The id and the path list must be set before Delete(), which works on this otherwise
            // unloaded record.
            std::unique_ptr<TIzdCustom> record = MakeItemOne(kind, SessionConnectionString());
            record->id.Assign(row.Item.Id);
            record->SetPathList(path);
            record->Delete();
        }
    } catch (const std::exception &error) {
        if (self)
            report(error);
    }
}

// The fill handler has to be set before Fill(), which needs it to get the specification. The
// preview lives on the stack, so it is gone when this returns, and a hook must not keep a
// reference to it.
void TFSpecification::ShowPreview(QWidget *parent, const QString &title, const std::function<void(TSpecification &spec)> &fill)
{
    TFormSpecPreView preview(parent);
    preview.setWindowTitle(title + QStringLiteral(" (Печать)"));
    preview.SpecPreView()->SetFillHandler(fill);
    preview.Fill();
    QCoreApplication::processEvents();
    if (const TPreviewShow &show = previewShow())
        show(preview);
    else
        preview.exec();
}

// Prints what the lists hold at this moment, without reading them again. An error while the sheets
// are being filled is reported here.
void TFSpecification::previewAndPrint()
{
    try {
        ShowPreview(this, windowTitle(), [this](TSpecification &spec) { Assemble(spec); });
    } catch (const std::exception &error) {
        report(error);
    }
}

// Passes the row's id and table under the names that initialise() reads when a window has no node.
void TFSpecification::openSpecification()
{
    const int section = SpecSectionIndex(TItemKind::CE);
    m_remembered = section;
    // Always the selected row of the assembly unit list, whatever list was
    // used before.
    const QTreeWidgetItem *item = selectedItem(section);
    if (!item)
        return;
    const TSpecListRow row = RowOf(item);
    try {
        const TFormParams params{NamedParam(QStringLiteral("id_item"), row.Item.Id),
                                 NamedParam(QStringLiteral("table"), row.Item.TableName)};
        OpenTavrelForm(QStringLiteral("Спецификация"), &params, nullptr, {}, this);
    } catch (const std::exception &error) {
        report(error);
    }
}
