// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A periodic timer with the semantics the automatic run is written against,
// which differ from QTimer's defaults:
// - an interval of 0 gives no ticks at all (a QTimer at 0 fires continuously);
// - setting the interval while running restarts the countdown only when the
//   value differs, otherwise the running countdown goes on;
// - enabling an already enabled timer changes nothing;
// - restart() begins a fresh countdown with the current interval, so the next
//   tick comes one whole interval from now;
// - holdOff(ms) begins a fresh countdown of ms, or of the interval when that
//   is longer; the ticks after it come at the interval again;
// - each countdown starts when the previous tick begins and keeps to the
//   millisecond, so two ticks are never closer than the interval.
#pragma once

#include <QObject>
#include <QTimer>

namespace pelmik
{

class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    quint32 interval() const { return m_interval; }
    void setInterval(quint32 ms);
    // A fresh countdown with the current interval; nothing if not ticking.
    void restart();
    // A fresh countdown of at least ms; nothing if not ticking. The interval
    // stays as it is.
    void holdOff(quint32 ms);

    // Whether a countdown is actually running (enabled and interval > 0).
    bool isTicking() const { return m_timer.isActive(); }
    // Milliseconds until the next tick; -1 when not ticking.
    int remainingTime() const { return m_timer.remainingTime(); }

signals:
    void timeout();

private:
    void update();
    void start(quint32 ms);
    void fire();

    QTimer m_timer;
    bool m_enabled = false;
    quint32 m_interval = 1000;
};

} // namespace pelmik
