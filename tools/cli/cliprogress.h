#pragma once

#include "reports/walkerror.h"

#include <QElapsedTimer>

// The progress of a long walk on standard error, only while standard error
// is a terminal: one line "Прочитано узлов: N" rewritten in place at most ten
// times a second and wiped when the walk is over. Where standard error is a
// file or a pipe (a script), it carries nothing but the one line of a
// failure.
class TCliProgress
{
public:
    TCliProgress();
    ~TCliProgress();
    TCliProgress(const TCliProgress &) = delete;
    TCliProgress &operator=(const TCliProgress &) = delete;

    // The walk's control: with a progress report on a terminal, else none.
    const TWalkControl &control() const { return m_control; }

private:
    void show(int unitsRead);

    TWalkControl m_control;
    QElapsedTimer m_shown;
    bool m_onTerminal = false;
    bool m_lineShown = false;
};
