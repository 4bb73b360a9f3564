#pragma once

#include "ui/graphics/TQuorImageList.h"

#include <QString>

// An image list filled from the program's image resources. Descendants fill it in Fill, which
// their constructor runs.
class TQuorRessourceImageList : public TQuorImageList
{
public:
    using TQuorImageList::TQuorImageList;

    // Adds the image resource of that path (":/icons/..."); an image without an alpha channel is
    // made transparent where it is fuchsia (red 255, green 0, blue 255). False when the resource
    // is missing.
    bool AddResourceBitmap(const QString& pResName);

protected:
    virtual void Fill() = 0;
};
