#pragma once

#include "payments/records/IAccountData.h"
#include "payments/records/TDebitType.h"

class ISettingsAccountData;

// An account that collects direct debits: the account plus creditor identifier and debit type.
class ICreditorAccountData : public virtual IAccountData
{
public:
    virtual QString GetCreditorID() const = 0;
    virtual TDebitType GetDebitType() const = 0;
    // Copies only the account part (faults and account fields); creditor identifier and debit
    // type stay.
    virtual void AssignAccount(const std::shared_ptr<IAccountData>& pAccount) = 0;
    // The account as an own account with its settings, or null for another creditor account.
    // Bookings ask this for every booking they check; a cast across the virtual bases costs
    // more than the check itself.
    virtual const ISettingsAccountData* AsSettingsAccount() const { return nullptr; }
};
