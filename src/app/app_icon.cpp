// SPDX-FileCopyrightText: 2026 The Pelmik developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace pelmik
{

namespace
{

// The 16 colours of the classic palette.
const QList<QRgb> ClassicPalette = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};

constexpr int DesignSize = 32;

} // namespace

// A magnifier over a list, drawn on a 32-unit grid and scaled to the size
// asked for, so that the installed theme icons are the window's icon.
QImage applicationIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(ClassicPalette[15]);
    QPainter painter(&image);
    const bool classic = size == DesignSize;
    painter.setRenderHint(QPainter::Antialiasing, !classic);
    painter.scale(qreal(size) / DesignSize, qreal(size) / DesignSize);
    for (int y = 4; y < 28; y += 5)
        painter.fillRect(QRect(3, y, 17, 1), QColor(ClassicPalette[8]));
    painter.setPen(QPen(QColor(ClassicPalette[9]), 3));
    painter.drawEllipse(QRect(14, 6, 12, 12));
    painter.setPen(QPen(QColor(ClassicPalette[4]), 4));
    painter.drawLine(24, 17, 30, 29);
    painter.end();
    if (classic)
        return image.convertToFormat(QImage::Format_Indexed8, ClassicPalette);
    return image;
}

QIcon applicationIcon()
{
    return QIcon(QPixmap::fromImage(applicationIconImage(DesignSize)));
}

} // namespace pelmik
