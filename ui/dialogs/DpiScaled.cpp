/*
 * Scales a 96-dpi pixel length to the widget's or primary screen's logical dpi, rounding half up:
 * 10 pixels at 120 dpi give (1200 + 48) / 96 = 13.
 */
#include "ui/dialogs/DpiScaled.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int DpiScaled(int pPixels, const QWidget* pWidget)
{
    int dpi = 96;
    if (pWidget)
        dpi = pWidget->logicalDpiY();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = qRound(screen->logicalDotsPerInchY());
    if (dpi <= 0)
        dpi = 96;
    return (pPixels * dpi + 48) / 96;
}
