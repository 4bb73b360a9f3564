/*
 * Answers the raw-input records' questions about the current own account and the options by
 * passing them to TCurrentAccount and TGlobalOptions.
 */
#include "payments/records/TCurrentAccountFacts.h"

#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"

bool TCurrentAccountFacts::HasCurrentAccount()
{
    return TCurrentAccount::HasInstance();
}

bool TCurrentAccountFacts::BICCanBeOmitted()
{
    // The && puts HasInstance first, so asking never loads an account. With none loaded, both BIC
    // questions answer false.
    return TCurrentAccount::HasInstance() && TCurrentAccount::GetInstance()->GetBICCanBeOmitted();
}

bool TCurrentAccountFacts::BICRequired()
{
    return TCurrentAccount::HasInstance() && !TCurrentAccount::GetInstance()->GetBICCanBeOmitted();
}

bool TCurrentAccountFacts::CurrentAccountUsesPain00100103()
{
    // Unlike the others, this one has no HasInstance check and asks GetInstance directly.
    return TCurrentAccount::GetInstance()->GetPAINVersion() == ss00100103;
}

bool TCurrentAccountFacts::UsesPain00100103(const std::shared_ptr<ICreditorAccountData>& pAccount)
{
    const ISettingsAccountData* const settings = pAccount ? pAccount->AsSettingsAccount() : nullptr;
    return settings && settings->GetPAINVersion() == ss00100103;
}

bool TCurrentAccountFacts::ResolveBICFromBLZ()
{
    return TGlobalOptions::GetInstance()->ResolveBICFromBLZ();
}
