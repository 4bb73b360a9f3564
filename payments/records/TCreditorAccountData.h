#pragma once

#include "payments/records/ICreditorAccountData.h"
#include "payments/records/TAccountData.h"

// A creditor-account record that holds and copies values: the ordering own account of a booking.
class TCreditorAccountData : public TAccountData, public virtual ICreditorAccountData
{
public:
    TCreditorAccountData();

    // From another creditor-account record: account part, creditor identifier and debit type.
    void Assign(const std::shared_ptr<IBaseData>& pData) override;
    void Reset() override;

    QString GetCreditorID() const override { return fCreditorID; }
    TDebitType GetDebitType() const override { return fDebitType; }
    void AssignAccount(const std::shared_ptr<IAccountData>& pAccount) override;

protected:
    QString fCreditorID; // up to 35 characters
    TDebitType fDebitType = cNoDebitType;
};
