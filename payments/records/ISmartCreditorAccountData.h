#pragma once

#include "payments/records/ICreditorAccountData.h"

#include <QString>

// A creditor account filled from loose text: the raw-input account plus the creditor identifier
// and the debit type.
class ISmartCreditorAccountData : public virtual ICreditorAccountData
{
public:
    // The account texts as for the raw-input account; the bank field is never a card number.
    virtual void FillRawData(const QString& pAccountNumber, const QString& pBankIdentifier,
                             TDebitType pDebitType, const QString& pCreditorID,
                             const QString& pName, bool pUseSepaName) = 0;
};
