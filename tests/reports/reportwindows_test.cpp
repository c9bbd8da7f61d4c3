// The report windows on the demo structure, on both backends: the lists and
// their filters, the walk on the worker with its choices locked, stopping,
// a database error, closing during a walk, the summary statement's list and
// printing command, and the where-used list opened for a tree node.
//
// With TAVREL_SHOT_DIR set, the windows are saved there as pictures during
// and after a walk.

#include "dbtest.h"
#include "programsession.h"
#include "testsession.h"

#include "reports/itemchooser.h"
#include "reports/reportregistration.h"
#include "reports/summaryprint.h"
#include "reports/tfentrycount.h"
#include "reports/tfsearchdse.h"
#include "reports/tfwhereused.h"

#include "app/windowregistry.h"

#include "model/izd.h"
#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/sessionconnection.h"

#include <optional>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <condition_variable>
#include <mutex>

namespace {

// Holds the worker before its walk until released.
class TGate
{
public:
    // Runs on the worker, through BeforeWalk. It sets m_waiting before it sleeps, so awaitWorker()
    // returns whether it is called before or after the worker gets here.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        // Sleeping releases the mutex, which lets awaitWorker() and open() take it. The predicate
        // also lets the worker straight through when open() came first, and guards against
        // spurious wake-ups.
        m_changed.wait(lock, [this] { return m_open; });
    }
    // Until the worker waits at the gate.
    void awaitWorker()
    {
        std::unique_lock lock(m_mutex);
        // Waits without a time limit, so BeforeWalk has to be set and the walk started before this
        // is called.
        m_changed.wait(lock, [this] { return m_waiting; });
    }
    // Both sides sleep on the same condition variable for different flags, hence notify_all and a
    // predicate in each wait.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    // Guards both flags, which are written and read only with it held.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Neither flag goes back to false, so a gate can hold one walk only. A second walk would pass
    // it at once, and awaitWorker() would no longer wait for it.
    bool m_waiting = false;
    bool m_open = false;
};

// Each test opens windows through the registry and drives them from the main thread, while m_db
// reads and changes the same database beside them. Errors the windows would show in a box are
// collected in a list instead.
class ReportWindowTest : public DemoDbTest
{
protected:
    void SetUp() override
    {
        DemoDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before anything uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_program.emplace(connectionString());
        // The registry outlives a single test, so it is emptied before the report windows are
        // registered in it.
        ClearTavrelForms();
        RegisterReportWindows();
        m_db = std::make_unique<TTestSession>(connectionString());
        // Replaces the message box for all report windows, so that no modal dialog blocks a test.
        // The lambda holds this fixture, which is why TearDown has to take it out again.
        TReportWindow::ErrorBox() = [this](QWidget *, const std::exception &error) {
            // Walk errors carry their text as a QString. Other exceptions have only what(), which
            // is read as UTF-8.
            const auto *walk = dynamic_cast<const EWalkError *>(&error);
            errors.append(walk ? walk->message() : QString::fromUtf8(error.what()));
        };
    }
    void TearDown() override
    {
        // The windows are collected first and deleted afterwards, because deleting one changes the
        // list of top-level widgets. The QPointers turn null if a window goes together with
        // another, and deleting null does nothing.
        QList<QPointer<TReportWindow>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<TReportWindow *>(widget))
                windows.append(window);
        for (const QPointer<TReportWindow> &window : windows)
            delete window.data();
        // Reset only after the windows are gone, so that an error during their destruction is
        // still recorded, and before the fixture the lambda points to is destroyed.
        TReportWindow::ErrorBox() = {};
        // The sessions end after the windows, in the reverse order of SetUp.
        m_db.reset();
        m_program.reset();
        ClearTavrelForms();
        DemoDbTest::TearDown();
    }

    // The window the registry makes for the alias.
    template <class Window>
    Window *open(const QString &alias, const TFormParams *params = nullptr, const TIzdNode *item = nullptr)
    {
        // The new window is found by comparing the top-level widgets before and after opening. A
        // window of the same class opened earlier in the test is therefore not returned, and the
        // result is null if none of the wanted class appeared.
        const QWidgetList before = QApplication::topLevelWidgets();
        // Always built, but passed on only when an item was given. It lives until the function
        // returns, so it is still there while the events below are handled.
        const TTreeNodeValue node{{}, item ? *item : TIzdNode()};
        OpenTavrelForm(alias, params, item ? &node : nullptr);
        Window *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<Window *>(widget); found && !before.contains(widget))
                window = found;
        QApplication::processEvents(); // the initialisation message
        return window;
    }

    // Reads through the test's own session, so it also sees rows the test has inserted itself.
    int id(const QString &sql) { return m_db->intValue(sql); }
    // Looked up by cipher, so the tests do not depend on the ids the demo data happens to get.
    int station() { return id(QStringLiteral("SELECT id FROM Izdelie WHERE cipher = 'ВТР.300.000'")); }
    int shaft() { return id(QStringLiteral("SELECT id FROM Detailes WHERE cipher = 'ВТР.112.001'")); }

    // Fills the list as a user's choice would, but with an explicit Reload() instead of the Enter
    // key. It checks nothing itself: a test that depends on one particular item has to check
    // CurrentId() or call SelectId().
    static void choose(TItemChooser *chooser, TItemKind kind, const QString &filter)
    {
        chooser->SetKind(kind);
        chooser->Filter()->setText(filter);
        chooser->Reload();
    }

    // Does nothing when the variable is unset or empty. The result of saving is not looked at, so
    // a picture cannot make a test fail.
    static void shot(QWidget *window, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // Texts passed to ErrorBox, in order. Its size shows how many boxes the user would have seen.
    QStringList errors;
    // Optional, so that it is made only after the skip check in SetUp and ended at a fixed point
    // in TearDown.
    std::optional<TProgramSession> m_program;
    std::unique_ptr<TTestSession> m_db;
};

TEST_P(ReportWindowTest, TheEntryCountCountsOnTheWorkerWithItsChoicesLocked)
{
    auto *window = open<TFEntryCount>(QStringLiteral("Количество вхождений"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Количество вхождений"));
    EXPECT_EQ(window->Parents()->Kind(), TItemKind::Izdelie);
    EXPECT_EQ(window->Parents()->List()->count(), 3);
    EXPECT_EQ(window->Parents()->List()->itemText(0), QStringLiteral("ВТР.100.000 Агрегат электронасосный АЭН 50-32-160"));
    EXPECT_EQ(window->Childs()->Kind(), TItemKind::Detailes);

    // Filters ignore letter case, Cyrillic too.
    choose(window->Parents(), TItemKind::Izdelie, QStringLiteral("втр.300"));
    ASSERT_EQ(window->Parents()->List()->count(), 1);
    EXPECT_EQ(window->Parents()->CurrentId(), station());
    choose(window->Childs(), TItemKind::Detailes, QStringLiteral("ВАЛ"));
    // The filter may leave several items that hold the text, so the shaft is selected by its id.
    ASSERT_TRUE(window->Childs()->SelectId(shaft()));

    TGate gate;
    // The lambda refers to the local gate, so the walk has to be over before the test returns.
    // WaitForWalk() below sees to that.
    window->BeforeWalk = [&] { gate.wait(); };
    window->StartWalk();
    // From here until gate.open() the walk cannot finish, so the checks between see the window in
    // the middle of a walk, however fast the machine is.
    gate.awaitWorker();
    EXPECT_TRUE(window->Walking());
    EXPECT_FALSE(window->StartAction()->isEnabled());
    EXPECT_TRUE(window->StopAction()->isEnabled());
    EXPECT_FALSE(window->Parents()->isEnabled());
    EXPECT_FALSE(window->Childs()->isEnabled());
    window->StartWalk(); // refused while one runs
    window->resize(620, 300);
    shot(window, QStringLiteral("entrycount-walking"));
    gate.open();
    // The total is read only after the walk has ended and the window has taken its result.
    window->WaitForWalk();
    // The same shaft and product give a quantity of 2 in the where-used test below.
    EXPECT_EQ(window->Count()->text(), QStringLiteral("2"));
    EXPECT_TRUE(window->LastMessage().isEmpty());
    EXPECT_TRUE(window->StartAction()->isEnabled());
    EXPECT_TRUE(window->Parents()->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    shot(window, QStringLiteral("entrycount-done"));

    // A filter with a quote finds the item that holds it.
    m_db->exec(QStringLiteral("INSERT INTO Detailes (cipher, named) VALUES ('Д''Артаньян-1', 'Шпага')"));
    // The doubled quote in the SQL above stores a single one, and that is what the filter holds.
    // The lower-case "д" also has to find the capital "Д" of the cipher.
    choose(window->Childs(), TItemKind::Detailes, QStringLiteral("д'артаньян"));
    ASSERT_EQ(window->Childs()->List()->count(), 1);
    EXPECT_EQ(window->Childs()->CurrentText(), QStringLiteral("Д'Артаньян-1 Шпага"));
    // Standard parts show their marking first.
    choose(window->Childs(), TItemKind::Standartes, QString());
    EXPECT_GT(window->Childs()->List()->count(), 0);
}

TEST_P(ReportWindowTest, AStoppedWalkSaysSoAndShowsNoTotal)
{
    auto *window = open<TFEntryCount>(QStringLiteral("Количество вхождений"));
    ASSERT_NE(window, nullptr);
    choose(window->Parents(), TItemKind::Izdelie, QStringLiteral("ВТР.300"));
    choose(window->Childs(), TItemKind::Detailes, QStringLiteral("ВТР.112.001"));
    // A mark that differs from the real total of 2: if it is still there after the stop, the walk
    // has written nothing to the field.
    window->Count()->setText(QStringLiteral("5"));
    TGate gate;
    window->BeforeWalk = [&] { gate.wait(); };
    window->StartWalk();
    gate.awaitWorker();
    // The stop is requested while the worker is still held, so the walk cannot have finished
    // before it and the outcome does not depend on timing.
    window->StopWalk();
    gate.open();
    window->WaitForWalk();
    // The stop is told through LastMessage() alone. The check of errors below shows that it does
    // not count as an error.
    EXPECT_TRUE(window->LastMessage().contains(QStringLiteral("остановлен"))) << window->LastMessage().toStdString();
    EXPECT_EQ(window->Count()->text(), QStringLiteral("5"));
    EXPECT_TRUE(errors.isEmpty());
    // The next walk runs to its end.
    window->BeforeWalk = {};
    // Also shows that the earlier stop request does not carry over: otherwise this walk would end
    // at once and the 5 would stay.
    window->StartWalk();
    window->WaitForWalk();
    EXPECT_EQ(window->Count()->text(), QStringLiteral("2"));
}

TEST_P(ReportWindowTest, TheSummaryStatementListsItsRowsAndPrintsOnlyAWholeStatement)
{
    // A fatal check, because printing needs the template and the rest of the test is about when
    // printing is allowed.
    ASSERT_FALSE(SummaryTemplatePath().isEmpty()) << "the shipped template is found";
    auto *window = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Checked before it is replaced, so the test also proves that the window comes with a print
    // command of its own.
    ASSERT_TRUE(window->Print);
    QList<int> printed;
    // Records the number of rows at the moment of printing and prints nothing. One trigger must
    // add exactly one entry.
    window->Print = [&] { printed.append(int(window->Statement().Rows.size())); };
    choose(window->Parents(), TItemKind::Izdelie, QStringLiteral("ВТР.300"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Сводная ведомость ") + window->Parents()->CurrentText());
    // With an owner chosen but no walk made there is no statement to print yet.
    EXPECT_FALSE(window->PrintAction()->isEnabled());

    TGate gate;
    window->BeforeWalk = [&] { gate.wait(); };
    window->StartWalk();
    gate.awaitWorker();
    EXPECT_FALSE(window->PrintAction()->isEnabled());
    EXPECT_FALSE(window->Parents()->isEnabled());
    window->resize(700, 520);
    shot(window, QStringLiteral("summary-walking"));
    gate.open();
    window->WaitForWalk();
    shot(window, QStringLiteral("summary-done"));

    const TSummaryStatement &statement = window->Statement();
    ASSERT_GT(statement.Rows.size(), 20);
    // Fatal, because the loop uses one index for both lists and a shorter tree would give a null
    // item.
    ASSERT_EQ(window->List()->topLevelItemCount(), statement.Rows.size());
    for (int i = 0; i < statement.Rows.size(); ++i) {
        const QTreeWidgetItem *item = window->List()->topLevelItem(i);
        const QStringList texts = SummaryRowTexts(statement.Rows[i]);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(item->text(column), texts[column]) << i;
        EXPECT_FALSE(item->icon(0).isNull());
    }
    EXPECT_EQ(window->List()->headerItem()->text(2), QStringLiteral("Количество"));
    EXPECT_EQ(window->List()->columnWidth(0), 120);
    // Fatal, because triggering a disabled action does nothing and the check after it would then
    // fail for a misleading reason.
    ASSERT_TRUE(window->PrintAction()->isEnabled());
    window->PrintAction()->trigger();
    EXPECT_EQ(printed, QList<int>({int(statement.Rows.size())}));

    // Another owner empties the list, and printing waits for a new walk.
    choose(window->Parents(), TItemKind::CE, QString());
    // The rows belong to the earlier owner, so they must not stand under the title of the new one.
    EXPECT_EQ(window->List()->topLevelItemCount(), 0);
    EXPECT_FALSE(window->PrintAction()->isEnabled());
}

TEST_P(ReportWindowTest, ADatabaseErrorEndsTheWalkWithOneMessageAndNoResult)
{
    auto *window = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"));
    ASSERT_NE(window, nullptr);
    choose(window->Parents(), TItemKind::Izdelie, QStringLiteral("ВТР.300"));
    // Dropped only after the window is open and its owner list filled, so it is the walk on the
    // worker that runs into the missing table.
    m_db->exec(QStringLiteral("DROP TABLE CE_Materiales_tree"));
    window->StartWalk();
    window->WaitForWalk();
    // Exactly one: the failure must reach the user once, and the walk must not go on to report
    // further ones.
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(window->LastMessage().isEmpty());
    EXPECT_EQ(window->List()->topLevelItemCount(), 0);
    // The window is usable again after the error, and not left in its locked state.
    EXPECT_TRUE(window->StartAction()->isEnabled());
}

TEST_P(ReportWindowTest, ClosingDuringAWalkStopsItAndGivesTheConnectionBackAfterTheWorker)
{
    // Turns null by itself when the window is deleted, which is how the test learns that it is
    // gone.
    QPointer<TFSearchDSE> window = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"));
    ASSERT_FALSE(window.isNull());
    choose(window->Parents(), TItemKind::Izdelie, QStringLiteral("ВТР.300"));
    // Counts the pool's connections that are lent out at the moment. With one report window open
    // this gives 1, so the fixture's own sessions do not show in it.
    const auto lent = [] {
        int count = 0;
        for (const TPoolEntry &entry : PoolEntries())
            count += entry.State == csLent ? 1 : 0;
        return count;
    };
    EXPECT_EQ(lent(), 1);
    TGate gate;
    window->BeforeWalk = [&] { gate.wait(); };
    window->StartWalk();
    gate.awaitWorker();
    window->CloseWindow();
    // Gives anything that closing has posted a chance to run, so that a window deleted too early
    // would be noticed by the next check.
    QApplication::processEvents();
    ASSERT_FALSE(window.isNull()) << "closed while its worker runs";
    // The worker still needs the connection, so it must not go back to the pool yet.
    EXPECT_EQ(lent(), 1);
    gate.open();
    // Runs the event loop for up to 30 seconds. WaitForWalk() is no use here, since the window it
    // would be called on disappears in the meantime.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 30000)) << "the window closes when the worker has ended";
    EXPECT_EQ(lent(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Stands in for the main window and keeps the paths it is asked to open.
class TPathRecorder : public QObject
{
public:
    QList<TPathList> paths;
    // Records Msg::PathChanged and reports it as handled. Other messages and ordinary events go on
    // to QObject.
    bool event(QEvent *event) override
    {
        const TMessageEvent *message = AsMessage(event);
        if (!message || message->Msg() != Msg::PathChanged)
            return QObject::event(event);
        // Stores a copy, because the message carries only a pointer and the list behind it belongs
        // to the sender.
        paths.append(*ParamPointer<TPathList>(message->LParam()));
        return true;
    }
};

TEST_P(ReportWindowTest, WhereUsedOpenedForATreeNodeListsTheHoldersAndOpensThemInTheTree)
{
    TPathRecorder mainWindow;
    SetMainWindow(&mainWindow);
    TIzdNode node;
    node.Id = shaft();
    node.TableName = QStringLiteral("Detailes");
    node.Cipher = QStringLiteral("ВТР.112.001");
    node.Named = QStringLiteral("Вал");
    const TFormParams params = {NamedParam(QStringLiteral("id_item"), node.Id)};
    auto *window = open<TFWhereUsed>(QStringLiteral("Где применяется"), &params, &node);
    ASSERT_NE(window, nullptr);
    // No StartWalk() comes before this: opening the window with a node has already started the
    // walk.
    window->WaitForWalk();
    window->resize(700, 420);
    shot(window, QStringLiteral("whereused-done"));
    EXPECT_EQ(window->Childs()->CurrentId(), shaft());
    const TWhereUsed &result = window->Result();
    ASSERT_GE(result.Rows.size(), 3);
    EXPECT_EQ(window->List()->topLevelItemCount(), result.Rows.size());
    EXPECT_EQ(window->List()->topLevelItem(0)->text(0), QStringLiteral("Изделие"));
    bool station300 = false;
    for (const TWhereUsedRow &row : result.Rows)
        station300 = station300 || (row.Id == station() && row.Kind == TItemKind::Izdelie && row.Quantity == 2);
    EXPECT_TRUE(station300);

    // Products stand first in the list and units after them, so the last row is a unit. Its path
    // runs from the unit itself up to a product, as the checks on both ends show.
    const int last = int(result.Rows.size()) - 1;
    window->OpenInTree(last);
    // Checked with no event processing in between: the message has arrived by the time
    // OpenInTree() returns. Fatal, because the next lines read the first path.
    ASSERT_EQ(mainWindow.paths.size(), 1);
    EXPECT_EQ(mainWindow.paths[0], result.Rows[last].Path);
    EXPECT_EQ(mainWindow.paths[0].first().first, QStringLiteral("CE"));
    EXPECT_EQ(mainWindow.paths[0].last().first, QStringLiteral("Izdelie"));
    // The recorder is a local object, so it must be taken out before the test ends and the pointer
    // to it dangles.
    SetMainWindow(nullptr);

    // Without a node the window waits for a choice.
    auto *empty = open<TFWhereUsed>(QStringLiteral("Где применяется"));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->Walking());
    EXPECT_EQ(empty->List()->topLevelItemCount(), 0);
}

TEST_P(ReportWindowTest, ACycleIsShownOnceWithItsUnits)
{
    const int pump = id(QStringLiteral("SELECT id FROM CE WHERE cipher = 'ВТР.110.000'"));
    const int body = id(QStringLiteral("SELECT id FROM CE WHERE cipher = 'ВТР.111.000'"));
    // The demo pump already contains the body, so making the pump a child of the body closes the
    // loop pump → body → pump.
    m_db->exec(QStringLiteral("INSERT INTO CE_CE_tree (id_parent, id_child, num) VALUES (%1, %2, 1)").arg(body).arg(pump));
    auto *window = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"));
    ASSERT_NE(window, nullptr);
    choose(window->Parents(), TItemKind::Izdelie, QStringLiteral("ВТР.300"));
    window->StartWalk();
    window->WaitForWalk();
    // Fatal, because the next lines read the first error. One message has to name both units of
    // the loop.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ВТР.110.000"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ВТР.111.000"))) << errors[0].toStdString();
    EXPECT_EQ(window->List()->topLevelItemCount(), 0);
}

// Opened from the tree, both windows start on the selected node; typed into
// the owner filter, a cipher beginning with the text wins over a name that
// holds it, and several candidates drop the list down.
TEST_P(ReportWindowTest, TheSelectedNodeIsPreselectedAndACipherBeginningWithTheFilterIsTaken)
{
    const int pump = id(QStringLiteral("SELECT id FROM CE WHERE cipher = 'ВТР.110.000'"));
    TIzdNode product;
    product.Id = station();
    product.TableName = QStringLiteral("Izdelie");
    const TFormParams params = {NamedParam(QStringLiteral("id_item"), product.Id)};
    auto *summary = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"), &params, &product);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Parents()->Kind(), TItemKind::Izdelie);
    EXPECT_EQ(summary->Parents()->CurrentId(), station());
    // An index of 0 would prove nothing, as the first entry is also what is taken when no node
    // decides.
    EXPECT_NE(summary->Parents()->List()->currentIndex(), 0) << "not merely the first product";
    EXPECT_EQ(summary->StartAction()->text(), QStringLiteral("Составить ведомость"));

    TIzdNode unit;
    unit.Id = pump;
    unit.TableName = QStringLiteral("CE");
    unit.TreeTableName = QStringLiteral("Izdelie_CE_tree");
    unit.IdParent = 1;
    // The parameters still hold the product's id while the node is the unit. The checks below
    // expect the unit, so the node decides and not id_item.
    auto *unitSummary = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"), &params, &unit);
    ASSERT_NE(unitSummary, nullptr);
    EXPECT_EQ(unitSummary->Parents()->Kind(), TItemKind::CE);
    EXPECT_EQ(unitSummary->Parents()->CurrentId(), pump);

    // The entry count: a part is the part, what holds it the owner.
    TIzdNode part;
    part.Id = shaft();
    part.TableName = QStringLiteral("Detailes");
    // The holder comes from the link: the table name tells that it is a unit, and IdParent tells
    // which one.
    part.TreeTableName = QStringLiteral("CE_Detailes_tree");
    part.IdParent = pump;
    auto *count = open<TFEntryCount>(QStringLiteral("Количество вхождений"), &params, &part);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Childs()->Kind(), TItemKind::Detailes);
    EXPECT_EQ(count->Childs()->CurrentId(), shaft());
    EXPECT_EQ(count->Parents()->Kind(), TItemKind::CE);
    EXPECT_EQ(count->Parents()->CurrentId(), pump);
    auto *productCount = open<TFEntryCount>(QStringLiteral("Количество вхождений"), &params, &product);
    ASSERT_NE(productCount, nullptr);
    // A product is held by nothing, so it is taken as the owner itself.
    EXPECT_EQ(productCount->Parents()->CurrentId(), station());
    EXPECT_EQ(productCount->StartAction()->text(), QStringLiteral("Посчитать кол-во вхождений"));

    // "НОВ" + Enter: the product whose cipher begins with it, not the first
    // one whose name holds "нов".
    m_db->exec(QStringLiteral("INSERT INTO Izdelie (cipher, named) VALUES ('НОВ.001.000', 'Стенд')"));
    const int stand = id(QStringLiteral("SELECT id FROM Izdelie WHERE cipher = 'НОВ.001.000'"));
    static_cast<QWidget *>(summary)->show();
    summary->Parents()->Filter()->setText(QStringLiteral("НОВ"));
    // Goes through the Enter key, as a user does, and not through Reload() as choose() does.
    QTest::keyClick(summary->Parents()->Filter(), Qt::Key_Return);
    ASSERT_GE(summary->Parents()->List()->count(), 2);
    // If the new product stood first, taking the first entry would pass as well and the cipher
    // rule would go untested.
    EXPECT_NE(summary->Parents()->List()->itemData(0).toInt(), stand) << "the name match stands first";
    // The window was opened on another product, so a single cipher match also wins over the node
    // it started from.
    EXPECT_EQ(summary->Parents()->CurrentId(), stand);
    EXPECT_FALSE(summary->Parents()->LastPick().Ask);
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("Сводная ведомость ") + summary->Parents()->CurrentText());
    // Several ciphers begin with "ВТР" and no node decides: the user is
    // shown the choice.
    auto *plain = open<TFSearchDSE>(QStringLiteral("Сводная ведомость"));
    ASSERT_NE(plain, nullptr);
    static_cast<QWidget *>(plain)->show();
    plain->Parents()->Filter()->setText(QStringLiteral("втр"));
    QTest::keyClick(plain->Parents()->Filter(), Qt::Key_Return);
    EXPECT_TRUE(plain->Parents()->LastPick().Ask);
    EXPECT_TRUE(plain->Parents()->List()->view()->isVisible());
    // An open popup takes the application's input, so it is closed before the windows are deleted.
    plain->Parents()->List()->hidePopup();
}

// "Где применяется" for a product: a product enters nothing, so no part is
// taken and nothing is shown.
TEST_P(ReportWindowTest, WhereUsedForAProductShowsNothing)
{
    TIzdNode product;
    product.Id = station();
    product.TableName = QStringLiteral("Izdelie");
    const TFormParams params = {NamedParam(QStringLiteral("id_item"), product.Id)};
    auto *window = open<TFWhereUsed>(QStringLiteral("Где применяется"), &params, &product);
    ASSERT_NE(window, nullptr);
    // Zero stands for no item chosen.
    EXPECT_EQ(window->Childs()->CurrentId(), 0);
    EXPECT_FALSE(window->Walking());
    // With no part chosen, the start is refused quietly: no walk begins and no error is shown.
    window->StartWalk();
    EXPECT_FALSE(window->Walking());
    EXPECT_EQ(window->List()->topLevelItemCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so the
// fixture needs this line for its tests to run at all.
TAVREL_DB_TEST_SUITE(ReportWindowTest);

} // namespace
