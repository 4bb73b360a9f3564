#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/IMandateData.h"

#include <QString>

// A mandate whose values are set one by one, as the mandate store loads them from the database.
// It never computes faults.
class IDullMandateData : public virtual IMandateData
{
public:
    virtual void SetCreditorID(const QString& pCreditorID) = 0;
    virtual void SetDebitorIBAN(const QString& pDebitorIBAN) = 0;
    virtual void SetExpiryDate(TDateTime pExpiryDate) = 0;
    virtual void SetFirstDate(TDateTime pFirstDate) = 0;
    virtual void SetGrantDate(TDateTime pGrantDate) = 0;
    virtual void SetReference(const QString& pReference) = 0;
    virtual void SetMandateType(TMandateType pMandateType) = 0;
};
