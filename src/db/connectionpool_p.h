#pragma once

// Internals of the connection pool shared by the pool and its workers, and
// the seam through which tests start the workers.

#include "connectionpool.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TFormConnThread;

// One entry of the pool. The worker publishes its result by writing the
// connection and then the state with release ordering; the pool reads the
// state with acquire ordering. Everything else is guarded by the pool lock.
struct TConnDescription
{
    explicit TConnDescription(TODBCCursorLibraryUsage k);
    ~TConnDescription();
    TConnDescription(const TConnDescription &) = delete;
    TConnDescription &operator=(const TConnDescription &) = delete;

    std::atomic<int> state{csConnecting};
    std::atomic<TODBCConnection *> connection{nullptr};
    const TODBCCursorLibraryUsage key;
    std::unique_ptr<TFormConnThread> worker;
};

// Starts a thread that runs `body`; throws std::system_error when it cannot.
using TPoolThreadStarter = std::function<std::thread(std::function<void()> body)>;
// Replaces how the pool starts its workers (tests hold a worker back or
// make starting fail); an empty starter restores std::thread.
void SetPoolThreadStarter(TPoolThreadStarter starter);

// Shows a pool message through the installed box (or the debug output).
void ShowPoolMessage(const QString &caption, const QString &text);
