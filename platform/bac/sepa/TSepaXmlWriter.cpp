#include "platform/bac/sepa/TSepaXmlWriter.h"

#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaText.h"

#include <QBuffer>

namespace
{
constexpr int MaxName = 70;
constexpr int MaxRemittance = 140;
constexpr int MaxId = 35;
constexpr int MaxIban = 34;
constexpr int MaxBic = 11;

QString Name(const QString& pText)
{
    return TSepaText::Clean(pText, TSepaText::tkText, MaxName);
}

QString Id(const QString& pText)
{
    return TSepaText::Clean(pText, TSepaText::tkIdentifier, MaxId);
}

QString Code(const QString& pText, int pMaxLength = MaxId)
{
    return TSepaText::Clean(pText, TSepaText::tkCode, pMaxLength);
}

QString Date(const QDate& pDate)
{
    // Required everywhere it is written; an absent date is "execute at once".
    return (pDate.isValid() ? pDate : QDate(1999, 1, 1)).toString(Qt::ISODate);
}

const QString& NotProvided()
{
    static const QString text = QStringLiteral("NOTPROVIDED");
    return text;
}
} // namespace

TSepaXmlWriter::TSepaXmlWriter(QIODevice* pDevice, TSepaVersion pVersion, bool pIndent)
    : fWriter(pDevice), fInfo(TSepaVersionInfo::Get(pVersion))
{
    fWriter.setAutoFormatting(pIndent);
    fWriter.setAutoFormattingIndent(2);
}

TSepaXmlWriter::TSepaXmlWriter(QString* pText, TSepaVersion pVersion)
    : fWriter(pText), fInfo(TSepaVersionInfo::Get(pVersion))
{}

TSepaXmlWriter::~TSepaXmlWriter() = default;

bool TSepaXmlWriter::HasError() const
{
    return fWriter.hasError();
}

void TSepaXmlWriter::WriteText(const QString& pName, const QString& pValue)
{
    fWriter.writeTextElement(pName, pValue);
}

void TSepaXmlWriter::WriteOptionalText(const QString& pName, const QString& pValue)
{
    if (!pValue.isEmpty())
        fWriter.writeTextElement(pName, pValue);
}

void TSepaXmlWriter::WriteNamed(const QString& pElement, const QString& pName)
{
    fWriter.writeStartElement(pElement);
    WriteText(QStringLiteral("Nm"), Name(pName));
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteAgent(const QString& pElement, const QString& pBic,
                                bool pNotProvidedAllowed)
{
    const QString bic = Code(pBic, MaxBic);
    if (bic.isEmpty() && !pNotProvidedAllowed)
        return; // the completion reports the missing BIC; an empty element helps no one
    fWriter.writeStartElement(pElement);
    fWriter.writeStartElement(QStringLiteral("FinInstnId"));
    if (bic.isEmpty())
    {
        fWriter.writeStartElement(QStringLiteral("Othr"));
        WriteText(QStringLiteral("Id"), NotProvided());
        fWriter.writeEndElement();
    }
    else
        WriteText(QStringLiteral("BIC"), bic);
    fWriter.writeEndElement();
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteAmount(const QString& pName, const TSepaTransaction& pTransaction)
{
    fWriter.writeStartElement(pName);
    const QString currency = Code(pTransaction.fCurrency, 3);
    fWriter.writeAttribute(QStringLiteral("Ccy"),
                           currency.isEmpty() ? QStringLiteral("EUR") : currency);
    fWriter.writeCharacters(pTransaction.fAmount.ToCString(2));
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteCreditorId(const QString& pElement, const QString& pCreditorId)
{
    const QString id = TSepaText::Clean(pCreditorId, TSepaText::tkNoBlank, MaxId);
    if (id.isEmpty())
        return;
    fWriter.writeStartElement(pElement);
    fWriter.writeStartElement(QStringLiteral("Id"));
    fWriter.writeStartElement(QStringLiteral("PrvtId"));
    fWriter.writeStartElement(QStringLiteral("Othr"));
    WriteText(QStringLiteral("Id"), id);
    fWriter.writeStartElement(QStringLiteral("SchmeNm"));
    WriteText(QStringLiteral("Prtry"), QStringLiteral("SEPA"));
    fWriter.writeEndElement();
    fWriter.writeEndElement();
    fWriter.writeEndElement();
    fWriter.writeEndElement();
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteRemittance(const TSepaTransaction& pTransaction)
{
    const QString text =
        TSepaText::Clean(pTransaction.fRemittance, TSepaText::tkText, MaxRemittance);
    const QString reference =
        TSepaText::Clean(pTransaction.fCreditorReference, TSepaText::tkText, MaxId);
    if (text.isEmpty() && reference.isEmpty())
        return;
    fWriter.writeStartElement(QStringLiteral("RmtInf"));
    if (!text.isEmpty())
        WriteText(QStringLiteral("Ustrd"), text);
    else
    {
        // Remittance is a choice: structured only when there is no text.
        fWriter.writeStartElement(QStringLiteral("Strd"));
        fWriter.writeStartElement(QStringLiteral("CdtrRefInf"));
        const bool oldStyle = fInfo.IsVersion1002();
        fWriter.writeStartElement(oldStyle ? QStringLiteral("CdtrRefTp") : QStringLiteral("Tp"));
        if (!oldStyle)
            fWriter.writeStartElement(QStringLiteral("CdOrPrtry"));
        WriteText(QStringLiteral("Cd"), QStringLiteral("SCOR"));
        if (!oldStyle)
            fWriter.writeEndElement();
        fWriter.writeEndElement();
        WriteText(oldStyle ? QStringLiteral("CdtrRef") : QStringLiteral("Ref"), reference);
        fWriter.writeEndElement();
        fWriter.writeEndElement();
    }
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteTransaction(const TSepaTransaction& pTransaction)
{
    if (fInfo.fDebit)
        WriteDebitTransaction(pTransaction);
    else
        WriteTransferTransaction(pTransaction);
}

void TSepaXmlWriter::WriteTransferTransaction(const TSepaTransaction& pTransaction)
{
    const bool modern = !fInfo.IsVersion1002();
    fWriter.writeStartElement(QStringLiteral("CdtTrfTxInf"));
    fWriter.writeStartElement(QStringLiteral("PmtId"));
    WriteOptionalText(QStringLiteral("InstrId"), Id(pTransaction.fInstrId));
    const QString endToEnd = Id(pTransaction.fEndToEndId);
    WriteText(QStringLiteral("EndToEndId"), endToEnd.isEmpty() ? NotProvided() : endToEnd);
    fWriter.writeEndElement();
    fWriter.writeStartElement(QStringLiteral("Amt"));
    WriteAmount(QStringLiteral("InstdAmt"), pTransaction);
    fWriter.writeEndElement();
    if (modern)
    {
        WriteOptionalText(QStringLiteral("ChrgBr"), Code(pTransaction.fChargeBearer));
        if (!pTransaction.fUltimateDebtor.isEmpty())
            WriteNamed(QStringLiteral("UltmtDbtr"), pTransaction.fUltimateDebtor);
    }
    // A transfer without creditor BIC simply leaves the agent out where the version allows.
    WriteAgent(QStringLiteral("CdtrAgt"), pTransaction.fAgentBic, false);
    WriteNamed(QStringLiteral("Cdtr"), pTransaction.fName);
    fWriter.writeStartElement(QStringLiteral("CdtrAcct"));
    fWriter.writeStartElement(QStringLiteral("Id"));
    WriteText(QStringLiteral("IBAN"), Code(pTransaction.fIban, MaxIban));
    fWriter.writeEndElement();
    fWriter.writeEndElement();
    if (modern)
    {
        if (!pTransaction.fUltimateCreditor.isEmpty())
            WriteNamed(QStringLiteral("UltmtCdtr"), pTransaction.fUltimateCreditor);
        const QString purpose = Code(pTransaction.fPurposeCode, 4);
        if (!purpose.isEmpty())
        {
            fWriter.writeStartElement(QStringLiteral("Purp"));
            WriteText(QStringLiteral("Cd"), purpose);
            fWriter.writeEndElement();
        }
    }
    WriteRemittance(pTransaction);
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteMandate(const TSepaTransaction& pTransaction)
{
    const TSepaText::TKind mandateKind =
        fInfo.fSpaceInMandateId ? TSepaText::tkIdentifier : TSepaText::tkNoBlank;
    fWriter.writeStartElement(QStringLiteral("MndtRltdInf"));
    WriteText(QStringLiteral("MndtId"),
              TSepaText::Clean(pTransaction.fMandateId, mandateKind, MaxId));
    WriteText(QStringLiteral("DtOfSgntr"), Date(pTransaction.fSignatureDate));
    WriteOptionalText(QStringLiteral("AmdmntInd"), pTransaction.fAmendmentIndicator);
    if (pTransaction.fAmendment && !pTransaction.fAmendment->IsEmpty())
    {
        const TSepaAmendment& amendment = *pTransaction.fAmendment;
        fWriter.writeStartElement(QStringLiteral("AmdmntInfDtls"));
        WriteOptionalText(QStringLiteral("OrgnlMndtId"),
                          TSepaText::Clean(amendment.fOriginalMandateId, mandateKind, MaxId));
        const QString creditorName = Name(amendment.fOriginalCreditorName);
        const QString creditorId =
            TSepaText::Clean(amendment.fOriginalCreditorId, TSepaText::tkNoBlank, MaxId);
        if (!creditorName.isEmpty() || !creditorId.isEmpty())
        {
            fWriter.writeStartElement(QStringLiteral("OrgnlCdtrSchmeId"));
            WriteOptionalText(QStringLiteral("Nm"), creditorName);
            if (!creditorId.isEmpty())
            {
                fWriter.writeStartElement(QStringLiteral("Id"));
                fWriter.writeStartElement(QStringLiteral("PrvtId"));
                fWriter.writeStartElement(QStringLiteral("Othr"));
                WriteText(QStringLiteral("Id"), creditorId);
                fWriter.writeStartElement(QStringLiteral("SchmeNm"));
                WriteText(QStringLiteral("Prtry"), QStringLiteral("SEPA"));
                fWriter.writeEndElement();
                fWriter.writeEndElement();
                fWriter.writeEndElement();
                fWriter.writeEndElement();
            }
            fWriter.writeEndElement();
        }
        const QString account = Code(amendment.fOriginalDebtorAccount, MaxIban);
        if (!account.isEmpty())
        {
            fWriter.writeStartElement(QStringLiteral("OrgnlDbtrAcct"));
            fWriter.writeStartElement(QStringLiteral("Id"));
            if (account == u"SMNDA" && fInfo.IsVersion8001())
            {
                fWriter.writeStartElement(QStringLiteral("Othr"));
                WriteText(QStringLiteral("Id"), account);
                fWriter.writeEndElement();
            }
            else
                WriteText(QStringLiteral("IBAN"), account);
            fWriter.writeEndElement();
            fWriter.writeEndElement();
        }
        const QString agent = Code(amendment.fOriginalDebtorAgent, MaxBic);
        if (!agent.isEmpty())
        {
            fWriter.writeStartElement(QStringLiteral("OrgnlDbtrAgt"));
            fWriter.writeStartElement(QStringLiteral("FinInstnId"));
            if (fInfo.fOriginalAgentIsBic)
                WriteText(QStringLiteral("BIC"), agent);
            else
            {
                fWriter.writeStartElement(QStringLiteral("Othr"));
                WriteText(QStringLiteral("Id"), agent);
                fWriter.writeEndElement();
            }
            fWriter.writeEndElement();
            fWriter.writeEndElement();
        }
        fWriter.writeEndElement();
    }
    fWriter.writeEndElement();
}

void TSepaXmlWriter::WriteDebitTransaction(const TSepaTransaction& pTransaction)
{
    fWriter.writeStartElement(QStringLiteral("DrctDbtTxInf"));
    fWriter.writeStartElement(QStringLiteral("PmtId"));
    WriteOptionalText(QStringLiteral("InstrId"), Id(pTransaction.fInstrId));
    const QString endToEnd = Id(pTransaction.fEndToEndId);
    WriteText(QStringLiteral("EndToEndId"), endToEnd.isEmpty() ? NotProvided() : endToEnd);
    fWriter.writeEndElement();
    WriteAmount(QStringLiteral("InstdAmt"), pTransaction);
    WriteOptionalText(QStringLiteral("ChrgBr"), Code(pTransaction.fChargeBearer));
    fWriter.writeStartElement(QStringLiteral("DrctDbtTx"));
    WriteMandate(pTransaction);
    WriteCreditorId(QStringLiteral("CdtrSchmeId"), pTransaction.fCreditorId);
    fWriter.writeEndElement();
    if (!pTransaction.fUltimateCreditor.isEmpty())
        WriteNamed(QStringLiteral("UltmtCdtr"), pTransaction.fUltimateCreditor);
    WriteAgent(QStringLiteral("DbtrAgt"), pTransaction.fAgentBic, fInfo.fAgentOptional);
    WriteNamed(QStringLiteral("Dbtr"), pTransaction.fName);
    fWriter.writeStartElement(QStringLiteral("DbtrAcct"));
    fWriter.writeStartElement(QStringLiteral("Id"));
    WriteText(QStringLiteral("IBAN"), Code(pTransaction.fIban, MaxIban));
    fWriter.writeEndElement();
    fWriter.writeEndElement();
    if (!pTransaction.fUltimateDebtor.isEmpty())
        WriteNamed(QStringLiteral("UltmtDbtr"), pTransaction.fUltimateDebtor);
    const QString purpose = Code(pTransaction.fPurposeCode, 4);
    if (!purpose.isEmpty())
    {
        fWriter.writeStartElement(QStringLiteral("Purp"));
        WriteText(QStringLiteral("Cd"), purpose);
        fWriter.writeEndElement();
    }
    WriteRemittance(pTransaction);
    fWriter.writeEndElement();
}

void TSepaXmlWriter::BeginDocument(const TSepaGroupHeader& pHeader, qint64 pComputedCount)
{
    const QString ns = fInfo.Namespace();
    static const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    fWriter.writeStartDocument();
    fWriter.writeStartElement(QStringLiteral("Document"));
    fWriter.writeDefaultNamespace(ns);
    fWriter.writeNamespace(xsi, QStringLiteral("xsi"));
    fWriter.writeAttribute(xsi, QStringLiteral("schemaLocation"),
                           ns + u' ' + fInfo.Descriptor() + QStringLiteral(".xsd"));
    fWriter.writeStartElement(fInfo.RootName());
    fWriter.writeStartElement(QStringLiteral("GrpHdr"));
    WriteText(QStringLiteral("MsgId"), Id(pHeader.fMsgId));
    WriteText(QStringLiteral("CreDtTm"),
              TSepaText::Clean(pHeader.fCreationDateTime, TSepaText::tkIdentifier));
    WriteText(QStringLiteral("NbOfTxs"),
              QString::number(pHeader.fNbOfTxs.value_or(pComputedCount)));
    if (pHeader.fCtrlSum)
        WriteText(QStringLiteral("CtrlSum"), pHeader.fCtrlSum->ToCString(2));
    if (fInfo.IsVersion1002())
        WriteText(QStringLiteral("Grpg"), QStringLiteral("GRPD"));
    fWriter.writeStartElement(QStringLiteral("InitgPty"));
    WriteOptionalText(QStringLiteral("Nm"), Name(pHeader.fInitiatorName));
    fWriter.writeEndElement();
    fWriter.writeEndElement();
}

void TSepaXmlWriter::BeginPaymentInfo(const TSepaPaymentInfo& pBlock)
{
    const bool debit = fInfo.fDebit;
    const bool modern = !fInfo.IsVersion1002();
    fWriter.writeStartElement(QStringLiteral("PmtInf"));
    WriteOptionalText(QStringLiteral("PmtInfId"), Id(pBlock.fPmtInfId));
    WriteText(QStringLiteral("PmtMtd"), debit ? QStringLiteral("DD") : QStringLiteral("TRF"));
    if (fInfo.fPaymentInfoCounts)
    {
        if (pBlock.fBatchBooking)
            WriteText(QStringLiteral("BtchBookg"),
                      *pBlock.fBatchBooking ? QStringLiteral("true") : QStringLiteral("false"));
        if (pBlock.fNbOfTxs)
            WriteText(QStringLiteral("NbOfTxs"), QString::number(*pBlock.fNbOfTxs));
        if (pBlock.fCtrlSum)
            WriteText(QStringLiteral("CtrlSum"), pBlock.fCtrlSum->ToCString(2));
    }
    const QString serviceLevel = Code(pBlock.fServiceLevel, 4);
    const QString priority = Code(pBlock.fInstructionPriority, 4);
    const QString category = Code(pBlock.fCategoryPurpose, 4);
    // Payment type: required for debits and in pain.001.001.02, otherwise only when it says
    // something.
    if (debit || !modern || !serviceLevel.isEmpty() || !priority.isEmpty() || !category.isEmpty())
    {
        fWriter.writeStartElement(QStringLiteral("PmtTpInf"));
        if (!debit && modern)
            WriteOptionalText(QStringLiteral("InstrPrty"), priority);
        fWriter.writeStartElement(QStringLiteral("SvcLvl"));
        WriteText(QStringLiteral("Cd"),
                  serviceLevel.isEmpty() ? QStringLiteral("SEPA") : serviceLevel);
        fWriter.writeEndElement();
        if (debit)
        {
            const QString instrument = Code(pBlock.fLocalInstrument);
            fWriter.writeStartElement(QStringLiteral("LclInstrm"));
            WriteText(QStringLiteral("Cd"),
                      instrument.isEmpty() ? QStringLiteral("CORE") : instrument);
            fWriter.writeEndElement();
            const QString sequence = Code(pBlock.fSequenceType, 4);
            WriteText(QStringLiteral("SeqTp"),
                      sequence.isEmpty() ? QStringLiteral("OOFF") : sequence);
        }
        if (modern && !category.isEmpty())
        {
            fWriter.writeStartElement(QStringLiteral("CtgyPurp"));
            WriteText(QStringLiteral("Cd"), category);
            fWriter.writeEndElement();
        }
        fWriter.writeEndElement();
    }
    WriteText(debit ? QStringLiteral("ReqdColltnDt") : QStringLiteral("ReqdExctnDt"),
              Date(pBlock.fRequestedDate));
    const QString party = debit ? QStringLiteral("Cdtr") : QStringLiteral("Dbtr");
    WriteNamed(party, pBlock.fName);
    fWriter.writeStartElement(party + QStringLiteral("Acct"));
    fWriter.writeStartElement(QStringLiteral("Id"));
    WriteText(QStringLiteral("IBAN"), Code(pBlock.fIban, MaxIban));
    fWriter.writeEndElement();
    if (modern)
        WriteOptionalText(QStringLiteral("Ccy"), Code(pBlock.fAccountCurrency, 3));
    fWriter.writeEndElement();
    WriteAgent(party + QStringLiteral("Agt"), pBlock.fAgentBic, fInfo.fOwnAgentOptional);
    if (modern && !pBlock.fUltimateName.isEmpty())
        WriteNamed(QStringLiteral("Ultmt") + party, pBlock.fUltimateName);
    const QString chargeBearer = Code(pBlock.fChargeBearer);
    if (!modern)
        WriteText(QStringLiteral("ChrgBr"),
                  chargeBearer.isEmpty() ? QStringLiteral("SLEV") : chargeBearer);
    else
        WriteOptionalText(QStringLiteral("ChrgBr"), chargeBearer);
    if (debit)
        WriteCreditorId(QStringLiteral("CdtrSchmeId"), pBlock.fCreditorId);
}

void TSepaXmlWriter::EndPaymentInfo()
{
    fWriter.writeEndElement();
}

void TSepaXmlWriter::EndDocument()
{
    fWriter.writeEndDocument();
}

void TSepaXmlWriter::WriteDocument(const TSepaDocument& pDocument)
{
    BeginDocument(pDocument.fGroupHeader, pDocument.TransactionCount());
    for (const TSepaPaymentInfo& block : pDocument.fPaymentInfos)
    {
        BeginPaymentInfo(block);
        for (const TSepaTransaction& transaction : block.fTransactions)
            WriteTransaction(transaction);
        EndPaymentInfo();
    }
    EndDocument();
}

QString TSepaXmlWriter::TransactionXml(const TSepaTransaction& pTransaction, TSepaVersion pVersion)
{
    QString text;
    TSepaXmlWriter writer(&text, pVersion);
    writer.WriteTransaction(pTransaction);
    return text;
}

QString TSepaXmlWriter::DocumentXml(const TSepaDocument& pDocument)
{
    // Through UTF-8 bytes, so that the declaration names the encoding like a written file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TSepaXmlWriter writer(&buffer, pDocument.fVersion);
    writer.WriteDocument(pDocument);
    return QString::fromUtf8(bytes);
}
