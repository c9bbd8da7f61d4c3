/*
 * Shows the tables and columns of two databases side by side: the session's own on the left and a
 * data source picked from a list on the right. Each tree has its own connection and statement, and
 * both connections share one ODBC environment. fillTables() creates the table nodes, and
 * readColumns() adds the columns when a node is expanded, using the schema stored in the node.
 * Both disconnect first and then query the catalogue, and both touch the tree only after the read
 * has succeeded.
 */
#include "formadministrator.h"

#include "admincatalogue.h"

#include "db/dsncombobox.h"
#include "db/odbcexptinfoform.h"
#include "db/sessionconnection.h"
#include "model/windowmessages.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column nodes carry neither role, which is how IsTableNode() tells them from tables.
constexpr int kTableRole = Qt::UserRole + 1;  // true on table nodes
constexpr int kSchemaRole = Qt::UserRole + 2; // the table's schema

QTreeWidget *makeTree()
{
    // Created without a parent; the layout it is added to gives it one, and with that an owner.
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setUniformRowHeights(true);
    return tree;
}

} // namespace

TFormAdministrator::TFormAdministrator(QWidget *parent) : TRForm(parent)
{
    ShowDatabaseError = [this](const EODBCException &error) {
        const auto *info = dynamic_cast<const EODBCInfo *>(&error);
        ShowODBCInfo(QString(), error.message(), info, ibOK | ibDetails, ikError, this);
    };

    // The two sides connect differently: the left one with a full connection string, set in
    // initialize(), the right one with a data source name, set in ReadListTablesExecute().
    DEConn.setODBCEnvironment(&m_environment);
    DEConn.setConnectionMethod(cmDriverConnect);
    DEStmt.setODBCConnection(&DEConn);
    Conn.setODBCEnvironment(&m_environment);
    Conn.setConnectionMethod(cmConnect);
    Stmt.setODBCConnection(&Conn);

    ReadTables = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Обновить список таблиц"),
                             this);
    connect(ReadTables, &QAction::triggered, this, &TFormAdministrator::ReadTablesExecute);
    ReadListTables = new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                 QStringLiteral("Прочитать список таблиц"), this);
    ReadListTables->setToolTip(QStringLiteral("Прочитать список таблиц"));
    connect(ReadListTables, &QAction::triggered, this, &TFormAdministrator::ReadListTablesExecute);

    // Left: the current database.
    DETree = makeTree();
    DETree->setObjectName(QStringLiteral("DETree"));
    auto *leftLabel = new QLabel(QStringLiteral("Текущая база данных"));
    auto *leftButton = new QToolButton;
    leftButton->setDefaultAction(ReadTables);
    auto *leftTop = new QHBoxLayout;
    leftTop->addWidget(leftLabel, 1);
    leftTop->addWidget(leftButton);
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 4, 4);
    leftLayout->addLayout(leftTop);
    leftLayout->addWidget(DETree, 1);

    // Right: another data source.
    LabelDSN = new QLabel(QStringLiteral("Выберите источник данных"));
    DSNNew = new TDSNComboBox;
    DSNNew->setObjectName(QStringLiteral("DSNNew"));
    auto *rightButton = new QToolButton;
    rightButton->setDefaultAction(ReadListTables);
    auto *rightTop = new QHBoxLayout;
    rightTop->addWidget(DSNNew, 1);
    rightTop->addWidget(rightButton);
    NewTree = makeTree();
    NewTree->setObjectName(QStringLiteral("NewTree"));
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    rightLayout->addWidget(LabelDSN);
    rightLayout->addLayout(rightTop);
    rightLayout->addWidget(NewTree, 1);
    // activated is emitted only for a choice made by the user, so filling and sorting the box in
    // initialize() starts no read. Choosing the same entry again does read again.
    connect(DSNNew, &QComboBox::activated, this, [this] { ReadListTablesExecute(); });

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The trees share one handler; the tree passed along tells it which connection to use.
    connect(DETree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { readColumns(DETree, node); });
    connect(NewTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { readColumns(NewTree, node); });
    resize(640, 480);

    // Leads to initialize() through event(), so the constructor itself makes no connection.
    PostInitialize(this);
}

TFormAdministrator::~TFormAdministrator()
{
    // The statements go before their connections.
    Stmt.setODBCConnection(nullptr);
    DEStmt.setODBCConnection(nullptr);
}

bool TFormAdministrator::IsTableNode(const QTreeWidgetItem *node)
{
    // Accepts null. For a node without the role, data() returns an invalid variant, which converts
    // to false.
    return node && node->data(0, kTableRole).toBool();
}

bool TFormAdministrator::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        // Other messages are consumed without any action.
        if (message->Msg() == Msg::Initialize)
            initialize();
        return true;
    }
    return TRForm::event(event);
}

void TFormAdministrator::showEvent(QShowEvent *event)
{
    TRForm::showEvent(event);
    // Centring happens on the first show only, so a position the user chose later survives hiding
    // and showing the window.
    if (m_centred)
        return;
    m_centred = true;
    // Centred in the child-window area, or on the screen for a window of its own.
    if (QMdiSubWindow *frame = SubWindow()) {
        if (QMdiArea *area = frame->mdiArea()) {
            QRect place = frame->geometry();
            place.moveCenter(area->viewport()->rect().center());
            // Keeps the title bar within reach when the frame is larger than the area: a frame 640
            // wide in a viewport 500 wide would get a left edge of -70 and is placed at 0 instead.
            frame->move(qMax(place.left(), 0), qMax(place.top(), 0));
        }
    } else if (QScreen *screen = this->screen()) {
        // The frame geometry includes the title bar and borders, and move() positions that same
        // outer frame of a top-level window, so the two fit together.
        QRect place = frameGeometry();
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

void TFormAdministrator::initialize()
{
    // Has its own handler so that a failure to list the data sources does not keep the session's
    // tables from being read below.
    try {
        DSNNew->FillDataSources();
        DSNNew->model()->sort(0);
    } catch (const EODBCException &error) {
        showError(error);
    }
    // Must be set before ReadTablesExecute(), whose query opens DEConn with it.
    DEConn.setConnectionString(SessionConnectionString());
    ReadTablesExecute();
}

void TFormAdministrator::showError(const EODBCException &error)
{
    ShowDatabaseError(error);
}

void TFormAdministrator::ReadTablesExecute()
{
    fillTables(DETree, DEConn, DEStmt);
}

void TFormAdministrator::ReadListTablesExecute()
{
    // The statement is closed before its link is dropped, and the new source name is set while
    // disconnected, so the next connect uses it.
    Stmt.Close();
    Conn.Disconnect();
    Conn.setDataSourceName(DSNNew->currentText());
    fillTables(NewTree, Conn, Stmt);
}

// Fills a tree with the tables that the statement's connection can see; the connection and the
// statement passed must belong together.
void TFormAdministrator::fillTables(QTreeWidget *tree, TODBCConnection &connection, TODBCStatement &statement)
{
    // The tables are collected here first and the tree is cleared only afterwards, so a failed
    // read leaves the previous nodes in place.
    QList<TCatalogueTable> tables;
    const QPointer<TFormAdministrator> self(this);
    try {
        // The catalogue query connects afresh.
        connection.Disconnect();
        tables = ReadCatalogueTables(statement);
    } catch (const EODBCException &error) {
        if (self)
            showError(error);
        return;
    }
    tree->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const TCatalogueTable &table : std::as_const(tables)) {
        auto *node = new QTreeWidgetItem(tree, QStringList{table.Name});
        node->setIcon(0, icon);
        node->setData(0, kTableRole, true);
        // Kept for readColumns(), since the node's text holds the bare table name and two schemas
        // may each have a table of that name.
        node->setData(0, kSchemaRole, table.Schema);
        // The node has no children yet. Without a forced indicator there would be no arrow to open
        // it with, and the columns are read only on opening.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // With schema "dbo" and table "Item" the tip reads "dbo.Item"; without a schema there is
        // no tip.
        if (!table.Schema.isEmpty())
            node->setToolTip(0, table.Schema + QLatin1Char('.') + table.Name);
    }
}

void TFormAdministrator::readColumns(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!IsTableNode(node))
        return;
    // Must be the connection that filled this tree, or the columns would be looked up in the other
    // database.
    TODBCConnection &connection = tree == DETree ? DEConn : Conn;
    // The braces fill the members by position: first the schema, then the name.
    const TCatalogueTable table{node->data(0, kSchemaRole).toString(), node->text(0)};
    QList<TCatalogueColumn> columns;
    const QPointer<TFormAdministrator> self(this);
    try {
        // The catalogue query connects afresh (the tree's statement goes with the old link).
        connection.Disconnect();
        columns = CatalogueColumns(connection, table.Name, table.Schema);
    } catch (const EODBCException &error) {
        if (self)
            showError(error);
        // After an error the node keeps the children from its last successful read.
        return;
    }
    // Children are read every time the node opens.
    qDeleteAll(node->takeChildren());
    for (const TCatalogueColumn &column : std::as_const(columns)) {
        auto *child = new QTreeWidgetItem(node, QStringList{ColumnNodeText(column)});
        child->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
    // A table without columns loses its arrow, because the forced indicator would otherwise stay
    // on an empty node. fillTables() forces it again when it rebuilds the nodes.
    if (columns.isEmpty())
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}
