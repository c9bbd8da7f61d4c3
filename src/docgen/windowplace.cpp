/*
 * Finds the MDI area or modal owner for a window from the run's settings, and ties a child window
 * to its MDI frame.
 */
#include "windowplace.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

QMdiArea *DocMdiArea(const TDocSettings &settings)
{
    if (!settings.MdiType)
        return nullptr;
    QObject *mainWindow = settings.MainWindow;
    if (auto *w = qobject_cast<QMainWindow *>(mainWindow))
        if (auto *area = qobject_cast<QMdiArea *>(w->centralWidget()))
            return area;
    return mainWindow ? mainWindow->findChild<QMdiArea *>() : nullptr;
}

QWidget *DocModalOwner(const TDocSettings &settings)
{
    QWidget *owner = qobject_cast<QWidget *>(settings.MainWindow);
    return owner ? owner : QApplication::activeWindow();
}

void ShowDocMdiChild(QMdiArea *area, QWidget *window)
{
    QMdiSubWindow *sub = area->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // If the content is destroyed first, its frame closes and is then deleted; sub as context ends
    // the connection when the frame goes first.
    QObject::connect(window, &QObject::destroyed, sub, [sub] { sub->close(); });
    sub->show();
}
