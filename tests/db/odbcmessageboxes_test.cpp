// The message boxes the window layer installs for the ODBC layer, offscreen:
// the lost-connection box asked from a worker thread is shown on the
// user-interface thread and its answer reaches the statement; a pool error
// box from a worker does not hold the worker up.

#include "db/connectionpool.h"
#include "db/connectionpool_p.h"
#include "db/odbcmessageboxes.h"
#include "db/odbcstatement.h"

#include "dbtest.h"
#include "modalwatcher.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Runs the user-interface event loop until `done` holds.
void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class MessageBoxesTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallODBCMessageBoxes();
    }
    void TearDown() override
    {
        SetLostConnectionPrompt(nullptr);
        SetPoolMessageBox(nullptr);
        DbTest::TearDown();
    }
};

TEST_P(MessageBoxesTest, LostConnectionIsAskedOnTheInterfaceThread)
{
    if (backend() != TDbBackend::PostgreSQL)
        GTEST_SKIP() << "only a server connection can be lost";
    QThread *asked = nullptr;
    TModalWatcher watcher([&](QWidget *modal) {
        asked = QThread::currentThread();
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        ASSERT_NE(box->button(QMessageBox::Ignore), nullptr);
        // The text says "нажмите Retry, либо Ignore": the buttons say so too.
        EXPECT_EQ(box->button(QMessageBox::Retry)->text(), "Retry");
        EXPECT_EQ(box->button(QMessageBox::Ignore)->text(), "Ignore");
        box->button(QMessageBox::Retry)->click();
    });

    std::atomic<bool> finished{false};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        TODBCEnvironment environment;
        const auto prepare = [&](TODBCConnection &connection) {
            connection.setODBCEnvironment(&environment);
            connection.setConnectionMethod(cmDriverConnect);
            connection.setConnectionString(connectionString());
        };
        TODBCConnection connection;
        prepare(connection);
        TODBCStatement s;
        s.setODBCConnection(&connection);
        try {
            s.setSQLText(QStringLiteral("SELECT pg_backend_pid() AS pid"));
            s.Open();
            s.First();
            const int pid = s.Fields(0)->AsInteger();
            s.Close();
            // Another connection ends this one on the server.
            TODBCConnection killer;
            prepare(killer);
            TODBCStatement kill;
            kill.setODBCConnection(&killer);
            kill.setSQLText(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
            kill.Open();
            kill.Close();
            s.setSQLText(QStringLiteral("SELECT 41 + 1 AS answer"));
            s.Open();
            s.First();
            answer = s.Fields(0)->AsInteger();
        } catch (const EODBCException &) {
            answer = -1;
        }
        finished = true;
    });
    spinUntil([&] { return finished.load(); });
    worker.join();
    ASSERT_EQ(watcher.shown().size(), 1);
    EXPECT_EQ(watcher.shown()[0].text, kLostConnectionText);
    EXPECT_EQ(asked, qApp->thread());
    EXPECT_EQ(answer.load(), 42);
}

TEST(MessageBoxes, PoolErrorBoxFromAWorkerDoesNotWait)
{
    InstallODBCMessageBoxes();
    TModalWatcher watcher;
    std::thread worker([] { ShowPoolMessage(QStringLiteral("[TFormConnThread.Execute]"), QStringLiteral("boom")); });
    worker.join(); // returns before any box has been shown
    EXPECT_TRUE(watcher.shown().isEmpty());
    spinUntil([&] { return !watcher.shown().isEmpty(); });
    EXPECT_EQ(watcher.shown()[0].title, QStringLiteral("[TFormConnThread.Execute]"));
    EXPECT_EQ(watcher.shown()[0].text, QStringLiteral("boom"));
    SetPoolMessageBox(nullptr);
    SetLostConnectionPrompt(nullptr);
}

TAVREL_DB_TEST_SUITE(MessageBoxesTest);

} // namespace
