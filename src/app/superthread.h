#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <thread>

class TRForm;

// Runs one procedure of its window on a worker thread. With UseCanClose the
// window cannot be closed while the procedure runs: the close is refused,
// remembered, and carried out when the procedure has ended.
//
// onThreadProcedure and onEnd run on the worker thread and must not touch
// widgets (hand such work over with QMetaObject::invokeMethod(...,
// Qt::QueuedConnection)); onStart, onTerminate and onStartCanClose run on
// the interface thread.
class TSuperThread : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool UseCanClose READ UseCanClose WRITE setUseCanClose)

public:
    // The owner window is also the Qt parent that frees the worker.
    explicit TSuperThread(TRForm *owner);
    // Waits for a running procedure to end.
    ~TSuperThread() override;

    bool UseCanClose() const { return m_useCanClose; }
    void setUseCanClose(bool value) { m_useCanClose = value; }

    std::function<void(TSuperThread *sender)> onThreadProcedure;
    std::function<void(TSuperThread *sender)> onStart;
    std::function<void(TSuperThread *sender, int resultCode)> onEnd;
    // Raised when the worker is destroyed while the procedure still runs.
    std::function<void(TSuperThread *sender)> onTerminate;
    std::function<void(TSuperThread *sender)> onStartCanClose;

    // Runs onThreadProcedure on a new worker thread (nothing without one).
    void Start();
    bool Running() const { return m_running.load(std::memory_order_acquire); }
    bool CloseRequested() const { return m_closeRequested.load(std::memory_order_acquire); }
    // Waits until the current procedure has ended (tests, shutdown).
    void Wait();

private:
    bool closeQuery();
    void run();

    QPointer<TRForm> m_owner;   // interface thread
    TRForm *m_ownerWindow;      // for the worker's close request
    std::atomic<bool> m_ownerGone{false};
    bool m_useCanClose = false;
    bool m_closeQueryInstalled = false;
    std::function<bool()> m_savedCloseQuery;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_closeRequested{false};
    std::thread m_thread;
};
