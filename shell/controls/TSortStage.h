#pragma once

#include <QtGlobal>

// When a control's sort event fires: just before its items are sorted, or just after.
enum TSortStage : quint8
{
    ssBeforeSort,
    ssAfterSort
};
