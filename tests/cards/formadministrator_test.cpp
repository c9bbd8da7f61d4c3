// The administrator window on both backends: every table of the schema with
// its columns, names with "_" and tables of another schema read as
// themselves, another data source, and a failed read that keeps the tree.

#include "mainwindowfixture.h"

#include "cards/cardregistration.h"
#include "cards/formadministrator.h"

#include "app/windowregistry.h"
#include "db/dsncombobox.h"
#include "db/odbcerror.h"
#include "db/sessionconnection.h"

#include "schema/schemaddl.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Opens the administrator window through the window registry and compares the texts of its trees
// with the schema and with tables the tests create. SetUp must put the connection string in the
// session and register the windows before open() can find the form. open() keeps the window in
// m_form and redirects its database errors to m_errors, so a test can demand none or exactly one.
// The helpers names, node and columns then reduce a tree to plain strings, a column reading as its
// name, a space and its ODBC type number. db() is a session of the test's own, used to prepare
// tables.
class AdministratorTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_odbcIni = std::make_unique<TTempOdbcIni>();
        SetSessionConnectionString(connectionString());
        RegisterCardWindows();
    }
    void TearDown() override
    {
        // The QPointer is null if the window is already gone, and deleting null does nothing. The
        // window goes first, while the session string is still set, and the test's own session is
        // closed before the base class cleans up.
        delete m_form.data();
        ClearTavrelForms();
        SetSessionConnectionString(QString());
        m_db.reset();
        m_odbcIni.reset();
        DbTest::TearDown();
    }

    // Opened through the registry (a window of its own: there is no main
    // window here); waits for the left tree.
    TFormAdministrator *open()
    {
        OpenTavrelForm(QStringLiteral("Администратор"));
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TFormAdministrator *>(widget))
                m_form = form;
        // ASSERT_ macros need a function returning void, so a missing window is recorded with
        // EXPECT_ and handed back as null.
        EXPECT_TRUE(m_form);
        if (!m_form)
            return nullptr;
        // Set after the window has opened, so an error reported during the opening itself does not
        // reach m_errors.
        m_form->ShowDatabaseError = [this](const EODBCException &e) { m_errors.append(e.message()); };
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_form->DETree->topLevelItemCount() > 0; }, 5000));
        return m_form;
    }

    static QStringList names(const QTreeWidget *tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out.append(tree->topLevelItem(i)->text(0));
        return out;
    }
    static QTreeWidgetItem *node(const QTreeWidget *tree, const QString &name, int occurrence = 0)
    {
        // The countdown runs only on a name match: with occurrence 1 the first match lowers it to
        // 0 and the second is returned. Case is ignored because PostgreSQL folds unquoted names to
        // lower case.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0 && occurrence-- == 0)
                return tree->topLevelItem(i);
        return nullptr;
    }
    // Opens a table node and returns its children's texts.
    static QStringList columns(QTreeWidgetItem *table)
    {
        // Expanding a node that is already open changes nothing, so it is closed first to make the
        // window read the columns anew.
        table->setExpanded(false);
        table->setExpanded(true);
        QStringList out;
        for (int i = 0; i < table->childCount(); ++i)
            out.append(table->child(i)->text(0));
        return out;
    }

    TTestSession &db()
    {
        if (!m_db)
            m_db = std::make_unique<TTestSession>(connectionString());
        return *m_db;
    }

    std::unique_ptr<TTempOdbcIni> m_odbcIni;
    std::unique_ptr<TTestSession> m_db;
    QPointer<TFormAdministrator> m_form;
    QStringList m_errors;
};

// The ODBC type numbers the drivers report for the column types of the schema.
QList<int> acceptedTypes(TColumnType type)
{
    switch (type) {
    case TColumnType::Key:
    case TColumnType::Integer:
    case TColumnType::Count:
    case TColumnType::Ref: return {SQL_INTEGER};
    case TColumnType::Text:
    // Drivers differ in reporting text as narrow or wide characters.
    case TColumnType::Name: return {SQL_VARCHAR, SQL_WVARCHAR};
    // VARCHAR(1024) and VARCHAR(4000) read as long texts.
    case TColumnType::Note:
    case TColumnType::LongText: return {SQL_VARCHAR, SQL_WVARCHAR, SQL_LONGVARCHAR, SQL_WLONGVARCHAR};
    case TColumnType::Date: return {SQL_TYPE_DATE, SQL_DATE, SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP};
    }
    // Reached only by a value without a case above; the empty list accepts no type, so the column
    // check fails.
    return {};
}

TEST_P(AdministratorTest, ListsEveryTableOfTheSchemaWithItsColumns)
{
    open();
    EXPECT_EQ(m_form->windowTitle(), "Администратор");
    const QStringList listed = names(m_form->DETree);
    for (const TTableDef &table : SchemaTables()) {
        SCOPED_TRACE(table.name.toStdString());
        QTreeWidgetItem *tableNode = node(m_form->DETree, table.name);
        ASSERT_NE(tableNode, nullptr) << listed.join(", ").toStdString();
        EXPECT_TRUE(TFormAdministrator::IsTableNode(tableNode));
        // The arrow has to show before the node has children, because columns are read only on
        // opening.
        EXPECT_EQ(tableNode->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        const QStringList shown = columns(tableNode);
        ASSERT_EQ(shown.size(), table.columns.size()) << shown.join(", ").toStdString();
        for (int i = 0; i < shown.size(); ++i) {
            // "c_own 4" splits into the name c_own and the number 4, which is SQL_INTEGER.
            const QString name = shown[i].section(' ', 0, 0);
            const int type = shown[i].section(' ', 1).toInt();
            EXPECT_EQ(name.compare(table.columns[i].name, Qt::CaseInsensitive), 0) << shown[i].toStdString();
            EXPECT_TRUE(acceptedTypes(table.columns[i].type).contains(type)) << shown[i].toStdString();
            // A column node does not open.
            QTreeWidgetItem *column = tableNode->child(i);
            EXPECT_FALSE(TFormAdministrator::IsTableNode(column));
            column->setExpanded(true);
            EXPECT_EQ(column->childCount(), 0);
        }
        // Opened again: read again, not doubled.
        EXPECT_EQ(columns(tableNode).size(), shown.size());
    }
    // A view is listed like a table and opens into its columns.
    db().exec("CREATE VIEW v_people AS SELECT id, f_name FROM Peoples");
    m_form->ReadTables->trigger();
    QTreeWidgetItem *view = node(m_form->DETree, "v_people");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(columns(view).size(), 2);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// "_" in a table name matches only "_", and a table opens into the columns
// of its own schema.
TEST_P(AdministratorTest, ATableOpensIntoItsOwnColumnsOnly)
{
    // In an ODBC catalog search "_" stands for any single character, so an unescaped t_1 would
    // also bring the column of tx1.
    db().exec("CREATE TABLE t_1 (c_own INTEGER)");
    db().exec("CREATE TABLE tx1 (c_other INTEGER)");
    if (backend() == TDbBackend::PostgreSQL) {
        db().exec("CREATE SCHEMA tavrel_other");
        db().exec("CREATE TABLE tavrel_other.t_1 (c_elsewhere INTEGER)");
    }
    open();
    QTreeWidgetItem *own = node(m_form->DETree, "t_1");
    ASSERT_NE(own, nullptr);
    QStringList seen = columns(own);
    if (backend() == TDbBackend::PostgreSQL) {
        // Either schema may come first in the tree, so the columns of both nodes are joined and
        // sorted; a node that mixed the schemas would add extra entries.
        QTreeWidgetItem *other = node(m_form->DETree, "t_1", 1);
        ASSERT_NE(other, nullptr) << names(m_form->DETree).join(", ").toStdString();
        seen += columns(other);
        seen.sort();
        EXPECT_EQ(seen, (QStringList{"c_elsewhere 4", "c_own 4"}));
    } else {
        EXPECT_EQ(seen, QStringList{"c_own 4"});
    }
    EXPECT_EQ(columns(node(m_form->DETree, "tx1")), QStringList{"c_other 4"});
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_P(AdministratorTest, AnotherDataSourceShowsItsTablesAndAFailureKeepsTheTree)
{
    const QString dsn = RegisterFreshDataSource("Tavrel Admin", backend(), connectionString());
    ASSERT_FALSE(dsn.isEmpty());
    open();
    const int index = m_form->DSNNew->findText(dsn);
    ASSERT_GE(index, 0);
    // Sorted by name.
    QStringList offered;
    for (int i = 0; i < m_form->DSNNew->count(); ++i)
        offered.append(m_form->DSNNew->itemText(i));
    QStringList sorted = offered;
    sorted.sort();
    EXPECT_EQ(offered, sorted);

    m_form->DSNNew->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand.
    emit m_form->DSNNew->activated(index);
    EXPECT_EQ(names(m_form->NewTree), names(m_form->DETree));
    EXPECT_EQ(columns(node(m_form->NewTree, "Peoples")), columns(node(m_form->DETree, "Peoples")));

    m_form->DSNNew->addItem("Нет такого источника");
    m_form->DSNNew->setCurrentIndex(m_form->DSNNew->count() - 1);
    // The read fails, and the tree must still show the tables of the source chosen before.
    m_form->ReadListTables->trigger();
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_EQ(names(m_form->NewTree), names(m_form->DETree));
}

TAVREL_DB_TEST_SUITE(AdministratorTest);

} // namespace
