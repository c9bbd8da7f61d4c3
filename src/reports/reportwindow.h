#pragma once

#include "walkerror.h"

#include "app/rform.h"

#include "model/izd.h"

#include <QList>

#include <atomic>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QVBoxLayout;
class TODBCConnection;
class TSuperThread;

// The frame of the report windows: a pooled connection taken when the
// window initialises and given back when it closes, a walk on a worker
// thread with a stop flag and a progress line ("Прочитано узлов: N") beside
// a running animation, and the rules of a walk's life:
//
// - the walk is made on the interface thread from the values the window
//   shows at the start (PrepareWalk) and runs on the worker with the
//   window's connection; its result is applied on the interface thread;
// - while it runs, the start command and every widget given to LockDuringWalk
//   are disabled; "Стоп" sets the stop flag, and a stopped walk says so and
//   shows no result;
// - an error ends the walk with one message and no result;
// - closing the window during a walk stops the walk, and the window closes
//   when the worker has ended; the connection goes back to the pool only
//   after the worker has been joined.
class TReportWindow : public TRForm
{
    Q_OBJECT
public:
    explicit TReportWindow(QWidget *parent = nullptr);
    ~TReportWindow() override;

    bool Walking() const;
    // Waits until a running walk has ended and its result is applied (tests).
    void WaitForWalk();
    // Starts the walk as the start command does.
    void StartWalk();
    void StopWalk();
    QAction *StartAction() const { return m_start; }
    QAction *StopAction() const { return m_stopAction; }
    // The last walk's outcome: empty after a complete walk, else the
    // message shown ("Подсчёт остановлен." or the error).
    const QString &LastMessage() const { return m_lastMessage; }
    QString ProgressText() const;

    // Runs on the worker thread just before each walk (tests hold a walk
    // there).
    std::function<void()> BeforeWalk;

    // Shows an error of the database or of a walk in a message box;
    // replaceable by tests.
    static std::function<void(QWidget *window, const std::exception &error)> &ErrorBox();

protected:
    // What the worker runs: the walk with the window's connection and the
    // walk control, returning what the interface thread then does with its
    // result. An empty function starts nothing.
    using TApply = std::function<void()>;
    using TWalk = std::function<TApply(TODBCConnection &connection, const TWalkControl &control)>;
    virtual TWalk PrepareWalk() = 0;
    // On initialisation, once the connection is there.
    virtual void Initialise() = 0;
    // Before a walk and after it (a result being shown or not).
    virtual void WalkStarted() {}
    virtual void WalkEnded() {}

    TODBCConnection *Connection() const { return m_connection; }
    // The tree node the window was opened for (a copy taken at its
    // creation), or null.
    const TIzdNode *OpenedFor() const { return m_openedFor ? &*m_openedFor : nullptr; }
    // A tool-bar button after the start and stop commands.
    void AddTool(QAction *action);
    void LockDuringWalk(const QList<QWidget *> &widgets) { m_locked += widgets; }
    void LockDuringWalk(QAction *action) { m_lockedActions.append(action); }
    // The area below the tool bar for the window's own widgets.
    QVBoxLayout *Body() const { return m_body; }
    // The progress line and animation, placed by the window.
    QWidget *ProgressRow() const { return m_progressRow; }
    void ShowError(const std::exception &error);
    // A result list in report style: the columns with their widths, each at
    // least as wide as its title, the `centred` column's texts centred.
    static QTreeWidget *NewResultList(const QStringList &titles, const QList<int> &widths, int centred);

    bool event(QEvent *event) override;

private:
    void finished(const TApply &apply, const QString &message);
    void setWalking(bool walking);
    void releaseConnection();

    TODBCConnection *m_connection = nullptr;
    std::optional<TIzdNode> m_openedFor;
    TSuperThread *m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_unitsRead{0};
    bool m_walking = false; // interface thread: from the start until the result is applied
    TWalk m_walk;
    QString m_lastMessage;
    QToolBar *m_toolBar;
    QAction *m_start;
    QAction *m_stopAction;
    QAction *m_exit;
    QVBoxLayout *m_body;
    QWidget *m_progressRow;
    QProgressBar *m_animation;
    QLabel *m_progress;
    QTimer *m_progressTimer;
    QList<QWidget *> m_locked;
    QList<QAction *> m_lockedActions;
};
