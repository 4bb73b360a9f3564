#include "platform/bac/TBACSepaMessage.h"

#include "platform/bac/BACError.h"
#include "platform/bac/CoBACAccount.h"
#include "platform/bac/IBACSegment3.h"
#include "platform/bac/IBACSepaOrders.h"
#include "platform/bac/TBACSepaOrder.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaPaths.h"
#include "platform/bac/sepa/TSepaXmlReader.h"
#include "platform/bac/sepa/TSepaXmlWriter.h"

#include <QFile>
#include <QSaveFile>

namespace
{
const Currency MaxAmount = Currency::FromCents(99999999999);

class TBACSepaOrders : public IBACSepaOrders
{
public:
    explicit TBACSepaOrders(std::shared_ptr<TSepaDocument> pDocument)
        : fDocument(std::move(pDocument))
    {}

    int Count() const override { return int(fDocument->TransactionCount()); }

    std::shared_ptr<IBACSepaOrder> Item(int pIndex) const override
    {
        if (pIndex >= 0)
        {
            std::size_t index = std::size_t(pIndex);
            for (std::size_t block = 0; block < fDocument->fPaymentInfos.size(); ++block)
            {
                const std::size_t count = fDocument->fPaymentInfos[block].fTransactions.size();
                if (index < count)
                    return std::make_shared<TBACSepaOrder>(fDocument, block, index);
                index -= count;
            }
        }
        RaiseBACError(QStringLiteral("SEPA message: there is no order %1 (the message holds %2).")
                          .arg(pIndex)
                          .arg(Count()));
    }

    std::shared_ptr<IBACSepaOrder> Add() override
    {
        if (fDocument->fPaymentInfos.empty())
            fDocument->AddPaymentInfo();
        TSepaPaymentInfo& block = fDocument->fPaymentInfos.back();
        TSepaTransaction& transaction = block.fTransactions.emplace_back();
        transaction.fEndToEndId = QStringLiteral("NOTPROVIDED");
        return std::make_shared<TBACSepaOrder>(fDocument, fDocument->fPaymentInfos.size() - 1,
                                               block.fTransactions.size() - 1);
    }

private:
    std::shared_ptr<TSepaDocument> fDocument;
};

QString OrderLabel(std::size_t pIndex, const TSepaTransaction& pTransaction)
{
    return QStringLiteral("order %1 (end-to-end id \"%2\")")
        .arg(pIndex + 1)
        .arg(pTransaction.fEndToEndId);
}

bool IsDebitSegment(const QString& pName)
{
    return pName.startsWith(QLatin1String("HKD")) || pName.startsWith(QLatin1String("HKB"));
}

bool IsTransferSegment(const QString& pName)
{
    return pName.startsWith(QLatin1String("HKCC")) || pName.startsWith(QLatin1String("HKCS")) ||
           pName.startsWith(QLatin1String("HKCM"));
}

// The local instrument a debit business transaction stands for.
QString InstrumentOfSegment(const QString& pName)
{
    if (pName.startsWith(QLatin1String("HKB")))
        return QStringLiteral("B2B");
    if (pName == u"HKDSC" || pName == u"HKDMC")
        return QStringLiteral("COR1");
    return QStringLiteral("CORE");
}

QString InstrumentOf(const TSepaPaymentInfo& pBlock)
{
    const QString instrument = pBlock.fLocalInstrument.trimmed().toUpper();
    return instrument.isEmpty() ? QStringLiteral("CORE") : instrument;
}
} // namespace

TBACSepaMessage::TBACSepaMessage() = default;
TBACSepaMessage::~TBACSepaMessage() = default;

TSepaDocument& TBACSepaMessage::RequireDocument() const
{
    if (!fDocument)
    {
        if (!fRefusedDescriptor.isEmpty())
            RaiseBACError(QStringLiteral("SEPA message: the pain version %1 is no longer "
                                         "supported.")
                              .arg(fRefusedDescriptor));
        RaiseBACError(QStringLiteral("SEPA message: no pain version is set (the descriptor is "
                                     "empty)."));
    }
    return *fDocument;
}

QString TBACSepaMessage::Descriptor() const
{
    return fDocument ? fDocument->Info().Descriptor() : fRefusedDescriptor;
}

void TBACSepaMessage::SetDescriptor(const QString& pDescriptor)
{
    if (pDescriptor.trimmed().isEmpty())
        return;
    const std::optional<TSepaVersion> version = TSepaVersionInfo::FromDescriptor(pDescriptor);
    if (!version)
    {
        if (pDescriptor.trimmed().compare(QLatin1String(TSepaVersionInfo::RefusedDebitDescriptor),
                                          Qt::CaseInsensitive) == 0)
            RaiseBACError(QStringLiteral("SEPA message: the pain version pain.008.001.01 is no "
                                         "longer supported; use pain.008.001.02 or newer."));
        RaiseBACError(
            QStringLiteral("SEPA message: unknown SEPA descriptor \"%1\".").arg(pDescriptor));
    }
    fRefusedDescriptor.clear();
    fRefusedXML.clear();
    if (!fDocument)
        NewDocument(*version);
    else if (fDocument->Info().fDebit == TSepaVersionInfo::Get(*version).fDebit)
        fDocument->fVersion = *version;
    else if (fDocument->TransactionCount() > 0)
        RaiseBACError(QStringLiteral("SEPA message: the descriptor %1 does not fit a message that "
                                     "already holds %2 orders.")
                          .arg(pDescriptor, fDocument->Info().fDebit ? QStringLiteral("debit")
                                                                     : QStringLiteral("transfer")));
    else
        NewDocument(*version);
}

void TBACSepaMessage::NewDocument(TSepaVersion pVersion)
{
    fDocument = std::make_shared<TSepaDocument>(pVersion);
    fDocument->FillIdentification();
    fDocument->AddPaymentInfo();
    ApplyInitiatorAccount();
}

std::shared_ptr<IBACAccount1> TBACSepaMessage::InitiatorAccount() const
{
    std::shared_ptr<IBACAccount1> account = CoBACAccount::Create();
    if (fDocument && !fDocument->fPaymentInfos.empty())
    {
        const TSepaPaymentInfo& block = fDocument->fPaymentInfos.front();
        account->SetIBAN(block.fIban);
        account->SetBIC(block.fAgentBic);
        account->SetName1(block.fName);
    }
    else if (fInitiatorAccount)
    {
        account->SetIBAN(fInitiatorAccount->IBAN());
        account->SetBIC(fInitiatorAccount->BIC());
        account->SetName1(fInitiatorAccount->Name1());
        account->SetName2(fInitiatorAccount->Name2());
    }
    return account;
}

void TBACSepaMessage::SetInitiatorAccount(const std::shared_ptr<IBACAccount1>& pAccount)
{
    if (!pAccount)
        RaiseBACError(QStringLiteral("SEPA message: no ordering account given."));
    fInitiatorAccount = pAccount;
    ApplyInitiatorAccount();
}

void TBACSepaMessage::ApplyInitiatorAccount()
{
    if (!fDocument || !fInitiatorAccount)
        return;
    if (fDocument->fPaymentInfos.empty())
        fDocument->AddPaymentInfo();
    const QString name = (fInitiatorAccount->Name1() + u' ' + fInitiatorAccount->Name2()).trimmed();
    for (TSepaPaymentInfo& block : fDocument->fPaymentInfos)
    {
        block.fIban = fInitiatorAccount->IBAN();
        block.fAgentBic = fInitiatorAccount->BIC();
        if (!name.isEmpty())
            block.fName = name;
    }
    if (!name.isEmpty())
        fDocument->fGroupHeader.fInitiatorName = name;
}

QDate TBACSepaMessage::ExecutionDate() const
{
    const TSepaDocument& document = RequireDocument();
    if (document.fPaymentInfos.empty() || !document.fPaymentInfos.front().fRequestedDate.isValid())
        RaiseBACError(QStringLiteral("SEPA message: the message holds no valid execution date."));
    return document.fPaymentInfos.front().fRequestedDate;
}

void TBACSepaMessage::SetExecutionDate(const QDate& pDate)
{
    TSepaDocument& document = RequireDocument();
    if (!pDate.isValid())
        RaiseBACError(QStringLiteral("SEPA message: an execution date must be a valid date."));
    if (document.fPaymentInfos.empty())
        document.AddPaymentInfo();
    for (TSepaPaymentInfo& block : document.fPaymentInfos)
        block.fRequestedDate = pDate;
}

QString TBACSepaMessage::GetValue(const QString& pPath) const
{
    return fDocument ? TSepaPaths::GetValue(*fDocument, pPath) : QString();
}

void TBACSepaMessage::SetValue(const QString& pPath, const QString& pValue)
{
    TSepaPaths::SetValue(RequireDocument(), pPath, pValue);
}

std::shared_ptr<IBACSepaOrders> TBACSepaMessage::Orders()
{
    if (!fDocument && !fRefusedDescriptor.isEmpty())
        return std::make_shared<TBACSepaOrders>(
            std::make_shared<TSepaDocument>(TSepaVersion::Pain00800102)); // holds nothing
    RequireDocument();
    return std::make_shared<TBACSepaOrders>(fDocument);
}

QString TBACSepaMessage::XML() const
{
    if (!fDocument && !fRefusedDescriptor.isEmpty())
        return fRefusedXML;
    return TSepaXmlWriter::DocumentXml(RequireDocument());
}

void TBACSepaMessage::CheckSegment() const
{
    if (!fSegment)
        return;
    const QString name = fSegment->Name().trimmed().toUpper();
    const bool debit = fDocument->Info().fDebit;
    if ((debit && IsTransferSegment(name)) || (!debit && IsDebitSegment(name)))
        RaiseBACError(
            QStringLiteral("SEPA message: the business transaction %1 does not fit a "
                           "%2 message (%3).")
                .arg(name,
                     debit ? QStringLiteral("direct-debit") : QStringLiteral("credit-transfer"),
                     Descriptor()));
    if (!debit || !IsDebitSegment(name))
        return;
    const QString expected = InstrumentOfSegment(name);
    for (const TSepaPaymentInfo& block : fDocument->fPaymentInfos)
        if (InstrumentOf(block) != expected)
            RaiseBACError(QStringLiteral("SEPA message: the business transaction %1 is for %2 "
                                         "debits, but the message's local instrument is %3.")
                              .arg(name, expected, InstrumentOf(block)));
}

QString TBACSepaMessage::Complete()
{
    TSepaDocument& document = RequireDocument();
    const TSepaVersionInfo& info = document.Info();
    document.FillIdentification();
    if (document.TransactionCount() == 0)
        RaiseBACError(QStringLiteral("SEPA message: the message holds no orders."));

    std::size_t orderIndex = 0;
    for (const TSepaPaymentInfo& block : document.fPaymentInfos)
    {
        const QString party = info.fDebit ? QStringLiteral("creditor") : QStringLiteral("debtor");
        if (block.fName.trimmed().isEmpty())
            RaiseBACError(
                QStringLiteral("SEPA message: the ordering party (%1) has no name.").arg(party));
        if (block.fIban.trimmed().isEmpty())
            RaiseBACError(QStringLiteral("SEPA message: the ordering account has no IBAN."));
        if (block.fAgentBic.trimmed().isEmpty() && !info.fOwnAgentOptional)
            RaiseBACError(QStringLiteral("SEPA message: %1 requires the BIC of the ordering "
                                         "account.")
                              .arg(info.Descriptor()));
        if (info.fDebit)
        {
            const QString instrument = InstrumentOf(block);
            const bool known = instrument == u"CORE" || instrument == u"B2B" ||
                               (instrument == u"COR1" && info.fCOR1);
            if (!known)
                RaiseBACError(QStringLiteral("SEPA message: the local instrument %1 is not "
                                             "available in %2.")
                                  .arg(instrument, info.Descriptor()));
            const QString sequence = block.fSequenceType.trimmed().toUpper();
            if (!sequence.isEmpty() && sequence != u"OOFF" && sequence != u"FRST" &&
                sequence != u"RCUR" && sequence != u"FNAL")
                RaiseBACError(QStringLiteral("SEPA message: unknown sequence type \"%1\".")
                                  .arg(block.fSequenceType));
        }
        for (const TSepaTransaction& transaction : block.fTransactions)
        {
            const QString label = OrderLabel(orderIndex++, transaction);
            if (transaction.fAmount < Currency::FromCents(1) || transaction.fAmount > MaxAmount)
                RaiseBACError(QStringLiteral("SEPA message: %1 has the amount %2; it must lie "
                                             "between 0.01 and 999999999.99.")
                                  .arg(label, transaction.fAmount.ToCString(2)));
            if (transaction.fName.trimmed().isEmpty())
                RaiseBACError(
                    QStringLiteral("SEPA message: %1 has no counter-party name.").arg(label));
            if (transaction.fIban.trimmed().isEmpty())
                RaiseBACError(
                    QStringLiteral("SEPA message: %1 has no counter-party IBAN.").arg(label));
            if (transaction.fAgentBic.trimmed().isEmpty() && !info.fAgentOptional)
                RaiseBACError(QStringLiteral("SEPA message: %1 has no counter-party BIC, which "
                                             "%2 requires.")
                                  .arg(label, info.Descriptor()));
            if (info.fDebit)
            {
                if (transaction.fMandateId.trimmed().isEmpty())
                    RaiseBACError(
                        QStringLiteral("SEPA message: %1 has no mandate reference.").arg(label));
                if (!transaction.fSignatureDate.isValid())
                    RaiseBACError(QStringLiteral("SEPA message: %1 has no date of signature of its "
                                                 "mandate.")
                                      .arg(label));
                if (block.fCreditorId.trimmed().isEmpty() &&
                    transaction.fCreditorId.trimmed().isEmpty())
                    RaiseBACError(
                        QStringLiteral("SEPA message: %1 has no creditor identifier.").arg(label));
            }
        }
    }
    CheckSegment();

    for (TSepaPaymentInfo& block : document.fPaymentInfos)
        if (info.fPaymentInfoCounts)
        {
            block.fNbOfTxs = qint64(block.fTransactions.size());
            block.fCtrlSum = block.ComputedControlSum();
        }
    const Currency sum = document.ComputedControlSum();
    document.fGroupHeader.fNbOfTxs = document.TransactionCount();
    document.fGroupHeader.fCtrlSum = sum;
    return QStringLiteral("%1: %2 orders, control sum %3")
        .arg(info.Descriptor())
        .arg(document.TransactionCount())
        .arg(sum.ToCString(2));
}

void TBACSepaMessage::SaveToFile(const QString& pPath) const
{
    const TSepaDocument& document = RequireDocument();
    // Written beside the target and renamed at the end, so a failed write leaves no half file.
    QSaveFile file(pPath);
    if (!file.open(QIODevice::WriteOnly))
        RaiseBACError(QStringLiteral("SEPA message: cannot create the file %1: %2")
                          .arg(pPath, file.errorString()));
    TSepaXmlWriter writer(&file, document.fVersion);
    writer.WriteDocument(document);
    if (writer.HasError() || !file.commit())
        RaiseBACError(QStringLiteral("SEPA message: cannot write the file %1: %2")
                          .arg(pPath, file.errorString()));
}

void TBACSepaMessage::TakeLoaded(std::shared_ptr<TSepaDocument> pDocument,
                                 const QString& pDescriptor, const QString& pText)
{
    fDocument = std::move(pDocument);
    fRefusedDescriptor = fDocument ? QString() : pDescriptor;
    fRefusedXML = fDocument ? QString() : pText;
    fInitiatorAccount.reset();
}

void TBACSepaMessage::LoadFromFile(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        RaiseBACError(QStringLiteral("SEPA message: cannot open the file %1: %2")
                          .arg(pPath, file.errorString()));
    const QByteArray bytes = file.readAll();
    TSepaXmlReader::TResult result = TSepaXmlReader::Read(bytes);
    TakeLoaded(result.fDocument ? std::make_shared<TSepaDocument>(std::move(*result.fDocument))
                                : nullptr,
               result.fDescriptor, result.fDocument ? QString() : QString::fromUtf8(bytes));
}

void TBACSepaMessage::LoadFromXML(const QString& pXML)
{
    TSepaXmlReader::TResult result = TSepaXmlReader::Read(pXML);
    TakeLoaded(result.fDocument ? std::make_shared<TSepaDocument>(std::move(*result.fDocument))
                                : nullptr,
               result.fDescriptor, pXML);
}
