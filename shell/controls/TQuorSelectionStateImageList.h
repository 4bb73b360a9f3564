#pragma once

#include "system/enum/TQuorSelectionList.h"
#include "ui/graphics/TQuorImageList.h"

// The check-box images of the shell tree and list: the image index is the TQuorSelectionState,
// so a state can serve as its own image index. They follow the style's look.
// A grayed item shows a disabled checked box, not a mixed one.
class TQuorSelectionStateImageList : public TQuorImageList
{
public:
    // pRightMargin: blank pixels right of the box (the tree passes 2).
    explicit TQuorSelectionStateImageList(int pRightMargin = 0);
};
