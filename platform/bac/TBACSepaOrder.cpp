#include "platform/bac/TBACSepaOrder.h"

#include "platform/bac/BACError.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaPaths.h"
#include "platform/bac/sepa/TSepaText.h"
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

QString TBACSepaOrder::Label(std::size_t pIndex, const TSepaTransaction& pTransaction)
{
    return QStringLiteral("order %1 (end-to-end id \"%2\")")
        .arg(pIndex + 1)
        .arg(pTransaction.fEndToEndId);
}

void TBACSepaOrder::CheckWritable(const TSepaTransaction& pTransaction,
                                  const TSepaVersionInfo& pInfo, const QString& pLabel)
{
    static const Currency MaxAmount = Currency::FromCents(99999999999);
    if (pTransaction.fAmount < Currency::FromCents(1) || pTransaction.fAmount > MaxAmount)
        RaiseBACError(QStringLiteral("SEPA message: %1 has the amount %2; it must lie between "
                                     "0.01 and 999999999.99.")
                          .arg(pLabel, pTransaction.fAmount.ToCString(2)));
    if (!TSepaText::HasContent(pTransaction.fName))
        RaiseBACError(QStringLiteral("SEPA message: %1 has no counter-party name in the SEPA "
                                     "character set.")
                          .arg(pLabel));
    if (!TSepaText::HasContent(pTransaction.fIban, TSepaText::tkCode))
        RaiseBACError(QStringLiteral("SEPA message: %1 has no counter-party IBAN.").arg(pLabel));
    if (pInfo.fDebit && !TSepaText::HasContent(pTransaction.fMandateId, TSepaText::tkNoBlank))
        RaiseBACError(QStringLiteral("SEPA message: %1 has no mandate reference.").arg(pLabel));
}

QString TBACSepaOrder::XML() const
{
    // The streamed file puts this text into the document as it is and never completes the
    // order: what would make the element invalid is refused here, not found later by the bank.
    const TSepaTransaction& transaction = Transaction();
    std::size_t index = fIndex;
    for (std::size_t block = 0; block < fBlock; ++block)
        index += fDocument->fPaymentInfos[block].fTransactions.size();
    CheckWritable(transaction, fDocument->Info(), Label(index, transaction));
    return TSepaXmlWriter::TransactionXml(transaction, fDocument->fVersion);
}
