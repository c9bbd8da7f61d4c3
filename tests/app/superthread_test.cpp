/*
 * Checks how TSuperThread runs a procedure on a worker thread and what that does to closing and
 * freeing the window it belongs to. Callbacks record which thread they ran on, and a gate holds
 * the procedure so that a close can be tried while it is certainly running. Depending on
 * setUseCanClose, a close during the run is either put off until the worker ends or accepted at
 * once, with the destructor then waiting for the worker.
 */
#include "app/superthread.h"
#include "app/rform.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

// A procedure held until the test lets it go.
struct TGate
{
    // Declared before the future that is made from it, since members are initialised in this
    // order. It can be set only once; a second set_value would throw.
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    void pass() { opened.wait(); }
};

// Runs the event loop in small steps for at least 2.5 seconds (500 times 5 ms) before giving up.
// It reports nothing itself, so the caller has to check the condition afterwards.
void processUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 500 && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

TEST(SuperThread, RunsTheProcedureOnAWorkerAndReportsItsEnd)
{
    TRForm form;
    auto *worker = new TSuperThread(&form);
    worker->Start(); // no procedure: nothing runs
    EXPECT_FALSE(worker->Running());

    // Atomic because the worker writes these and the test thread reads them. The -1 is a value no
    // finished run is expected to give, so it would show that onEnd was never called.
    std::atomic<bool> onWorker{false};
    std::atomic<int> endCode{-1};
    std::atomic<bool> endOnWorker{false};
    bool startedOnInterface = false;
    const QThread *interface = QThread::currentThread();
    worker->onStart = [&](TSuperThread *) { startedOnInterface = QThread::currentThread() == interface; };
    worker->onThreadProcedure = [&](TSuperThread *) { onWorker = QThread::currentThread() != interface; };
    worker->onEnd = [&](TSuperThread *sender, int code) {
        // Running must already be false when onEnd is called, although the call still comes on the
        // worker.
        endOnWorker = QThread::currentThread() != interface && !sender->Running();
        endCode = code;
    };
    worker->Start();
    worker->Wait();
    EXPECT_TRUE(startedOnInterface);
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(endOnWorker);
    EXPECT_EQ(endCode, 0);
    EXPECT_FALSE(worker->Running());

    // A second run reuses the component.
    onWorker = false;
    worker->Start();
    worker->Wait();
    EXPECT_TRUE(onWorker);
}

// The window's frame: a child of a child-window area, or a window of its own.
class SuperThreadClose : public ::testing::TestWithParam<bool>
{
};

TEST_P(SuperThreadClose, ACloseWhileRunningIsRefusedAndDoneWhenTheWorkerEnds)
{
    const bool asChild = GetParam();
    QMdiArea area;
    area.show();
    auto *form = new TRForm;
    QPointer<QWidget> frame = form;
    if (asChild) {
        frame = area.addSubWindow(form);
    } else {
        // A window of its own is freed on closing only with this attribute; as a child it goes
        // with its frame.
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    frame->show();
    QPointer<TRForm> guard(form);

    int canCloseAsked = 0;
    TGate gate;
    auto *worker = new TSuperThread(form);
    worker->setUseCanClose(true);
    worker->onStartCanClose = [&](TSuperThread *) { ++canCloseAsked; };
    worker->onThreadProcedure = [&](TSuperThread *) { gate.pass(); };
    worker->Start();
    ASSERT_TRUE(worker->Running());

    form->CloseWindow();
    // Delivers any deletion already queued, so a window that survives this was really kept and not
    // merely waiting to be freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard);
    EXPECT_TRUE(frame && frame->isVisible());
    EXPECT_TRUE(worker->CloseRequested());
    EXPECT_EQ(canCloseAsked, 1);

    // Nothing closes the form from here on: the end of the worker has to carry out the refused
    // close, which needs the event loop to run.
    gate.open.set_value();
    processUntil([&] { return guard.isNull(); });
    EXPECT_TRUE(guard.isNull()); // closed by itself and freed
    EXPECT_TRUE(frame.isNull());
}

INSTANTIATE_TEST_SUITE_P(Frames, SuperThreadClose, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param) { return param.param ? "ChildWindow" : "OwnWindow"; });

TEST(SuperThread, AfterTheRunTheWindowsOwnCloseQueryDecides)
{
    TRForm form;
    form.show();
    bool allow = false;
    form.OnCloseQuery = [&] { return allow; };
    auto *worker = new TSuperThread(&form);
    worker->setUseCanClose(true);
    worker->onThreadProcedure = [](TSuperThread *) {};
    worker->Start();
    worker->Wait();
    // Wait does not run the event loop, so whatever the end of the run queued for this thread is
    // handled here before closing.
    QCoreApplication::processEvents();

    EXPECT_FALSE(form.close());
    allow = true;
    EXPECT_TRUE(form.close());
}

TEST(SuperThread, WithoutUseCanCloseTheWindowClosesAndFreeingWaitsForTheWorker)
{
    auto *form = new TRForm;
    form->show();
    TGate gate;
    std::atomic<bool> finished{false};
    auto *worker = new TSuperThread(form);
    worker->onThreadProcedure = [&](TSuperThread *) {
        gate.pass();
        finished = true;
    };
    worker->Start();
    EXPECT_TRUE(form->close());
    // The gate has to be opened from another thread, because the delete below blocks this one
    // until the procedure ends; opening it afterwards would never be reached.
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        gate.open.set_value();
    });
    delete form; // waits for the procedure
    EXPECT_TRUE(finished);
    opener.join();
}

} // namespace
