#include "platform/bac/TBACSepaOrder.h"

#include "core/rtl/DateTime.h"
#include "platform/bac/BACError.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaPaths.h"
#include "platform/bac/sepa/TSepaText.h"
#include "platform/bac/sepa/TSepaVersion.h"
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
    const QString name2 = pAccount->Name2();
    // Most accounts have one name line: no joined copy for them.
    transaction.fName = name2.isEmpty() ? pAccount->Name1().trimmed()
                                        : (pAccount->Name1() + u' ' + name2).trimmed();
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

void TBACSepaOrder::SetEndToEndId(const QString& pId)
{
    Transaction().fEndToEndId = pId;
}

void TBACSepaOrder::SetMandate(const QString& pReference, const QDate& pSignatureDate)
{
    const TSepaVersionInfo& info = fDocument->Info();
    if (!info.fDebit)
        return;
    TSepaTransaction& transaction = Transaction();
    transaction.fMandateId = pReference;
    if (pSignatureDate.isValid() && pSignatureDate.year() >= 1 && pSignatureDate.year() <= 9999)
        transaction.fSignatureDate = pSignatureDate;
    else
        TSepaPaths::SetValue(transaction, info, u"DrctDbtTx/MndtRltdInf/DtOfSgntr",
                             IsoDateText(pSignatureDate));
}

QString TBACSepaOrder::Label(std::size_t pIndex, const TSepaTransaction& pTransaction)
{
    return QStringLiteral("order %1 (end-to-end id \"%2\")")
        .arg(pIndex + 1)
        .arg(pTransaction.fEndToEndId);
}

void TBACSepaOrder::CheckWritable(const TSepaTransaction& pTransaction,
                                  const TSepaVersionInfo& pInfo, std::size_t pIndex)
{
    // Named only for a message: a streamed file checks every order it writes.
    const auto label = [&] { return Label(pIndex, pTransaction); };
    static const Currency MaxAmount = Currency::FromCents(99999999999);
    if (pTransaction.fAmount < Currency::FromCents(1) || pTransaction.fAmount > MaxAmount)
        RaiseBACError(QStringLiteral("SEPA message: %1 has the amount %2; it must lie between "
                                     "0.01 and 999999999.99.")
                          .arg(label(), pTransaction.fAmount.ToCString(2)));
    // SEPA is euro only; the writer would otherwise put any code the order holds into Ccy.
    if (!pTransaction.fCurrency.isEmpty() && pTransaction.fCurrency != u"EUR")
        RaiseBACError(QStringLiteral("SEPA message: %1 is in the currency \"%2\"; SEPA payments "
                                     "are in EUR only.")
                          .arg(label(), pTransaction.fCurrency));
    if (!TSepaText::HasContent(pTransaction.fName))
        RaiseBACError(QStringLiteral("SEPA message: %1 has no counter-party name in the SEPA "
                                     "character set.")
                          .arg(label()));
    if (!TSepaText::HasContent(pTransaction.fIban, TSepaText::tkCode))
        RaiseBACError(QStringLiteral("SEPA message: %1 has no counter-party IBAN.").arg(label()));
    const auto checkId = [&](const QString& pText, const char* pWhat, TSepaText::TKind pKind) {
        if (!TSepaText::FitsIdentifier(pText, pKind, 35))
            RaiseBACError(TSepaText::IdentifierError(
                QStringLiteral("%1 of %2").arg(QLatin1String(pWhat), label()), pText, pKind, 35));
    };
    checkId(pTransaction.fEndToEndId, "end-to-end id", TSepaText::tkIdentifier);
    checkId(pTransaction.DetailsOrEmpty().fInstrId, "instruction id", TSepaText::tkIdentifier);
    if (!pInfo.fDebit)
        return;
    const TSepaText::TKind mandateKind =
        pInfo.fSpaceInMandateId ? TSepaText::tkIdentifier : TSepaText::tkNoBlank;
    if (pTransaction.fMandateId.trimmed().isEmpty())
        RaiseBACError(QStringLiteral("SEPA message: %1 has no mandate reference.").arg(label()));
    checkId(pTransaction.fMandateId, "mandate id", mandateKind);
    checkId(pTransaction.fCreditorId, "creditor id", TSepaText::tkNoBlank);
    if (!pTransaction.fAmendment)
        return;
    const TSepaAmendment& amendment = *pTransaction.fAmendment;
    checkId(amendment.fOriginalMandateId, "original mandate id", mandateKind);
    checkId(amendment.fOriginalCreditorId, "original creditor id", TSepaText::tkNoBlank);
    // "SMNDA" (same mandate, new debtor account) has its own element only in pain.008.001.02;
    // elsewhere it would stand where the schema wants the original IBAN.
    const QString account = amendment.fOriginalDebtorAccount.trimmed();
    if (account.compare(QLatin1String("SMNDA"), Qt::CaseInsensitive) == 0 && !pInfo.IsVersion8001())
        RaiseBACError(QStringLiteral("SEPA message: %1 gives \"SMNDA\" as the original debtor "
                                     "account, which %2 does not know; it needs the original "
                                     "IBAN (a new debtor bank is told by \"SMNDA\" as the "
                                     "original debtor agent).")
                          .arg(label(), pInfo.Descriptor()));
}

QString TBACSepaOrder::XML() const
{
    return QString::fromUtf8(XMLUtf8());
}

QByteArray TBACSepaOrder::XMLUtf8() const
{
    // The streamed file puts this text into the document as it is and never completes the
    // order: what would make the element invalid is refused here, not found later by the bank.
    const TSepaTransaction& transaction = Transaction();
    std::size_t index = fIndex;
    for (std::size_t block = 0; block < fBlock; ++block)
        index += fDocument->fPaymentInfos[block].fTransactions.size();
    CheckWritable(transaction, fDocument->Info(), index);
    fXml.truncate(0);
    TSepaXmlWriter::AppendTransactionUtf8(fXml, transaction, fDocument->fVersion);
    // Handed out as a copy of its own size: the caller keeps the text until the file takes it,
    // so the storage itself, shared, would be made anew for the next booking, a kilobyte and
    // more each time. Pieces that large pass every thread's store of freed pieces and wait for
    // the heap's lock; a transaction's few hundred bytes stay in the thread's own store.
    return QByteArray(fXml.constData(), fXml.size());
}
