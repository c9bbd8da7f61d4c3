#include "superthread.h"

#include "rform.h"

TSuperThread::TSuperThread(TRForm *owner) : QObject(owner), m_owner(owner), m_ownerWindow(owner) {}

TSuperThread::~TSuperThread()
{
    if (Running() && onTerminate)
        onTerminate(this);
    m_ownerGone.store(true, std::memory_order_release); // no close request to a window being freed
    Wait();
    if (m_closeQueryInstalled && m_owner)
        m_owner->OnCloseQuery = m_savedCloseQuery;
}

void TSuperThread::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TSuperThread::Start()
{
    if (m_useCanClose && m_owner && !m_closeQueryInstalled) {
        m_savedCloseQuery = m_owner->OnCloseQuery;
        m_owner->OnCloseQuery = [this] { return closeQuery(); };
        m_closeQueryInstalled = true;
    }
    if (Running())
        return; // one worker thread at a time
    Wait();     // the thread of the previous run
    if (!onThreadProcedure)
        return;
    m_closeRequested.store(false, std::memory_order_release);
    m_running.store(true, std::memory_order_release);
    if (onStart)
        onStart(this);
    m_thread = std::thread([this] { run(); });
}

void TSuperThread::run()
{
    onThreadProcedure(this);
    m_running.store(false, std::memory_order_release);
    if (onEnd)
        onEnd(this, 0);
    // The owner outlives this thread (freeing the worker waits for it), so
    // the plain pointer is safe to post to.
    if (m_useCanClose && m_closeRequested.load(std::memory_order_acquire) && m_ownerWindow
        && !m_ownerGone.load(std::memory_order_acquire))
        QMetaObject::invokeMethod(m_ownerWindow, "CloseWindow", Qt::QueuedConnection);
}

bool TSuperThread::closeQuery()
{
    if (onStartCanClose)
        onStartCanClose(this);
    if (Running()) {
        m_closeRequested.store(true, std::memory_order_release);
        return false;
    }
    return m_savedCloseQuery ? m_savedCloseQuery() : true;
}
