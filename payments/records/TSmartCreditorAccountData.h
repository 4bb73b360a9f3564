#pragma once

#include "payments/records/ISmartCreditorAccountData.h"
#include "payments/records/TCreditorAccountData.h"

#include <memory>

class ISmartAccountData;

// The raw-input creditor account: the account part is filled by an inner raw-input account and
// copied in; the creditor identifier is checked here.
class TSmartCreditorAccountData : public TCreditorAccountData,
                                  public virtual ISmartCreditorAccountData
{
public:
    TSmartCreditorAccountData();

    void FillRawData(const QString& pAccountNumber, const QString& pBankIdentifier,
                     TDebitType pDebitType, const QString& pCreditorID, const QString& pName,
                     bool pUseSepaName) override;

private:
    // Reused by every fill.
    std::shared_ptr<ISmartAccountData> fSmartAccount;
};
