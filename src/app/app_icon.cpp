#include "app_icon.h"

#include <QPainter>
#include <QPixmap>

// A 32 x 32 picture in the 16 colours of the classic palette: a magnifier
// over a list.
QIcon applicationIcon()
{
    QImage image(32, 32, QImage::Format_Indexed8);
    const QList<QRgb> palette = {0xff000000, 0xff800000, 0xff008000, 0xff808000,
                                 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
                                 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    image.setColorTable(palette);
    image.fill(15);
    for (int y = 4; y < 28; y += 5)
        for (int x = 3; x < 20; ++x)
            image.setPixel(x, y, 8);
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&argb);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0xff, 0, 0), 3));
    painter.drawEllipse(QRect(14, 6, 12, 12));
    painter.setPen(QPen(QColor(0, 0, 0x80), 4));
    painter.drawLine(24, 17, 30, 29);
    painter.end();
    return QIcon(QPixmap::fromImage(argb.convertToFormat(QImage::Format_Indexed8, palette)));
}
