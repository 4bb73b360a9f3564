/*
 * Fills a creditor account from raw input: the inner raw-input account checks and fills the
 * account part, the result is copied into this record, and the creditor identifier is normalised
 * here, with each failed check recorded as an error.
 */
#include "payments/records/TSmartCreditorAccountData.h"

#include "payments/records/TSmartAccountData.h"

TSmartCreditorAccountData::TSmartCreditorAccountData()
    : fSmartAccount(std::make_shared<TSmartAccountData>())
{}

void TSmartCreditorAccountData::FillRawData(const QString& pAccountNumber,
                                            const QString& pBankIdentifier, TDebitType pDebitType,
                                            const QString& pCreditorID, const QString& pName,
                                            bool pUseSepaName)
{
    // The inner account is reused by every fill, so the previous fill's values and errors must be
    // cleared first.
    Reset();
    fSmartAccount->FillRawData(pAccountNumber, pBankIdentifier, pName, pUseSepaName, false);
    // Runs only after the inner fill, because it copies in whatever the inner account now holds.
    AssignAccount(fSmartAccount);
    fDebitType = pDebitType;

    QString creditorID;
    if (NormalizeCreditorID(pCreditorID, creditorID))
    {
        fCreditorID = creditorID;
    }
    else
    {
        // An identifier that cannot be normalised is still kept, passed through CrippleValue with
        // limit 35.
        fCreditorID = CrippleValue(pCreditorID, 35);
        AddError(deCreditorID);
    }
    // An account part without any data is not empty when a creditor identifier was given.
    if (!fCreditorID.isEmpty())
        RemoveError(deEmpty);
}
