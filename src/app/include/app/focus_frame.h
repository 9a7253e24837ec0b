// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A ring drawn just outside a control while the focus is anywhere inside it,
// for controls that show no focus of their own (the browser view before its
// first page). It covers nothing of the control, takes no mouse input and is
// hidden while the focus is elsewhere, so the window looks as before then.
#pragma once

#include <QPointer>
#include <QWidget>

namespace pelmik
{

class FocusFrame : public QWidget
{
    Q_OBJECT
public:
    // The ring's width in pixels, outside the target's edges.
    static constexpr int Width = 2;

    // Becomes the target's sibling and follows its geometry.
    explicit FocusFrame(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void focusMoved(QWidget *now);

    QPointer<QWidget> m_target;
};

} // namespace pelmik
