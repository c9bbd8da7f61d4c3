#include "cardstest.h"

#include "cards/cardregistration.h"
#include "cards/cardwidgets.h"

#include "app/windowregistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <memory>

void CardsTest::SetUp()
{
    MainWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    RegisterCardWindows();
    SetCardErrorReporter([this](QWidget *, const QString &text) { m_reported.append(text); });
    SetFileOpener([this](const QString &path) { m_reported.append("open " + path); });
    startSession();
}

void CardsTest::TearDown()
{
    if (m_window && m_window->ChildArea())
        m_window->ChildArea()->closeAllSubWindows();
    QApplication::processEvents();
    SetCardErrorReporter({});
    SetFileOpener({});
    SetFileChooser({});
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

TRForm *CardsTest::openWindow(const QString &alias, const TFormParams *params, TIzdNode *node)
{
    const QList<TRForm *> before = childForms();
    OpenTavrelForm(alias, params, node, {}, m_window.get());
    for (TRForm *form : childForms())
        if (!before.contains(form))
            return form;
    return nullptr;
}

QString CardsTest::answerBox(QMessageBox::StandardButton button, const std::function<void()> &act)
{
    auto text = std::make_shared<QString>();
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, [text, button, timer] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                *text = box->windowTitle() + " | " + box->text();
                timer->stop();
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

void CardsTest::withModal(const std::function<void()> &act, const std::function<void(QWidget *dialog)> &handle)
{
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, [handle, timer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            handle(modal);
        }
    });
    timer->start();
    act();
    timer->stop();
}
