#pragma once

#include <QString>

class QPainter;

enum TCanvasMapMode : quint8
{
    // Device pixels.
    cmmText,
    // 0.1 mm per unit, origin at the top left. Unlike the Windows metric mode, y grows downwards,
    // as everywhere else in Qt.
    cmmLoMetric
};

// Text on a print canvas in fixed page units, as the list printing writes it.
void SetCanvasMapMode(QPainter* pCanvas, TCanvasMapMode pMode);
// One line at the top of the box from pX to pX + pWidth (pX - pWidth for a negative pX), cut with
// an ellipsis when too long; alignment 0 left, 1 right, 2 centred. An "&" prints as itself.
// Nothing for a negative width.
void DrawTextInBox(QPainter* pCanvas, int pX, int pY, int pAlignment, int pWidth,
                   const QString& pText);
// The file name cut in its middle with "..." so that it fits pWidth in the canvas's font, keeping
// its extension (3 to 6 characters) visible. Without a canvas the active window's font measures;
// without any window the name comes back unchanged.
QString ShortenFileNameToWidth(const QString& pName, int pWidth, QPainter* pCanvas = nullptr);
