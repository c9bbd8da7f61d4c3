// Following other programs through the change journal, on both backends: a
// follower on a connection of its own hands over the other sessions'
// entries in commit order as they come, catches up after a lost
// connection and costs no journal query while nothing changes; the main
// window's tree follows a change made in another session and in another
// process without opening or selecting anything.

#include "mainwindowfixture.h"

#include "app/journalfollower.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"

#include "model/itemkinds.h"
#include "model/journal.h"
#include "model/queryroutines.h"

#include "programrun.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A change arrives by itself, without a read being asked for (the
// follower looks four times a second or is notified by the server); how
// long it takes is for a benchmark to measure, this wait only ends a test
// that fails.
constexpr int kArrival = 10000;

class JournalFollowerTest : public DbTest
{
protected:
    int newDetail(const QString &cipher)
    {
        TDetailOne detail(connectionString());
        detail.cipher.SetValue(cipher);
        detail.Insert();
        return detail.NewId();
    }
};

TEST_P(JournalFollowerTest, HandsOverOtherSessionsEntriesInOrderAndCatchesUpAfterALostConnection)
{
    TJournalFollower follower(connectionString(), "program B");
    QList<TJournalEntry> got;
    follower.OnEntry = [&](const TJournalEntry &entry) { got.append(entry); };
    newDetail("ДЕТ.0"); // before the start: not new
    ASSERT_TRUE(follower.Start());
    EXPECT_EQ(follower.LastSeq(), 1);

    const int first = newDetail("ДЕТ.1");
    {
        const TJournalSessionScope self("program B"); // its own writes were announced when written
        newDetail("ДЕТ.own");
    }
    ASSERT_TRUE(follower.Poll());
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].RowId, first);
    EXPECT_EQ(follower.LastSeq(), 3);

    // Cut off, it misses nothing: what was committed meanwhile comes in order.
    follower.Disconnect();
    const int second = newDetail("ДЕТ.2");
    const int third = newDetail("ДЕТ.3");
    ASSERT_TRUE(follower.Poll());
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[1].RowId, second);
    EXPECT_EQ(got[2].RowId, third);
    EXPECT_LT(got[1].Seq, got[2].Seq);
}

TEST_P(JournalFollowerTest, AChangeArrivesByItselfAndIdleLooksReadNoJournal)
{
    TJournalFollower follower(connectionString(), "program B");
    int arrived = 0;
    follower.OnEntry = [&](const TJournalEntry &) { ++arrived; };
    ASSERT_TRUE(follower.Start());

    // Idle: PostgreSQL waits for its notification, SQLite looks at the
    // file's change counter; neither reads the journal.
    const qint64 before = follower.QueriesSent();
    QTest::qWait(2500);
    EXPECT_LE(follower.QueriesSent() - before, 1);

    for (int i = 0; i < 3; ++i) {
        newDetail(QStringLiteral("ДЕТ.%1").arg(i));
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived == i + 1; }, kArrival)) << "change " << i;
    }
}

TEST_P(JournalFollowerTest, ADatabaseWithoutTheJournalIsNotFollowed)
{
    TTestSession(connectionString()).exec("DROP TABLE tavrel_journal");
    ForgetJournalPresence();
    TJournalFollower follower(connectionString());
    EXPECT_FALSE(follower.Start());
    EXPECT_FALSE(follower.Following());
    ForgetJournalPresence();
}

TAVREL_DB_TEST_SUITE(JournalFollowerTest);

// The main window of program A on the demo database; program B's changes
// come in through the journal.
class FollowingTreeTest : public MainWindowTest
{
protected:
    QStringList texts(const QModelIndex &node) const
    {
        QStringList out;
        for (int i = 0; i < childCount(node); ++i)
            out.append(text(m_window->TreeModel()->index(i, 0, node)));
        return out;
    }
};

TEST_P(FollowingTreeTest, TheTreeFollowsAnotherSessionsRenameLinkAndUnlinkByItself)
{
    startSession();
    const QPersistentModelIndex body = openPumpBody();
    ASSERT_TRUE(childNode(body, "Detailes", 3).isValid());
    m_window->Tree()->collapse(rootNode(2));
    const QPersistentModelIndex selected = selectedNode();
    const TJournalSessionScope programB("program B");

    TDetailOne detail(connectionString());
    detail.id.SetValue(3);
    detail.Load();
    detail.named.SetValue("Корпус переименованный");
    detail.Update();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex node = childNode(openPumpBody(), "Detailes", 3);
            return node.isValid() && text(node).contains("Корпус переименованный");
        },
        kArrival))
        << texts(openPumpBody()).join(" | ").toStdString();

    const int added = AddLink("CE_Detailes_tree", 2, 40, 0, "", "2");
    ASSERT_GT(added, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNode(openPumpBody(), "Detailes", 40).isValid(); }, kArrival));
    ASSERT_TRUE(RemoveLinkRow("CE_Detailes_tree", added));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !childNode(openPumpBody(), "Detailes", 40).isValid(); }, kArrival));

    // Nothing was opened or selected for it.
    EXPECT_EQ(selectedNode(), selected);
    EXPECT_FALSE(isExpanded(rootNode(2)));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

// Program B's changes touch only the rows they concern, in every place the
// item is shown, and leave what the user has open, selected and scrolled to.
TEST_P(FollowingTreeTest, AnotherSessionsChangesTouchOnlyTheirRowsAndKeepWhatIsOpenAndSelected)
{
    // Detail 4 stands in the pump body (unit 2) and in unit 12; a third place
    // straight under product 2. The pump body is shared: under product 3 too.
    db().exec("INSERT INTO Izdelie_Detailes_tree (id_parent, id_child, num) VALUES (2, 4, 1)");
    db().exec("INSERT INTO Izdelie_CE_tree (id_parent, id_child, num) VALUES (3, 2, 1)");
    startSession();
    m_window->resize(1000, 300); // the tree scrolls
    const QPersistentModelIndex body = openPumpBody();
    const QPersistentModelIndex seal = childNode(body, "CE", 3);
    ASSERT_TRUE(seal.isValid());
    open(seal);
    const QPersistentModelIndex unit12 = openDown({{"Izdelie", 2}, {"CE", 11}, {"CE", 12}});
    const QPersistentModelIndex product2 = rootNode(2);
    const QPersistentModelIndex otherBody = childNode(openDown({{"Izdelie", 3}}), "CE", 2);
    open(otherBody);
    const QList<QPersistentModelIndex> places = {childNode(body, "Detailes", 4), childNode(unit12, "Detailes", 4),
                                                 childNode(product2, "Detailes", 4)};
    for (const QPersistentModelIndex &place : places)
        ASSERT_TRUE(place.isValid());
    const QPersistentModelIndex selected = m_window->TreeModel()->index(0, 0, seal);
    ASSERT_TRUE(selected.isValid());
    select(selected);
    m_window->Tree()->scrollTo(selected, QAbstractItemView::PositionAtTop);
    QScrollBar *scroll = m_window->Tree()->verticalScrollBar();
    const int scrolled = scroll->value();
    ASSERT_GT(scrolled, 0);
    const auto kept = [&](const char *step) {
        EXPECT_EQ(selectedNode(), selected) << step;
        EXPECT_TRUE(isExpanded(seal)) << step;
        EXPECT_TRUE(isExpanded(body)) << step;
        EXPECT_TRUE(isExpanded(unit12)) << step;
        EXPECT_TRUE(isExpanded(otherBody)) << step;
        EXPECT_FALSE(hasExpander(selected) && isExpanded(selected)) << step;
    };
    const TJournalSessionScope programB("program B");

    // Renamed: the three places show the new name in their own rows.
    TDetailOne detail(connectionString());
    detail.id.SetValue(4);
    detail.Load();
    detail.named.SetValue("Фланец переименованный");
    detail.Update();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(places.cbegin(), places.cend(), [&](const QPersistentModelIndex &place) {
                return place.isValid() && text(place).contains("Фланец переименованный");
            });
        },
        kArrival));
    waitForTree();
    kept("renamed");
    EXPECT_EQ(scroll->value(), scrolled);

    // A link added under the shared body: it appears in both places.
    const int added = AddLink("CE_Detailes_tree", 2, 40, 0, "", "2");
    ASSERT_GT(added, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return childNode(body, "Detailes", 40).isValid() && childNode(otherBody, "Detailes", 40).isValid(); },
        kArrival));
    waitForTree();
    kept("link added");

    // A link removed above the selection: the rows below move up, the
    // selected one stays selected.
    const int document = item(m_window->TreeModel()->index(0, 0, body)).IdTree;
    ASSERT_EQ(item(m_window->TreeModel()->index(0, 0, body)).TableName, "Documents");
    const int rowOfSeal = seal.row();
    ASSERT_TRUE(RemoveLinkRow("CE_Documents_tree", document));
    EXPECT_TRUE(QTest::qWaitFor([&] { return seal.row() == rowOfSeal - 1; }, kArrival));
    waitForTree();
    kept("link removed");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

// Program B is another process.
TEST_P(FollowingTreeTest, TheTreeFollowsAChangeOfAnotherProcess)
{
    startSession();
    ASSERT_TRUE(childNode(openPumpBody(), "Detailes", 3).isValid());
    const TRun writer =
        RunProgram(QStringLiteral(JOURNAL_WRITER_EXE), {connectionString(), "3", "Корпус из другой программы"});
    ASSERT_EQ(writer.exitCode, 0) << writer.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex node = childNode(openPumpBody(), "Detailes", 3);
            return node.isValid() && text(node).contains("Корпус из другой программы");
        },
        kArrival));
}

TEST_P(FollowingTreeTest, TheLogonSaysOnceThatADatabaseWithoutTheJournalWorksAlone)
{
    db().exec("DROP TABLE tavrel_journal");
    ForgetJournalPresence();
    startSession();
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages[0].contains("tavrel-initdb --upgrade")) << m_messages[0].toStdString();
    m_window->SessionConnect();
    EXPECT_EQ(m_messages.size(), 1);
    ForgetJournalPresence();
}

TAVREL_DB_TEST_SUITE(FollowingTreeTest);

} // namespace
