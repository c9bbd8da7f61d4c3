/*
 * The fixture runs card windows inside a real main window and collects what they report and which
 * notifications they send. SetUp installs recording handlers before the session starts, and
 * TearDown removes them after the child windows are closed. The modal helpers share one pattern: a
 * 20 ms timer starts, then the action runs and blocks in the dialog's own event loop, where the
 * timer still ticks and answers the dialog. TMessageLog turns messages into short text entries
 * that tests can compare.
 */
#include "cardstest.h"

#include "cards/conflictdialog.h"

#include "cards/cardregistration.h"
#include "cards/cardwidgets.h"

#include "app/windowregistry.h"
#include "model/windowmessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QPushButton>
#include <QTimer>

#include <memory>

void CardsTest::SetUp()
{
    MainWindowTest::SetUp();
    // The base SetUp can skip or fail fatally and still return here, so this check keeps the rest
    // from running without a window.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The receiver list may already exist. The flag records that this fixture made it, so TearDown
    // frees only a list it created.
    if (!ExtraReceiversExist()) {
        CreateExtraReceivers();
        m_ownReceivers = true;
    }
    AddExtraReceiver(&m_log);
    RegisterCardWindows();
    SetCardErrorReporter([this](QWidget *, const QString &text) { m_reported.append(text); });
    SetFileOpener([this](const QString &path) { m_reported.append("open " + path); });
    startSession();
}

void CardsTest::TearDown()
{
    // Cards left with unwritten changes close without asking.
    SetCardQuestion([](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons) {
        return QMessageBox::Discard;
    });
    // The window is null when SetUp stopped early, for example on a skipped test.
    if (m_window && m_window->ChildArea())
        m_window->ChildArea()->closeAllSubWindows();
    QApplication::processEvents();
    SetCardQuestion({});
    SetCardErrorReporter({});
    SetFileOpener({});
    SetFileChooser({});
    // The log is a member of the fixture, so it leaves the list before it is destroyed, and before
    // the list itself may be freed.
    RemoveExtraReceiver(&m_log);
    if (m_ownReceivers)
        FreeExtraReceivers();
    MainWindowTest::TearDown();
}

QList<TRForm *> CardsTest::childForms() const
{
    QList<TRForm *> forms;
    for (QMdiSubWindow *frame : m_window->ChildArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto *form = qobject_cast<TRForm *>(frame->widget()))
            forms.append(form);
    return forms;
}

// Compares the child windows before and after the call, so a form that was already open and is
// merely shown again gives null.
TRForm *CardsTest::openWindow(const QString &alias, const TFormParams *params, const TTreeNodeValue *node)
{
    const QList<TRForm *> before = childForms();
    OpenTavrelForm(alias, params, node, {}, m_window.get());
    for (TRForm *form : childForms())
        if (!before.contains(form))
            return form;
    return nullptr;
}

// The action must run an event loop, as a modal box does, or the timer never fires. The box is
// looked for among all visible top-level widgets, not just the active modal one.
QString CardsTest::answerBox(QMessageBox::StandardButton button, const std::function<void()> &act)
{
    auto text = std::make_shared<QString>();
    // The timer lives as long as this call; the handler must not own it
    // (a timer holding its own last reference is never freed).
    QTimer ticker;
    QTimer *timer = &ticker;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [text, button, timer] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                *text = box->windowTitle() + " | " + box->text();
                timer->stop();
                // A box without the wanted button is rejected, so the action can still return.
                box->button(button) ? box->button(button)->click() : box->reject();
                return;
            }
        }
    });
    timer->start();
    act();
    timer->stop();
    return *text;
}

// The timer stops before `handle` runs, so dialogs opened from inside it are not handed over a
// second time. If no modal window appears, `handle` is never called and its checks do not run, so
// tests also check a result afterwards.
void CardsTest::withModal(const std::function<void()> &act, const std::function<void(QWidget *dialog)> &handle,
                          const std::function<bool(QWidget *dialog)> &ready)
{
    QTimer ticker;
    QTimer *timer = &ticker;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [handle, ready, timer] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && (!ready || ready(modal))) {
            timer->stop();
            handle(modal);
        }
    });
    timer->start();
    act();
    timer->stop();
}

QString CardsTest::answerConflict(const QString &button, const std::function<void()> &act)
{
    QString shown;
    withModal(
        act,
        [&](QWidget *dialog) {
            // The static cast relies on the readiness test below, which lets nothing but a
            // TConflictDialog through.
            auto *conflict = static_cast<TConflictDialog *>(dialog);
            shown = conflict->windowTitle() + u'\n' + conflict->Headline->text();
            if (!conflict->Details->text().isEmpty())
                shown += u'\n' + conflict->Details->text();
            if (auto *answer = conflict->findChild<QPushButton *>(button))
                answer->click();
            else
                conflict->reject();
        },
        // Inside a modal list the list is the active modal window until the dialog shows.
        [](QWidget *dialog) { return qobject_cast<TConflictDialog *>(dialog) != nullptr; });
    return shown;
}

// The counter goes up on each tick that finds a modal window, not once per dialog, so `handle`
// must close its dialog before returning. With `expected` 1, a dialog left open is handled on one
// tick, then rejected and listed as unexpected on the next.
QStringList CardsTest::withModalWatch(int expected, const std::function<void()> &act,
                                      const std::function<void(QWidget *dialog)> &handle)
{
    QStringList unexpected;
    int seen = 0;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (seen++ < expected) {
            handle(modal);
            return;
        }
        unexpected.append(modal->windowTitle());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    ticker.start();
    act();
    ticker.stop();
    return unexpected;
}

bool TMessageLog::event(QEvent *event)
{
    const TMessageEvent *message = AsMessage(event);
    if (!message)
        return QObject::event(event);
    // Four hex digits, zero-padded and in lower case. The filter in only() compares exactly these
    // first four characters.
    QString entry = QStringLiteral("%1").arg(message->Msg(), 4, 16, QLatin1Char('0'));
    if (message->Msg() == Msg::PathChanged) {
        // For a path message the parameter is a pointer to the list, and 0 stands for no path, so
        // it is tested before being dereferenced.
        if (message->LParam() == 0)
            entry += QStringLiteral(" 0");
        else
            for (const TPathEntry &e : *ParamPointer<TPathList>(message->LParam()))
                entry += QStringLiteral(" %1:%2").arg(e.first).arg(e.second);
    } else if (message->Msg() != Msg::Initialize) {
        entry += u' ' + QString::number(message->LParam());
    }
    entries.append(entry);
    return true;
}

QStringList TMessageLog::only(const QStringList &numbers) const
{
    QStringList out;
    for (const QString &entry : entries)
        if (numbers.contains(entry.left(4)))
            out.append(entry);
    return out;
}
