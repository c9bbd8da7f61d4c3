/*
 * Supplies the ODBC layer with two message box callbacks, which do nothing without an application
 * object and otherwise run the box on its thread.
 */
#include "odbcmessageboxes.h"

#include "connectionpool.h"
#include "odbcstatement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace {

bool onGuiThread()
{
    return QThread::currentThread() == qApp->thread();
}

bool askRetry()
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), kLostConnectionText,
                    QMessageBox::Retry | QMessageBox::Ignore);
    box.setDefaultButton(QMessageBox::Retry);
    // The text names the buttons by these words, in every language.
    box.button(QMessageBox::Retry)->setText(QStringLiteral("Retry"));
    box.button(QMessageBox::Ignore)->setText(QStringLiteral("Ignore"));
    return box.exec() == QMessageBox::Retry;
}

bool lostConnectionPrompt()
{
    // With no application there is no box, and the answer equals Ignore.
    if (!qApp)
        return false;
    if (onGuiThread())
        return askRetry();
    // The blocking call keeps this variable alive while the lambda writes to it; on the
    // application's own thread it would deadlock, hence the check above.
    bool retry = false;
    QMetaObject::invokeMethod(qApp, [&retry] { retry = askRetry(); }, Qt::BlockingQueuedConnection);
    return retry;
}

void poolMessageBox(const QString &caption, const QString &text)
{
    if (!qApp)
        return;
    // Captured by copy, because the queued call may run after the caller's strings are gone.
    const auto show = [caption, text] { QMessageBox::critical(nullptr, caption, text); };
    if (onGuiThread())
        show();
    else
        QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

} // namespace

void InstallODBCMessageBoxes()
{
    SetLostConnectionPrompt(lostConnectionPrompt);
    SetPoolMessageBox(poolMessageBox);
}
