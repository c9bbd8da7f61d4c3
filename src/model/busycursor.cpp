/*
 * Brackets a scope with two calls to one process-wide hook, true from the constructor and false
 * from the destructor.
 */
#include "busycursor.h"

#include <QCoreApplication>
#include <QThread>

namespace {

TBusyCursorHook &hookSlot()
{
    static TBusyCursorHook hook;
    return hook;
}

bool onInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void SetBusyCursorHook(TBusyCursorHook hook)
{
    hookSlot() = std::move(hook);
}

TBusyCursor::TBusyCursor()
{
    if (hookSlot() && onInterfaceThread()) {
        hookSlot()(true);
        m_shown = true;
    }
}

TBusyCursor::~TBusyCursor()
{
    // The flag pairs this call with an earlier true, so a guard that showed nothing restores
    // nothing.
    if (m_shown && hookSlot())
        hookSlot()(false);
}
