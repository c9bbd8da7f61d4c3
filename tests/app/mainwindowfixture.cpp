#include "mainwindowfixture.h"

#include "app/settings.h"
#include "app/structuretree.h"
#include "app/windowregistry.h"

#include "datasource.h"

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
    if (IsSkipped() || HasFatalFailure())
        return;
    ClearSettings();
    m_odbcIni = std::make_unique<TTempOdbcIni>();
    m_dsn = RegisterFreshDataSource("Tavrel Window", backend(), connectionString());
    ASSERT_FALSE(m_dsn.isEmpty());
    TTavrelSettings settings;
    settings.SetDSN(m_dsn);
    settings.SetLastUser(userId());

    SetUnknownAliasNotice([this](const QString &alias, QWidget *) { m_messages.append("unknown " + alias); });
    m_window = std::make_unique<TFTavrel>();
    m_window->StartupTimer()->stop();
    m_window->Ask = [this](const QString &text, const QString &, bool) {
        m_questions.append(text);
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
    const QString name = QStringLiteral("%1 %2 %3").arg(prefix, BackendName(backend)).arg(++serial);
    QString error;
    EXPECT_TRUE(RegisterDataSource(name, backend, connectionString, &error)) << error.toStdString();
    return error.isEmpty() ? name : QString();
}

void MainWindowTest::startSession()
{
    ASSERT_EQ(m_window->SessionStart(), 0) << (m_errors + m_warnings).join('\n').toStdString();
    waitForRootLevel();
    ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

void MainWindowTest::waitForRootLevel()
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->RootLevelPending(); }, 10000));
}

TTestSession &MainWindowTest::db()
{
    if (!m_db)
        m_db = std::make_unique<TTestSession>(connectionString());
    return *m_db;
}

TStructureNode *MainWindowTest::rootNode(int id) const
{
    TStructureTree *tree = m_window->Tree();
    for (int i = 0; i < tree->RootCount(); ++i)
        if (tree->RootNode(i)->Izd.Id == id)
            return tree->RootNode(i);
    return nullptr;
}

TStructureNode *MainWindowTest::childNode(TStructureNode *parent, const QString &table, int id)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->Child(i)->Izd.TableName == table && parent->Child(i)->Izd.Id == id)
            return parent->Child(i);
    return nullptr;
}

void MainWindowTest::open(TStructureNode *node)
{
    if (node->isExpanded())
        node->setExpanded(false);
    node->setExpanded(true);
}

TStructureNode *MainWindowTest::openDown(const TPathList &fromRoot) const
{
    TStructureNode *node = nullptr;
    for (const TPathEntry &entry : fromRoot) {
        node = node ? childNode(node, entry.first, entry.second) : rootNode(entry.second);
        if (!node)
            return nullptr;
        open(node);
    }
    return node;
}

void MainWindowTest::select(TStructureNode *node)
{
    m_window->Tree()->setCurrentItem(node);
    node->setSelected(true);
    m_window->UpdateCommandEnabling();
}
