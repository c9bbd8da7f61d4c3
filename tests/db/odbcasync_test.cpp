// Asynchronous execution on both drivers: the completion call, cancelling a
// long query by Close, Active false or Terminated, errors on the worker, a
// statement freed while its query runs.

#include "db/odbcstatement.h"

#include "dbtest.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Gives each test its own environment and connection, from which statement() makes statements with
// asynchronous calls switched on. A test sets its callbacks, calls OpenAsync, waits or stops the
// query, and often ends with expectUsable() to show that the statement object survived.
class AsyncTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the connection string is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        env = std::make_unique<TODBCEnvironment>();
        conn = std::make_unique<TODBCConnection>();
        conn->setODBCEnvironment(env.get());
        conn->setConnectionMethod(cmDriverConnect);
        conn->setConnectionString(connectionString());
    }
    void TearDown() override
    {
        // The connection goes before the environment it was given, and the base class comes last.
        // After an early return from SetUp both pointers are empty and reset() does nothing.
        conn.reset();
        env.reset();
        DbTest::TearDown();
    }

    // A query that runs for minutes unless it is cancelled.
    QString longQuery() const
    {
        // Counting 100000 x 100000 rows means 10^10 pairs; the SQLite text recurses to 4 * 10^9.
        // COUNT has to see every row before it yields its single one, so the time is spent in
        // execution, not in fetching.
        if (backend() == TDbBackend::PostgreSQL)
            return QStringLiteral("SELECT COUNT(*) AS n FROM generate_series(1, 100000) a "
                                  "CROSS JOIN generate_series(1, 100000) b");
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) "
                              "SELECT COUNT(*) AS n FROM c");
    }

    // Returns the statement unopened, so that the caller can set its callbacks before any worker
    // starts. The statement only borrows the connection and must be freed before TearDown.
    std::unique_ptr<TODBCStatement> statement(const QString &sql, TODBCExecuteMethod method = emExecDirect)
    {
        auto s = std::make_unique<TODBCStatement>();
        s->setODBCConnection(conn.get());
        s->setExecuteMethod(method);
        s->setAsyncCall(acAsyncOn);
        s->setSQLText(sql);
        return s;
    }

    // Still works after a cancelled execution.
    void expectUsable(TODBCStatement &s)
    {
        // With asynchronous calls off, the result is there when Open returns and First can follow
        // at once.
        s.setAsyncCall(acAsyncOff);
        s.setSQLText(QStringLiteral("SELECT 5 AS v"));
        s.Open();
        s.First();
        EXPECT_EQ(s.FieldByName(QStringLiteral("v"))->AsInteger(), 5);
        s.Close();
    }

    // Declared before the connection, so that it is also destroyed after it.
    std::unique_ptr<TODBCEnvironment> env;
    std::unique_ptr<TODBCConnection> conn;
};

TEST_P(AsyncTest, WithAsyncOffItIsOpen)
{
    auto s = statement(QStringLiteral("SELECT 3 AS v"));
    s->setAsyncCall(acAsyncOff);
    int calls = 0;
    s->OnOpenedAsync = [&](TODBCStatement *) { ++calls; };
    // With asynchronous calls off the result is open on return, no worker runs, and OnOpenedAsync
    // is not called.
    s->OpenAsync();
    EXPECT_TRUE(s->Active());
    EXPECT_FALSE(s->AsyncRunning());
    s->First();
    EXPECT_EQ(s->Fields(0)->AsInteger(), 3);
    EXPECT_EQ(calls, 0);
}

// The completion call comes on the worker thread with the result open.
TEST_P(AsyncTest, CompletionCallFindsTheResultOpen)
{
    for (const TODBCExecuteMethod method : {emExecDirect, emPrepareThenExecute}) {
        SCOPED_TRACE(method);
        auto s = statement(QStringLiteral("SELECT 1 AS v UNION ALL SELECT 2 ORDER BY 1"), method);
        std::promise<std::thread::id> opened;
        s->OnOpenedAsync = [&](TODBCStatement *sender) {
            EXPECT_EQ(sender, s.get());
            opened.set_value(std::this_thread::get_id());
        };
        s->OpenAsync();
        auto done = opened.get_future();
        // The ASSERT guards the get() below, which would block forever if the call never came.
        ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
        EXPECT_NE(done.get(), std::this_thread::get_id());
        // The completion call is made by the worker itself, so the promise can be fulfilled while
        // the worker is still finishing.
        while (s->AsyncRunning())
            std::this_thread::yield();
        EXPECT_TRUE(s->Active());
        EXPECT_NE(s->LastReturnCode(), SQL_STILL_EXECUTING);
        s->First();
        EXPECT_EQ(s->FieldByName(QStringLiteral("v"))->AsInteger(), 1);
        s->Next();
        EXPECT_EQ(s->FieldByName(QStringLiteral("v"))->AsInteger(), 2);
        s->Next();
        EXPECT_TRUE(s->Eof());
        // Active true opens asynchronously again.
        s->Close();
        // A promise can be fulfilled only once, so the second opening needs a new one and a
        // callback that refers to it.
        std::promise<void> again;
        s->OnOpenedAsync = [&](TODBCStatement *) { again.set_value(); };
        s->setActive(true);
        ASSERT_EQ(again.get_future().wait_for(60s), std::future_status::ready);
    }
}

enum class TStop { Close, ActiveFalse, Terminated };

// OpenAsync then at once (or once the query runs) a stop: the call returns
// long before the query could end, the statement is inactive and
// unprepared, no completion call comes, and the statement works again.
TEST_P(AsyncTest, StoppingALongQueryCancelsItWithoutCompletionCall)
{
    for (const TStop stop : {TStop::Close, TStop::ActiveFalse, TStop::Terminated}) {
        // With 0 ms the stop meets a query that has barely started, with 300 ms one in full run.
        // Three stops and two delays make six rounds, each with a new statement.
        for (const auto delay : {0ms, 300ms}) {
            SCOPED_TRACE(testing::Message() << "stop " << int(stop) << " after " << delay.count() << " ms");
            auto s = statement(longQuery());
            // Atomic because the worker could raise it while this thread reads it. Both callbacks
            // count here, as a cancelled query must report neither success nor error.
            std::atomic<int> calls{0};
            s->OnOpenedAsync = [&](TODBCStatement *) { ++calls; };
            s->OnAsyncError = [&](TODBCStatement *, const EODBCException &) { ++calls; };
            s->OpenAsync();
            EXPECT_TRUE(s->AsyncRunning());
            EXPECT_EQ(s->LastReturnCode(), SQL_STILL_EXECUTING);
            // A second OpenAsync while it runs starts nothing.
            s->OpenAsync();
            // Navigation is refused while the query runs.
            EXPECT_THROW(s->First(), EODBCFatalError);
            std::this_thread::sleep_for(delay);
            // Taken after the delay, so that only the stopping call is measured.
            const auto started = std::chrono::steady_clock::now();
            switch (stop) {
            case TStop::Close: s->Close(); break;
            case TStop::ActiveFalse: s->setActive(false); break;
            case TStop::Terminated: s->setTerminated(true); break;
            }
            const auto took = std::chrono::steady_clock::now() - started;
            EXPECT_LT(took, 20s);
            // Puts the time into the test report, for example under "stop_0_after_300_us" for
            // Close after 300 ms.
            RecordProperty("stop_" + std::to_string(int(stop)) + "_after_" + std::to_string(delay.count()) + "_us",
                           int(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
            EXPECT_FALSE(s->AsyncRunning());
            EXPECT_FALSE(s->Active());
            EXPECT_TRUE(s->Handle() == SQL_NULL_HSTMT);
            EXPECT_EQ(s->FieldCount(), 0);
            EXPECT_EQ(s->LastReturnCode(), 0);
            // Holds after all three stops, not only after setTerminated(true).
            EXPECT_TRUE(s->Terminated());
            // Leaves time for a late callback to show up before the count is read.
            std::this_thread::sleep_for(100ms);
            EXPECT_EQ(calls.load(), 0);
            expectUsable(*s);
        }
    }
}

TEST_P(AsyncTest, ErrorOnTheWorkerLeavesTheStatementInactive)
{
    auto s = statement(QStringLiteral("SELECT no_such_column FROM no_such_table"));
    std::promise<QString> failed;
    int opened = 0;
    s->OnOpenedAsync = [&](TODBCStatement *) { ++opened; };
    s->OnAsyncError = [&](TODBCStatement *sender, const EODBCException &error) {
        EXPECT_EQ(sender, s.get());
        // The callback receives the base type; the cast shows that the error thrown on the worker
        // kept its derived type.
        EXPECT_NE(dynamic_cast<const EODBCError *>(&error), nullptr);
        failed.set_value(error.message());
    };
    s->OpenAsync();
    auto done = failed.get_future();
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
    const QString message = done.get();
    EXPECT_FALSE(message.isEmpty());
    // The error call also comes before the worker has ended, so the state is read only after it is
    // done.
    while (s->AsyncRunning())
        std::this_thread::yield();
    EXPECT_FALSE(s->Active());
    EXPECT_EQ(s->AsyncError(), message);
    EXPECT_EQ(opened, 0);
    expectUsable(*s);
}

TEST_P(AsyncTest, FreeingTheStatementWhileItRunsCancelsIt)
{
    // Declared outside the block because the callback refers to it and the statement must not
    // outlive it.
    std::atomic<int> calls{0};
    const auto started = std::chrono::steady_clock::now();
    {
        // Leaving the block destroys the statement in the middle of its query. The destructor has
        // to cancel it, or the 20 seconds below would run out.
        auto s = statement(longQuery());
        s->OnOpenedAsync = [&](TODBCStatement *) { ++calls; };
        s->OpenAsync();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(calls.load(), 0);
    // The connection serves the next statement.
    TODBCStatement next;
    next.setODBCConnection(conn.get());
    next.setSQLText(QStringLiteral("SELECT 6 AS v"));
    next.Open();
    next.First();
    EXPECT_EQ(next.Fields(0)->AsInteger(), 6);
}

TAVREL_DB_TEST_SUITE(AsyncTest);

} // namespace
