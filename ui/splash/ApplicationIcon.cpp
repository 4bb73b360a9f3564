/*
 * Returns the application's window icon at the requested size, or paints an initial on a rounded
 * tile when that icon has no fixed sizes.
 */
#include "ui/splash/ApplicationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

QPixmap ApplicationIconPixmap(int pSize, qreal pDevicePixelRatio)
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon.pixmap(QSize(pSize, pSize), pDevicePixelRatio);
    // Sized in device pixels, e.g. 128 at ratio 2 gives 256 by 256, while the ratio set on it lets
    // the painting below use 128-unit coordinates.
    QPixmap pixmap(QSize(pSize, pSize) * pDevicePixelRatio);
    pixmap.setDevicePixelRatio(pDevicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A light rim keeps the tile apart from a background of its own colour.
    const qreal rim = qMax(1.0, pSize / 32.0);
    painter.setPen(QPen(QColor(255, 255, 255, 220), rim));
    painter.setBrush(QColor(0x2e, 0x86, 0xc1));
    // Inset by half the rim so the whole stroke stays inside: for 128 the rim is 4, the tile spans
    // 2 to 126 and the corner radius is about 21.
    painter.drawRoundedRect(QRectF(rim / 2, rim / 2, pSize - rim, pSize - rim), pSize / 6.0,
                            pSize / 6.0);
    QFont font = QApplication::font();
    font.setBold(true);
    // Two thirds of the tile in integer division: 85 pixels for a size of 128.
    font.setPixelSize(pSize * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, pSize, pSize), Qt::AlignCenter, QStringLiteral("R"));
    return pixmap;
}
