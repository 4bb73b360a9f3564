#include "payments/records/TCurrentAccountFacts.h"

namespace
{
struct TFacts
{
    std::optional<TCurrentAccountFacts::TPolicy> Policy;
    bool ResolveBICFromBLZ = true;
};

TFacts& Facts()
{
    static TFacts facts;
    return facts;
}
} // namespace

bool TCurrentAccountFacts::HasCurrentAccount()
{
    return Facts().Policy.has_value();
}

bool TCurrentAccountFacts::BICCanBeOmitted()
{
    return HasCurrentAccount() && Facts().Policy->BICCanBeOmitted;
}

bool TCurrentAccountFacts::BICRequired()
{
    return HasCurrentAccount() && !Facts().Policy->BICCanBeOmitted;
}

bool TCurrentAccountFacts::CurrentAccountUsesPain00100103()
{
    return HasCurrentAccount() && Facts().Policy->UsesPain00100103;
}

bool TCurrentAccountFacts::UsesPain00100103(const std::shared_ptr<ICreditorAccountData>&)
{
    return false;
}

bool TCurrentAccountFacts::ResolveBICFromBLZ()
{
    return Facts().ResolveBICFromBLZ;
}

void TCurrentAccountFacts::SetCurrentAccountPolicy(std::optional<TPolicy> pPolicy)
{
    Facts().Policy = pPolicy;
}

void TCurrentAccountFacts::SetResolveBICFromBLZ(bool pResolve)
{
    Facts().ResolveBICFromBLZ = pResolve;
}
