/*
 * Shows the list of people in a modal dialog, hands the chosen one back as results, and adds or
 * updates a person from four edit boxes. Toolbar, context menu, buttons and double click all end
 * in Execute(), which runs a command only while its action is enabled. Msg::Initialize creates the
 * record, binds the boxes to it and reads the list; before that, adding and updating do nothing.
 * Saving does not touch the list: rows change through the people messages, for which the dialog is
 * registered from its constructor until done() or its destructor.
 */
#include "formpeoples.h"

#include "cardwidgets.h"
#include "conflictdialog.h"
#include "kvoedits.h"

#include "db/connectionpool.h"
#include "db/odbcfield.h"
#include "db/odbclistview.h"
#include "db/odbcstatement.h"
#include "db/sessionconnection.h"
#include "model/structurequeries.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The id is stored under this role in column 0 of each row; RowId() reads it back from there.
constexpr int kIdRole = Qt::UserRole;
const QString kPlaceholderRowHint = QStringLiteral("Не подписано: выберите, чтобы оставить подпись пустой");

QIcon commandIcon(TPeopleCommand command)
{
    QStyle *style = QApplication::style();
    switch (command) {
    case TPeopleCommand::GetList: return style->standardIcon(QStyle::SP_BrowserReload);
    case TPeopleCommand::AddPeople: return style->standardIcon(QStyle::SP_FileDialogNewFolder);
    case TPeopleCommand::UpdPeople: return style->standardIcon(QStyle::SP_DialogSaveButton);
    case TPeopleCommand::RetPeople: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case TPeopleCommand::Quit: return style->standardIcon(QStyle::SP_DialogCloseButton);
    }
    // Reached only by a value outside the enumeration, which gets an empty icon.
    return {};
}

TODBCConnection *lendConnection(TODBCCursorLibraryUsage key)
{
    return GetConnection(key);
}

} // namespace

TFormPeoples::TFormPeoples(QWidget *parent) : TRForm(parent)
{
    setObjectName(QStringLiteral("TFormPeoples"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto *toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const TPeopleCommandInfo &info : PeopleCommands()) {
        QAction *action = toolBar->addAction(commandIcon(info.Command), info.Hint);
        action->setObjectName(QString::fromLatin1(info.Name));
        action->setToolTip(info.Hint);
        action->setEnabled(info.InitiallyEnabled);
        // The command is captured by value because info is a reference that ends with its loop
        // pass.
        connect(action, &QAction::triggered, this, [this, command = info.Command] { Execute(command); });
        // Action() is used further down in this constructor, so the map has to be filled before
        // the buttons are connected.
        m_actions[info.Command] = action;
    }

    LV = new TODBCListView(this);
    LV->setObjectName(QStringLiteral("LV"));
    QStringList headings;
    QStringList columns{QStringLiteral("id")};
    for (const TPeopleColumn &column : PeopleColumns()) {
        headings.append(column.Caption);
        columns.append(column.Column);
    }
    // The list shows the columns after the first, which each row carries as its id.
    LV->setOdbcColumns(columns.mid(1));
    LV->setHeaderLabels(headings);
    // A column with a width of 0 keeps the default width of the tree.
    for (int i = 0; i < PeopleColumns().size(); ++i)
        if (PeopleColumns().at(i).Width > 0)
            LV->setColumnWidth(i, PeopleColumns().at(i).Width);
    LV->setRootIsDecorated(false);
    LV->setMinimumSize(440, 240);
    // The handler looks at the texts of the item, so they must be in place when it is called. A
    // result without an id column leaves the role unset, and RowId() then gives 0.
    LV->OnReadItem = [](TODBCListView *, QTreeWidgetItem *item, TODBCStatement *statement) {
        if (const TODBCField *id = statement->FindField(QStringLiteral("id")))
            item->setData(0, kIdRole, id->AsInteger());
        // "Nobody" is no one to sign: chosen, it empties the signer.
        if (IsPlaceholderPersonName(item->text(0) + item->text(1) + item->text(2)))
            for (int column = 0; column < item->columnCount(); ++column)
                item->setToolTip(column, kPlaceholderRowHint);
    };
    LV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LV, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu can live on the stack because exec() returns only after it has closed. The
        // actions belong to the toolbar, so they outlast the menu.
        QMenu menu(this);
        for (TPeopleCommand command : {TPeopleCommand::GetList, TPeopleCommand::AddPeople, TPeopleCommand::UpdPeople,
                                       TPeopleCommand::RetPeople})
            menu.addAction(Action(command));
        menu.addSeparator();
        menu.addAction(Action(TPeopleCommand::Quit));
        menu.exec(LV->viewport()->mapToGlobal(at));
    });
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this] { Execute(TPeopleCommand::RetPeople); });

    auto *panel = new QGridLayout;
    const auto box = [this](const char *name) {
        auto *edit = new TKVOLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    f_name = box("f_name");
    l_name = box("l_name");
    s_name = box("s_name");
    logname = box("logname");
    // The order must match the first four entries of PeopleColumns(), which supply the captions by
    // index.
    const TKVOLineEdit *boxes[] = {f_name, l_name, s_name, logname};
    for (int i = 0; i < 4; ++i) {
        panel->addWidget(new QLabel(PeopleColumns().at(i).Caption, this), i, 0);
        panel->addWidget(const_cast<TKVOLineEdit *>(boxes[i]), i, 1);
    }
    auto *add = new QPushButton(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("AddButton"));
    auto *update = new QPushButton(QStringLiteral("Изменить"), this);
    update->setObjectName(QStringLiteral("UpdateButton"));
    // In a dialog, Enter in an edit box clicks an auto-default button, so without this it could
    // add a person unasked.
    for (QPushButton *button : {add, update})
        button->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { Execute(TPeopleCommand::AddPeople); });
    connect(update, &QPushButton::clicked, this, [this] { Execute(TPeopleCommand::UpdPeople); });
    // The buttons call Execute() directly and only mirror the state of the actions, so that both
    // look enabled or disabled together.
    connect(Action(TPeopleCommand::AddPeople), &QAction::enabledChanged, add, &QWidget::setEnabled);
    connect(Action(TPeopleCommand::UpdPeople), &QAction::enabledChanged, update, &QWidget::setEnabled);
    // enabledChanged comes only on a change, so the initial state of the buttons is set by hand.
    add->setEnabled(false);
    update->setEnabled(false);
    panel->addWidget(add, 0, 2);
    panel->addWidget(update, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(toolBar);
    layout->addWidget(LV);
    layout->addLayout(panel);
    // Keeps the dialog at the size its layout asks for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // logname is left out because CanSavePerson() judges the other three boxes only.
    for (TKVOLineEdit *edit : {f_name, l_name, s_name})
        connect(edit, &QLineEdit::textChanged, this, &TFormPeoples::namesChanged);
    setTabOrder(f_name, l_name);
    setTabOrder(l_name, s_name);
    setTabOrder(s_name, logname);
    f_name->setFocus();

    // From here on the dialog can receive the people messages. leaveReceivers() must undo this
    // before the object is gone.
    AddExtraReceiver(this);
    PostInitialize(this);
}

TFormPeoples::~TFormPeoples()
{
    // Covers a dialog destroyed without done(). After a normal close this is the second removal,
    // so RemoveExtraReceiver() has to accept a receiver that has already left.
    leaveReceivers();
}

TShowDecision TFormPeoples::ShowMode(const TResultCallback &)
{
    return {true, smModal};
}

int TFormPeoples::RowId(const QTreeWidgetItem *item)
{
    // 0 stands for no row as well as for a row without a stored id.
    return item ? item->data(0, kIdRole).toInt() : 0;
}

void TFormPeoples::leaveReceivers()
{
    RemoveExtraReceiver(this);
}

void TFormPeoples::done(int result)
{
    // accept() and reject() both pass through done(), so a closed dialog stops following changes
    // even if the object lives on.
    leaveReceivers();
    TRForm::done(result);
}

bool TFormPeoples::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        const int id = int(message->LParam());
        switch (message->Msg()) {
        case Msg::Initialize:
            initialise();
            break;
        case Msg::PeopleInserted:
        case Msg::PeopleDeleted:
        case Msg::PeopleUpdated:
            personChanged(message->Msg(), id);
            break;
        default:
            break;
        }
        // Message events are used up here, including those with a number the switch ignores.
        return true;
    }
    // Puts the cursor in the first box each time the dialog is shown, not only after construction.
    if (event->type() == QEvent::Show)
        f_name->setFocus();
    return TRForm::event(event);
}

void TFormPeoples::initialise()
{
    RunReporting(this, [this] {
        // The record must exist before its fields can be bound, and the boxes are bound before
        // Load() so that the loaded values can reach them.
        m_logic.MakeRecord(SessionConnectionString());
        TPeopleOne &record = m_logic.Record();
        record.f_name.Bind(f_name);
        record.l_name.Bind(l_name);
        record.s_name.Bind(s_name);
        record.logname.Bind(logname);
        m_logic.Load(IntParam(QStringLiteral("Id")));
    });
    // Outside the reported block, so the list does not depend on the person having been loaded.
    readList();
}

void TFormPeoples::readList()
{
    // Cleared before the query starts: a queued reread becomes needless, while a message arriving
    // during this read can still ask for another.
    m_rereadPending = false;
    LV->Query(Sql::PeopleList(), lendConnection, ReleaseConnection);
    fitColumns();
}

void TFormPeoples::personChanged(quint32 number, int id)
{
    if (m_rereadPending)
        return; // the list is read again anyway
    if (LV->Reading()) {
        // The running read may have passed the person already or may still
        // bring the old row; appending would stop it. It stops, and the
        // list is read again once the notification has been handled.
        LV->setTerminated(true);
        m_rereadPending = true;
        // The flag is tested again because the user may have refreshed the list before this call
        // runs. Qt drops the call if the dialog is destroyed first.
        QMetaObject::invokeMethod(this, [this] {
            if (m_rereadPending)
                readList();
        }, Qt::QueuedConnection);
        return;
    }
    // An insertion only appends, a deletion only removes, and an update does both. For an update
    // of person 12 the old row goes and a newly read one is added, so the row may change its
    // place.
    if (number != Msg::PeopleInserted)
        removePerson(id);
    if (number != Msg::PeopleDeleted)
        appendPerson(id);
}

void TFormPeoples::appendPerson(int id)
{
    LV->AddQuery(Sql::Person(id), lendConnection, ReleaseConnection);
    fitColumns();
}

void TFormPeoples::fitColumns()
{
    // The columns keep their widths unless a name needs more.
    for (int i = 0; i + 1 < PeopleColumns().size(); ++i) {
        // Taken before the column is fitted, which overwrites it. With a current width of 100, a
        // table width of 80 and contents needing 130 the column becomes 130; with contents needing
        // 60 it stays at 100. The loop leaves out the last column, which a tree view stretches by
        // default.
        const int width = LV->columnWidth(i);
        LV->resizeColumnToContents(i);
        LV->setColumnWidth(i, qMax(qMax(width, PeopleColumns().at(i).Width), LV->columnWidth(i)));
    }
}

void TFormPeoples::removePerson(int id)
{
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        if (RowId(LV->topLevelItem(i)) == id) {
            // takeTopLevelItem() hands the item over to the caller, who must delete it. The
            // indexes shift after that, so the search ends here.
            delete LV->takeTopLevelItem(i);
            return;
        }
}

void TFormPeoples::namesChanged()
{
    // Runs on every edit of a name. Both actions follow the same rule, and the buttons follow the
    // actions.
    const bool enabled = CanSavePerson(f_name->text(), l_name->text(), s_name->text());
    Action(TPeopleCommand::AddPeople)->setEnabled(enabled);
    Action(TPeopleCommand::UpdPeople)->setEnabled(enabled);
}

void TFormPeoples::Execute(TPeopleCommand command)
{
    // Buttons and double click do not go through the action, so its enabled state has to be
    // checked here.
    if (!Action(command)->isEnabled())
        return;
    switch (command) {
    case TPeopleCommand::GetList:
        readList();
        break;
    case TPeopleCommand::AddPeople:
        // There is no record until initialise() has made one, though the names may already have
        // enabled the action.
        if (m_logic.HasRecord())
            RunReporting(this, [this] { m_logic.Add(); });
        break;
    case TPeopleCommand::UpdPeople:
        if (m_logic.HasRecord())
            RunSaving(this, [this] { m_logic.Update(); });
        break;
    case TPeopleCommand::RetPeople: {
        const QTreeWidgetItem *row = LV->currentItem();
        // The current item can remain set after its selection was cleared. Such a row does not
        // count as a choice, and the dialog closes as if cancelled.
        if (!row || !row->isSelected()) {
            reject();
            return;
        }
        const QStringList results = PersonResults(row->text(0), row->text(1), row->text(2), RowId(row));
        // The position in the list is the number of the result. All results are set before
        // accept(), which ends the dialog.
        for (int i = 0; i < results.size(); ++i)
            SetResult(i, results.at(i));
        accept();
        break;
    }
    case TPeopleCommand::Quit:
        reject();
        break;
    }
}
