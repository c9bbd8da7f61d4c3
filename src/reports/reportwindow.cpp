/*
 * Runs a report's walk on a worker thread and brings its outcome back to the interface thread.
 * StartWalk takes the walk from the derived window, resets the shared state and starts the worker;
 * the worker's procedure turns a result or an exception into a function and a message, and queues
 * finished(), which unlocks the window and applies them. While a walk runs, the two threads share
 * the atomic stop flag and unit count; the walk itself and the connection stay unchanged until it
 * has ended.
 */
#include "reportwindow.h"

#include "app/superthread.h"

#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/odbcerror.h"
#include "db/odbcexptinfoform.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

const QString kStopped = QStringLiteral("Подсчёт остановлен: результат не полон и не показан.");

} // namespace

// Returns a reference to one function shared by all report windows, so assigning to it replaces
// the box for every one of them.
std::function<void(QWidget *window, const std::exception &error)> &TReportWindow::ErrorBox()
{
    static std::function<void(QWidget *, const std::exception &)> box = [](QWidget *window, const std::exception &error) {
        // Database errors get the dialog with details, where the second cast gives null for an
        // error that carries none. Other errors get a plain box: a walk error has its text as a
        // QString, anything else is read as UTF-8 from what().
        if (const auto *odbc = dynamic_cast<const EODBCException *>(&error)) {
            ShowODBCInfo(QString(), odbc->message(), dynamic_cast<const EODBCInfo *>(odbc), ibOK | ibDetails, ikError,
                         window);
            return;
        }
        const auto *walk = dynamic_cast<const EWalkError *>(&error);
        QMessageBox::critical(window, window->windowTitle(),
                              walk ? walk->message() : QString::fromUtf8(error.what()));
    };
    return box;
}

TReportWindow::TReportWindow(QWidget *parent) : TRForm(parent), m_worker(new TSuperThread(this))
{
    // The caller's node may be gone by the initialisation.
    if (NodeValue())
        m_openedFor = NodeValue()->Item;
    auto *layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar;
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->setMenuBar(m_toolBar);
    m_start = m_toolBar->addAction(QStringLiteral("Посчитать кол-во вхождений"));
    m_start->setObjectName(QStringLiteral("DoSearchT"));
    m_start->setToolTip(QStringLiteral("Посчитать кол-во вхождений"));
    m_toolBar->addSeparator();
    m_stopAction = m_toolBar->addAction(QStringLiteral("Стоп"));
    m_stopAction->setObjectName(QStringLiteral("StopSearch"));
    m_stopAction->setEnabled(false);
    m_toolBar->addSeparator();
    m_exit = new QAction(QStringLiteral("Выход"), this);
    m_exit->setObjectName(QStringLiteral("cardExit"));
    m_toolBar->addAction(m_exit);

    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);
    m_progressRow = new QWidget;
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_animation = new QProgressBar;
    m_animation->setRange(0, 0); // runs without an end
    m_animation->setTextVisible(false);
    m_animation->setMaximumWidth(160);
    m_progress = new QLabel;
    progressLayout->addWidget(m_animation);
    progressLayout->addWidget(m_progress, 1);
    m_animation->hide();
    m_progressTimer = new QTimer(this);
    // The count is polled ten times a second, so the walk need not send an event for each unit it
    // reads.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { m_progress->setText(ProgressText()); });

    connect(m_start, &QAction::triggered, this, &TReportWindow::StartWalk);
    connect(m_stopAction, &QAction::triggered, this, &TReportWindow::StopWalk);
    connect(m_exit, &QAction::triggered, this, &TRForm::CloseWindow);

    m_worker->setUseCanClose(true);
    // A close asked for during a walk stops it; the window closes when the
    // worker has ended.
    m_worker->onStartCanClose = [this](TSuperThread *) { m_stop.store(true, std::memory_order_release); };
    m_worker->onThreadProcedure = [this](TSuperThread *) {
        TApply apply;
        QString message;
        try {
            // This callback runs on the worker, so it touches no widget and only stores the
            // number. Relaxed order is enough, since no other data depends on the count.
            TWalkControl control{&m_stop, [this](int units) { m_unitsRead.store(units, std::memory_order_relaxed); }};
            if (BeforeWalk)
                BeforeWalk();
            apply = m_walk(*m_connection, control);
        } catch (const EWalkStopped &) {
            // The function stays empty here, so a stop shows its text in the progress line but
            // opens no error box.
            message = kStopped;
        } catch (const EWalkError &error) {
            message = error.message();
            // The caught exception dies with its handler, while the box opens later on the other
            // thread, so a shared copy travels with the function.
            auto copy = std::make_shared<EWalkError>(error);
            apply = [this, copy] { ShowError(*copy); };
        } catch (const EODBCInfo &error) {
            // Caught ahead of EODBCException, so that the copy keeps its full type and the error
            // box can still find the details by its cast.
            message = error.message();
            auto copy = std::make_shared<EODBCInfo>(error);
            apply = [this, copy] { ShowError(*copy); };
        } catch (const EODBCException &error) {
            message = error.message();
            auto copy = std::make_shared<EODBCException>(error);
            apply = [this, copy] { ShowError(*copy); };
        } catch (const std::exception &error) {
            // The concrete type is unknown here and copying the base would lose its text, so the
            // text is carried on in an EWalkError.
            message = QString::fromUtf8(error.what());
            auto copy = std::make_shared<EWalkError>(message);
            apply = [this, copy] { ShowError(*copy); };
        }
        // Widgets are the interface thread's: the result goes there, and is
        // dropped if the window is gone by then.
        QMetaObject::invokeMethod(this, [this, apply, message] { finished(apply, message); }, Qt::QueuedConnection);
    };

    // A virtual call from this constructor would not reach the derived class, so Initialise waits
    // until event() receives Msg::Initialize.
    PostInitialize(this);
}

TReportWindow::~TReportWindow()
{
    // The order matters: the flag makes a running walk end early, the worker goes next, and the
    // connection it was using is given back last.
    m_stop.store(true, std::memory_order_release);
    // The worker goes while this window is whole: it gives the close
    // question back to the window.
    delete m_worker;
    releaseConnection();
}

bool TReportWindow::event(QEvent *event)
{
    if (const TMessageEvent *message = AsMessage(event)) {
        // A window that already has its connection ignores a repeated message. Initialise is
        // called even if no connection was obtained, so derived windows must allow for a null
        // Connection(); StartWalk does nothing then.
        if (message->Msg() == Msg::Initialize && !m_connection) {
            m_connection = GetPooledConnection(cuDontUse);
            if (!m_connection)
                ShowError(EODBCFatalError(QStringLiteral("Нет соединения с базой данных")));
            Initialise();
        }
        return true;
    }
    return TRForm::event(event);
}

void TReportWindow::releaseConnection()
{
    if (m_connection)
        ReleaseConnection(m_connection);
    // Cleared so that a second call releases nothing and StartWalk refuses to run.
    m_connection = nullptr;
}

bool TReportWindow::Walking() const
{
    return m_walking;
}

QString TReportWindow::ProgressText() const
{
    return QStringLiteral("Прочитано узлов: %1").arg(m_unitsRead.load(std::memory_order_relaxed));
}

void TReportWindow::AddTool(QAction *action)
{
    // Both go in front of the exit command, so tools keep the order in which they were added, each
    // followed by a separator.
    m_toolBar->insertAction(m_exit, action);
    m_toolBar->insertSeparator(m_exit);
}

void TReportWindow::ShowError(const std::exception &error)
{
    ErrorBox()(this, error);
}

QTreeWidget *TReportWindow::NewResultList(const QStringList &titles, const QList<int> &widths, int centred)
{
    auto *list = new QTreeWidget;
    list->setObjectName(QStringLiteral("LV"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(titles);
    const QFontMetrics metrics(list->header()->font());
    // A missing width counts as 0, so the title decides: a title 70 pixels wide gets 86 even if 50
    // was asked for.
    for (int i = 0; i < titles.size(); ++i)
        list->setColumnWidth(i, qMax(widths.value(i), metrics.horizontalAdvance(titles[i]) + 16));
    list->headerItem()->setTextAlignment(centred, Qt::AlignCenter);
    return list;
}

void TReportWindow::StartWalk()
{
    if (m_walking || !m_connection)
        return;
    // The worker reads m_walk without a lock; replacing it is possible only because the check
    // above keeps out a second start during a walk.
    m_walk = PrepareWalk();
    if (!m_walk)
        return;
    // Must be cleared before the worker starts, or the stop of an earlier walk would end this one
    // too.
    m_stop.store(false, std::memory_order_release);
    m_unitsRead.store(0, std::memory_order_relaxed);
    m_lastMessage.clear();
    setWalking(true);
    WalkStarted();
    m_worker->Start();
}

void TReportWindow::StopWalk()
{
    // Only asks: the window stays locked until the walk has noticed the flag and finished() has
    // run.
    m_stop.store(true, std::memory_order_release);
}

void TReportWindow::WaitForWalk()
{
    // Events must be processed while waiting, because finished() arrives as a queued call on this
    // same thread and is what clears the flag.
    while (m_walking)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void TReportWindow::finished(const TApply &apply, const QString &message)
{
    m_worker->Wait(); // the worker has handed over its result and ends
    m_lastMessage = message;
    setWalking(false);
    // Replaces the text of the last timer tick, so a complete walk ends on its final count.
    m_progress->setText(message.isEmpty() ? ProgressText() : message);
    WalkEnded();
    // A window closed during the walk closes now: nothing more to show.
    if (apply && !m_worker->CloseRequested())
        apply();
}

void TReportWindow::setWalking(bool walking)
{
    m_walking = walking;
    m_start->setEnabled(!walking);
    m_stopAction->setEnabled(walking);
    // After a walk everything locked is enabled again, whatever its state was before. WalkStarted
    // and WalkEnded run after this, so a window can set its own states there.
    for (QWidget *widget : m_locked)
        widget->setEnabled(!walking);
    for (QAction *action : m_lockedActions)
        action->setEnabled(!walking);
    m_animation->setVisible(walking);
    if (walking) {
        m_progress->setText(ProgressText());
        m_progressTimer->start();
    } else {
        m_progressTimer->stop();
    }
}
