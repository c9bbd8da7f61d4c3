#pragma once

#include "connectionpool_p.h"

#include <atomic>
#include <memory>
#include <thread>

// The worker that opens one pool connection on a thread of its own: it
// makes a connection from a copy of the shared parameters, connects it and
// publishes it in its description. A driver error leaves the description
// connecting and without connection; any other failure is shown under the
// caption "[TFormConnThread.Execute]".
class TFormConnThread
{
public:
    TFormConnThread(const TConnParams &params, TODBCEnvironment *environment,
                    std::shared_ptr<TConnDescription> description);
    // Asks the worker to stop and waits for it.
    ~TFormConnThread();
    TFormConnThread(const TFormConnThread &) = delete;
    TFormConnThread &operator=(const TFormConnThread &) = delete;

    // Throws std::system_error when the thread cannot be started.
    void Start(const TPoolThreadStarter &starter);
    // The worker connects only when it has not been asked to stop first.
    void Terminate() { m_terminated.store(true); }
    void WaitFor();
    // True once the body has ended (waiting then returns at once).
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }

private:
    void Execute();

    const TConnParams m_params;
    TODBCEnvironment *const m_environment;
    const std::shared_ptr<TConnDescription> m_description;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
