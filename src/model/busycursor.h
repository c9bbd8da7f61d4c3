#pragma once

#include <functional>

// The busy mouse cursor of the short query routines. The window layer
// installs a hook that shows (true) and restores (false) the cursor; the
// model itself knows no widgets. The hook runs only on the interface thread.
using TBusyCursorHook = std::function<void(bool busy)>;
void SetBusyCursorHook(TBusyCursorHook hook);

// Shows the busy cursor for its lifetime.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    bool m_shown = false;
};
