#pragma once

#include "payments/records/IBaseData.h"

#include <QString>

// One bank account as a payment needs it: holder, national account number and bank code, IBAN and
// BIC, the bank's name and whether the account is usable for DTA and for SEPA payments.
class IAccountData : public virtual IBaseData
{
public:
    virtual QString GetBankName() const = 0;
    virtual QString GetBIC() const = 0;
    virtual QString GetBLZ() const = 0;
    virtual QString GetIBAN() const = 0;
    virtual bool GetIsValidDTA() const = 0;
    virtual bool GetIsValidSEPA() const = 0;
    virtual QString GetKTO() const = 0;
    virtual QString GetName() const = 0;
    // Held at a federal or state central bank.
    virtual bool GetCentralBank() const = 0;
    virtual void SetCentralBank(bool pCentralBank) = 0;
};
