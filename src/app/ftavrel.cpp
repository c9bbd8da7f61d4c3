/*
 * Runs the main window: a product tree on the left, child windows on the right, and the session
 * both depend on. A timer leads through startup() to SessionStart(), and SessionConnect() replaces
 * the session's connection, reader state and journal follower together. Tree reads are queued in
 * m_reader and answered through callbacks, so code after a read call must not expect its rows.
 * User commands pass through Execute(), while changes to records arrive as message events in
 * handleNotification(), which rereads the affected nodes. m_connectionString is empty whenever
 * there is no session, and methods test it before reading.
 */
#include "ftavrel.h"

#include "appconstants.h"
#include "childwindowlayout.h"
#include "formabout.h"
#include "formeditorpath.h"
#include "formlogon.h"
#include "likeextensioncheck.h"
#include "iconset.h"
#include "itemdrag.h"
#include "journalfollower.h"
#include "shellservices.h"
#include "structuremodel.h"
#include "structurereader.h"
#include "structuretree.h"
#include "treepanel.h"
#include "treeimages.h"
#include "windowregistry.h"

#include "db/likeextension.h"
#include "db/odbcerror.h"
#include "db/odbcexptinfoform.h"
#include "db/quickdatasource.h"
#include "db/sessionconnection.h"
#include "model/itemkinds.h"
#include "model/queryroutines.h"
#include "model/structurequeries.h"
#include "model/windowmessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

using C = TTavrelCommand;

namespace {

const QString kIzdelie = QStringLiteral("Izdelie");

} // namespace

TFTavrel::TFTavrel(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(App::kTitle);
    setWindowIcon(Icons::ActionIcon(16));

    m_treeConnection.setODBCEnvironment(&m_environment);
    m_treeConnection.setConnectionMethod(cmConnect);
    // The reader keeps working on m_treeConnection, so the connection has to outlive it; the
    // destructor stops the reader first for the same reason.
    m_reader = std::make_unique<TStructureReader>(&m_treeConnection);

    // okCancel chooses between the pairs Ok/Cancel and Yes/No. Closing the box with Escape counts
    // as Cancel or No, so the result is true just for an explicit agreement.
    Ask = [this](const QString &text, const QString &caption, bool okCancel) {
        const auto buttons = okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No;
        const auto answer = QMessageBox::question(this, caption, text, buttons);
        return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
    };
    ShowDatabaseError = [this](const EODBCException &error) {
        // The cast gives null for an error that is not an EODBCInfo; the message is then shown
        // without that detail object.
        const auto *info = dynamic_cast<const EODBCInfo *>(&error);
        ShowODBCInfo(QString(), error.message(), info, ibOK | ibDetails, ikError, this);
    };
    ShowMessage = [this](const QString &text) { QMessageBox::information(this, App::kTitle, text); };
    ShowWarning = [this](const QString &text) { QMessageBox::warning(this, App::kTitle, text); };
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    m_model = new TStructureModel(m_reader.get(), this);
    // The lambdas given to the model and the panel look up ShowDatabaseError, Ask and ShowMessage
    // at the time of the call, so a handler assigned to these members later is used there too.
    m_model->OnError = [this](const EODBCException &error) { ShowDatabaseError(error); };
    m_panel = new TTreePanel(m_model, m_reader.get());
    m_panel->AskToGoOn = [this](const QString &text) { return Ask(text, App::kTitle, true); };
    m_panel->ShowMessage = [this](const QString &text) { ShowMessage(text); };
    m_panel->ShowError = [this](const QString &text) { ShowDatabaseError(EODBCException(text)); };
    m_tree = m_panel->Tree();
    m_childArea = new QMdiArea;
    m_childArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_childArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_splitter = new QSplitter;
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_childArea);
    m_splitter->setStretchFactor(1, 1);
    // 177 pixels showed a cipher and a name in the fonts of old; today's
    // take about twice that. Longer texts scroll sideways, and a node's
    // tool tip shows its whole text. The user's width is remembered.
    const int treeWidth = m_settings.TreeWidth();
    // A stored width of 0 or less means none is known: the tree then gets 360 and the child area
    // 664, together the 1024 pixels set by resize() below.
    m_splitter->setSizes({treeWidth > 0 ? treeWidth : 360, 664});
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);
    SetChildWindowArea(m_childArea);

    createActions();
    createToolBar();
    createMenus();

    // Panels of 300 and 50 pixels that grow with their texts rather than cut them.
    m_sessionPanel = new QLabel;
    m_sessionPanel->setMinimumWidth(300);
    m_countPanel = new QLabel;
    m_countPanel->setMinimumWidth(50);
    m_countPanel->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(m_sessionPanel);
    statusBar()->addPermanentWidget(m_countPanel);
    showProductCount();

    // F10 opens the menu bar, as on the desktops.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });

    // Selection and current node can change separately in Qt, so both signals are followed. They
    // belong to the selection model the tree has now; giving the tree another model would need new
    // connections.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFTavrel::UpdateCommandEnabling);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFTavrel::UpdateCommandEnabling);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TFTavrel::showTreeMenu);

    // Runs the rest of the start-up once the window is up.
    m_startupTimer = new QTimer(this);
    // The timer repeats by nature; startup() stops it on its first tick, about two seconds after
    // construction.
    m_startupTimer->setInterval(2000);
    connect(m_startupTimer, &QTimer::timeout, this, &TFTavrel::startup);
    m_startupTimer->start();
    resize(1024, 700);
}

TFTavrel::~TFTavrel()
{
    // Child windows go first: they may still send notifications here.
    m_childArea->closeAllSubWindows();
    // The tree and its model before the reader they read through, and the
    // reader before the connection it uses.
    m_reader->Stop();
    delete m_panel;
    m_panel = nullptr;
    m_tree = nullptr;
    delete m_model;
    m_model = nullptr;
    // The global pointers are cleared only while they still name this window's objects, so another
    // main window that has registered itself keeps its place.
    if (ChildWindowArea() == m_childArea)
        SetChildWindowArea(nullptr);
    if (MainWindow() == this)
        SetMainWindow(nullptr);
}

// ---- frame --------------------------------------------------------------------

void TFTavrel::createActions()
{
    // Fills m_actions, from which Action() serves the tool bars and menus. This is why
    // createActions() runs before createToolBar() and createMenus().
    for (const TCommandInfo &info : TavrelCommands()) {
        auto *action = new QAction(info.MenuCaption, this);
        action->setObjectName(QString::fromLatin1(info.Name));
        action->setToolTip(info.Hint);
        action->setStatusTip(info.Hint);
        if (info.Image >= 0)
            action->setIcon(Icons::ActionIcon(info.Image));
        action->setEnabled(info.InitiallyEnabled);
        // The command is copied so that the lambda holds a value instead of a reference to the
        // loop's table entry.
        const TTavrelCommand command = info.Command;
        connect(action, &QAction::triggered, this, [this, command] { Execute(command); });
        m_actions[command] = action;
    }
    // Always disabled: there is no card for blanks.
    Action(C::NewProcurement)->setEnabled(false);
    Action(C::FindInTree)->setShortcut(QKeySequence::Find);
    for (TTavrelCommand command : {C::ShowUnitsOnly, C::ShowShopingOnly})
        Action(command)->setCheckable(true);
    // The tree's tool bar is as narrow as the tree.
    Action(C::FindInTree)->setIconText(QStringLiteral("Найти"));
    Action(C::ShowUnitsOnly)->setIconText(QStringLiteral("только СЕ"));
    Action(C::ShowShopingOnly)->setIconText(QStringLiteral("только покупные"));
}

void TFTavrel::createToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Команды"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (TTavrelCommand command : ToolBarCommands())
        bar->addAction(Action(command));
    // An entry without a value stands for a separator and is passed over here, while createMenus()
    // does draw one for it. The kind filters go to a bar of their own.
    for (const std::optional<TTavrelCommand> &command : TreeBarCommands()) {
        if (command && IsKindFilter(*command))
            m_panel->FilterBar()->addAction(Action(*command));
        else if (command)
            m_panel->ToolBar()->addAction(Action(*command));
    }
    // A checkable action flips its own mark when clicked, so the marks are set again from the
    // panel's real filter. setChecked() does not emit triggered(), so this does not run Execute()
    // again.
    connect(m_panel, &TTreePanel::KindFilterChanged, this, [this] {
        Action(C::ShowUnitsOnly)->setChecked(m_panel->KindFilter() == TTreePanel::TKindFilter::Units);
        Action(C::ShowShopingOnly)->setChecked(m_panel->KindFilter() == TTreePanel::TKindFilter::Shoping);
    });
    // The index handed over is ignored: the command works on the selected node and passes the
    // enabled check in Execute() like a click in the menu.
    m_tree->OnExpandAll = [this](const QModelIndex &) { Execute(C::ExpandAll); };
}

void TFTavrel::createMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *session = bar->addMenu(QStringLiteral("&Сеанс"));
    session->addAction(Action(C::Logon));

    m_windowMenu = bar->addMenu(QStringLiteral("&Окна"));
    // The window list is rebuilt each time the menu is about to open, so windows opened, closed or
    // renamed in between need no bookkeeping. The call below fills it once in advance so that it
    // does not start out empty.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFTavrel::fillWindowMenu);
    fillWindowMenu();

    QMenu *help = bar->addMenu(QStringLiteral("Спр&авка"));
    help->addAction(QStringLiteral("&О программе"), this, [this] {
        TFormAbout about(this);
        about.OpenUrl = OpenUrl;
        about.exec();
    });

    QMenu *service = bar->addMenu(QStringLiteral("Се&рвис"));
    service->addAction(Action(C::Documents));
    service->addAction(Action(C::WhereUsed));
    service->addAction(Action(C::ImportStructure));
    service->addAction(Action(C::LaunchExplorer));
    QMenu *create = service->addMenu(QStringLiteral("&Создать источник данных"));
    create->addAction(Action(C::ACreateDSNQuick));
    create->addAction(Action(C::ACreateDSN));
    service->addAction(Action(C::PrintFPage));
    service->addAction(Action(C::PrintPSecond));
    service->addAction(Action(C::TavrelEditor));

    // Goes through close(), so closeEvent() asks its question and saves the geometry on this way
    // out too.
    bar->addAction(QStringLiteral("&Выход"), this, &QWidget::close);

    m_treeMenu = new QMenu(this);
    for (const std::optional<TTavrelCommand> &command : TreeMenuCommands()) {
        if (command)
            m_treeMenu->addAction(Action(*command));
        else
            m_treeMenu->addSeparator();
    }
}

void TFTavrel::fillWindowMenu()
{
    m_windowMenu->clear();
    QMenu *arrange = m_windowMenu->addMenu(QStringLiteral("&Расположить"));
    arrange->addAction(QStringLiteral("&Вертикально"), this, [this] { tileChildren(Qt::Horizontal); });
    arrange->addAction(QStringLiteral("&Горизонтально"), this, [this] { tileChildren(Qt::Vertical); });
    m_windowMenu->addAction(QStringLiteral("&Каскад"), m_childArea, &QMdiArea::cascadeSubWindows);
    const QList<QMdiSubWindow *> windows = m_childArea->subWindowList();
    if (!windows.isEmpty())
        m_windowMenu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows[i];
        // The ampersand makes the first digit the access key: the first window appears as "1" plus
        // its title and answers to the key 1. From the tenth window on the key 1 is shared, as
        // "10" also begins with it.
        QAction *action = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
        action->setCheckable(true);
        action->setChecked(window == m_childArea->activeSubWindow());
        connect(action, &QAction::triggered, m_childArea, [this, window] { m_childArea->setActiveSubWindow(window); });
    }
}

void TFTavrel::tileChildren(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : m_childArea->subWindowList())
        if (!window->isMinimized())
            windows.append(window);
    // One rectangle is requested per window that is not minimized, so the two lists can be walked
    // with the same index.
    const QList<QRect> rects = TiledRects(m_childArea->viewport()->rect(), int(windows.size()), orientation);
    for (int i = 0; i < windows.size(); ++i) {
        // A maximized window is returned to its normal state before it gets its rectangle, as it
        // would otherwise go on filling the area.
        windows[i]->showNormal();
        windows[i]->setGeometry(rects[i]);
    }
}

void TFTavrel::updateCaption()
{
    setWindowTitle(m_connectionString.isEmpty() ? App::kTitle : App::kTitle + QStringLiteral(" - ") + m_logon.DataSource);
    // Three cases: no session leaves the panel empty, a session without a user id names just the
    // source, and one with a user id names both. Both names go into a single arg() call, so a "%1"
    // inside a source name is not replaced in turn.
    m_sessionPanel->setText(m_connectionString.isEmpty()
                                ? QString()
                            : m_logon.UserId.isEmpty()
                                ? QStringLiteral("Источник данных: %1").arg(m_logon.DataSource)
                                : QStringLiteral("Источник данных: %1, пользователь: %2")
                                      .arg(m_logon.DataSource, m_logon.UserId));
}

// ---- start-up and session ---------------------------------------------------------

void TFTavrel::startup()
{
    m_startupTimer->stop();
    // A direct second call ends here, so the session is started once per window even if the timer
    // has already delivered another tick.
    if (m_startedUp)
        return;
    m_startedUp = true;
    // SessionStart() returns 0 when the root level read has been queued, 1 when there is no source
    // to try, 2 when the connection stands but the read could not be queued, and 3 when connecting
    // failed. Anything but 0 brings up the logon dialog.
    const int result = SessionStart();
    if (m_splash)
        m_splash->close();
    // Lets the closing of the splash window take effect before the modal logon dialog starts its
    // own event loop.
    QCoreApplication::processEvents();
    if (result != 0)
        Logon();
    hookDragAndDrop();
    UpdateCommandEnabling();
}

int TFTavrel::SessionStart()
{
    m_sessionTried = true;
    m_maxProductId = 0;
    SetMainWindow(this);
    // The stored source is kept because the settings are overwritten with the new choice before it
    // has been tried.
    const QString stored = m_settings.DSN();
    const std::optional<TLogonChoice> choice = StartLogonChoice(stored, m_settings.LastUser(), LogonDataSources());
    if (!choice) {
        UpdateCommandEnabling();
        return 1;
    }
    m_logon = *choice;
    m_settings.SetLastUser(m_logon.UserId);
    m_settings.SetDSN(m_logon.DataSource);
    hookDragAndDrop();
    if (!SessionConnect()) {
        // The next start tries the last source that worked again.
        m_settings.SetDSN(stored);
        // If "A" was stored and "B" fails, the settings end up with DSN "A" and failed source "B".
        // The logon dialog that startup() opens next then preselects "B", while SessionStart() of
        // the next run is given "A" as the stored source.
        m_settings.SetFailedDSN(m_logon.DataSource);
        UpdateCommandEnabling();
        return 3;
    }
    const bool read = ReloadRootLevel();
    UpdateCommandEnabling();
    // A true result means that the read was queued, not that the products are there;
    // rootLevelRead() receives them later, or their error.
    return read ? 0 : 2;
}

bool TFTavrel::SessionConnect()
{
    // Kept for the comparison further down, which decides whether the nodes now shown still belong
    // to the database connected to.
    const QString previous = m_connectionString;
    m_connectionString = ConnectSession(m_logon);
    // The reads of the old session end here (a running query is waited
    // for), and the connection is free.
    m_reader->Stop();
    m_model->ReadsStopped();
    // Set by hand because the read it stands for has been stopped, so rootLevelRead() will not
    // clear it. Left true, it would keep TreeBusy() reporting work and hide the hint for an empty
    // tree.
    m_rootPending = false;
    m_treeConnection.Disconnect();
    m_treeConnection.setDataSourceName(m_logon.DataSource);
    m_treeConnection.setUserId(m_logon.UserId);
    m_treeConnection.setPassword(m_logon.Password);
    // The tree's own connection tells whether the database answers; without
    // one there is no session, and every database command stays off.
    std::optional<QString> failure;
    try {
        m_treeConnection.Connect();
    } catch (const EODBCException &error) {
        failure = ConnectFailureText(m_logon.DataSource, error);
        // Both strings are emptied: m_connectionString guards the reads in this class, and the
        // session's string decides in UpdateCommandEnabling() which commands are on. A failure
        // after a working session also makes the comparison below differ, so the old nodes go.
        m_connectionString.clear();
        UseSessionConnectionString(QString());
    }
    // Logging on again with an equal string keeps the nodes in place, and the following
    // ReloadRootLevel() can then reopen the levels the user had open.
    if (m_connectionString != previous) {
        // Nodes of another database must not stay: their ids mean nothing here.
        m_model->SetRoots({});
        m_maxProductId = 0;
        m_deleted.clear();
    }
    updateCaption();
    UpdateCommandEnabling();
    // The failure is reported last, after caption, commands and tree are up to date, because the
    // message box runs an event loop in which the window can be repainted and receive messages.
    if (failure) {
        followJournal(); // nothing to follow without a session
        if (m_splash)
            m_splash->hide(); // it stays on top of the message otherwise
        ShowWarning(*failure);
        return false;
    }
    checkLikeExtension();
    followJournal();
    return true;
}

// A SQLite data source that cannot load the LIKE extension would filter with
// regard to letter case without a word: say so, and offer the repair.
void TFTavrel::checkLikeExtension()
{
    const std::optional<TLikeExtensionProblem> problem = FindLikeExtensionProblem(m_logon.DataSource, m_connectionString);
    if (!problem)
        return;
    if (m_splash)
        m_splash->hide(); // it stays on top of the question otherwise
    // The question is put with Yes and No, as the last argument of Ask is false.
    OfferLikeExtensionRepair(
        *problem, m_connectionString, [this](const QString &text) { return Ask(text, App::kTitle, false); },
        ShowMessage);
}

void TFTavrel::Logon()
{
    TFormLogon dialog(m_settings, this);
    // Taken before the dialog runs and put back if it is cancelled, so a cancelled logon leaves
    // the current session's string as it was.
    const QString remembered = SessionConnectionString();
    const QString working = m_settings.DSN(); // the dialog stores its choice before it is tried
    if (IsAcceptedResult(dialog.exec())) {
        // The braces fill the choice by position, source, user id, password, so this order has to
        // match the fields of TLogonChoice.
        m_logon = {dialog.DataSource(), dialog.UserName(), dialog.Password()};
        if (SessionConnect()) {
            m_settings.SetFailedDSN(QString());
            ReloadRootLevel();
        } else {
            // The source that worked before is stored again and the tried one is remembered as
            // failed. The earlier session does not come back with it: SessionConnect() has already
            // disconnected it, and the window is left without a session.
            m_settings.SetDSN(working);
            m_settings.SetFailedDSN(m_logon.DataSource);
        }
    } else {
        SetSessionConnectionString(remembered);
    }
    UpdateCommandEnabling();
}

// ---- reading the tree -------------------------------------------------------------

void TFTavrel::ensureTreeConnection()
{
    // Thrown as an ODBC error so that ReloadRootLevel() treats a missing session and an
    // unreachable database in one handler.
    if (m_connectionString.isEmpty())
        throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
    // While reads are queued the worker connects; otherwise it is done here,
    // so that a database that cannot be reached is told at once.
    if (m_reader->Idle() && !m_treeConnection.Connected())
        m_treeConnection.Connect();
}

void TFTavrel::readItems(const QString &sql, std::function<void(const QList<TIzdNode> &rows)> done)
{
    // Returns at once; `done` is moved into the callback and runs when the reader answers. With
    // several errors each one is shown, and with any error at all `done` is not called, so partial
    // rows never reach the tree.
    m_reader->Read({sql}, [this, done = std::move(done)](const TStructureRows &result) {
        for (const auto &error : result.Errors)
            ShowDatabaseError(*error);
        if (result.Errors.isEmpty())
            done(result.Rows);
    });
}

bool TFTavrel::ReloadRootLevel()
{
    try {
        ensureTreeConnection();
    } catch (const EODBCException &error) {
        ShowDatabaseError(error);
        return false;
    }
    // Two quick reloads would otherwise both rebuild the tree. The older read's answer is dropped
    // and the newer one alone reaches rootLevelRead().
    if (m_rootPending)
        m_reader->Forget(m_rootRead); // the newer read replaces it
    m_rootPending = true;
    // The list belongs to one root level read: ids noted during the read just replaced are not
    // carried over to the new one.
    m_deletedWhileReading.clear();
    m_rootRead = m_reader->Read({Sql::ItemList(kIzdelie)},
                                [this](const TStructureRows &result) { rootLevelRead(result); });
    UpdateCommandEnabling();
    return true;
}

bool TFTavrel::TreeBusy() const
{
    // Deletions that wait in the event queue count as work too, although no read has been queued
    // for them yet.
    return m_rootPending || m_reader->Pending() > 0 || m_panel->Busy() || m_deletedRefreshPosted;
}

void TFTavrel::rootLevelRead(const TStructureRows &result)
{
    // Cleared before the error check, so a failed read does not leave the window waiting for
    // products.
    m_rootPending = false;
    if (!result.Errors.isEmpty()) {
        // The tree stays as it was.
        ShowDatabaseError(*result.Errors.constFirst());
        UpdateCommandEnabling();
        return;
    }
    QList<TIzdNode> rows;
    // A product can be deleted after the query has run and before its rows arrive. If id 7 is
    // announced as deleted in that gap, its row is skipped here; otherwise the tree would show a
    // product that is gone.
    for (const TIzdNode &row : result.Rows)
        if (!m_deletedWhileReading.contains(row.Id))
            rows.append(row);
    m_deletedWhileReading.clear();
    // The levels the user had open are opened again in the new tree, read
    // afresh, and the selection is found again by its path.
    const TTreeState state = treeState();
    // The state has to be taken before this line, since emptying the tree loses the open levels
    // and the selection.
    m_model->SetRoots({});
    addProducts(rows);
    restoreTreeState(state);
    UpdateCommandEnabling();
    // The levels are reopened through callbacks that may run after this signal; TreeBusy() tells
    // whether such work is still going on.
    emit RootLevelRead();
}

void TFTavrel::addProducts(const QList<TIzdNode> &rows)
{
    // Raises the highest known product id, on which productInserted() builds its query. With 12 as
    // the maximum, rows 13 and 15 move it to 15, and the next query asks for ids above 15. It is
    // never lowered here, even if the rows are fewer than before.
    for (const TIzdNode &row : m_model->AppendRoots(rows))
        m_maxProductId = std::max(m_maxProductId, row.Id);
    showProductCount();
}

void TFTavrel::showProductCount()
{
    m_countPanel->setText(App::ProductCountText(m_model->RootCount()));
}

TFTavrel::TTreeState TFTavrel::treeState() const
{
    TTreeState state;
    // Nodes are remembered by path, not by index, because the indexes end with the old roots. A
    // node that is loaded but collapsed is not recorded, so it stays closed after the reload.
    for (const QModelIndex &node : m_model->Loaded())
        if (m_tree->isExpanded(node))
            state.Open.append(m_model->PathOf(node));
    state.Selected = m_model->PathOf(m_tree->SelectedIndex());
    return state;
}

void TFTavrel::restoreTreeState(const TTreeState &state)
{
    // Each path is opened separately and the callback may come later. If a path can no longer be
    // followed to its end, `whole` is false and the node reached is not expanded.
    for (const TPathList &path : state.Open)
        m_panel->OpenInView(path, [this](const QModelIndex &lowest, bool whole) {
            if (whole)
                m_tree->expand(lowest);
        });
    // The selection is asked for after the open levels and has its own callback, which selects the
    // node only if its full path was found.
    if (!state.Selected.isEmpty())
        m_panel->OpenInView(state.Selected, [this](const QModelIndex &lowest, bool whole) {
            if (whole)
                m_tree->Select(lowest);
        });
}

// ---- enabling ---------------------------------------------------------------------

void TFTavrel::UpdateCommandEnabling()
{
    const QModelIndex node = m_tree->SelectedIndex();
    const bool session = !SessionConnectionString().isEmpty();
    // Without a selected node the function gets no state image at all, which keeps "nothing
    // selected" apart from every image number.
    const std::set<TTavrelCommand> enabled =
        EnabledCommands(session, node.isValid() ? std::optional<int>(m_model->StateImage(node)) : std::nullopt);
    // Commands outside SwitchedCommands() keep the state that createActions() gave them.
    for (TTavrelCommand command : SwitchedCommands())
        Action(command)->setEnabled(enabled.count(command) > 0);
    updateEmptyTreeHint(session);
}

// The hint depends on m_rootPending and m_sessionTried, so code that changes either has to call
// UpdateCommandEnabling() afterwards, or the empty tree shows an outdated text.
void TFTavrel::updateEmptyTreeHint(bool session)
{
    // Nothing before the first session start, nor while products are read.
    if (session)
        m_tree->SetEmptyText(m_rootPending ? QString() : App::kNoProductsHint);
    else
        m_tree->SetEmptyText(m_sessionTried ? App::kNoSessionHint : QString());
}

void TFTavrel::showTreeMenu(const QPoint &position)
{
    UpdateCommandEnabling();
    m_treeMenu->popup(m_tree->viewport()->mapToGlobal(position));
}

// ---- commands ---------------------------------------------------------------------

void TFTavrel::openAlias(const QString &alias, const TPathList *params, const TTreeNodeValue *node)
{
    // Forms are opened from slots, and exceptions must not travel through Qt's event loop.
    // Database errors get the dialog with details, and other errors a plain message with their
    // text read as UTF-8.
    try {
        OpenTavrelForm(alias, params, node, {}, this);
    } catch (const EODBCException &error) {
        ShowDatabaseError(error);
    } catch (const std::exception &error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

void TFTavrel::Execute(TTavrelCommand command)
{
    // Execute() can also be called without a click, as the tree's OnExpandAll does, so the enabled
    // state is checked here again and not left to the action alone.
    if (!Action(command)->isEnabled())
        return;
    switch (command) {
    case C::ListOfIzdelie:
        ReloadRootLevel();
        break;
    case C::Quit:
        close();
        break;
    case C::NewIzdelie:
        // The hint of this command doubles as the alias of the form it opens; rewording the tool
        // tip would change which form is looked up.
        openAlias(CommandInfo(command).Hint);
        break;
    case C::NewCE:
    case C::NewDetail:
    case C::NewStandartDetail:
    case C::NewMaterial:
    case C::NewShoping:
    case C::NewDocuments:
        newInParent(command);
        break;
    case C::NewProcurement:
        break;
    case C::OnOffTree:
        m_panel->setVisible(!m_panel->isVisible());
        break;
    case C::UpdateIzdelie:
        openForNode(QStringLiteral("Изменить изделие"));
        break;
    case C::UpdateCE:
    case C::UpdateDetail:
    case C::UpdateStandart:
    case C::UpdateMaterial:
    case C::UpdateShoping:
    case C::UpdateDocuments:
        changeInParent(command);
        break;
    case C::DeleteFromTree:
        deleteFromTree();
        break;
    case C::ListOfList:
        openAlias(QStringLiteral("Список списков"));
        break;
    case C::GetSpecification:
        openForNode(QStringLiteral("Спецификация"));
        break;
    case C::GetEntryCount:
    case C::ReportCount:
    case C::WhereUsed:
    case C::ReplaceEverywhere:
    case C::RemoveEverywhere:
    case C::ExportStructure:
    case C::ImportStructure:
    case C::PackDrawingSet:
    case C::History: {
        // For the selected node when there is one; the window takes what it can use.
        const QString alias = command == C::GetEntryCount ? QStringLiteral("Количество вхождений")
                              : command == C::ReportCount ? QStringLiteral("Сводная ведомость")
                                                          : CommandInfo(command).Caption;
        if (m_tree->SelectedIndex().isValid())
            openForNode(alias);
        else
            openAlias(alias);
        break;
    }
    case C::Documents:
        openAlias(QStringLiteral("Документы"));
        break;
    case C::Administrator:
        if (!SessionConnectionString().isEmpty())
            openAlias(QStringLiteral("Администратор"));
        break;
    case C::PrintFPage:
        printBlankSheet(true);
        break;
    case C::PrintPSecond:
        printBlankSheet(false);
        break;
    case C::Logon:
        Logon();
        break;
    case C::TavrelEditor: {
        TFormEditorPath dialog(m_settings, this);
        dialog.exec();
        break;
    }
    case C::LaunchExplorer:
        if (!OpenUrl(QUrl::fromLocalFile(QDir::homePath())))
            ShowWarning(App::FolderNotShownText(QDir::toNativeSeparators(QDir::homePath())));
        break;
    case C::ACreateDSNQuick:
        RunQuickDataSourceCreation(this);
        break;
    case C::ACreateDSN:
        startDataSourceAdministrator();
        break;
    case C::FindInTree:
        m_panel->ShowSearch();
        break;
    case C::ExpandAll:
        m_panel->ExpandAllBelow(m_tree->SelectedIndex());
        break;
    case C::CollapseAll:
        m_panel->CollapseAllBelow(m_tree->SelectedIndex());
        break;
    case C::ShowUnitsOnly:
    case C::ShowShopingOnly: {
        using F = TTreePanel::TKindFilter;
        const F wanted = command == C::ShowUnitsOnly ? F::Units : F::Shoping;
        // Choosing the active filter again removes it, and choosing the other one replaces it:
        // with Units active, Units leads to None and Shoping to Shoping. The check marks follow
        // through KindFilterChanged.
        m_panel->SetKindFilter(m_panel->KindFilter() == wanted ? F::None : wanted);
        break;
    }
    }
}

void TFTavrel::newInParent(TTavrelCommand command)
{
    const QModelIndex node = m_tree->SelectedIndex();
    if (!node.isValid())
        return;
    const TTreeNodeValue value = m_model->Value(node);
    // The path and the node value are locals, so the pointers are good only until openAlias()
    // returns.
    openAlias(ParentCommandAlias(command), &value.Path, &value);
}

void TFTavrel::changeInParent(TTavrelCommand command)
{
    const QModelIndex node = m_tree->SelectedIndex();
    // A root node has no parent and no link to change, so it is left out here; products are opened
    // by the UpdateIzdelie command.
    if (!node.isValid() || !node.parent().isValid())
        return;
    const TIzdNode item = m_model->Item(node);
    // The parameters are the node's path followed by two named entries. For item 42 held by link
    // row 7 these are "id_item=42" and "id_tree=7"; ExpandPath() strips the same two names when
    // such a list comes back as a path.
    TPathList params = m_model->PathOf(node);
    params.append(NamedParam(QStringLiteral("id_item"), item.Id));
    params.append(NamedParam(QStringLiteral("id_tree"), item.IdTree));
    const TTreeNodeValue parent = m_model->Value(node.parent());
    openAlias(ParentCommandAlias(command), &params, &parent);
}

void TFTavrel::openForNode(const QString &alias)
{
    const QModelIndex node = m_tree->SelectedIndex();
    if (!node.isValid())
        return;
    const TTreeNodeValue value = m_model->Value(node);
    // Here the window gets the item's id alone, without the path or the link row, and the selected
    // node itself instead of its parent.
    const TPathList params = {NamedParam(QStringLiteral("id_item"), value.Item.Id)};
    openAlias(alias, &params, &value);
}

void TFTavrel::deleteFromTree()
{
    const QModelIndex node = m_tree->SelectedIndex();
    if (!node.isValid())
        return;
    // The question and the deletion's notifications may change the tree:
    // the node is found again by its path afterwards.
    const TPathList path = m_model->PathOf(node);
    const TIzdNode izd = m_model->Item(node);
    if (!Ask(QStringLiteral("Удалить ") + TStructureModel::NodeText(izd) + QStringLiteral(" ?"),
             QStringLiteral("Удаление узла из дерева"), true))
        return;
    // A node that names a link table stands for an item inside a parent; one without is a product.
    // In a path the node itself comes first and its ancestors follow, so for item 5 in unit 3 in
    // product 1 the path is [5, 3, 1], and path.mid(1) at the end finds unit 3.
    const bool isLink = !izd.TreeTableName.isEmpty();
    try {
        if (isLink) {
            // Only this link row goes; the item stays.
            RemoveLinkRow(izd.TreeTableName, izd.IdTree);
        } else {
            // A product with its cascade; its notification removes the node.
            TIzdelieOne product(SessionConnectionString());
            product.id.SetValue(izd.Id);
            product.Load();
            product.Delete();
        }
    } catch (const EODBCException &error) {
        ShowDatabaseError(error);
        // After a failed deletion the tree is left alone, since there is no confirmed change to
        // show.
        return;
    }
    if (!isLink) {
        // Normally gone already, with the notification.
        if (const QModelIndex product = m_model->Find(path); product.isValid()) {
            // Reached if the product is still in the tree despite the deletion: it is closed and
            // its loaded children are dropped.
            m_tree->collapse(product);
            m_model->Unload(product);
        }
        return;
    }
    // The parent is read again in place: the rest of it stays as it was.
    m_model->Refresh(m_model->Find(path.mid(1)));
}

void TFTavrel::hookDragAndDrop()
{
    // SessionStart() and startup() both call this. Assigning the same handlers again replaces the
    // earlier ones, so the repetition does not make a drop count twice.
    m_tree->OnDragOver = [this](const QModelIndex &target, const QMimeData *data) { return AcceptsDrop(target, data); };
    m_tree->OnDrop = [this](const QModelIndex &target, const QMimeData *data) { Drop(target, data); };
}

bool TFTavrel::AcceptsDrop(const QModelIndex &target, const QMimeData *data) const
{
    return m_model->CanHaveChildren(target) && DraggedItem(data).has_value();
}

void TFTavrel::Drop(const QModelIndex &target, const QMimeData *data)
{
    const std::optional<TIzd> item = DraggedItem(data);
    // Checked again at the drop and not just while dragging, because the code below relies on a
    // target that can have children and on readable drag data.
    if (!AcceptsDrop(target, data) || !item)
        return;
    // The quantity dialog runs an event loop that may change the tree: the
    // target's data is kept, not its index.
    const TIzdNode parent = m_model->Item(target);
    // A table name that belongs to no known kind gives no value, and the drop then ends without a
    // message.
    const std::optional<TItemKind> parentKind = Schema::KindFromTableName(parent.TableName);
    const std::optional<TItemKind> childKind = Schema::KindFromTableName(item->TableName);
    if (!parentKind || !childKind)
        return;
    // The link table depends on the pair and its order: parent kind first, child kind second.
    const QString linkTable = Schema::LinkTableName(*parentKind, *childKind);
    if (linkTable.isEmpty())
        return; // a product enters nothing
    try {
        // The drag data only names the item: what is linked and shown is
        // the item as the database holds it, if it is there at all.
        const std::optional<TIzd> stored = readItem(*childKind, item->Id);
        if (!stored) {
            ShowMessage(App::DroppedItemGoneText(item->Id));
            return;
        }
        // A nonzero id means that this parent already holds the item. The drop ends quietly, so
        // one parent does not get a second link row for the same item.
        if (QueryLinkId(linkTable, parent.Id, stored->Id) != 0)
            return;
        // No result is returned, so an objection can only come as an exception, which the handlers
        // below show. It stands before the quantity dialog, so the user does not fill in a form
        // for a link that is refused.
        CheckLinkCycle(parent.TableName, parent.Id, stored->TableName, stored->Id);
        const TQuantityDialog &dialog = QuantityDialog();
        if (!dialog) {
            ShowMessage(UnknownAliasText(kQuantityDialogCaption));
            return;
        }
        // No answer means that the dialog was given up; nothing has been written up to this point.
        const std::optional<TQuantityAnswer> answer = dialog(QuantityRequestFor(*stored, parent), this);
        if (!answer)
            return;
        bool isNumber = false;
        // " 12 " gives position 12, while an empty text or "12a" is no number and is stored as
        // position 0.
        const int position = answer->Position.trimmed().toInt(&isNumber);
        LinkExistingItem(parent.TableName, parent.Id, stored->TableName, stored->Id, isNumber ? position : 0,
                         answer->Zone, answer->Quantity);
    } catch (const EODBCException &error) {
        ShowDatabaseError(error);
        return;
    } catch (const std::exception &error) {
        ShowMessage(QString::fromUtf8(error.what()));
        return;
    }
    const QModelIndex selected = m_tree->SelectedIndex();
    if (!selected.isValid())
        return;
    if (m_tree->isExpanded(selected))
        m_model->Refresh(selected);
    else if (m_model->CanHaveChildren(selected))
        m_tree->expand(selected); // reads the children
}

std::optional<TIzd> TFTavrel::readItem(TItemKind kind, int id)
{
    std::optional<TIzd> item;
    // Appending WHERE works as long as the text from ItemList() has no such clause or ordering of
    // its own; productInserted() and itemUpdated() rely on the same. The query runs here directly
    // and not through m_reader, because Drop() needs the row before it can go on. Without a
    // matching row the result stays empty.
    QueryEachRow(Sql::ItemList(Schema::TableName(kind)) + QStringLiteral(" WHERE id = ") + QString::number(id),
                 [&item](const TODBCStatement &row) {
                     item.emplace();
                     ReadIzd(*item, row);
                 });
    return item;
}

void TFTavrel::printBlankSheet(bool first)
{
    // The printer is a registered function and may be absent; the user then gets the message for
    // an unknown alias, naming the command's caption.
    if (const TBlankSheetPrinter &printer = BlankSheetPrinter())
        printer(first, this);
    else
        ShowMessage(UnknownAliasText(CommandInfo(first ? C::PrintFPage : C::PrintPSecond).Caption));
}

void TFTavrel::startDataSourceAdministrator()
{
    // unixODBC's administrators, when one is installed.
    for (const char *program : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4", "odbc-config-gui"}) {
        // A name that is not on the search path gives an empty text. A program that is found but
        // cannot be started does not end the search either; the next name is tried.
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    // The ODBCINI variable takes precedence over the file in the home directory, so the message
    // names the file it points to.
    QString file = qEnvironmentVariable("ODBCINI");
    if (file.isEmpty())
        file = QDir::home().filePath(QStringLiteral(".odbc.ini"));
    ShowMessage(QStringLiteral("Программа администрирования источников данных ODBC не установлена.\n"
                               "Источники данных пользователя хранятся в файле %1.")
                    .arg(QDir::toNativeSeparators(file)));
    if (QFileInfo::exists(file))
        OpenUrl(QUrl::fromLocalFile(file)); // the message above names the file either way
}

// ---- notifications ----------------------------------------------------------------

QList<QObject *> TFTavrel::childWindows() const
{
    QList<QObject *> windows;
    // Creation order does not change when the user activates another window, so the list keeps a
    // stable sequence. It holds the inner widgets, not their frames, and skips a frame without a
    // widget.
    for (QMdiSubWindow *frame : m_childArea->subWindowList(QMdiArea::CreationOrder))
        if (QWidget *widget = frame->widget())
            windows.append(widget);
    return windows;
}

bool TFTavrel::event(QEvent *event)
{
    // Broadcasts are offered to the relay first, with the child windows listed only when it asks
    // for them. Messages it does not take go on to handleNotification().
    if (RelayBroadcast(this, event, [this] { return childWindows(); }))
        return true;
    if (const TMessageEvent *message = AsMessage(event)) {
        handleNotification(message->Msg(), message->WParam(), message->LParam());
        return true;
    }
    return QMainWindow::event(event);
}

void TFTavrel::handleNotification(quint32 number, TWParam wParam, TLParam lParam)
{
    // Handled before StructureChanged(), since showing an item's places changes no data. The
    // parameter carries a pointer to the item, and 0 is ignored.
    if (number == Msg::ShowInTree) {
        if (lParam != 0)
            m_panel->ShowPlaces(*ParamPointer<TIzd>(lParam));
        return;
    }
    // What searches and the filter have read may have changed.
    if (number != Msg::Broadcast && number != Msg::Initialize)
        m_panel->StructureChanged();
    // The tree's reads run one after the other: a root level still being
    // read is shown before what a notification reads now.
    static const std::map<quint32, TItemKind> deletedKinds = {
        {Msg::CEDeleted, TItemKind::CE},
        {Msg::DetailesDeleted, TItemKind::Detailes},
        {Msg::StandartesDeleted, TItemKind::Standartes},
        {Msg::MaterialesDeleted, TItemKind::Materiales},
        {Msg::ShopingDeleted, TItemKind::Shoping},
        {Msg::DocumentsDeleted, TItemKind::Documents},
    };
    static const std::map<quint32, TItemKind> updatedKinds = {
        {Msg::CEUpdated, TItemKind::CE},
        {Msg::DetailesUpdated, TItemKind::Detailes},
        {Msg::StandartesUpdated, TItemKind::Standartes},
        {Msg::MaterialesUpdated, TItemKind::Materiales},
        {Msg::ShopingUpdated, TItemKind::Shoping},
        {Msg::DocumentsUpdated, TItemKind::Documents},
    };
    if (const auto deleted = deletedKinds.find(number); deleted != deletedKinds.end()) {
        // The record may still hold its transaction: refresh afterwards.
        m_deleted.append({Schema::TableName(deleted->second), int(lParam)});
        // One refresh is posted for a whole run of deletions. If three items are reported before
        // control returns to the event loop, all three wait in m_deleted and refreshDeletedItems()
        // runs once.
        if (!m_deletedRefreshPosted) {
            m_deletedRefreshPosted = true;
            QMetaObject::invokeMethod(this, &TFTavrel::refreshDeletedItems, Qt::QueuedConnection);
        }
        return;
    }
    if (const auto updated = updatedKinds.find(number); updated != updatedKinds.end()) {
        itemUpdated(updated->second, int(lParam));
        return;
    }
    switch (number) {
    case Msg::IzdelieInserted:
        productInserted();
        break;
    case Msg::IzdelieDeleted:
        if (lParam >= 1) {
            // The node goes at once, but a root level read already under way may still return the
            // product, so its id is noted for rootLevelRead() to leave out.
            m_model->RemoveRoot(int(lParam));
            if (m_rootPending)
                m_deletedWhileReading.append(int(lParam));
        }
        showProductCount();
        break;
    case Msg::IzdelieUpdated:
        productUpdated(int(lParam));
        break;
    case Msg::PathChanged:
        // A path changed in another session only rereads nodes that show its first entry, so this
        // user's selection stays put. A change from this session goes to ExpandPath(), which opens
        // and selects the place.
        if (lParam != 0 && wParam == Msg::FromOtherSession) {
            if (const TPathList *path = ParamPointer<TPathList>(lParam); !path->isEmpty())
                refreshNodesShowing(path->first());
        } else if (lParam != 0) {
            ExpandPath(*ParamPointer<TPathList>(lParam));
        }
        break;
    default:
        break;
    }
}

void TFTavrel::productInserted()
{
    // The notification is not used for an id; instead the query fetches all products above the
    // highest id known so far.
    if (m_connectionString.isEmpty())
        return;
    // Read after a pending root level (the reads keep their order), so the
    // products that one shows are not added twice.
    readItems(Sql::ItemList(kIzdelie) + QStringLiteral(" WHERE id > ") + QString::number(m_maxProductId),
              [this](const QList<TIzdNode> &rows) { addProducts(rows); });
}

void TFTavrel::productUpdated(int id)
{
    itemUpdated(TItemKind::Izdelie, id);
}

void TFTavrel::itemUpdated(TItemKind kind, int id)
{
    const QString table = Schema::TableName(kind);
    // While a root level is pending the item is read even if no node shows it yet. That answer
    // comes after the roots, so a root row read before the change is corrected by it.
    if (m_connectionString.isEmpty() || (m_model->Showing({table, id}).isEmpty() && !m_rootPending))
        return; // not shown: nothing to read
    readItems(Sql::ItemList(table) + QStringLiteral(" WHERE id = ") + QString::number(id),
              [this](const QList<TIzdNode> &rows) {
                  for (const TIzdNode &row : rows)
                      m_model->UpdateItem(row);
              });
}

void TFTavrel::refreshDeletedItems()
{
    // The flag is reset and the list emptied before any work, so a deletion reported from here on
    // posts a refresh of its own instead of being lost.
    m_deletedRefreshPosted = false;
    const QList<TPathEntry> deleted = std::exchange(m_deleted, {});
    // Each parent that shows a deleted item is read again in place, once.
    QList<QPersistentModelIndex> parents;
    for (const TPathEntry &item : deleted)
        for (const QModelIndex &node : m_model->Showing(item)) {
            // Persistent indexes follow their nodes while earlier refreshes rearrange the model;
            // plain ones would go stale. Roots have no valid parent and are left out, as their
            // removal is handled by the product notification.
            const QPersistentModelIndex parent(node.parent());
            if (parent.isValid() && !parents.contains(parent))
                parents.append(parent);
        }
    // Refreshing one parent can remove another that lay below it, hence the check before each
    // call.
    for (const QPersistentModelIndex &parent : parents)
        if (parent.isValid())
            m_model->Refresh(parent);
}

void TFTavrel::refreshNodesShowing(const TPathEntry &item)
{
    QList<QPersistentModelIndex> shown;
    // A node whose children were never read needs nothing: opening it reads them in their present
    // state. The nodes are gathered first because refreshing changes what Showing() would return.
    for (const QModelIndex &node : m_model->Showing(item))
        if (m_model->Children(node) != TStructureModel::TChildren::Unread)
            shown.append(node);
    for (const QPersistentModelIndex &node : shown)
        if (node.isValid())
            m_model->Refresh(node);
}

void TFTavrel::followJournal()
{
    // The follower of the former session ends first, on every path, including the one without a
    // new session.
    m_follower.reset();
    if (m_connectionString.isEmpty())
        return;
    auto follower = std::make_unique<TJournalFollower>(m_connectionString);
    follower->OnEntry = [](const TJournalEntry &entry) { AnnounceJournalEntry(entry); };
    try {
        // Three outcomes: true keeps the follower alive in m_follower, false leads to the message
        // about the missing journal, and an exception ends quietly. In the last two the local
        // follower is freed on return.
        if (follower->Start()) {
            m_follower = std::move(follower);
            return;
        }
    } catch (const EODBCException &) {
        return; // the session's own connections report what is wrong
    }
    // The message appears once per connection string in this window's lifetime, so logging on
    // again to the same database does not repeat it.
    if (m_toldNoJournal.contains(m_connectionString))
        return;
    m_toldNoJournal.append(m_connectionString);
    if (m_splash)
        m_splash->hide();
    ShowMessage(QStringLiteral("В базе данных нет журнала изменений. Программа работает с ней, как прежде, одна: "
                               "изменения других пользователей появятся в окнах только после их повторного "
                               "открытия, а одновременное изменение одной записи не будет замечено.\n\n"
                               "Чтобы работать вместе, добавьте журнал в базу данных командой\n"
                               "    tavrel-initdb --upgrade --sqlite ФАЙЛ\n"
                               "или\n"
                               "    tavrel-initdb --upgrade --odbc \"СТРОКА СОЕДИНЕНИЯ\""));
}

void TFTavrel::ExpandPath(const TPathList &path)
{
    // Named entries are no levels of the tree and would keep the path from being found. A list
    // made by changeInParent() is thus reduced to its path part.
    TPathList entries;
    for (const TPathEntry &entry : path)
        if (!IsNamedParam(entry, QStringLiteral("id_item")) && !IsNamedParam(entry, QStringLiteral("id_tree")))
            entries.append(entry);
    if (entries.isEmpty())
        return;
    // A node shown open already is read again when the change is below it
    // (the lowest level of the path); the levels above are opened as they are.
    const QModelIndex shown = m_model->Find(entries);
    // Noted beforehand because OpenInView() may itself expand nodes; afterwards it could no longer
    // be told whether the user had this one open with older children.
    const bool wasOpen = shown.isValid() && m_tree->isExpanded(shown);
    m_panel->OpenInView(entries, [this, wasOpen](const QModelIndex &lowest, bool whole) {
        // Without a valid index not even the top of the path was found, and the selection stays
        // where it was. If just a part was found, the lowest node reached is selected and opened.
        if (!lowest.isValid())
            return;
        m_tree->Select(lowest);
        if (whole && wasOpen && m_tree->isExpanded(lowest))
            m_model->Refresh(lowest);
        else if (m_model->CanHaveChildren(lowest))
            m_tree->expand(lowest);
    });
}

void TFTavrel::closeEvent(QCloseEvent *event)
{
    // Saving follows the confirmation, so a declined exit changes neither the window nor the
    // settings.
    if (!Ask(QStringLiteral("Вы все сделали и хотите выйти из программы ?"), QStringLiteral("Вопрос ребром"), false)) {
        event->ignore();
        return;
    }
    saveGeometrySettings();
    event->accept();
}

void TFTavrel::saveGeometrySettings()
{
    // The geometry is binary, so it is stored as Base64 text, which RestoreSavedGeometry() decodes
    // again.
    m_settings.SetMainWindowGeometry(QString::fromLatin1(saveGeometry().toBase64()));
    // A hidden panel has size 0 in the splitter; storing that would lose the user's width, so the
    // earlier value is kept. Index 0 is the panel because it was added first.
    if (m_panel->isVisible())
        m_settings.SetTreeWidth(m_splitter->sizes().value(0));
}

bool TFTavrel::RestoreSavedGeometry()
{
    const QByteArray geometry = QByteArray::fromBase64(m_settings.MainWindowGeometry().toLatin1());
    // False tells the caller that nothing was stored or that Qt rejected the data; the size set in
    // the constructor then still applies.
    return !geometry.isEmpty() && restoreGeometry(geometry);
}
