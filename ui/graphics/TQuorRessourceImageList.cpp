/*
 * Loads a resource image into the list, turning fuchsia into transparency through a mask when the
 * image carries no alpha of its own.
 */
#include "ui/graphics/TQuorRessourceImageList.h"

#include <QBitmap>
#include <QImage>

bool TQuorRessourceImageList::AddResourceBitmap(const QString& pResName)
{
    QImage image(pResName);
    if (image.isNull())
        return false;
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!image.hasAlphaChannel())
        pixmap.setMask(QBitmap::fromImage(
            image.createMaskFromColor(QColor(255, 0, 255).rgb(), Qt::MaskOutColor)));
    Add(pixmap);
    return true;
}
