// The walks on a worker thread, as the report windows run them: the stop
// flag set from another thread ends a walk with no answer, the progress is
// read from another thread while the walk writes it, and a walk that is not
// stopped gives the same answer as on the calling thread. Each walk uses a
// connection of its own, one thread at a time.

#include "modeltest.h"

#include "reports/entrycount.h"
#include "reports/summarystatement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class ReportThreadTest : public ModelDbTest
{
protected:
    // A product with 60 units in a chain of levels, each unit holding the
    // next three and a detail twice.
    void SetUp() override
    {
        ModelDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product = addItem(QStringLiteral("Izdelie"), QStringLiteral("П-1"), QStringLiteral("Стенд"));
        detail = addItem(QStringLiteral("Detailes"), QStringLiteral("Д-1"), QStringLiteral("Ось"));
        std::vector<int> units;
        for (int i = 0; i < 60; ++i)
            units.push_back(addItem(QStringLiteral("CE"), QStringLiteral("У-%1").arg(i), QStringLiteral("Узел")));
        addLink(QStringLiteral("Izdelie_CE_tree"), product, units[0], 1);
        for (size_t i = 0; i < units.size(); ++i) {
            for (size_t next = i + 1; next <= i + 3 && next < units.size(); ++next)
                addLink(QStringLiteral("CE_CE_tree"), units[i], units[next], 1);
            addLink(QStringLiteral("CE_Detailes_tree"), units[i], detail, 2);
        }
    }

    int product = 0;
    int detail = 0;
};

TEST_P(ReportThreadTest, AWalkOnAWorkerIsStoppedAndWatchedFromAnotherThread)
{
    const qint64 expected = CountEntries(db().connection(), TItemKind::Izdelie, product, TItemKind::Detailes, detail).Total;
    ASSERT_GT(expected, 0);

    // Not stopped: the same answer on the worker, the progress watched here.
    {
        TTestSession session(connectionString());
        std::atomic<bool> stop{false};
        std::atomic<int> progress{0};
        std::atomic<bool> done{false};
        qint64 total = -1;
        std::thread worker([&] {
            const TWalkControl control{&stop, [&](int units) { progress.store(units, std::memory_order_relaxed); }};
            total = CountEntries(session.connection(), TItemKind::Izdelie, product, TItemKind::Detailes, detail, control)
                        .Total;
            done.store(true, std::memory_order_release);
        });
        int seen = 0;
        while (!done.load(std::memory_order_acquire))
            seen = std::max(seen, progress.load(std::memory_order_relaxed));
        worker.join();
        EXPECT_EQ(total, expected);
        EXPECT_LE(seen, 61);
        EXPECT_EQ(progress.load(), 61);
    }

    // Stopped from here once the walk has read its first units.
    {
        TTestSession session(connectionString());
        std::atomic<bool> stop{false};
        std::atomic<int> progress{0};
        bool stopped = false;
        std::thread worker([&] {
            const TWalkControl control{&stop, [&](int units) {
                                           progress.store(units, std::memory_order_release);
                                           while (units >= 2 && !stop.load(std::memory_order_acquire))
                                               std::this_thread::yield(); // until the other thread stops it
                                       }};
            try {
                BuildSummaryStatement(session.connection(), TItemKind::Izdelie, product, control);
            } catch (const EWalkStopped &) {
                stopped = true;
            }
        });
        while (progress.load(std::memory_order_acquire) < 2)
            std::this_thread::yield();
        stop.store(true, std::memory_order_release);
        worker.join();
        EXPECT_TRUE(stopped);
    }
}

TAVREL_DB_TEST_SUITE(ReportThreadTest);

} // namespace
