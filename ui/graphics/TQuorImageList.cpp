/*
 * Keeps pixmaps in insertion order; null images are stored as given, others of a different size
 * are scaled to fit while keeping their aspect ratio.
 */
#include "ui/graphics/TQuorImageList.h"

TQuorImageList::TQuorImageList(const QSize& pImageSize) : fImageSize(pImageSize) {}

void TQuorImageList::Add(const QPixmap& pImage)
{
    if (pImage.isNull() || pImage.size() == fImageSize)
        fImages.append(pImage);
    else
        fImages.append(pImage.scaled(fImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
