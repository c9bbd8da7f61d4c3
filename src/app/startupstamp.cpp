#include "startupstamp.h"

#include "ftavrel.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

// Notes the moments of one start-up and writes them once the tree shows.
class TStartupWatch : public QObject
{
public:
    TStartupWatch(TFTavrel &window, const QElapsedTimer &sinceMain)
        : QObject(&window), m_sinceMain(sinceMain), m_shown(sinceMain.elapsed())
    {
        window.StartupTimer()->installEventFilter(this);
        connect(&window, &TFTavrel::RootLevelRead, this, &TStartupWatch::rootLevelRead);
    }

protected:
    // The start-up timer's own event, before it runs the session start.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer && m_timer < 0)
            m_timer = m_sinceMain.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    void rootLevelRead()
    {
        if (m_read)
            return;
        m_read = true;
        // The rows are in the model; the view paints them with the events
        // already queued, before a timer of 0 fires.
        QTimer::singleShot(0, this, [this] {
            std::fprintf(stderr, "tavrel-startup: window %lld ms, timer %lld ms, tree %lld ms\n",
                         static_cast<long long>(m_shown), static_cast<long long>(m_timer),
                         static_cast<long long>(m_sinceMain.elapsed()));
            std::fflush(stderr);
            deleteLater();
        });
    }

    const QElapsedTimer &m_sinceMain;
    const qint64 m_shown;
    qint64 m_timer = -1;
    bool m_read = false;
};

} // namespace

void WatchStartupIfAsked(TFTavrel &window, const QElapsedTimer &sinceMain)
{
    if (qEnvironmentVariableIsSet("TAVREL_STARTUP_STAMP"))
        new TStartupWatch(window, sinceMain); // the window's child; deletes itself with the line written
}
