#pragma once

#include <QString>

// The bank parameter data of an online-banking contact: the segments in which the bank announced
// its business transactions and their parameters.
class IBACBankParameterData
{
public:
    virtual ~IBACBankParameterData() = default;

    // The position of the first segment named pName at or after pStart; -1 when there is none.
    virtual int FindSegment(const QString& pName, int pStart) = 0;
    // One value of the segment at pSegment, at data element pElement and its part pPart (both from
    // 1). Raises when the segment has no such value.
    virtual QString SegmentValue(int pSegment, int pElement, int pPart) = 0;
};
