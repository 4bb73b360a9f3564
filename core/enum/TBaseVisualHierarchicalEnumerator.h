#pragma once

#include "core/enum/TBaseHierarchicalEnumerator.h"
#include "core/utils/IImageProvider.h"

// An enumerator whose items have pictures in an image list.
class TBaseVisualHierarchicalEnumerator : public TBaseHierarchicalEnumerator, public IImageProvider
{
public:
    using TBaseHierarchicalEnumerator::TBaseHierarchicalEnumerator;

    virtual TImageIndex GetImageIndex() { return -1; }
    virtual TCustomImageList* GetImageList() = 0;
    // The index for ikNormal and ikSelected, -1 for the others.
    void GetImage(TImageKind pImageKind, int pLongestEdge, TImageIndex& pImageIndex,
                  TCustomImageList*& pImageList) override;
};
