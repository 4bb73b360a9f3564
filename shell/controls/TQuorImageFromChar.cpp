/*
 * Draws one symbol string into a fixed-size ARGB picture, in the colour that belongs to a button
 * state. The constructor takes its colours from the application palette and clears the picture, so
 * a new picture starts as plain background.
 */
#include "shell/controls/TQuorImageFromChar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

TQuorImageFromChar::TQuorImageFromChar(const QSize& pSize)
    : fBitmap(pSize, QImage::Format_ARGB32_Premultiplied)
{
    const QPalette palette = QGuiApplication::palette();
    ColorBackground = palette.color(QPalette::Button);
    // Normal is a fixed mid grey rather than a palette colour, so it does not follow the theme.
    ColorNormal = QColor(128, 128, 128);
    ColorDisabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
    ColorHot = palette.color(QPalette::Highlight);
    ColorPressed = palette.color(QPalette::Link);
    Clear();
}

void TQuorImageFromChar::Clear()
{
    fBitmap.fill(ColorBackground);
}

void TQuorImageFromChar::Paint(const QString& pSymbol, TQuorImageFromCharState pState)
{
    // Each Paint starts from a cleared picture, so the previous symbol never shows through the new
    // one.
    Clear();
    QColor color;
    switch (pState)
    {
    case bsNormal:
        color = ColorNormal;
        break;
    case bsHot:
        color = ColorHot;
        break;
    case bsPressed:
        color = ColorPressed;
        break;
    case bsDisabled:
        color = ColorDisabled;
        break;
    }
    QPainter painter(&fBitmap);
    painter.setFont(fFont);
    painter.setPen(color);
    painter.drawText(fBitmap.rect(), Qt::AlignLeft | Qt::AlignTop, pSymbol);
}
