// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/focus_frame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace pelmik
{

// Wraps a masked sibling around the target: focus changes show or hide it, the event filter keeps
// its geometry, and painting fills what the mask leaves. follow() runs here because the filter
// reports only later moves and resizes. It starts hidden until the next focus change.
FocusFrame::FocusFrame(QWidget *target) : QWidget(target->parentWidget()), m_target(target)
{
    setObjectName(target->objectName() + QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A ring, not a cover: the target shows through whatever it is made of.
    follow();
    hide();
    target->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusMoved(now); });
}

void FocusFrame::follow()
{
    // A target at (10, 10) of 100 x 50 gives a frame at (8, 8) of 104 x 54, with the inner 100 x
    // 50 cut out of its mask.
    const QRect outer = m_target->geometry().adjusted(-Width, -Width, Width, Width);
    setGeometry(outer);
    const QRect local(QPoint(0, 0), outer.size());
    setMask(QRegion(local).subtracted(QRegion(local.adjusted(Width, Width, -Width, -Width))));
}

void FocusFrame::focusMoved(QWidget *now)
{
    // A null now, when no widget has the focus, hides the ring too.
    const bool inside = m_target && now && (now == m_target || m_target->isAncestorOf(now));
    setVisible(inside);
    if (inside)
        raise();
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        follow();
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}

} // namespace pelmik
