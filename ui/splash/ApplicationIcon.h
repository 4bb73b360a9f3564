#pragma once

#include <QPixmap>

// The program's icon at pSize device-independent pixels for a window that shows it large (splash
// screen, about box): the application's window icon, else its initial on a rounded tile.
QPixmap ApplicationIconPixmap(int pSize, qreal pDevicePixelRatio);
