#pragma once

#include "core/rtl/DateTime.h"
#include "payments/records/IBaseData.h"
#include "payments/records/TMandateType.h"

#include <QString>

// A direct-debit mandate: who granted it to whom, when it was signed, first used and expires.
class IMandateData : public virtual IBaseData
{
public:
    virtual QString GetCreditorID() const = 0;
    virtual QString GetDebitorIBAN() const = 0;
    virtual TDateTime GetExpiryDate() const = 0;
    // 0 for a one-off mandate not used yet.
    virtual TDateTime GetFirstDate() const = 0;
    virtual TDateTime GetGrantDate() const = 0;
    // Every type but mtOneOff serves a series of debits.
    virtual bool GetIsMulti() const = 0;
    virtual QString GetReference() const = 0;
    virtual TMandateType GetMandateType() const = 0;
    // For log lines: reference, creditor identifier, debtor IBAN, type and the three dates.
    virtual QString ToString() const = 0;
};
