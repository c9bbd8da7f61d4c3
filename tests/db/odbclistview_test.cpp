// The query-bound list view offscreen on both drivers: rows read on a
// connection lent by the pool, headings that limit the sub-items, stopping
// a read, Requery and UpdateQuery, and the messages and the diagnostics
// dialog on failures.

#include "db/connectionpool.h"
#include "db/odbclistview.h"
#include "db/odbcstatement.h"

#include "sessiontest.h"
#include "modalwatcher.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// The message texts are compared literally, so a change of wording in the list view has to be
// repeated here.
const QString kNoConnection = QStringLiteral("Не привязан OdbcConnection. Не могу выполнить запрос.");
const QString kNoColumns = QStringLiteral("Не указаны колонки запроса. Не могу выполнить запрос.");
const QString kPeople = QStringLiteral("SELECT id, f_name, l_name FROM Peoples ORDER BY id");

class ListViewTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (!session)
            return;
        session->exec(QStringLiteral("DELETE FROM Peoples")); // rows of this test alone, not "—"
        session->exec(QStringLiteral("INSERT INTO Peoples (id, f_name, l_name) VALUES (1, 'Иван', 'Петров'), "
                                     "(2, 'Anna', 'O''Hara'), (3, 'Пётр', 'Сидоров')"));
        FreeConnectionPool();
        TConnParams params;
        params.ConnectionString = connectionString();
        SetConnParams(params);
        list = std::make_unique<TODBCListView>();
        list->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Фамилия")});
    }
    void TearDown() override
    {
        list.reset();
        FreeConnectionPool();
        SessionTest::TearDown();
    }

    // Takes one text for each heading. A heading without a column behind it gives an empty string,
    // which is why some expected rows below end in QString().
    QList<QStringList> rows() const
    {
        QList<QStringList> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c)
                texts.append(list->topLevelItem(i)->text(c));
            out.append(texts);
        }
        return out;
    }

    // Every connection the pool lent has come back.
    static bool nothingLent()
    {
        // Both states mean that a connection is still out, so a read that forgot to release either
        // kind is noticed. An empty pool passes.
        for (const TPoolEntry &entry : PoolEntries())
            if (entry.State == csLent || entry.State == csSingleUse)
                return false;
        return true;
    }

    std::unique_ptr<TODBCListView> list;
};

TEST_P(ListViewTest, NewListIsAnIdleReportList)
{
    TODBCListView fresh;
    EXPECT_EQ(fresh.size(), QSize(250, 150));
    // Terminated is true whenever no read is running, so a list that never read anything starts
    // with it set.
    EXPECT_TRUE(fresh.Terminated());
    EXPECT_FALSE(fresh.Active());
    EXPECT_TRUE(fresh.ByItem());
    EXPECT_FALSE(fresh.isHeaderHidden());
    EXPECT_FALSE(fresh.rootIsDecorated());
    EXPECT_EQ(fresh.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(fresh.editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Three names and two headings: a caption and one sub-item per row; the
// lent connection is given back and destroyed.
TEST_P(ListViewTest, QueryFillsRowsOnALentConnection)
{
    // The names stand in another order than in the SELECT, and the third has no heading: id is not
    // shown, but the row handler can still read it from the statement.
    list->setOdbcColumns({QStringLiteral("l_name"), QStringLiteral("f_name"), QStringLiteral("id")});
    int read = 0;
    list->OnReadItem = [&](TODBCListView *sender, QTreeWidgetItem *item, TODBCStatement *statement) {
        EXPECT_EQ(sender, list.get());
        // The item is already in the list when the handler is called, so its index is the number
        // of rows read before.
        EXPECT_EQ(item, sender->topLevelItem(read));
        EXPECT_FALSE(sender->Terminated());
        EXPECT_EQ(statement->FieldByName(QStringLiteral("id"))->AsInteger(), read + 1);
        ++read;
    };
    EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
    EXPECT_EQ(read, 3);
    EXPECT_TRUE(list->Terminated());
    EXPECT_EQ(rows(), (QList<QStringList>{{QStringLiteral("Петров"), QStringLiteral("Иван")},
                                          {QStringLiteral("O'Hara"), QStringLiteral("Anna")},
                                          {QStringLiteral("Сидоров"), QStringLiteral("Пётр")}}));
    EXPECT_TRUE(nothingLent());

    // Query replaces the rows, AddQuery adds to them.
    list->OnReadItem = nullptr;
    // The three rows of the first query stay and one is added, which makes four.
    EXPECT_TRUE(list->AddQuery(QStringLiteral("SELECT id, f_name, l_name FROM Peoples WHERE id = 2"), GetConnection,
                               ReleaseConnection));
    EXPECT_EQ(list->topLevelItemCount(), 4);
    EXPECT_TRUE(list->Query(QStringLiteral("SELECT id, f_name, l_name FROM Peoples WHERE id = 3"), GetConnection,
                            ReleaseConnection));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(nothingLent());
}

TEST_P(ListViewTest, TerminatedFromTheRowHandlerStopsAfterOneRow)
{
    list->setOdbcColumns({QStringLiteral("f_name")});
    // The flag is looked at after the handler returns: the row it was called for stays, no further
    // one is read, and Query still counts as a success.
    list->OnReadItem = [](TODBCListView *sender, QTreeWidgetItem *, TODBCStatement *) { sender->setTerminated(true); };
    EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(nothingLent());
}

TEST_P(ListViewTest, RequeryRepeatsTheLastQueryOrEmptiesTheList)
{
    list->setOdbcColumns({QStringLiteral("f_name")});
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("stale")}));
    // Nothing has been queried yet, so Requery has nothing to repeat: it clears the stale row and
    // returns true.
    EXPECT_TRUE(list->Requery());
    EXPECT_EQ(list->topLevelItemCount(), 0);

    EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
    session->exec(QStringLiteral("DELETE FROM Peoples WHERE id = 1"));
    // The row deleted through the session is missing from the new result, so the data was read
    // again and not kept: three rows become two, with Anna first.
    EXPECT_TRUE(list->Requery());
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Anna"));
}

TEST_P(ListViewTest, UpdateQueryRunsTheStoredQueryOnlyWhenActive)
{
    list->setOdbcColumns({QStringLiteral("f_name"), QStringLiteral("l_name")});
    // The stored query is a list of lines with blanks at both ends; together they must run as one
    // statement.
    list->setOdbcQuery({QStringLiteral("  SELECT id, f_name, l_name"), QStringLiteral("FROM Peoples"),
                        QStringLiteral("ORDER BY id  ")});
    list->setOdbcConnection(&session->connection());
    EXPECT_EQ(list->topLevelItemCount(), 0); // not active yet
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
    // While the list is not active, UpdateQuery returns true without reading, and the row added by
    // hand stays.
    EXPECT_TRUE(list->UpdateQuery());
    EXPECT_EQ(list->topLevelItemCount(), 1);

    // Activating runs the stored query at once, so no call of UpdateQuery is needed.
    list->setActive(true);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("Сидоров"));
    // A new connection empties the list and reads again.
    TTestSession other(connectionString());
    // Deleting a row before the switch makes the new read visible: two rows instead of three.
    session->exec(QStringLiteral("DELETE FROM Peoples WHERE id = 3"));
    list->setOdbcConnection(&other.connection());
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // other is destroyed at the end of this test, before the list, so the list has to let go of
    // its connection first. Without a connection it shows no rows.
    list->setOdbcConnection(nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_P(ListViewTest, MissingConnectionOrColumnsAreToldAndTheRowsStay)
{
    // A modal message would hold up the test, so the watcher is in place before the first one can
    // appear.
    TModalWatcher watcher;
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
    list->setOdbcColumns({QStringLiteral("f_name")});
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
    EXPECT_FALSE(list->Query(kPeople));
    EXPECT_FALSE(list->AddQuery(kPeople));
    // Setting the columns empties the list. The rows added earlier are gone, and the count of 1 at
    // the end is the row added next, which the failed Query left alone.
    list->setOdbcColumns({});
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
    EXPECT_FALSE(list->Query(kPeople, GetConnection, ReleaseConnection));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    // The first two calls have columns but no connection, the third has a lender but no columns,
    // hence this order of messages.
    EXPECT_EQ(watcher.texts(), (QStringList{kNoConnection, kNoConnection, kNoColumns}));
    EXPECT_TRUE(nothingLent());
}

// A driver error shows the diagnostics dialog with its defaults; the rows
// read before stay and the connection goes back.
TEST_P(ListViewTest, DriverErrorShowsTheDiagnosticsDialog)
{
    TModalWatcher watcher;
    list->setOdbcColumns({QStringLiteral("f_name")});
    EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
    EXPECT_FALSE(list->AddQuery(QStringLiteral("SELECT f_name FROM no_such_table"), GetConnection, ReleaseConnection));
    // The failed AddQuery adds nothing and removes nothing: the three rows of the query before it
    // are still there.
    EXPECT_EQ(list->topLevelItemCount(), 3);
    ASSERT_EQ(watcher.shown().size(), 1);
    EXPECT_EQ(watcher.shown()[0].className, QStringLiteral("TODBCExptInfoForm"));
    EXPECT_EQ(watcher.shown()[0].title, QStringLiteral("Ошибка"));
    EXPECT_EQ(watcher.shown()[0].text, QStringLiteral("<Нет информации>"));
    EXPECT_TRUE(list->Terminated());
    EXPECT_TRUE(nothingLent());

    // A stored query that fails the same way still reports success.
    list->setOdbcConnection(&session->connection());
    list->setOdbcQuery({QStringLiteral("SELECT f_name FROM no_such_table")});
    // The connection and the query were set while the list was inactive, so the stored query first
    // runs here and brings the second dialog.
    list->setActive(true);
    EXPECT_EQ(watcher.shown().size(), 2);
}

TEST_P(ListViewTest, LenderWithoutConnectionFailsAfterCleaningUp)
{
    list->setOdbcColumns({QStringLiteral("f_name")});
    int givenBack = 0;
    try {
        // The lender returns null. Query throws this error to its caller instead of showing it,
        // unlike the driver error in the test above.
        list->Query(
            kPeople, [](TODBCCursorLibraryUsage) -> TODBCConnection * { return nullptr; },
            [&](TODBCConnection *) { ++givenBack; });
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не определен ODBCConnection"));
    }
    // Nothing was lent, so the release callback must not be called with a null connection.
    EXPECT_EQ(givenBack, 0);
    EXPECT_TRUE(list->Terminated());
    // Qt sets this attribute while a widget has a cursor of its own, so a wait cursor left behind
    // by the failed read would show here.
    EXPECT_FALSE(list->testAttribute(Qt::WA_SetCursor));

    // Through UpdateQuery the same failure becomes a message.
    TModalWatcher watcher;
    TODBCConnection unconnected;
    list->setOdbcQuery({kPeople});
    // Activating without a connection is silent; the single message expected below comes from
    // setting the connection.
    list->setActive(true);
    list->setOdbcConnection(&unconnected); // no environment
    EXPECT_EQ(watcher.texts(), QStringList{QStringLiteral("Не определен ODBCEnvironment")});
}

// Values are bound to the markers: a quote in them is a plain character.
TEST_P(ListViewTest, QueryBindsValuesToItsMarkers)
{
    list->setOdbcColumns({QStringLiteral("l_name")});
    const QString text = QStringLiteral("SELECT id, l_name FROM Peoples WHERE l_name LIKE ? OR f_name = ? ORDER BY id");
    // The first value matches O'Hara by its quote and the second matches Пётр by name, so rows 2
    // and 3 come back. The second heading has no column and stays empty.
    EXPECT_TRUE(list->Query(text, {QStringLiteral("%'H%"), QStringLiteral("Пётр")}, GetConnection, ReleaseConnection));
    EXPECT_EQ(rows(), (QList<QStringList>{{QStringLiteral("O'Hara"), QString()}, {QStringLiteral("Сидоров"), QString()}}));
    EXPECT_TRUE(list->AddQuery(QStringLiteral("SELECT l_name FROM Peoples WHERE id = ?"), {1}, GetConnection,
                               ReleaseConnection));
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // Requery binds the same values again.
    session->exec(QStringLiteral("DELETE FROM Peoples WHERE id = 3"));
    // Requery repeats the Query and not the AddQuery after it: the row added for id 1 disappears,
    // and with id 3 deleted O'Hara alone is left.
    EXPECT_TRUE(list->Requery());
    EXPECT_EQ(rows(), (QList<QStringList>{{QStringLiteral("O'Hara"), QString()}}));
    EXPECT_TRUE(nothingLent());
}

// The interface breathes while rows come: a timer started at the first row
// fires before the read ends once BreathInterval has passed, with ByItem;
// without it only after the read.
TEST_P(ListViewTest, TheInterfaceBreathesDuringARead)
{
    list->setOdbcColumns({QStringLiteral("f_name")});
    for (bool byItem : {true, false}) {
        SCOPED_TRACE(byItem);
        list->setByItem(byItem);
        // -1 means the timer has not fired yet.
        int rowsWhenFired = -1;
        list->OnReadItem = [&](TODBCListView *sender, QTreeWidgetItem *, TODBCStatement *) {
            // The handler runs for every row, but the timer is to be started once, at the first.
            if (sender->topLevelItemCount() != 1)
                return;
            QTimer::singleShot(0, sender, [&] { rowsWhenFired = list->topLevelItemCount(); });
            // qSleep handles no events, so the timer cannot fire here. It just lets more than
            // BreathInterval pass, so that the list is due to breathe after this row.
            QTest::qSleep(2 * sender->BreathInterval());
        };
        EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
        // With ByItem the timer fires between the first row and the second and sees one row;
        // without it, it has not fired when Query returns.
        EXPECT_EQ(rowsWhenFired, byItem ? 1 : -1);
        // Lets the waiting timer fire in the pass without ByItem, when all three rows are there.
        // It must also fire before the pass ends, since it writes to a local variable.
        QCoreApplication::processEvents();
        EXPECT_EQ(rowsWhenFired, byItem ? 1 : 3);
    }
}

// A read started while one runs (here from a handler during the first row)
// stops the running one first: it adds no further rows, its connection goes
// back, and the new read's rows stand alone. A list freed during a read is
// not touched again.
TEST_P(ListViewTest, AReadStartedDuringAnotherStopsItFirst)
{
    list->setOdbcColumns({QStringLiteral("f_name")});
    int nested = 0;
    list->OnReadItem = [&](TODBCListView *sender, QTreeWidgetItem *, TODBCStatement *) {
        // The handler is called for the rows of the inner read too; the counter keeps those calls
        // from starting yet another read.
        if (nested++ == 0) {
            EXPECT_TRUE(sender->Reading());
            EXPECT_TRUE(sender->AddQuery(QStringLiteral("SELECT f_name FROM Peoples WHERE id = 3"), GetConnection,
                                         ReleaseConnection));
        }
    };
    EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
    // Иван was read before the inner AddQuery began and stays, Пётр comes from the inner read, and
    // the outer one adds nothing after it.
    EXPECT_EQ(rows(), (QList<QStringList>{{QStringLiteral("Иван"), QString()}, {QStringLiteral("Пётр"), QString()}}));
    EXPECT_FALSE(list->Reading());
    EXPECT_TRUE(list->Terminated());
    EXPECT_TRUE(nothingLent());

    nested = 0;
    list->OnReadItem = [&](TODBCListView *sender, QTreeWidgetItem *, TODBCStatement *) {
        if (nested++ == 0) {
            // Here the inner read is a Query, which empties the list first, so the row of the
            // outer read is gone as well.
            EXPECT_TRUE(sender->Query(kPeople, GetConnection, ReleaseConnection));
        }
    };
    EXPECT_TRUE(list->Query(kPeople, GetConnection, ReleaseConnection));
    // Three rows and not more: had the outer read gone on, its remaining rows would be added to
    // those of the inner one.
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_TRUE(nothingLent());

    // Freed from a timer during the read's breath.
    list->OnReadItem = nullptr;
    // With no interval to wait for, the list handles events during this short read, and the timer
    // below fires inside it.
    list->setBreathInterval(0);
    // QPointer turns null when the list is destroyed, so it can be asked after the call, when raw
    // must no longer be used.
    QPointer<TODBCListView> watched(list.get());
    TODBCListView *raw = list.get();
    QTimer::singleShot(0, [&] { list.reset(); });
    // The list is destroyed while its own Query is running. The call must still return true and
    // give the connection back without touching a member of the list.
    EXPECT_TRUE(raw->Query(kPeople, GetConnection, ReleaseConnection));
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(nothingLent());
}

TAVREL_DB_TEST_SUITE(ListViewTest);

} // namespace
