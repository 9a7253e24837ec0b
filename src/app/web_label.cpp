// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/web_label.h"

#include "app/web_label_accessible.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pelmik
{

namespace
{

constexpr int captionFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

TVrWebLabel::TVrWebLabel(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Without a background of its own whatever lies under the label shows through
    // when Transparent is on; otherwise paintEvent fills every pixel itself.
    setAutoFillBackground(false);
    WebLabelAccessible::install();
}

void TVrWebLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TVrWebLabel::setFontEnter(const LabelFont &font)
{
    m_fontEnter = font;
    update();
}

void TVrWebLabel::setFontLeave(const LabelFont &font)
{
    m_fontLeave = font;
    update();
}

void TVrWebLabel::setColorEnter(const QColor &color)
{
    m_colorEnter = color;
    update();
}

void TVrWebLabel::setColorLeave(const QColor &color)
{
    m_colorLeave = color;
    update();
}

void TVrWebLabel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void TVrWebLabel::setTextOutline(const Outline &outline)
{
    m_outline = outline;
    update();
}

TVrWebLabel::LabelFont TVrWebLabel::currentFont() const
{
    return showsEnterLook() ? m_fontEnter : m_fontLeave;
}

QColor TVrWebLabel::currentColor() const
{
    return showsEnterLook() ? m_colorEnter : m_colorLeave;
}

void TVrWebLabel::setMouseOver(bool over)
{
    if (m_mouseOver == over)
        return;
    m_mouseOver = over;
    update();
}

void TVrWebLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), currentColor());

    const LabelFont look = currentFont();
    painter.setFont(look.font);
    if (m_outline.visible && m_outline.width > 0) {
        // The caption stamped in the outline colour all around its place, then
        // the caption itself on top, leaves a rim of the given width.
        painter.setPen(m_outline.color);
        const int w = m_outline.width;
        for (int dy = -w; dy <= w; ++dy) {
            for (int dx = -w; dx <= w; ++dx) {
                if (dx != 0 || dy != 0)
                    painter.drawText(rect().translated(dx, dy), captionFlags, m_caption);
            }
        }
    }
    painter.setPen(look.color);
    painter.drawText(rect(), captionFlags, m_caption);
}

void TVrWebLabel::enterEvent(QEnterEvent *event)
{
    setMouseOver(true);
    QWidget::enterEvent(event);
}

void TVrWebLabel::leaveEvent(QEvent *event)
{
    setMouseOver(false);
    QWidget::leaveEvent(event);
}

void TVrWebLabel::mousePressEvent(QMouseEvent *event)
{
    // Only the release acts; the press is taken so that it goes no further.
    event->accept();
}

void TVrWebLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    open();
}

void TVrWebLabel::open()
{
    update();
    // Handed over and forgotten: a missing browser is not the program's concern.
    QDesktopServices::openUrl(QUrl(m_url));
}

void TVrWebLabel::keyPressEvent(QKeyEvent *event)
{
    // No key opens the address; let the window have it.
    event->ignore();
}

} // namespace pelmik
