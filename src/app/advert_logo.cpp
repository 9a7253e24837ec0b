// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/advert_logo.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace pelmik
{

QImage advertLogo()
{
    // A rook-shaped tower (the "ладья") holding three server bays, on a navy
    // disc. Only the top-left 33 x 33 pixels are ever shown; the rest is a
    // plain margin.
    QImage image(36, 40, QImage::Format_RGB32);
    image.fill(QColor(0xA6, 0xCA, 0xF0));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x00, 0x80));
    painter.drawEllipse(QRectF(0.5, 0.5, 32, 32));

    // Battlements and body of the tower.
    painter.setBrush(QColor(0xFF, 0xFB, 0xF0));
    QPainterPath tower;
    tower.moveTo(9, 7);
    tower.lineTo(12, 7);
    tower.lineTo(12, 9);
    tower.lineTo(15, 9);
    tower.lineTo(15, 7);
    tower.lineTo(18, 7);
    tower.lineTo(18, 9);
    tower.lineTo(21, 9);
    tower.lineTo(21, 7);
    tower.lineTo(24, 7);
    tower.lineTo(24, 12);
    tower.lineTo(23, 13);
    tower.lineTo(23, 24);
    tower.lineTo(25, 26);
    tower.lineTo(8, 26);
    tower.lineTo(10, 24);
    tower.lineTo(10, 13);
    tower.lineTo(9, 12);
    tower.closeSubpath();
    painter.drawPath(tower);

    // Three server bays with their lamps.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int bay = 0; bay < 3; ++bay) {
        const int y = 14 + bay * 3;
        painter.setBrush(QColor(0x80, 0x00, 0x00));
        painter.drawRect(12, y, 9, 2);
        painter.setBrush(QColor(0x00, 0xC0, 0x00));
        painter.drawRect(19, y, 2, 2);
    }
    painter.end();
    return image;
}

} // namespace pelmik
