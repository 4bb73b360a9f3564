#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/IMandateData.h"

#include <QString>

// A mandate filled from loose input; missing dates are completed by the SEPA rules the program
// follows (36 months of validity, first use of a series).
class ISmartMandateData : public virtual IMandateData
{
public:
    // Dates -1.0 when not given.
    virtual void FillRawData(const QString& pCreditorID, const QString& pDebitorIBAN,
                             const QString& pReference, TMandateType pMandateType,
                             TDateTime pGrantDate, TDateTime pFirstDate, TDateTime pExpiryDate) = 0;
    // An unusable date text counts as not given.
    virtual void FillRawData(const QString& pCreditorID, const QString& pDebitorIBAN,
                             const QString& pReference, TMandateType pMandateType,
                             const QString& pGrantDate, const QString& pFirstDate,
                             const QString& pExpiryDate) = 0;
};
