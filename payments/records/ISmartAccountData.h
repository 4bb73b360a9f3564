#pragma once

#include "payments/records/IAccountData.h"

#include <QString>

// An account filled from loose text: an account-number field that may hold an IBAN or a national
// account number, a bank field that may hold a BIC, a bank code or a card's short bank number, and
// the holder's name. The record works out what each text is and derives what is missing.
class ISmartAccountData : public virtual IAccountData
{
public:
    // The last fill recognised an account number or a bank code.
    virtual bool GetRawDataWasDTA() const = 0;
    // The last fill recognised an IBAN or a BIC.
    virtual bool GetRawDataWasSEPA() const = 0;
    // pUseSepaName: the name is a SEPA name of up to 70 characters rather than a DTA name of up
    // to 27. pCheckForPAN: the bank field may hold a card's five-digit short bank number.
    virtual void FillRawData(const QString& pAccountNumber, const QString& pBankIdentifier,
                             const QString& pName, bool pUseSepaName, bool pCheckForPAN) = 0;
};
