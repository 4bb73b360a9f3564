/*
 * A mandate whose setters only store their value, with no checks and no derived fields. The
 * constructor clears the fault list, so a new one reports no faults.
 */
#pragma once

#include "payments/records/IDullMandateData.h"
#include "payments/records/TMandateData.h"

// The plain mandate: values set one by one; a new one has no faults.
class TDullMandateData : public TMandateData, public virtual IDullMandateData
{
public:
    TDullMandateData() { ClearErrors(); }

    // The setters leave the fault list alone, so the faults stay as they are after any set.
    void SetCreditorID(const QString& pCreditorID) override { fCreditorID = pCreditorID; }
    void SetDebitorIBAN(const QString& pDebitorIBAN) override { fDebitorIBAN = pDebitorIBAN; }
    void SetExpiryDate(TDateTime pExpiryDate) override { fExpiryDate = pExpiryDate; }
    void SetFirstDate(TDateTime pFirstDate) override { fFirstDate = pFirstDate; }
    void SetGrantDate(TDateTime pGrantDate) override { fGrantDate = pGrantDate; }
    void SetReference(const QString& pReference) override { fReference = pReference; }
    void SetMandateType(TMandateType pMandateType) override { fMandateType = pMandateType; }
};
