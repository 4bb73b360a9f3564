#pragma once

#include <QString>

// A FinTS business-transaction segment of the banking component. For now it carries the name
// of the business transaction ("HKCCS", "HKDME", ...), which tells a SEPA message whether it
// is a transfer or a debit and under which scheme.
class IBACSegment3
{
public:
    virtual ~IBACSegment3() = default;

    virtual QString Name() const = 0;
};
