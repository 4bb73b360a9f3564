#include "payments/records/TDullSettingsaccountData.h"

#include "payments/records/TSmartAccountData.h"
#include "payments/records/TSmartCreditorAccountData.h"

namespace
{
// Upper case letter by letter, as the DTA character set has it: "ß" stays one character.
QString DTAUpperCase(const QString& pText)
{
    QString result = pText;
    for (QChar& c : result)
        c = c.toUpper();
    return result;
}
} // namespace

TDullSettingsaccountData::TDullSettingsaccountData()
{
    ClearErrors();
}

void TDullSettingsaccountData::Revalidate()
{
    ClearErrors();
    if (fAccountName.isEmpty() || fAccountName.size() > 50)
        AddError(deAccountNameInvalid);

    // The stored account number and bank code are not input: IBAN and BIC are the account.
    std::shared_ptr<IAccountData> filled;
    if (IsSEPADebitType(fDebitType) || !fCreditorID.isEmpty())
    {
        auto creditor = std::make_shared<TSmartCreditorAccountData>();
        creditor->FillRawData(fIBAN, fBIC, fDebitType, fCreditorID, fName, true);
        if (fCreditorAddress.isEmpty())
            AddError(deCreditorAddress);
        filled = creditor;
    }
    else
    {
        auto account = std::make_shared<TSmartAccountData>();
        account->FillRawData(fIBAN, fBIC, fName, fConvertToIBAN, false);
        filled = account;
    }
    AddErrors(filled->GetErrors());
    fBankName = filled->GetBankName();
    fIsValidDTA = filled->GetIsValidDTA();
    fIsValidSEPA = filled->GetIsValidSEPA();

    if (!IsValidName(fName) && !IsValidDTAText(DTAUpperCase(fName)))
    {
        AddError(deName);
        RemoveError(deNameAltered);
    }
    // A stored IBAN with blanks or small letters is not the IBAN a file may carry.
    if (filled->GetIBAN() != fIBAN)
        AddError(deIBAN);
    if (fDebitType == 4 && fPAINVersion != ss00100303 && fPAINVersion != ss00800302)
        AddError(deUnsupportedSEPAVersionForCOR1);
}
