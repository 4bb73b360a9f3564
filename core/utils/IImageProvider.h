#pragma once

#include <QtGlobal>

// The image list type belongs to the user-interface library; the core only passes it through.
class TCustomImageList;

enum TImageKind : quint8
{
    ikNormal,
    ikSelected,
    ikState,
    ikOverlay
};

// Index into an image list; -1 means no image.
using TImageIndex = int;

// Supplies the picture of an enumerated item (a file, a drive, a network server).
class IImageProvider
{
public:
    virtual ~IImageProvider() = default;
    virtual void GetImage(TImageKind pImageKind, int pLongestEdge, TImageIndex& pImageIndex,
                          TCustomImageList*& pImageList) = 0;
};
