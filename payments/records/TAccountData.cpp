/*
 * Holds an account record's fields by value: Reset sets the empty defaults, and Assign copies them
 * from any other account record through its getters.
 */
#include "payments/records/TAccountData.h"

#include "core/errors/Exceptions.h"

TAccountData::TAccountData()
{
    // Here the virtual call reaches this class's Reset, so the account fields get their defaults
    // on top of the base's [deEmpty].
    Reset();
}

void TAccountData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    const auto account = std::dynamic_pointer_cast<IAccountData>(pData);
    if (pData && !account)
        throw EInvalidArgumentValue(QStringLiteral("TAccountData.Assign: pData is not an account"));
    // This must run before the getters below: a null pData passes the type check above and is
    // rejected here, before account is dereferenced.
    TBaseData::Assign(pData);
    // Through the interface, so that a source computing its values on demand answers as it would
    // to anyone else.
    fBankName = account->GetBankName();
    fBIC = account->GetBIC();
    fBLZ = account->GetBLZ();
    fCentralBank = account->GetCentralBank();
    fIBAN = account->GetIBAN();
    fIsValidDTA = account->GetIsValidDTA();
    fIsValidSEPA = account->GetIsValidSEPA();
    fKTO = account->GetKTO();
    fName = account->GetName();
}

void TAccountData::Reset()
{
    TBaseData::Reset();
    fBankName.clear();
    fKTO.clear();
    fName.clear();
    fBIC.clear();
    fIBAN.clear();
    fBLZ.clear();
    fIsValidDTA = false;
    fIsValidSEPA = false;
    fCentralBank = false;
}
