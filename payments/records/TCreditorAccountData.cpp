/*
 * Copies and resets the creditor part of an account, its identifier and debit type, on top of the
 * account part that TAccountData handles.
 */
#include "payments/records/TCreditorAccountData.h"

#include "core/errors/Exceptions.h"

TCreditorAccountData::TCreditorAccountData()
{
    Reset();
}

void TCreditorAccountData::Assign(const std::shared_ptr<IBaseData>& pData)
{
    const auto account = std::dynamic_pointer_cast<ICreditorAccountData>(pData);
    if (pData && !account)
        throw EInvalidArgumentValue(
            QStringLiteral("TCreditorAccountData.Assign: pData is not a creditor account"));
    TAccountData::Assign(pData);
    fCreditorID = account->GetCreditorID();
    fDebitType = account->GetDebitType();
}

void TCreditorAccountData::Reset()
{
    TAccountData::Reset();
    fCreditorID.clear();
    fDebitType = cNoDebitType;
}

// Copies only the account part, so the creditor identifier and debit type stay as they were.
void TCreditorAccountData::AssignAccount(const std::shared_ptr<IAccountData>& pAccount)
{
    TAccountData::Assign(pAccount);
}
