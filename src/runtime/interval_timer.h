// A periodic timer with the semantics the automatic run is written against,
// which differ from QTimer's defaults:
// - an interval of 0 gives no ticks at all (a QTimer at 0 fires continuously);
// - setting the interval while running restarts the countdown only when the
//   value differs, otherwise the running countdown goes on;
// - enabling an already enabled timer changes nothing.
#pragma once

#include <QObject>
#include <QTimer>

class IntervalTimer : public QObject
{
    Q_OBJECT
public:
    explicit IntervalTimer(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    quint32 interval() const { return m_interval; }
    void setInterval(quint32 ms);

    // Whether a countdown is actually running (enabled and interval > 0).
    bool isTicking() const { return m_timer.isActive(); }

signals:
    void timeout();

private:
    void update();

    QTimer m_timer;
    bool m_enabled = false;
    quint32 m_interval = 1000;
};
