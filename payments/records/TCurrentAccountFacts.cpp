#include "payments/records/TCurrentAccountFacts.h"

bool TCurrentAccountFacts::HasCurrentAccount()
{
    return false;
}

bool TCurrentAccountFacts::BICCanBeOmitted()
{
    return false;
}

bool TCurrentAccountFacts::BICRequired()
{
    return HasCurrentAccount() && !BICCanBeOmitted();
}

bool TCurrentAccountFacts::CurrentAccountUsesPain00100103()
{
    return false;
}

bool TCurrentAccountFacts::UsesPain00100103(const std::shared_ptr<ICreditorAccountData>&)
{
    return false;
}

bool TCurrentAccountFacts::ResolveBICFromBLZ()
{
    return true;
}
