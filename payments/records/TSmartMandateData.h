#pragma once

#include "payments/records/ISmartMandateData.h"
#include "payments/records/TMandateData.h"

// The raw-input mandate: normalises creditor identifier, debtor IBAN and reference, completes the
// grant, first-use and expiry dates and records the faults of the mandate's state.
class TSmartMandateData : public TMandateData, public virtual ISmartMandateData
{
public:
    TSmartMandateData() = default;

    void FillRawData(const QString& pCreditorID, const QString& pDebitorIBAN,
                     const QString& pReference, TMandateType pMandateType, TDateTime pGrantDate,
                     TDateTime pFirstDate, TDateTime pExpiryDate) override;
    void FillRawData(const QString& pCreditorID, const QString& pDebitorIBAN,
                     const QString& pReference, TMandateType pMandateType,
                     const QString& pGrantDate, const QString& pFirstDate,
                     const QString& pExpiryDate) override;

private:
    void SetIdentifiers(const QString& pCreditorID, const QString& pDebitorIBAN,
                        const QString& pReference);
    void CompleteDates(TDateTime pToday);
    void AddStateFaults(TDateTime pToday);
};
