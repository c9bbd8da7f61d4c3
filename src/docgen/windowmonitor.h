#pragma once

#include "docmonitor.h"

class QWidget;

// The questions and messages of a run asked in message boxes over the
// window that watches it, and its pending messages let through: what the
// preview and the editor share of watching a run.
class TWindowDocMonitor : public TDocMonitor
{
public:
    bool confirm(const QString &caption, const QString &question) override;
    void warning(const QString &caption, const QString &text) override;
    void processEvents() override;

protected:
    // The window the boxes stand over.
    virtual QWidget *monitorWindow() = 0;
};
