#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

// A list of images of one size, addressed by index as the actions and grids refer to them.
class TQuorImageList
{
public:
    explicit TQuorImageList(const QSize& pImageSize);
    virtual ~TQuorImageList() = default;

    const QSize& ImageSize() const { return fImageSize; }
    int Count() const { return static_cast<int>(fImages.size()); }
    // An image of another size is scaled to the list's size.
    void Add(const QPixmap& pImage);
    void Clear() { fImages.clear(); }
    // A null pixmap for an index outside the list.
    QPixmap Image(int pIndex) const { return fImages.value(pIndex); }
    QIcon Icon(int pIndex) const { return QIcon(Image(pIndex)); }

private:
    QSize fImageSize;
    QList<QPixmap> fImages;
};
