/*
 * Draws and measures text for printing: SetCanvasMapMode sets the painter's scale, DrawTextInBox
 * writes one elided line into a fixed-height box, and ShortenFileNameToWidth cuts a file name to a
 * pixel width with the canvas's font or, without a canvas, a window's.
 */
#include "ui/graphics/PrintText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace
{
// The maximal height of a text box: far more than one line in any print font.
constexpr int cBoxHeight = 2000;

// The canvas's metrics first, then the active window's, then the first top-level widget's; no
// metrics when no widget exists.
std::optional<QFontMetrics> MetricsFor(QPainter* pCanvas)
{
    if (pCanvas)
        return pCanvas->fontMetrics();
    QWidget* window = QApplication::activeWindow();
    if (!window)
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (!windows.isEmpty())
            window = windows.first();
    }
    if (!window)
        return std::nullopt;
    return window->fontMetrics();
}
} // namespace

void SetCanvasMapMode(QPainter* pCanvas, TCanvasMapMode pMode)
{
    // Resetting first keeps repeated calls from compounding the scale.
    pCanvas->resetTransform();
    if (pMode == cmmText)
        return;
    // At 600 dpi one unit becomes 600 / 254, about 2.36 device pixels, so 254 units span one inch.
    const QPaintDevice* device = pCanvas->device();
    // 254 tenths of a millimetre make an inch.
    pCanvas->scale(device->logicalDpiX() / 254.0, device->logicalDpiY() / 254.0);
}

void DrawTextInBox(QPainter* pCanvas, int pX, int pY, int pAlignment, int pWidth,
                   const QString& pText)
{
    if (pWidth < 0)
        return;
    // A negative coordinate anchors the box at its far edge: pX -500 with width 200 gives left
    // -700.
    const int left = pX < 0 ? pX - pWidth : pX;
    const int top = pY < 0 ? pY - cBoxHeight : pY;
    const QRect box(left, top, pWidth, cBoxHeight);
    int alignment = Qt::AlignTop;
    switch (pAlignment)
    {
    case 0:
        alignment |= Qt::AlignLeft;
        break;
    case 1:
        alignment |= Qt::AlignRight;
        break;
    case 2:
        alignment |= Qt::AlignHCenter;
        break;
    default:
        alignment |= Qt::AlignLeading;
        break;
    }
    // Without the mnemonic flag Qt draws "&" as it stands.
    const QString text = pCanvas->fontMetrics().elidedText(pText, Qt::ElideRight, pWidth);
    pCanvas->drawText(box, alignment | Qt::TextSingleLine | Qt::TextDontClip, text);
}

QString ShortenFileNameToWidth(const QString& pName, int pWidth, QPainter* pCanvas)
{
    const std::optional<QFontMetrics> metrics = MetricsFor(pCanvas);
    if (!metrics || metrics->horizontalAdvance(pName) <= pWidth)
        return pName;
    static const QString ellipsis = QStringLiteral("...");
    const qsizetype dot = pName.lastIndexOf(u'.');
    // The extension counts its dot: "report.pdf" gives 4; a name without a dot gives 0, which the
    // clamp raises to a 3-character tail.
    const qsizetype extensionLength = dot < 0 ? 0 : pName.size() - dot;
    const qsizetype tailLength = std::clamp<qsizetype>(extensionLength, 3, 6);
    const QString tail = pName.right(tailLength);
    QString rest = pName.left(std::max<qsizetype>(0, pName.size() - tailLength));
    // Chops the middle part one character at a time but keeps at least two, so the result may
    // still be wider than pWidth.
    while (metrics->horizontalAdvance(ellipsis + rest + tail) > pWidth && rest.size() > 2)
        rest.chop(1);
    return rest + ellipsis + tail;
}
