#pragma once

#include "commands.h"
#include "session.h"
#include "settings.h"

#include "db/odbcconnection.h"
#include "db/odbcenvironment.h"
#include "db/odbcstatement.h"
#include "model/izd.h"
#include "model/pathlist.h"
#include "model/schemanames.h"
#include "model/treenodevalue.h"
#include "model/windowmessages.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QMdiArea;
class QMenu;
class QMimeData;
class QSplitter;
class QUrl;
class QTimer;
class QModelIndex;
class EODBCException;
class TStructureModel;
class TStructureReader;
class TStructureTree;
class TTreePanel;
struct TStructureRows;

// The main window: frame of the child windows, owner of the session, relay
// of the notifications and home of the product-structure tree.
class TJournalFollower;

class TFTavrel : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFTavrel(QWidget *parent = nullptr);
    ~TFTavrel() override;

    // ---- session ----
    // Sets up the session with the stored data source (or the demo one) and
    // starts loading the tree; 0 on success, non-zero when there is no data
    // source to use or its database cannot be reached (the logon dialog
    // opens then).
    int SessionStart();
    // Builds the session from the current logon choice and connects the
    // tree's connection to see that the database answers. False when it does
    // not: the user is told why, and there is no session.
    bool SessionConnect();
    // The logon command "Выбрать соединение".
    void Logon();
    const TLogonChoice &LogonChoice() const { return m_logon; }
    void SetLogonChoice(const TLogonChoice &logon) { m_logon = logon; }
    const QString &ConnectionString() const { return m_connectionString; }
    TTavrelSettings &Settings() { return m_settings; }
    // The window's own connection for the tree statement.
    const TODBCConnection &TreeConnection() const { return m_treeConnection; }

    // ---- start-up ----
    // Closed and freed by the start-up timer.
    void SetSplash(QWidget *splash) { m_splash = splash; }
    QTimer *StartupTimer() const { return m_startupTimer; }
    // Gives the window the geometry it had when it was last closed; false
    // when none was stored (or it cannot be used).
    bool RestoreSavedGeometry();

    // ---- tree ----
    TStructureTree *Tree() const { return m_tree; }
    TStructureModel *TreeModel() const { return m_model; }
    // The tree with its tool bar, search bar and long-work progress.
    TTreePanel *TreePanel() const { return m_panel; }
    // "Список изделий": reads the products anew, asynchronously; the nodes
    // replace the root level when the result is there (RootLevelRead). False
    // when the read could not be started (the error has been shown); an
    // error of the query itself is shown when it comes. Either way the tree
    // stays as it was.
    bool ReloadRootLevel();
    // A root-level read has been started and not yet shown.
    bool RootLevelPending() const { return m_rootPending; }
    // Reads of the tree, or work waiting for them, are under way.
    bool TreeBusy() const;
    int MaxProductId() const { return m_maxProductId; }
    // Opens the nodes of a path list (lowest level first, the product last),
    // reading the levels as needed, and selects the lowest node found.
    void ExpandPath(const TPathList &path);
    // Enables the tree commands for the selected node.
    void UpdateCommandEnabling();

    // ---- commands ----
    QAction *Action(TTavrelCommand command) const { return m_actions.at(command); }
    void Execute(TTavrelCommand command);
    QMdiArea *ChildArea() const { return m_childArea; }
    QMenu *TreeMenu() const { return m_treeMenu; }
    QSplitter *Splitter() const { return m_splitter; }
    // The status bar's panel that counts the products shown.
    const QLabel *CountPanel() const { return m_countPanel; }
    // Drop handling of the tree (also used by tests without a real drag).
    bool AcceptsDrop(const QModelIndex &target, const QMimeData *data) const;
    void Drop(const QModelIndex &target, const QMimeData *data);

    // ---- what the window asks and tells the user (message boxes unless replaced) ----
    // A question with OK/Cancel (okCancel) or Yes/No; true for OK or Yes.
    std::function<bool(const QString &text, const QString &caption, bool okCancel)> Ask;
    // A database error with the driver's message.
    std::function<void(const EODBCException &error)> ShowDatabaseError;
    // Any other message.
    std::function<void(const QString &text)> ShowMessage;
    // Something that failed and is not a database error of its own (a
    // connection that could not be made, a folder that could not be shown).
    std::function<void(const QString &text)> ShowWarning;
    // Hands a file or folder to the desktop's program for it; false when
    // there is none (QDesktopServices unless replaced).
    std::function<bool(const QUrl &url)> OpenUrl;

signals:
    // The root level has been read and shown.
    void RootLevelRead();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void startup();
    void updateEmptyTreeHint(bool session);
    void updateCaption();
    void saveGeometrySettings();
    void checkLikeExtension();
    void openAlias(const QString &alias, const TPathList *params = nullptr, const TTreeNodeValue *node = nullptr);

    // tree reading
    // The tree's connection, connected now when no read is using it.
    void ensureTreeConnection();
    // Reads item rows on the tree's worker; `done` runs on this thread.
    void readItems(const QString &sql, std::function<void(const QList<TIzdNode> &rows)> done);
    void rootLevelRead(const TStructureRows &result);
    // Appends the products not shown yet to the root level and keeps the
    // highest id and the count panel.
    void addProducts(const QList<TIzdNode> &rows);
    void showProductCount();
    // What the user had open and selected, and the same opened again.
    struct TTreeState
    {
        QList<TPathList> Open;
        TPathList Selected;
    };
    TTreeState treeState() const;
    void restoreTreeState(const TTreeState &state);

    // notifications
    void handleNotification(quint32 number, TWParam wParam, TLParam lParam);
    // Another program changed the children of the item: every node that
    // shows it open is read again in place, nothing is opened or selected.
    void refreshNodesShowing(const TPathEntry &item);
    // An item was changed: every node of it shows the item as stored.
    void itemUpdated(TItemKind kind, int id);
    // Follows the journal of the session's database (none when it has none).
    void followJournal();
    void productInserted();
    void productUpdated(int id);
    void refreshDeletedItems();
    QList<QObject *> childWindows() const;

    // commands
    void newInParent(TTavrelCommand command);
    void changeInParent(TTavrelCommand command);
    void openForNode(const QString &alias);
    void deleteFromTree();
    void hookDragAndDrop();
    // The item of that kind and id as the database holds it; none when gone.
    static std::optional<TIzd> readItem(TItemKind kind, int id);
    void printBlankSheet(bool first);
    void startDataSourceAdministrator();
    void tileChildren(Qt::Orientation orientation);
    void fillWindowMenu();
    void showTreeMenu(const QPoint &position);

    TTavrelSettings m_settings;
    TLogonChoice m_logon;
    QString m_connectionString;
    int m_maxProductId = 0;
    // Deletions waiting for their tree refresh (kind table, item id).
    QList<TPathEntry> m_deleted;
    bool m_deletedRefreshPosted = false;

    TODBCEnvironment m_environment;
    TODBCConnection m_treeConnection;
    // The tree's reads run here, on the tree's connection.
    std::unique_ptr<TStructureReader> m_reader;
    bool m_rootPending = false;
    quint64 m_rootRead = 0;
    // Products deleted while the root level was being read: the read may
    // have seen them still.
    QList<int> m_deletedWhileReading;

    std::map<TTavrelCommand, QAction *> m_actions;
    TStructureModel *m_model = nullptr;
    TTreePanel *m_panel = nullptr;
    TStructureTree *m_tree = nullptr;
    QMdiArea *m_childArea = nullptr;
    QSplitter *m_splitter = nullptr;
    QMenu *m_treeMenu = nullptr;
    QMenu *m_windowMenu = nullptr;
    QLabel *m_sessionPanel = nullptr;
    QLabel *m_countPanel = nullptr;
    QTimer *m_startupTimer = nullptr;
    bool m_startedUp = false;
    bool m_sessionTried = false; // session start has run
    QPointer<QWidget> m_splash;
    std::unique_ptr<TJournalFollower> m_follower;
    QStringList m_toldNoJournal; // connection strings whose missing journal was told
};
