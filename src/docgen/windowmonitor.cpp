/*
 * Shows a run's questions and warnings in modal boxes over the window a subclass supplies, and
 * lets pending application events through on request.
 */
#include "windowmonitor.h"

#include <QApplication>
#include <QMessageBox>

bool TWindowDocMonitor::confirm(const QString &caption, const QString &question)
{
    // Any answer but Yes counts as a refusal.
    return QMessageBox::question(monitorWindow(), caption, question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TWindowDocMonitor::warning(const QString &caption, const QString &text)
{
    QMessageBox::warning(monitorWindow(), caption, text);
}

void TWindowDocMonitor::processEvents()
{
    QApplication::processEvents();
}
