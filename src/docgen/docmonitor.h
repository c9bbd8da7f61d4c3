#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Whoever watches a run of the generator: the preview or editor window,
// the command line, a test. The generator's logic talks to it instead of
// showing anything itself. Every member has a quiet default.
class TDocMonitor
{
public:
    virtual ~TDocMonitor() = default;
    virtual void progressShow(const QString &caption, int steps);
    virtual void progressStep(int position);
    virtual void progressHide();
    // A question with the buttons Yes and No; true for Yes.
    virtual bool confirm(const QString &caption, const QString &question);
    // A message that does not end the run.
    virtual void warning(const QString &caption, const QString &text);
    // Lets pending window messages run (a close request among them).
    virtual void processEvents();
};

// A progress bar that the monitor hears about at most every 50 ms, so that
// long selections do not repaint once per row. step() returns false once
// the stop flag is set.
class TProgress
{
public:
    TProgress(TDocMonitor *monitor, const bool *stop, const QString &caption, int steps);
    ~TProgress();
    TProgress(const TProgress &) = delete;
    TProgress &operator=(const TProgress &) = delete;

    bool step(int position);

private:
    TDocMonitor *m_monitor;
    const bool *m_stop;
    QElapsedTimer m_timer;
};

// Names of variables and fields that a template asks for and that do not
// exist, each reported once per run; the window turns them into one message.
class TMissingNames
{
public:
    // Called for each new name.
    std::function<void(const QString &name)> OnMissing;

    void report(const QString &name);
    const QStringList &names() const { return m_names; }
    void clear();
    // "Не найдено поле "<name>" !" for each name, one per line.
    QString message() const;
    static QString messageFor(const QString &name);

private:
    QSet<QString> m_seen;
    QStringList m_names;
};
