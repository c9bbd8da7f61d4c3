/*
 * Runs a real main window against a fresh demo database and turns its dialogs into lists that a
 * test can check. Setup registers a data source, stores it in the settings and replaces the
 * window's question and message hooks; the session itself begins when a test calls startSession.
 * The tree is read asynchronously, so the helpers that open nodes wait for the reads to end before
 * they return. Nodes are then found by item id, or by table and id below the root.
 */
#include "mainwindowfixture.h"

#include "app/settings.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "app/windowregistry.h"

#include "schema/datasource.h"

#include "db/odbcerror.h"

#include <QSettings>
#include <QTest>
#include <QTimer>

void ClearSettings()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, TTavrelSettings::kOrganization, TTavrelSettings::kApplication)
        .clear();
}

void MainWindowTest::SetUp()
{
    DemoDbTest::SetUp();
    // A skip or fatal failure in the base setup returns only from that call, so it has to be
    // checked here.
    if (IsSkipped() || HasFatalFailure())
        return;
    ClearSettings();
    // Must exist before the registration below, so that the data source is written to the
    // temporary odbc.ini.
    m_odbcIni = std::make_unique<TTempOdbcIni>();
    m_dsn = RegisterFreshDataSource("Tavrel Window", backend(), connectionString());
    ASSERT_FALSE(m_dsn.isEmpty());
    TTavrelSettings settings;
    settings.SetDSN(m_dsn);
    settings.SetLastUser(userId());

    SetUnknownAliasNotice([this](const QString &alias, QWidget *) { m_messages.append("unknown " + alias); });
    m_window = std::make_unique<TFTavrel>();
    // Stopped before events are processed, so that the test decides when the session starts.
    m_window->StartupTimer()->stop();
    m_window->Ask = [this](const QString &text, const QString &, bool) {
        m_questions.append(text);
        // Read at the time of each question, so a test may change the answer after setup.
        return m_answer;
    };
    m_window->ShowDatabaseError = [this](const EODBCException &e) { m_errors.append(e.message()); };
    m_window->ShowMessage = [this](const QString &text) { m_messages.append(text); };
    m_window->ShowWarning = [this](const QString &text) { m_warnings.append(text); };
    m_window->resize(1000, 700);
    m_window->show();
}

void MainWindowTest::TearDown()
{
    m_db.reset();
    m_window.reset();
    // The notice outlives the window and captures this fixture, so it must be dropped before the
    // fixture is destroyed.
    SetUnknownAliasNotice({});
    m_odbcIni.reset();
    ClearSettings();
    DemoDbTest::TearDown();
}

QString ServerUserId(TDbBackend backend)
{
    return backend == TDbBackend::PostgreSQL
        ? ConnectionStringValue(SplitConnectionString(TTestDatabase::postgresMaintenance()), "Username")
        : QStringLiteral("ivanov");
}

QString RegisterFreshDataSource(const QString &prefix, TDbBackend backend, const QString &connectionString)
{
    static int serial = 0;
    // The counter keeps names distinct: a second call with the same prefix and backend ends in 2
    // instead of 1.
    const QString name = QStringLiteral("%1 %2 %3").arg(prefix, BackendName(backend)).arg(++serial);
    QString error;
    EXPECT_TRUE(RegisterDataSource(name, backend, connectionString, &error)) << error.toStdString();
    return error.isEmpty() ? name : QString();
}

void MainWindowTest::startSession()
{
    ASSERT_EQ(m_window->SessionStart(), 0) << (m_errors + m_warnings).join('\n').toStdString();
    waitForRootLevel();
    // Checked again after the wait, because errors of the asynchronous read arrive after
    // SessionStart has returned 0.
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

void MainWindowTest::waitForRootLevel()
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->RootLevelPending(); }, 10000));
    waitForTree();
}

TTestSession &MainWindowTest::db()
{
    if (!m_db)
        m_db = std::make_unique<TTestSession>(connectionString());
    return *m_db;
}

void MainWindowTest::waitForTree() const
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->TreeBusy(); }, 10000));
}

QPersistentModelIndex MainWindowTest::rootNode(int id) const
{
    const TStructureModel *model = m_window->TreeModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->Item(model->index(row, 0)).Id == id)
            return model->index(row, 0);
    return {};
}

QPersistentModelIndex MainWindowTest::childNode(const QModelIndex &parent, const QString &table, int id) const
{
    const TStructureModel *model = m_window->TreeModel();
    // An invalid parent must end the loop at once, since rowCount would take it for the root and
    // count the top level.
    for (int row = 0; parent.isValid() && row < model->rowCount(parent); ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (model->Item(child).TableName == table && model->Item(child).Id == id)
            return child;
    }
    return {};
}

void MainWindowTest::open(const QModelIndex &node) const
{
    if (!node.isValid())
        return;
    const QPersistentModelIndex held(node);
    // Expanding an open node does nothing, so it is collapsed first.
    if (m_window->Tree()->isExpanded(held))
        m_window->Tree()->collapse(held);
    m_window->Tree()->expand(held);
    waitForTree();
}

QPersistentModelIndex MainWindowTest::openDown(const TPathList &fromRoot) const
{
    QPersistentModelIndex node;
    for (const TPathEntry &entry : fromRoot) {
        // The first entry is looked up by id alone; its table name is not compared.
        node = node.isValid() ? childNode(node, entry.first, entry.second) : rootNode(entry.second);
        if (!node.isValid())
            return {};
        open(node);
    }
    return node;
}

void MainWindowTest::select(const QModelIndex &node)
{
    m_window->Tree()->Select(node);
    m_window->UpdateCommandEnabling();
}

TIzdNode MainWindowTest::item(const QModelIndex &node) const
{
    return m_window->TreeModel()->Item(node);
}

QString MainWindowTest::text(const QModelIndex &node) const
{
    return node.data().toString();
}

bool MainWindowTest::isExpanded(const QModelIndex &node) const
{
    return node.isValid() && m_window->Tree()->isExpanded(node);
}

bool MainWindowTest::hasExpander(const QModelIndex &node) const
{
    return m_window->TreeModel()->hasChildren(node);
}

int MainWindowTest::childCount(const QModelIndex &node) const
{
    return node.isValid() ? m_window->TreeModel()->rowCount(node) : 0;
}

QPersistentModelIndex MainWindowTest::selectedNode() const
{
    return m_window->Tree()->SelectedIndex();
}
