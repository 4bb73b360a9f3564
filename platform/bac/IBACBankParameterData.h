#pragma once

#include <QString>

// The bank parameter data of an online-banking contact: the segments in which the bank announced
// its business transactions ("HISPAS", "HIDMCS", "HICCSS", ...) with their versions and
// parameters.
class IBACBankParameterData
{
public:
    virtual ~IBACBankParameterData() = default;

    // The position of the first segment named pName at or after pStart; -1 when there is none.
    virtual int FindSegment(const QString& pName, int pStart) = 0;
    // One value of the segment at pSegment, at data element pElement and its part pPart (both from
    // 1). Raises when the segment has no such value.
    virtual QString SegmentValue(int pSegment, int pElement, int pPart) = 0;
    // The position of the segment pName in version pVersion; version 0 finds any version.
    virtual int FindSegmentVersion(const QString& pName, int pVersion) = 0;
    // The version of the segment at pSegment; raises for a position out of range.
    virtual int SegmentVersion(int pSegment) = 0;
};
