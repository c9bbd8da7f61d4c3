// The connection pool on the real drivers: single-use and pooled borrowing,
// the spare opened in the background, rejected connection strings, workers
// that cannot start, a new session, and many threads borrowing at once.

#include "db/connectionpool.h"
#include "db/connectionpool_p.h"
#include "db/odbcstatement.h"

#include "dbtest.h"
#include "qtprinters.h"

#include <gtest/gtest.h>


#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Holds back chosen workers until it is opened.
class TGate
{
public:
    void open()
    {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void pass()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

QString scalar(TODBCConnection *connection, const QString &sql)
{
    TODBCStatement s;
    s.OpenQuery(sql, connection);
    return s.FetchRow() ? s.Fields(0)->AsString() : QString();
}

int countState(const QList<TPoolEntry> &entries, TConnState state)
{
    int n = 0;
    for (const TPoolEntry &e : entries)
        n += e.State == state ? 1 : 0;
    return n;
}

class PoolTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FreeConnectionPool();
        TConnParams params;
        params.ConnectionString = connectionString();
        params.ConnectionMethod = cmDriverConnect;
        SetConnParams(params);
        SetPoolMessageBox([this](const QString &caption, const QString &text) {
            // Shown outside the pool lock: asking the pool again must not block.
            PoolEntries();
            std::lock_guard guard(m_messagesLock);
            m_messages.append(caption + QLatin1String(": ") + text);
        });
    }
    void TearDown() override
    {
        SetPoolThreadStarter({});
        FreeConnectionPool();
        SetPoolMessageBox({});
        DbTest::TearDown();
    }

    // Starts workers through a gate: the workers whose number (from 1) is
    // in `held` wait until the gate opens.
    void holdWorkers(std::set<int> held)
    {
        SetPoolThreadStarter([this, held, started = 0](std::function<void()> body) mutable {
            const bool wait = held.count(++started) > 0;
            return std::thread([this, wait, body] {
                if (wait)
                    m_gate.pass();
                body();
            });
        });
    }

    static int poolConnections() { return int(PoolEnvironment()->Dependents().size()); }

    QStringList messages()
    {
        std::lock_guard guard(m_messagesLock);
        return m_messages;
    }

    TGate m_gate;
    std::mutex m_messagesLock;
    QStringList m_messages;
};

TEST_P(PoolTest, FirstBorrowWaitsThenTheSpareServesTheNext)
{
    TODBCConnection *first = GetConnection(cuDontUse);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Connected());
    EXPECT_EQ(scalar(first, QStringLiteral("SELECT 7")), QStringLiteral("7"));
    QList<TPoolEntry> entries = PoolEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].State, csSingleUse);
    EXPECT_TRUE(entries[0].HasConnection);

    WaitForPoolWorkers();
    entries = PoolEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].State, csFree);
    EXPECT_TRUE(entries[1].HasConnection);

    // The finished spare is lent; every entry is lent again, so one more
    // spare starts.
    TODBCConnection *second = GetConnection(cuDontUse);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    entries = PoolEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1].State, csSingleUse);
    EXPECT_EQ(countState(entries, csSingleUse), 2);

    ReleaseConnection(first);
    ReleaseConnection(second);
    WaitForPoolWorkers();
    entries = PoolEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].State, csFree);
    EXPECT_EQ(poolConnections(), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_P(PoolTest, BorrowWhileTheSpareIsConnectingOpensAnotherWithoutNewSpare)
{
    holdWorkers({2}); // the spare of the first borrow
    TODBCConnection *first = GetConnection(cuDontUse);
    ASSERT_NE(first, nullptr);
    TODBCConnection *second = GetConnection(cuDontUse);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(scalar(second, QStringLiteral("SELECT 8")), QStringLiteral("8"));

    QList<TPoolEntry> entries = PoolEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].State, csSingleUse);
    EXPECT_EQ(entries[1].State, csConnecting);
    EXPECT_TRUE(entries[1].Working);
    EXPECT_EQ(entries[2].State, csSingleUse);

    m_gate.open();
    WaitForPoolWorkers();
    entries = PoolEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1].State, csFree);
    EXPECT_FALSE(entries[1].Working);
    ReleaseConnection(second);
    ReleaseConnection(first);
    EXPECT_EQ(PoolEntries().size(), 1);
}

TEST_P(PoolTest, PooledConnectionReturnsSingleUseIsDestroyed)
{
    TODBCConnection *pooled = GetPooledConnection(cuDontUse);
    ASSERT_NE(pooled, nullptr);
    QList<TPoolEntry> entries = PoolEntries();
    ASSERT_EQ(entries.size(), 1); // pooled borrowing starts no spare
    EXPECT_EQ(entries[0].State, csLent);
    ReleaseConnection(pooled);
    EXPECT_EQ(PoolEntries()[0].State, csFree);

    // A second give-back of the same connection changes nothing.
    ReleaseConnection(pooled);
    EXPECT_EQ(PoolEntries()[0].State, csFree);
    EXPECT_EQ(poolConnections(), 1);

    EXPECT_EQ(GetPooledConnection(cuDontUse), pooled);
    ReleaseConnection(pooled);

    // The free connection is lent for single use and destroyed on return.
    TODBCConnection *single = GetConnection(cuDontUse);
    EXPECT_EQ(single, pooled);
    WaitForPoolWorkers();
    EXPECT_EQ(poolConnections(), 2); // it and the spare
    ReleaseConnection(single);
    entries = PoolEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].State, csFree);
    EXPECT_EQ(poolConnections(), 1);
}

TEST_P(PoolTest, GivingBackAConnectionThePoolDoesNotHoldDoesNothing)
{
    TODBCConnection *pooled = GetPooledConnection(cuDontUse);
    ASSERT_NE(pooled, nullptr);
    TODBCEnvironment environment;
    TODBCConnection foreign;
    foreign.setODBCEnvironment(&environment);
    foreign.setConnectionMethod(cmDriverConnect);
    foreign.setConnectionString(connectionString());
    foreign.Connect();
    ReleaseConnection(&foreign);
    ReleaseConnection(nullptr);
    EXPECT_TRUE(foreign.Connected());
    ASSERT_EQ(PoolEntries().size(), 1);
    EXPECT_EQ(PoolEntries()[0].State, csLent);
    ReleaseConnection(pooled);
}

TEST_P(PoolTest, RejectedConnectionStringLendsNothingAndStartsNoMoreSpares)
{
    TConnParams params;
    params.ConnectionMethod = cmDriverConnect;
    params.ConnectionString = backend() == TDbBackend::SQLite
        ? QStringLiteral("DRIVER={SQLite3};Database=/nonexistent-folder/x/y.db;NoCreat=1")
        : TTestDatabase::postgresConnectionString(QStringLiteral("tavrel_no_such_database"));
    SetConnParams(params);

    EXPECT_EQ(GetConnection(cuDontUse), nullptr);
    WaitForPoolWorkers();
    QList<TPoolEntry> entries = PoolEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].State, csSingleUse);
    EXPECT_FALSE(entries[0].HasConnection);
    EXPECT_EQ(entries[1].State, csConnecting); // the spare failed too
    EXPECT_FALSE(entries[1].HasConnection);

    // The failed spare is never lent; a new attempt waits and fails, and no
    // spare is started while a failed entry is still connecting.
    EXPECT_EQ(GetConnection(cuDontUse), nullptr);
    EXPECT_EQ(GetPooledConnection(cuDontUse), nullptr);
    WaitForPoolWorkers();
    entries = PoolEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(countState(entries, csConnecting), 2);
    EXPECT_EQ(poolConnections(), 0);
    EXPECT_TRUE(messages().isEmpty()); // the pool shows nothing

    // The borrower's statement reports the missing connection.
    TODBCStatement s;
    try {
        s.OpenQuery(QStringLiteral("SELECT 1"), GetConnection(cuDontUse));
        FAIL();
    } catch (const EODBCFatalError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не определен ODBCConnection"));
    }
}

TEST_P(PoolTest, WorkerThatCannotStartShowsReadingConnections)
{
    SetPoolThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_EQ(GetConnection(cuDontUse), nullptr);
    EXPECT_EQ(GetPooledConnection(cuDontUse), nullptr);
    const QStringList shown = messages();
    ASSERT_FALSE(shown.isEmpty());
    for (const QString &text : shown)
        EXPECT_EQ(text, QStringLiteral("Ошибка: Чтение соединений"));

    // Once workers start again the pool lends as usual.
    SetPoolThreadStarter({});
    TODBCConnection *connection = GetConnection(cuDontUse);
    ASSERT_NE(connection, nullptr);
    ReleaseConnection(connection);
}

// A new logon: free and connecting entries go at once or when their worker
// ends, lent ones when they are given back; nothing of the old session is
// lent again.
TEST_P(PoolTest, ClosingThePoolDestroysEveryConnectionOfTheSession)
{
    holdWorkers({2});
    TODBCConnection *single = GetConnection(cuDontUse); // opens #1, the spare #2 is held
    ASSERT_NE(single, nullptr);
    TODBCConnection *lentPooled = GetPooledConnection(cuDontUse);
    TODBCConnection *freePooled = GetPooledConnection(cuDontUse);
    ASSERT_NE(lentPooled, nullptr);
    ASSERT_NE(freePooled, nullptr);
    ReleaseConnection(freePooled);
    const QList<TPoolEntry> entries = PoolEntries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1].State, csConnecting);
    EXPECT_EQ(entries[3].State, csFree);
    EXPECT_EQ(poolConnections(), 3);

    ClosePoolConnections();
    EXPECT_TRUE(PoolEntries().isEmpty());
    EXPECT_EQ(poolConnections(), 2); // the free one went, two are still lent
    m_gate.open();
    WaitForPoolWorkers();
    EXPECT_EQ(poolConnections(), 2); // the held spare went when its worker ended

    ReleaseConnection(lentPooled);
    EXPECT_EQ(poolConnections(), 1);
    ReleaseConnection(single);
    EXPECT_EQ(poolConnections(), 0);

    TODBCConnection *next = GetPooledConnection(cuDontUse);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(scalar(next, QStringLiteral("SELECT 9")), QStringLiteral("9"));
    ReleaseConnection(next);

    // New parameters close the pool the same way.
    TConnParams params = ConnParams();
    params.UserId = QStringLiteral("someone else");
    SetConnParams(params);
    EXPECT_TRUE(PoolEntries().isEmpty());
    EXPECT_EQ(poolConnections(), 0);
}

// Several threads borrow, use and give back at once, both ways. Every
// connection is lent to one borrower at a time, and when all is given back
// the pool holds exactly the connections of its entries.
TEST_P(PoolTest, ManyThreadsBorrowAtOnceWithoutDoubleLendOrLeak)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    std::mutex lentLock;
    std::set<TODBCConnection *> lent;
    std::atomic<int> doubleLends{0}, failures{0}, reads{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(t) * 7919u + 1u);
            for (int round = 0; round < kRounds; ++round) {
                const bool single = random() % 2 == 0;
                TODBCConnection *c = single ? GetConnection(cuDontUse) : GetPooledConnection(cuDontUse);
                if (!c) {
                    ++failures;
                    continue;
                }
                {
                    std::lock_guard guard(lentLock);
                    if (!lent.insert(c).second)
                        ++doubleLends;
                }
                try {
                    if (scalar(c, QStringLiteral("SELECT %1").arg(round)) == QString::number(round))
                        ++reads;
                } catch (const EODBCException &) {
                    ++failures;
                }
                {
                    std::lock_guard guard(lentLock);
                    lent.erase(c);
                }
                ReleaseConnection(c);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(doubleLends.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(reads.load(), kThreads * kRounds);
    WaitForPoolWorkers();
    const QList<TPoolEntry> entries = PoolEntries();
    int withConnection = 0;
    for (const TPoolEntry &e : entries) {
        EXPECT_TRUE(e.State == csFree) << int(e.State);
        withConnection += e.HasConnection ? 1 : 0;
    }
    EXPECT_EQ(poolConnections(), withConnection);
    EXPECT_LE(withConnection, kThreads + 1);
    ClosePoolConnections();
    EXPECT_EQ(poolConnections(), 0);
}

TAVREL_DB_TEST_SUITE(PoolTest);

} // namespace
