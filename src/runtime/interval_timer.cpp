// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "runtime/interval_timer.h"

#include <limits>

namespace pelmik
{

IntervalTimer::IntervalTimer(QObject *parent) : QObject(parent)
{
    // A coarse timer may fire up to 5 % early or late, which would bring two
    // requests closer than the delay the user set.
    m_timer.setTimerType(Qt::PreciseTimer);
    // Each countdown is armed by hand when a tick begins: that one countdown
    // then serves both the periodic ticks and a longer hold-off before them.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IntervalTimer::fire);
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

void IntervalTimer::holdOff(quint32 ms)
{
    if (m_timer.isActive())
        start(qMax(ms, m_interval));
}

void IntervalTimer::update()
{
    m_timer.stop();
    if (!m_enabled || m_interval == 0)
        return;
    start(m_interval);
}

void IntervalTimer::start(quint32 ms)
{
    // An unsigned count above INT_MAX is clamped, as the system timers do.
    m_timer.start(int(qMin<quint32>(ms, std::numeric_limits<int>::max())));
}

void IntervalTimer::fire()
{
    // The next countdown runs from the start of this tick, whatever the tick
    // does; a tick that changes the interval or restarts replaces it.
    start(m_interval);
    emit timeout();
}

} // namespace pelmik
