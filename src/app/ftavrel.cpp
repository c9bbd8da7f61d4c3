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
#include "structuretree.h"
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
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

using C = TTavrelCommand;

namespace {

// The kinds of a node's children, in the order the tree shows them.
const QList<TItemKind> &ChildReadingOrder()
{
    static const QList<TItemKind> order = {TItemKind::Documents,  TItemKind::CE,         TItemKind::Detailes,
                                           TItemKind::Standartes, TItemKind::Materiales, TItemKind::Shoping};
    return order;
}

const QString kIzdelie = QStringLiteral("Izdelie");

bool sameItem(const TIzd &izd, const TPathEntry &entry)
{
    return izd.TableName == entry.first && izd.Id == entry.second;
}

} // namespace

TFTavrel::TFTavrel(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(App::kTitle);
    setWindowIcon(Icons::ActionIcon(16));

    m_treeConnection.setODBCEnvironment(&m_environment);
    m_treeConnection.setConnectionMethod(cmConnect);
    m_treeStatement.setODBCConnection(&m_treeConnection);
    m_treeStatement.setUniDirectional(true);
    m_treeStatement.setCursorType(ctFORWARD_ONLY);
    m_treeStatement.setConcurrency(ocREAD_ONLY);
    m_treeStatement.setExecuteMethod(emExecDirect);

    Ask = [this](const QString &text, const QString &caption, bool okCancel) {
        const auto buttons = okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Yes | QMessageBox::No;
        const auto answer = QMessageBox::question(this, caption, text, buttons);
        return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
    };
    ShowDatabaseError = [this](const EODBCException &error) {
        const auto *info = dynamic_cast<const EODBCInfo *>(&error);
        ShowODBCInfo(QString(), error.message(), info, ibOK | ibDetails, ikError, this);
    };
    ShowMessage = [this](const QString &text) { QMessageBox::information(this, App::kTitle, text); };
    ShowWarning = [this](const QString &text) { QMessageBox::warning(this, App::kTitle, text); };
    OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    m_tree = new TStructureTree;
    m_tree->OnChildrenNeeded = [this](TStructureNode *node) { childrenNeeded(node); };
    // A node is opened or read again only after a pending root-level read
    // has been shown, which frees every node.
    m_tree->OnSettle = [this] { return finishRootRead(); };
    m_childArea = new QMdiArea;
    m_childArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_childArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_splitter = new QSplitter;
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_childArea);
    m_splitter->setStretchFactor(1, 1);
    // 177 pixels showed a cipher and a name in the fonts of old; today's
    // take about twice that. Longer texts scroll sideways, and a node's
    // tool tip shows its whole text. The user's width is remembered.
    const int treeWidth = m_settings.TreeWidth();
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

    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TFTavrel::UpdateCommandEnabling);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TFTavrel::showTreeMenu);

    // Runs the rest of the start-up once the window is up.
    m_startupTimer = new QTimer(this);
    m_startupTimer->setInterval(2000);
    connect(m_startupTimer, &QTimer::timeout, this, &TFTavrel::startup);
    m_startupTimer->start();
    resize(1024, 700);
}

TFTavrel::~TFTavrel()
{
    // Child windows go first: they may still send notifications here.
    m_childArea->closeAllSubWindows();
    if (ChildWindowArea() == m_childArea)
        SetChildWindowArea(nullptr);
    if (MainWindow() == this)
        SetMainWindow(nullptr);
}

// ---- frame --------------------------------------------------------------------

void TFTavrel::createActions()
{
    for (const TCommandInfo &info : TavrelCommands()) {
        auto *action = new QAction(info.MenuCaption, this);
        action->setObjectName(QString::fromLatin1(info.Name));
        action->setToolTip(info.Hint);
        action->setStatusTip(info.Hint);
        if (info.Image >= 0)
            action->setIcon(Icons::ActionIcon(info.Image));
        action->setEnabled(info.InitiallyEnabled);
        const TTavrelCommand command = info.Command;
        connect(action, &QAction::triggered, this, [this, command] { Execute(command); });
        m_actions[command] = action;
    }
    // Always disabled: there is no card for blanks.
    Action(C::NewProcurement)->setEnabled(false);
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
}

void TFTavrel::createMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *session = bar->addMenu(QStringLiteral("&Сеанс"));
    session->addAction(Action(C::Logon));

    m_windowMenu = bar->addMenu(QStringLiteral("&Окна"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFTavrel::fillWindowMenu);
    fillWindowMenu();

    QMenu *help = bar->addMenu(QStringLiteral("Спр&авка"));
    help->addAction(QStringLiteral("&О программе"), this, [this] {
        TFormAbout about(this);
        about.OpenUrl = OpenUrl;
        about.exec();
    });

    QMenu *service = bar->addMenu(QStringLiteral("Се&рвис"));
    service->addAction(Action(C::WhereUsed));
    service->addAction(Action(C::LaunchExplorer));
    QMenu *create = service->addMenu(QStringLiteral("&Создать источник данных"));
    create->addAction(Action(C::ACreateDSNQuick));
    create->addAction(Action(C::ACreateDSN));
    service->addAction(Action(C::PrintFPage));
    service->addAction(Action(C::PrintPSecond));
    service->addAction(Action(C::TavrelEditor));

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
    const QList<QRect> rects = TiledRects(m_childArea->viewport()->rect(), int(windows.size()), orientation);
    for (int i = 0; i < windows.size(); ++i) {
        windows[i]->showNormal();
        windows[i]->setGeometry(rects[i]);
    }
}

void TFTavrel::updateCaption()
{
    setWindowTitle(m_connectionString.isEmpty() ? App::kTitle : App::kTitle + QStringLiteral(" - ") + m_logon.DataSource);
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
    if (m_startedUp)
        return;
    m_startedUp = true;
    const int result = SessionStart();
    if (m_splash)
        m_splash->close();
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
        m_settings.SetFailedDSN(m_logon.DataSource);
        UpdateCommandEnabling();
        return 3;
    }
    const bool read = ReloadRootLevel();
    UpdateCommandEnabling();
    return read ? 0 : 2;
}

bool TFTavrel::SessionConnect()
{
    const QString previous = m_connectionString;
    m_connectionString = ConnectSession(m_logon);
    m_treeStatement.Close(); // also stops a root-level read of the old session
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
        m_connectionString.clear();
        UseSessionConnectionString(QString());
    }
    if (m_connectionString != previous) {
        // Nodes of another database must not stay: their ids mean nothing here.
        m_tree->clear();
        m_maxProductId = 0;
        m_deleted.clear();
    }
    updateCaption();
    UpdateCommandEnabling();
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
    OfferLikeExtensionRepair(
        *problem, m_connectionString, [this](const QString &text) { return Ask(text, App::kTitle, false); },
        ShowMessage);
}

void TFTavrel::Logon()
{
    TFormLogon dialog(m_settings, this);
    const QString remembered = SessionConnectionString();
    const QString working = m_settings.DSN(); // the dialog stores its choice before it is tried
    if (IsAcceptedResult(dialog.exec())) {
        m_logon = {dialog.DataSource(), dialog.UserName(), dialog.Password()};
        if (SessionConnect()) {
            m_settings.SetFailedDSN(QString());
            ReloadRootLevel();
        } else {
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
    if (m_connectionString.isEmpty())
        throw EODBCFatalError(QStringLiteral("Нет соединения с базой данных"));
    m_treeConnection.Connect();
}

namespace {

QList<TIzdNode> fetchNodes(TODBCStatement &statement)
{
    QList<TIzdNode> rows;
    const TIzdColumns columns(statement); // looked up once for all rows
    for (statement.First(); !statement.Eof(); statement.Next()) {
        TIzdNode node;
        columns.Read(node);
        rows.append(std::move(node));
    }
    statement.Close();
    return rows;
}

} // namespace

void TFTavrel::prepareTreeStatement(const QString &sql, TODBCAsyncCall asyncCall)
{
    ensureTreeConnection();
    finishRootRead(); // the statement serves one read at a time
    m_treeStatement.Close();
    m_treeStatement.setAsyncCall(asyncCall);
    m_treeStatement.setSQLText(sql);
}

QList<TIzdNode> TFTavrel::readNodes(const QString &sql)
{
    prepareTreeStatement(sql, acAsyncOff);
    m_treeStatement.Open();
    return fetchNodes(m_treeStatement);
}

bool TFTavrel::ReloadRootLevel()
{
    try {
        startRootRead();
        return true;
    } catch (const EODBCException &error) {
        m_rootPending = false;
        ShowDatabaseError(error);
    }
    return false;
}

void TFTavrel::startRootRead()
{
    prepareTreeStatement(Sql::ItemList(kIzdelie), acAsyncOn);
    // Both handlers run on the statement's worker thread: the interface
    // thread takes over from there.
    const int serial = ++m_rootSerial;
    m_treeStatement.OnOpenedAsync = [this, serial](TODBCStatement *) {
        QMetaObject::invokeMethod(this, [this, serial] { rootOpened(serial); }, Qt::QueuedConnection);
    };
    m_treeStatement.OnAsyncError = [this, serial](TODBCStatement *, const EODBCException &error) {
        std::shared_ptr<EODBCException> copy;
        if (const auto *info = dynamic_cast<const EODBCInfo *>(&error))
            copy = std::make_shared<EODBCError>(info->Details(), info->SourceText());
        else
            copy = std::make_shared<EODBCException>(error.message());
        QMetaObject::invokeMethod(this, [this, serial, copy] { rootFailed(serial, copy); }, Qt::QueuedConnection);
    };
    m_rootPending = true;
    m_treeStatement.OpenAsync();
}

// Waits for a running root-level read and shows its result now, so that the
// statement is free for the next read.
bool TFTavrel::finishRootRead()
{
    if (!m_rootPending)
        return false;
    while (m_treeStatement.AsyncRunning())
        QThread::msleep(1);
    if (!m_treeStatement.Active()) {
        rootFailed(m_rootSerial, std::make_shared<EODBCException>(m_treeStatement.AsyncError()));
        return false;
    }
    rootOpened(m_rootSerial);
    return true;
}

void TFTavrel::rootOpened(int serial)
{
    if (!m_rootPending || serial != m_rootSerial)
        return; // shown already, or replaced by a newer read
    m_rootPending = false;
    QList<TIzdNode> rows;
    try {
        rows = fetchNodes(m_treeStatement);
    } catch (const EODBCException &error) {
        m_treeStatement.Close();
        ShowDatabaseError(error);
        return;
    }
    rootLevelRead(rows);
}

void TFTavrel::rootFailed(int serial, const std::shared_ptr<EODBCException> &error)
{
    if (!m_rootPending || serial != m_rootSerial)
        return;
    m_rootPending = false;
    ShowDatabaseError(*error);
}

void TFTavrel::rootLevelRead(const QList<TIzdNode> &rows)
{
    m_tree->clear();
    addProducts(rows);
    UpdateCommandEnabling();
    emit RootLevelRead();
}

void TFTavrel::addProducts(const QList<TIzdNode> &rows)
{
    QSet<int> shown;
    for (int i = 0; i < m_tree->RootCount(); ++i)
        shown.insert(m_tree->RootNode(i)->Izd.Id);
    QList<TIzdNode> added;
    for (const TIzdNode &row : rows) {
        if (shown.contains(row.Id))
            continue;
        shown.insert(row.Id);
        added.append(row);
        m_maxProductId = std::max(m_maxProductId, row.Id);
    }
    m_tree->AddNodes(nullptr, added);
    showProductCount();
}

void TFTavrel::showProductCount()
{
    m_countPanel->setText(App::ProductCountText(m_tree->RootCount()));
}

// The tree has settled a pending root-level read before it hands the node
// over (OnSettle), so the node stays while its children are read.
void TFTavrel::childrenNeeded(TStructureNode *node)
{
    if (!node)
        return; // the root level is read by ReloadRootLevel
    const TItemKind parentKind = node->IsRoot() ? TItemKind::Izdelie : TItemKind::CE;
    QList<TIzdNode> children;
    for (TItemKind kind : ChildReadingOrder()) {
        const QString linkTable = Schema::LinkTableName(parentKind, kind);
        try {
            children += readNodes(Sql::Children(node->Izd.Id, linkTable, Schema::TableName(kind)));
        } catch (const EODBCException &error) {
            ShowDatabaseError(error); // the next kind is still read
        }
    }
    // One insertion: the tree lays itself out once for all six kinds.
    m_tree->AddNodes(node, children);
}

// ---- enabling ---------------------------------------------------------------------

void TFTavrel::UpdateCommandEnabling()
{
    const TStructureNode *node = m_tree->SelectedNode();
    const bool session = !SessionConnectionString().isEmpty();
    const std::set<TTavrelCommand> enabled =
        EnabledCommands(session, node ? std::optional<int>(node->StateImage()) : std::nullopt);
    for (TTavrelCommand command : SwitchedCommands())
        Action(command)->setEnabled(enabled.count(command) > 0);
    updateEmptyTreeHint(session);
}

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

void TFTavrel::openAlias(const QString &alias, const TPathList *params, TIzdNode *node)
{
    try {
        OpenTavrelForm(alias, params, node, {}, this);
    } catch (const EODBCException &error) {
        ShowDatabaseError(error);
    } catch (const std::exception &error) {
        ShowMessage(QString::fromUtf8(error.what()));
    }
}

TPathList TFTavrel::PathOfNode(const TStructureNode *node)
{
    return TStructureTree::PathOf(node);
}

void TFTavrel::Execute(TTavrelCommand command)
{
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
        m_tree->setVisible(!m_tree->isVisible());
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
    case C::RemoveEverywhere: {
        // For the selected node when there is one; the window takes what it can use.
        const QString alias = command == C::GetEntryCount ? QStringLiteral("Количество вхождений")
                              : command == C::ReportCount ? QStringLiteral("Сводная ведомость")
                                                          : CommandInfo(command).Caption;
        if (m_tree->SelectedNode())
            openForNode(alias);
        else
            openAlias(alias);
        break;
    }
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
    }
}

TStructureNode *TFTavrel::settledSelection()
{
    TStructureNode *selected = m_tree->SelectedNode();
    TStructureNode *node = m_tree->Settle(selected);
    if (node && node != selected) {
        m_tree->setCurrentItem(node);
        node->setSelected(true);
    }
    return node;
}

void TFTavrel::newInParent(TTavrelCommand command)
{
    TStructureNode *node = settledSelection();
    if (!node)
        return;
    const TPathList path = PathOfNode(node);
    openAlias(ParentCommandAlias(command), &path, &node->Izd);
}

void TFTavrel::changeInParent(TTavrelCommand command)
{
    TStructureNode *node = settledSelection();
    if (!node || !node->ParentNode())
        return;
    TPathList params = PathOfNode(node);
    params.append(NamedParam(QStringLiteral("id_item"), node->Izd.Id));
    params.append(NamedParam(QStringLiteral("id_tree"), node->Izd.IdTree));
    openAlias(ParentCommandAlias(command), &params, &node->ParentNode()->Izd);
}

void TFTavrel::openForNode(const QString &alias)
{
    TStructureNode *node = settledSelection();
    if (!node)
        return;
    const TPathList params = {NamedParam(QStringLiteral("id_item"), node->Izd.Id)};
    openAlias(alias, &params, &node->Izd);
}

void TFTavrel::deleteFromTree()
{
    const TStructureNode *node = settledSelection();
    if (!node)
        return;
    // The question and the deletion's notifications may change the tree:
    // the node is found again by its path afterwards.
    const TPathList path = PathOfNode(node);
    const TIzdNode izd = node->Izd;
    if (!Ask(QStringLiteral("Удалить ") + node->text(0) + QStringLiteral(" ?"),
             QStringLiteral("Удаление узла из дерева"), true))
        return;
    node = nullptr;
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
        return;
    }
    finishRootRead();
    if (!isLink) {
        // Normally gone already, with the notification.
        if (TStructureNode *product = m_tree->FindNode(path)) {
            qDeleteAll(product->takeChildren());
            product->SetExpander(true);
        }
        return;
    }
    if (TStructureNode *parent = m_tree->UpdateNode(m_tree->FindNode(path.mid(1)))) {
        if (parent->CanHaveChildren())
            parent->SetExpander(true);
    }
}

void TFTavrel::hookDragAndDrop()
{
    m_tree->OnDragOver = [this](TStructureNode *target, const QMimeData *data) { return AcceptsDrop(target, data); };
    m_tree->OnDrop = [this](TStructureNode *target, const QMimeData *data) { Drop(target, data); };
}

bool TFTavrel::AcceptsDrop(TStructureNode *target, const QMimeData *data) const
{
    return target && target->CanHaveChildren() && DraggedItem(data).has_value();
}

void TFTavrel::Drop(TStructureNode *target, const QMimeData *data)
{
    target = m_tree->Settle(target);
    const std::optional<TIzd> item = DraggedItem(data);
    if (!AcceptsDrop(target, data) || !item)
        return;
    // The quantity dialog runs an event loop that may change the tree: the
    // target's data is kept, the node itself is not used after it.
    const TIzdNode parent = target->Izd;
    target = nullptr;
    const std::optional<TItemKind> parentKind = Schema::KindFromTableName(parent.TableName);
    const std::optional<TItemKind> childKind = Schema::KindFromTableName(item->TableName);
    if (!parentKind || !childKind)
        return;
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
        if (QueryLinkId(linkTable, parent.Id, stored->Id) != 0)
            return;
        CheckLinkCycle(parent.TableName, parent.Id, stored->TableName, stored->Id);
        const TQuantityDialog &dialog = QuantityDialog();
        if (!dialog) {
            ShowMessage(UnknownAliasText(kQuantityDialogCaption));
            return;
        }
        const std::optional<TQuantityAnswer> answer = dialog(QuantityRequestFor(*stored, parent), this);
        if (!answer)
            return;
        bool isNumber = false;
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
    if (TStructureNode *selected = m_tree->SelectedNode()) {
        if (selected->isExpanded())
            m_tree->UpdateNode(selected);
        else if (selected->CanHaveChildren())
            selected->setExpanded(true); // reads the children
    }
}

std::optional<TIzd> TFTavrel::readItem(TItemKind kind, int id)
{
    std::optional<TIzd> item;
    QueryEachRow(Sql::ItemList(Schema::TableName(kind)) + QStringLiteral(" WHERE id = ") + QString::number(id),
                 [&item](const TODBCStatement &row) {
                     item.emplace();
                     ReadIzd(*item, row);
                 });
    return item;
}

void TFTavrel::printBlankSheet(bool first)
{
    if (const TBlankSheetPrinter &printer = BlankSheetPrinter())
        printer(first, this);
    else
        ShowMessage(UnknownAliasText(CommandInfo(first ? C::PrintFPage : C::PrintPSecond).Caption));
}

void TFTavrel::startDataSourceAdministrator()
{
    // unixODBC's administrators, when one is installed.
    for (const char *program : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4", "odbc-config-gui"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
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
    for (QMdiSubWindow *frame : m_childArea->subWindowList(QMdiArea::CreationOrder))
        if (QWidget *widget = frame->widget())
            windows.append(widget);
    return windows;
}

bool TFTavrel::event(QEvent *event)
{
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
    // A root level still being read would be shown after the change, and
    // might be without it.
    if (number == Msg::IzdelieInserted || number == Msg::IzdelieDeleted || number == Msg::IzdelieUpdated
        || number == Msg::PathChanged)
        finishRootRead();
    switch (number) {
    case Msg::IzdelieInserted:
        productInserted();
        break;
    case Msg::IzdelieDeleted:
        if (lParam >= 1)
            for (int i = m_tree->RootCount() - 1; i >= 0; --i)
                if (m_tree->RootNode(i)->Izd.Id == lParam)
                    delete m_tree->RootNode(i);
        showProductCount();
        break;
    case Msg::IzdelieUpdated:
        productUpdated(int(lParam));
        break;
    case Msg::CEDeleted:
    case Msg::DetailesDeleted:
    case Msg::StandartesDeleted:
    case Msg::MaterialesDeleted:
    case Msg::ShopingDeleted:
    case Msg::DocumentsDeleted: {
        static const std::map<quint32, TItemKind> kinds = {
            {Msg::CEDeleted, TItemKind::CE},
            {Msg::DetailesDeleted, TItemKind::Detailes},
            {Msg::StandartesDeleted, TItemKind::Standartes},
            {Msg::MaterialesDeleted, TItemKind::Materiales},
            {Msg::ShopingDeleted, TItemKind::Shoping},
            {Msg::DocumentsDeleted, TItemKind::Documents},
        };
        // The record may still hold its transaction: refresh afterwards.
        m_deleted.append({Schema::TableName(kinds.at(number)), int(lParam)});
        if (!m_deletedRefreshPosted) {
            m_deletedRefreshPosted = true;
            QMetaObject::invokeMethod(this, &TFTavrel::refreshDeletedItems, Qt::QueuedConnection);
        }
        break;
    }
    case Msg::PathChanged:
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
    // A pending root read shown first may hold the new product already: the
    // highest id must be known before the text of the read below is built.
    finishRootRead();
    try {
        addProducts(
            readNodes(Sql::ItemList(kIzdelie) + QStringLiteral(" WHERE id > ") + QString::number(m_maxProductId)));
    } catch (const EODBCException &error) {
        ShowDatabaseError(error);
    }
}

void TFTavrel::productUpdated(int id)
{
    for (int i = 0; i < m_tree->RootCount(); ++i) {
        TStructureNode *node = m_tree->RootNode(i);
        if (node->Izd.Id != id)
            continue;
        try {
            const QStringList fields =
                QueryFirstRow(Sql::ItemList(kIzdelie) + QStringLiteral(" WHERE id = ") + QString::number(id));
            if (fields.size() < 3)
                return;
            node->Izd.Cipher = fields[1];
            node->Izd.Named = fields[2];
            node->UpdateText();
        } catch (const EODBCException &error) {
            ShowDatabaseError(error);
        }
        return;
    }
}

void TFTavrel::refreshDeletedItems()
{
    if (m_tree->Reading()) {
        // Reached from an event loop inside a read (a message box): later.
        QMetaObject::invokeMethod(this, &TFTavrel::refreshDeletedItems, Qt::QueuedConnection);
        return;
    }
    m_deletedRefreshPosted = false;
    const QList<TPathEntry> deleted = std::exchange(m_deleted, {});
    finishRootRead();
    // The paths of the parents that show a deleted item, outermost first.
    // Reading a parent again frees the nodes below it, so each is found
    // again by its path, and one inside a parent read already is skipped.
    QList<TPathList> parents;
    std::function<void(TStructureNode *)> visit = [&](TStructureNode *node) {
        bool shows = false;
        for (int i = 0; i < node->childCount(); ++i)
            for (const TPathEntry &entry : deleted)
                shows = shows || sameItem(node->Child(i)->Izd, entry);
        if (shows)
            parents.append(PathOfNode(node));
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->Child(i));
    };
    for (int i = 0; i < m_tree->RootCount(); ++i)
        visit(m_tree->RootNode(i));
    readAgain(parents);
}

void TFTavrel::readAgain(const QList<TPathList> &outermostFirst)
{
    QList<TPathList> updated;
    for (const TPathList &path : outermostFirst) {
        // The path of a node inside an updated one ends with that one's path.
        const bool insideUpdated = std::any_of(updated.cbegin(), updated.cend(), [&](const TPathList &outer) {
            return path.size() > outer.size() && path.sliced(path.size() - outer.size()) == outer;
        });
        if (!insideUpdated && m_tree->UpdateNode(m_tree->FindNode(path)))
            updated.append(path);
    }
}

void TFTavrel::refreshNodesShowing(const TPathEntry &item)
{
    if (m_tree->Reading()) {
        // Reached from an event loop inside a read: once it has finished.
        QMetaObject::invokeMethod(this, [this, item] { refreshNodesShowing(item); }, Qt::QueuedConnection);
        return;
    }
    finishRootRead();
    QList<TPathList> shown;
    std::function<void(TStructureNode *)> visit = [&](TStructureNode *node) {
        if (node->isExpanded() && sameItem(node->Izd, item))
            shown.append(PathOfNode(node));
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->Child(i));
    };
    for (int i = 0; i < m_tree->RootCount(); ++i)
        visit(m_tree->RootNode(i));
    readAgain(shown);
}

void TFTavrel::followJournal()
{
    m_follower.reset();
    if (m_connectionString.isEmpty())
        return;
    auto follower = std::make_unique<TJournalFollower>(m_connectionString);
    follower->OnEntry = [](const TJournalEntry &entry) { AnnounceJournalEntry(entry); };
    try {
        if (follower->Start()) {
            m_follower = std::move(follower);
            return;
        }
    } catch (const EODBCException &) {
        return; // the session's own connections report what is wrong
    }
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
    TPathList entries;
    for (const TPathEntry &entry : path)
        if (!IsNamedParam(entry, QStringLiteral("id_item")) && !IsNamedParam(entry, QStringLiteral("id_tree")))
            entries.append(entry);
    if (entries.isEmpty())
        return;
    finishRootRead();
    // From the product down, each level found again by its path, as opening
    // a node reads its children anew. A node shown open already is read
    // again when the change is below it (the lowest level of the path).
    for (qsizetype level = entries.size() - 1; level >= 0; --level) {
        const TPathList upToProduct = entries.sliced(level);
        TStructureNode *node = m_tree->FindNode(upToProduct);
        if (!node)
            break;
        if (!node->isExpanded())
            node->setExpanded(true);
        else if (level == 0)
            m_tree->UpdateNode(node);
        node = m_tree->FindNode(upToProduct);
        if (!node)
            break;
        m_tree->setCurrentItem(node);
    }
}

void TFTavrel::closeEvent(QCloseEvent *event)
{
    if (!Ask(QStringLiteral("Вы все сделали и хотите выйти из программы ?"), QStringLiteral("Вопрос ребром"), false)) {
        event->ignore();
        return;
    }
    saveGeometrySettings();
    event->accept();
}

void TFTavrel::saveGeometrySettings()
{
    m_settings.SetMainWindowGeometry(QString::fromLatin1(saveGeometry().toBase64()));
    if (m_tree->isVisible())
        m_settings.SetTreeWidth(m_splitter->sizes().value(0));
}

bool TFTavrel::RestoreSavedGeometry()
{
    const QByteArray geometry = QByteArray::fromBase64(m_settings.MainWindowGeometry().toLatin1());
    return !geometry.isEmpty() && restoreGeometry(geometry);
}
