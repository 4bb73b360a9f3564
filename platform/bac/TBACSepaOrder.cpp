#include "platform/bac/TBACSepaOrder.h"

#include "platform/bac/BACError.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaPaths.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"

TBACSepaOrder::TBACSepaOrder(std::shared_ptr<TSepaDocument> pDocument, std::size_t pBlock,
                             std::size_t pIndex)
    : fDocument(std::move(pDocument)), fBlock(pBlock), fIndex(pIndex)
{
    Q_ASSERT(fDocument && fBlock < fDocument->fPaymentInfos.size() &&
             fIndex < fDocument->fPaymentInfos[fBlock].fTransactions.size());
}

TSepaTransaction& TBACSepaOrder::Transaction() const
{
    return fDocument->fPaymentInfos[fBlock].fTransactions[fIndex];
}

std::shared_ptr<IBACAccount1> TBACSepaOrder::OtherAccount() const
{
    const TSepaTransaction& transaction = Transaction();
    std::shared_ptr<IBACAccount1> account = CoBACAccount::Create();
    account->SetIBAN(transaction.fIban);
    account->SetBIC(transaction.fAgentBic);
    account->SetName1(transaction.fName);
    return account;
}

void TBACSepaOrder::SetOtherAccount(const std::shared_ptr<IBACAccount1>& pAccount)
{
    if (!pAccount)
        RaiseBACError(QStringLiteral("SEPA order: no counter-party account given."));
    TSepaTransaction& transaction = Transaction();
    transaction.fIban = pAccount->IBAN();
    transaction.fAgentBic = pAccount->BIC();
    transaction.fName = (pAccount->Name1() + u' ' + pAccount->Name2()).trimmed();
}

Currency TBACSepaOrder::Amount() const
{
    return Transaction().fAmount;
}

void TBACSepaOrder::SetAmount(Currency pAmount)
{
    Transaction().fAmount = pAmount;
}

QString TBACSepaOrder::CurrencyCode() const
{
    return Transaction().fCurrency;
}

void TBACSepaOrder::SetCurrencyCode(const QString& pCode)
{
    Transaction().fCurrency = pCode;
}

QString TBACSepaOrder::Purpose() const
{
    return Transaction().fRemittance;
}

void TBACSepaOrder::SetPurpose(const QString& pPurpose)
{
    Transaction().fRemittance = pPurpose;
}

QString TBACSepaOrder::GetValue(const QString& pPath) const
{
    return TSepaPaths::GetValue(Transaction(), fDocument->Info(), pPath);
}

void TBACSepaOrder::SetValue(const QString& pPath, const QString& pValue)
{
    TSepaPaths::SetValue(Transaction(), fDocument->Info(), pPath, pValue);
}

QString TBACSepaOrder::XML() const
{
    return TSepaXmlWriter::TransactionXml(Transaction(), fDocument->fVersion);
}
