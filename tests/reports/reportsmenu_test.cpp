// The where-used list from the main window: the tree's command opens it for
// the selected part, and a row opens its parent in the tree.

#include "mainwindowfixture.h"
#include "modalwatcher.h"

#include "reports/formreplace.h"
#include "reports/itemchooser.h"
#include "reports/reportregistration.h"
#include "reports/tfentrycount.h"
#include "reports/tfsearchdse.h"
#include "reports/tfwhereused.h"

#include "app/commands.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "app/windowregistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

namespace {

class ReportsMenuTest : public MainWindowTest
{
protected:
    // A session on the demo, and the first detail of the opened pump body.
    QPersistentModelIndex pumpBodyDetail()
    {
        // The pump body must be opened before the loop, which reads its children from the tree
        // model. If it has no detail, an invalid index is returned, and the callers assert on
        // that.
        RegisterReportWindows();
        startSession();
        body = openPumpBody();
        // Takes the first child whose table is Detailes and passes over children of other kinds.
        // The result is a persistent index, so it keeps following the node when rows around it
        // change.
        for (int i = 0; i < childCount(body); ++i) {
            const QModelIndex child = m_window->TreeModel()->index(i, 0, body);
            if (item(child).TableName == QLatin1String("Detailes"))
                return child;
        }
        return {};
    }
    // Set only by pumpBodyDetail(). The last test declares a local variable of the same name and
    // doesn't use this one.
    QPersistentModelIndex body;
};

TEST_P(ReportsMenuTest, WhereUsedOpensForTheSelectedPartAndItsRowsOpenTheParentInTheTree)
{
    const QPersistentModelIndex detail = pumpBodyDetail();
    ASSERT_TRUE(detail.isValid());
    // The id is copied out now, so the later comparison doesn't depend on the index.
    const int detailId = item(detail).Id;
    select(detail);
    QAction *action = m_window->Action(TTavrelCommand::WhereUsed);
    ASSERT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text().remove(u'&'), QStringLiteral("Где применяется")); // "&" marks the menu accelerator
    action->trigger();

    TFWhereUsed *window = nullptr;
    // The command gives no window back, so it is looked up by type among the frames of the MDI
    // area.
    for (QMdiSubWindow *frame : ChildWindowArea()->subWindowList())
        if (auto *found = qobject_cast<TFWhereUsed *>(frame->widget()))
            window = found;
    ASSERT_NE(window, nullptr);
    QApplication::processEvents(); // the initialisation message
    // The initialisation message has to be handled first. After that the test waits for the walk
    // to end, and only then is Result() complete enough to be read.
    window->WaitForWalk();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Где применяется"));
    EXPECT_EQ(window->Childs()->CurrentId(), detailId);
    ASSERT_FALSE(window->Result().Rows.isEmpty());

    // The pump body that holds the detail opens (and is selected) in the tree.
    int row = -1;
    // Kind and id are compared together, because ids are counted per table and a product may have
    // the same number as this unit. The index found is the one OpenInTree() expects.
    for (int i = 0; i < window->Result().Rows.size(); ++i)
        if (window->Result().Rows[i].Kind == TItemKind::CE && window->Result().Rows[i].Id == item(body).Id)
            row = i;
    ASSERT_GE(row, 0);
    const int bodyId = item(body).Id;
    // Collapsing the tree and clearing the current node removes the selection made earlier, so the
    // node found afterwards must have been chosen by OpenInTree().
    m_window->Tree()->collapseAll();
    m_window->Tree()->setCurrentIndex(QModelIndex());
    window->OpenInTree(row);
    // The selection is read only after the tree has settled, since opening the path may need
    // branches to be loaded.
    waitForTree();
    const QPersistentModelIndex selected = selectedNode();
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(item(selected).TableName, QStringLiteral("CE"));
    EXPECT_EQ(item(selected).Id, bodyId);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TEST_P(ReportsMenuTest, ReplaceAndRemoveEverywhereOpenTheirDialogForTheSelectedPart)
{
    const QPersistentModelIndex detail = pumpBodyDetail();
    ASSERT_TRUE(detail.isValid());
    select(detail);
    EXPECT_TRUE(TreeMenuCommands().contains(TTavrelCommand::ReplaceEverywhere));
    EXPECT_TRUE(TreeMenuCommands().contains(TTavrelCommand::RemoveEverywhere));
    for (TTavrelCommand command : {TTavrelCommand::ReplaceEverywhere, TTavrelCommand::RemoveEverywhere}) {
        QAction *action = m_window->Action(command);
        ASSERT_TRUE(action->isEnabled());
        // These three are filled by the watcher while trigger() is running. If the dialog never
        // appears they keep their empty and zero values, and the checks after trigger() fail.
        QString title;
        int part = 0;
        int rows = 0;
        TModalWatcher watcher([&](QWidget *modal) {
            if (auto *form = qobject_cast<TFormReplace *>(modal)) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return form->Rows()->topLevelItemCount() > 0; }, 5000));
                title = form->windowTitle();
                part = form->PartChooser()->CurrentId();
                rows = form->Rows()->topLevelItemCount();
            }
            // Closes whatever modal window came up, an unexpected one included, so that trigger()
            // can return.
            modal->close();
        });
        // Returns only after the modal dialog has been closed, so the captured values are ready on
        // the next line.
        action->trigger();
        EXPECT_EQ(title, action->text().remove(u'&')); // the menu marks an accelerator
        EXPECT_EQ(part, item(detail).Id) << title.toStdString();
        EXPECT_GE(rows, 1) << title.toStdString();
    }
    // The loop only shows that the menu and the dialog agree with each other. The wording itself
    // is fixed here.
    EXPECT_EQ(m_window->Action(TTavrelCommand::ReplaceEverywhere)->text().remove(u'&'), QStringLiteral("Заменить везде…"));
    EXPECT_EQ(m_window->Action(TTavrelCommand::RemoveEverywhere)->text().remove(u'&'), QStringLiteral("Удалить везде…"));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

// The summary statement and the entry count open on the node selected in
// the tree, not on the first product.
TEST_P(ReportsMenuTest, TheReportsOpenOnTheSelectedNode)
{
    RegisterReportWindows();
    startSession();
    const QPersistentModelIndex body = openPumpBody();
    ASSERT_TRUE(body.isValid());
    select(body);
    for (TTavrelCommand command : {TTavrelCommand::ReportCount, TTavrelCommand::GetEntryCount}) {
        QAction *action = m_window->Action(command);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QApplication::processEvents(); // the initialisation message
        // Starts empty for each command, so a chooser found in the first pass can't satisfy the
        // check in the second.
        TItemChooser *owners = nullptr;
        for (QMdiSubWindow *frame : ChildWindowArea()->subWindowList()) {
            // The window of the first pass is still open during the second. Testing the command as
            // well as the type keeps the summary's chooser from being taken for that of the entry
            // count.
            if (auto *summary = qobject_cast<TFSearchDSE *>(frame->widget()); summary && command == TTavrelCommand::ReportCount)
                owners = summary->Parents();
            if (auto *count = qobject_cast<TFEntryCount *>(frame->widget()); count && command == TTavrelCommand::GetEntryCount)
                owners = count->Parents();
        }
        ASSERT_NE(owners, nullptr);
        // Both kind and id are needed, as a product could carry the same id as the selected unit.
        EXPECT_EQ(owners->Kind(), TItemKind::CE);
        EXPECT_EQ(owners->CurrentId(), item(body).Id);
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TAVREL_DB_TEST_SUITE(ReportsMenuTest);

} // namespace
