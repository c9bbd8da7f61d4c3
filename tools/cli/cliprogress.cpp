#include "cliprogress.h"

#include <QString>

#include <cstdio>

#include <unistd.h>

namespace {

constexpr qint64 kIntervalMs = 100;

} // namespace

TCliProgress::TCliProgress() : m_onTerminal(::isatty(STDERR_FILENO) == 1)
{
    if (m_onTerminal)
        m_control.Progress = [this](int unitsRead) { show(unitsRead); };
}

TCliProgress::~TCliProgress()
{
    if (m_lineShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void TCliProgress::show(int unitsRead)
{
    // The first report at once, so that even a short walk on a slow server
    // shows that it is working; the next ones no more often than the interval.
    if (m_lineShown && m_shown.elapsed() < kIntervalMs)
        return;
    m_shown.start();
    m_lineShown = true;
    std::fprintf(stderr, "\r%s", QStringLiteral("Прочитано узлов: %1").arg(unitsRead).toUtf8().constData());
    std::fflush(stderr);
}
