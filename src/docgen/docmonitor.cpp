/*
 * Limits how often progress is passed on and gathers missing names without repeats. The monitor's
 * default members do nothing, and its confirm answers Yes, so an unattended run goes on. TProgress
 * shows the bar when built and hides it when destroyed, also when an exception unwinds the run.
 */
#include "docmonitor.h"

void TDocMonitor::progressShow(const QString &, int) {}
void TDocMonitor::progressStep(int) {}
void TDocMonitor::progressHide() {}
bool TDocMonitor::confirm(const QString &, const QString &)
{
    return true;
}
void TDocMonitor::warning(const QString &, const QString &) {}
void TDocMonitor::processEvents() {}

namespace {
constexpr qint64 kProgressIntervalMs = 50;
}

TProgress::TProgress(TDocMonitor *monitor, const bool *stop, const QString &caption, int steps)
    : m_monitor(monitor)
    , m_stop(stop)
{
    if (m_monitor)
        m_monitor->progressShow(caption, steps);
    m_timer.start();
}

TProgress::~TProgress()
{
    if (m_monitor)
        m_monitor->progressHide();
}

bool TProgress::step(int position)
{
    if (m_monitor && m_timer.elapsed() >= kProgressIntervalMs) {
        m_timer.restart();
        m_monitor->progressStep(position);
        m_monitor->processEvents();
    }
    // Read after processEvents, so a stop requested by an event handled there takes effect in this
    // same step.
    return !(m_stop && *m_stop);
}

void TMissingNames::report(const QString &name)
{
    // The set answers the lookup, while the list keeps the order in which names first came up.
    if (m_seen.contains(name))
        return;
    m_seen.insert(name);
    m_names << name;
    if (OnMissing)
        OnMissing(name);
}

void TMissingNames::clear()
{
    m_seen.clear();
    m_names.clear();
}

QString TMissingNames::messageFor(const QString &name)
{
    return QStringLiteral("Не найдено поле \"%1\" !").arg(name);
}

QString TMissingNames::message() const
{
    QStringList lines;
    for (const QString &n : m_names)
        lines << messageFor(n);
    return lines.join(QLatin1Char('\n'));
}
