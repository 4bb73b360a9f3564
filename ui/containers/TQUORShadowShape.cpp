/*
 * Paints a rectangle inset by the shadow depth and, around it, a shadow made of eight prebuilt
 * images. Four are one-pixel strips stretched along the edges and four are depth-by-depth corners.
 * Changing depth, colour or visibility rebuilds the images before repainting, while pen and brush
 * changes only repaint.
 */
#include "ui/containers/TQUORShadowShape.h"

#include "ui/graphics/TColorHelper.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TQUORShadowShape::TQUORShadowShape(QWidget* pParent)
    : QWidget(pParent), FShadowColor(TColorHelper::FromRgb(68, 68, 68)),
      fPen(QColor(128, 128, 128)), fBrush(Qt::white)
{
    BuildShadowImages();
}

void TQUORShadowShape::SetShadowDepth(int pValue)
{
    // Depth is clamped to at least 1, so the 255 / depth step below never divides by zero.
    FShadowDepth = std::max(1, pValue);
    BuildShadowImages();
    update();
}

void TQUORShadowShape::SetShowShadow(bool pValue)
{
    FShowShadow = pValue;
    BuildShadowImages();
    update();
}

void TQUORShadowShape::SetShadowColor(TColor pValue)
{
    FShadowColor = pValue;
    BuildShadowImages();
    update();
}

void TQUORShadowShape::SetPen(const QPen& pValue)
{
    fPen = pValue;
    update();
}

void TQUORShadowShape::SetBrush(const QBrush& pValue)
{
    fBrush = pValue;
    update();
}

void TQUORShadowShape::BuildShadowImages()
{
    const int depth = FShadowDepth;
    // For example, depth 4 gives step 63.75, so the top strip's alphas run 0, 64, 128, 191 from
    // the outer edge inward.
    const double step = 255.0 / depth;
    const QColor color = TColorHelper::ToQColor(FShadowColor);
    const auto pixel = [&color](int pAlpha) {
        return qRgba(color.red(), color.green(), color.blue(), std::clamp(pAlpha, 0, 255));
    };
    const auto edge = [&](int pWidth, int pHeight) {
        QImage image(pWidth, pHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    };
    QImage& top = fShadowImages[0] = edge(1, depth);
    QImage& bottom = fShadowImages[1] = edge(1, depth);
    QImage& left = fShadowImages[2] = edge(depth, 1);
    QImage& right = fShadowImages[3] = edge(depth, 1);
    for (int i = 0; i < depth; ++i)
    {
        top.setPixel(0, i, pixel(static_cast<int>(std::lround(step * i))));
        // The bottom and right strips run in reverse and are darkest next to the shape: for depth
        // 4, 255, 191, 128, 64.
        bottom.setPixel(0, i, pixel(static_cast<int>(std::lround(step * (depth - i)))));
        left.setPixel(i, 0, pixel(static_cast<int>(std::lround(step * i))));
        right.setPixel(i, 0, pixel(static_cast<int>(std::lround(step * (depth - i)))));
    }
    // Each corner is opaque where it touches the shape and fades with the distance from there.
    const QPoint touching[4] = {{depth, depth}, {0, depth}, {depth, 0}, {0, 0}};
    for (int corner = 0; corner < 4; ++corner)
    {
        QImage& image = fShadowImages[4 + corner] = edge(depth, depth);
        for (int y = 0; y < depth; ++y)
            for (int x = 0; x < depth; ++x)
            {
                const double dx = x - touching[corner].x();
                const double dy = y - touching[corner].y();
                // The cap keeps alpha in 0..255. For example, at depth 4 a pixel 2 away from the
                // touching point gets alpha 255 - 128 = 127.
                const double v = std::min(255.0, step * std::sqrt(dx * dx + dy * dy));
                image.setPixel(x, y, pixel(255 - static_cast<int>(std::lround(v))));
            }
    }
}

void TQUORShadowShape::paintEvent(QPaintEvent* pEvent)
{
    Q_UNUSED(pEvent);
    QPainter painter(this);
    const int d = FShadowDepth;
    const int w = width();
    const int h = height();
    painter.setPen(fPen);
    painter.setBrush(fBrush);
    // The -1 keeps the outline within the inner area, because drawRect with a one-pixel pen covers
    // width + 1 pixels. The rectangle is drawn even with the shadow off, which leaves a blank
    // margin of the depth.
    painter.drawRect(QRect(d, d, std::max(0, w - 2 * d - 1), std::max(0, h - 2 * d - 1)));
    if (!FShowShadow || w <= 0 || h <= 0)
        return;
    const int innerWidth = std::max(0, w - 2 * d);
    const int innerHeight = std::max(0, h - 2 * d);
    // The one-pixel strips are stretched to the inner length; the corners below are drawn unscaled
    // at the four outer corners, in the order they were built.
    painter.drawImage(QRect(d, 0, innerWidth, d), fShadowImages[0]);
    painter.drawImage(QRect(d, h - d, innerWidth, d), fShadowImages[1]);
    painter.drawImage(QRect(0, d, d, innerHeight), fShadowImages[2]);
    painter.drawImage(QRect(w - d, d, d, innerHeight), fShadowImages[3]);
    painter.drawImage(QPoint(0, 0), fShadowImages[4]);
    painter.drawImage(QPoint(w - d, 0), fShadowImages[5]);
    painter.drawImage(QPoint(0, h - d), fShadowImages[6]);
    painter.drawImage(QPoint(w - d, h - d), fShadowImages[7]);
}
