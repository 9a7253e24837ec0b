#include "interval_timer.h"

#include <limits>

IntervalTimer::IntervalTimer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::timeout);
}

void IntervalTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void IntervalTimer::setInterval(quint32 ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    update();
}

void IntervalTimer::restart()
{
    if (m_timer.isActive())
        update();
}

void IntervalTimer::update()
{
    m_timer.stop();
    if (!m_enabled || m_interval == 0)
        return;
    // An unsigned count above INT_MAX is clamped, as the system timers do.
    const quint32 clamped = qMin<quint32>(m_interval, std::numeric_limits<int>::max());
    m_timer.start(int(clamped));
}
