#include "platform/bac/sepa/TSepaXmlWriter.h"

#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaText.h"

#include <QIODevice>

namespace
{
constexpr int MaxName = 70;
constexpr int MaxRemittance = 140;
constexpr int MaxId = 35;
constexpr int MaxIban = 34;
constexpr int MaxBic = 11;
constexpr qsizetype ChunkBytes = 512 * 1024;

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
    : fBuffer(fOwnBuffer), fDevice(pDevice), fIndent(pIndent),
      fInfo(TSepaVersionInfo::Get(pVersion))
{
    fBuffer.reserve(ChunkBytes + 4096);
}

TSepaXmlWriter::TSepaXmlWriter(QByteArray* pText, TSepaVersion pVersion)
    : fBuffer(*pText), fInfo(TSepaVersionInfo::Get(pVersion))
{}

TSepaXmlWriter::~TSepaXmlWriter()
{
    Flush();
}

bool TSepaXmlWriter::HasError() const
{
    return fDeviceError;
}

void TSepaXmlWriter::Flush()
{
    if (!fDevice || fBuffer.isEmpty())
        return;
    if (fDevice->write(fBuffer) != fBuffer.size())
        fDeviceError = true;
    fBuffer.clear();
}

void TSepaXmlWriter::FlushIfFull()
{
    if (fDevice && fBuffer.size() >= ChunkBytes)
        Flush();
}

void TSepaXmlWriter::NewLine(int pLevel)
{
    fBuffer += '\n';
    fBuffer.append(2 * pLevel, ' ');
}

void TSepaXmlWriter::CloseStartTag()
{
    if (fStartTagOpen)
    {
        fBuffer += '>';
        fStartTagOpen = false;
    }
}

void TSepaXmlWriter::Open(const char* pName)
{
    CloseStartTag();
    const bool parentInline = !fStack.empty() && fStack.back().fInline;
    if (!fStack.empty())
        fStack.back().fHasChild = true;
    if (fIndent && !parentInline)
        NewLine(int(fStack.size()));
    fBuffer += '<';
    fBuffer += pName;
    fStartTagOpen = true;
    fStack.push_back({pName, false, parentInline || !fIndent});
}

void TSepaXmlWriter::Attribute(const char* pName, const QString& pValue)
{
    Q_ASSERT(fStartTagOpen);
    fBuffer += ' ';
    fBuffer += pName;
    fBuffer += "=\"";
    AppendEscaped(pValue);
    fBuffer += '"';
}

void TSepaXmlWriter::Close()
{
    Q_ASSERT(!fStack.empty());
    const TFrame frame = fStack.back();
    fStack.pop_back();
    if (fStartTagOpen)
    {
        fBuffer += "/>";
        fStartTagOpen = false;
        return;
    }
    if (frame.fHasChild && !frame.fInline)
        NewLine(int(fStack.size()));
    fBuffer += "</";
    fBuffer += frame.fName;
    fBuffer += '>';
}

void TSepaXmlWriter::AppendEscaped(const QString& pText)
{
    // After the character rules every value is ASCII without markup, copied straight into the
    // buffer; the general path stays for texts that did not pass them (the creation time, say).
    const qsizetype start = fBuffer.size();
    fBuffer.resize(start + pText.size());
    char* out = fBuffer.data() + start;
    const char16_t* in = reinterpret_cast<const char16_t*>(pText.constData());
    const char16_t* const end = in + pText.size();
    for (; in != end; ++in)
    {
        const char16_t u = *in;
        if (u >= 0x80 || u == u'&' || u == u'<' || u == u'>' || u == u'"')
            break;
        *out++ = char(u);
    }
    fBuffer.truncate(out - fBuffer.constData());
    for (; in != end; ++in)
    {
        switch (*in)
        {
        case u'&':
            fBuffer += "&amp;";
            break;
        case u'<':
            fBuffer += "&lt;";
            break;
        case u'>':
            fBuffer += "&gt;";
            break;
        case u'"':
            fBuffer += "&quot;";
            break;
        default:
            if (*in < 0x80)
                fBuffer += char(*in);
            else if (QChar::isHighSurrogate(*in) && in + 1 != end)
            {
                fBuffer += QStringView(in, 2).toUtf8();
                ++in;
            }
            else
                fBuffer += QStringView(in, 1).toUtf8();
        }
    }
}

void TSepaXmlWriter::WriteText(const char* pName, const QString& pValue)
{
    Open(pName);
    CloseStartTag();
    AppendEscaped(pValue);
    fStack.pop_back();
    fBuffer += "</";
    fBuffer += pName;
    fBuffer += '>';
}

void TSepaXmlWriter::WriteOptionalText(const char* pName, const QString& pValue)
{
    if (!pValue.isEmpty())
        WriteText(pName, pValue);
}

void TSepaXmlWriter::WriteNamed(const char* pElement, const QString& pName)
{
    Open(pElement);
    WriteText("Nm", Name(pName));
    Close();
}

void TSepaXmlWriter::WriteAgent(const char* pElement, const QString& pBic, bool pNotProvidedAllowed)
{
    const QString bic = Code(pBic, MaxBic);
    if (bic.isEmpty() && !pNotProvidedAllowed)
        return; // the completion reports a missing BIC; an empty element helps no one
    Open(pElement);
    Open("FinInstnId");
    if (bic.isEmpty())
    {
        Open("Othr");
        WriteText("Id", NotProvided());
        Close();
    }
    else
        WriteText("BIC", bic);
    Close();
    Close();
}

void TSepaXmlWriter::WriteAmount(const char* pName, const TSepaTransaction& pTransaction)
{
    Open(pName);
    const QString currency = Code(pTransaction.fCurrency, 3);
    Attribute("Ccy", currency.isEmpty() ? QStringLiteral("EUR") : currency);
    CloseStartTag();
    fBuffer += pTransaction.fAmount.ToCString(2).toLatin1();
    fStack.pop_back();
    fBuffer += "</";
    fBuffer += pName;
    fBuffer += '>';
}

// A creditor identifier: "<pElement><Id><PrvtId><Othr><Id>..</Id><SchmeNm><Prtry>SEPA..."
void TSepaXmlWriter::WriteSchemeId(const char* pElement, const QString& pId)
{
    const QString id = TSepaText::Clean(pId, TSepaText::tkNoBlank, MaxId);
    if (id.isEmpty())
        return;
    if (pElement)
        Open(pElement);
    Open("Id");
    Open("PrvtId");
    Open("Othr");
    WriteText("Id", id);
    Open("SchmeNm");
    WriteText("Prtry", QStringLiteral("SEPA"));
    Close();
    Close();
    Close();
    Close();
    if (pElement)
        Close();
}

void TSepaXmlWriter::WriteRemittance(const TSepaTransaction& pTransaction)
{
    const QString text =
        TSepaText::Clean(pTransaction.fRemittance, TSepaText::tkText, MaxRemittance);
    const QString reference =
        TSepaText::Clean(pTransaction.fCreditorReference, TSepaText::tkText, MaxId);
    if (text.isEmpty() && reference.isEmpty())
        return;
    Open("RmtInf");
    if (!text.isEmpty())
        WriteText("Ustrd", text);
    else
    {
        // Remittance is a choice: structured only when there is no text.
        const bool oldStyle = fInfo.IsVersion1002();
        Open("Strd");
        Open("CdtrRefInf");
        Open(oldStyle ? "CdtrRefTp" : "Tp");
        if (!oldStyle)
            Open("CdOrPrtry");
        WriteText("Cd", QStringLiteral("SCOR"));
        if (!oldStyle)
            Close();
        Close();
        WriteText(oldStyle ? "CdtrRef" : "Ref", reference);
        Close();
        Close();
    }
    Close();
}

void TSepaXmlWriter::WriteTransaction(const TSepaTransaction& pTransaction)
{
    if (fInfo.fDebit)
        WriteDebitTransaction(pTransaction);
    else
        WriteTransferTransaction(pTransaction);
    FlushIfFull();
}

void TSepaXmlWriter::WriteTransferTransaction(const TSepaTransaction& pTransaction)
{
    const bool modern = !fInfo.IsVersion1002();
    Open("CdtTrfTxInf");
    fStack.back().fInline = true; // one line per transaction
    Open("PmtId");
    WriteOptionalText("InstrId", Id(pTransaction.fInstrId));
    const QString endToEnd = Id(pTransaction.fEndToEndId);
    WriteText("EndToEndId", endToEnd.isEmpty() ? NotProvided() : endToEnd);
    Close();
    Open("Amt");
    WriteAmount("InstdAmt", pTransaction);
    Close();
    if (modern)
    {
        WriteOptionalText("ChrgBr", Code(pTransaction.fChargeBearer));
        if (!pTransaction.fUltimateDebtor.isEmpty())
            WriteNamed("UltmtDbtr", pTransaction.fUltimateDebtor);
    }
    // A transfer without creditor BIC leaves the agent out where the version allows.
    WriteAgent("CdtrAgt", pTransaction.fAgentBic, false);
    WriteNamed("Cdtr", pTransaction.fName);
    Open("CdtrAcct");
    Open("Id");
    WriteText("IBAN", Code(pTransaction.fIban, MaxIban));
    Close();
    Close();
    if (modern)
    {
        if (!pTransaction.fUltimateCreditor.isEmpty())
            WriteNamed("UltmtCdtr", pTransaction.fUltimateCreditor);
        const QString purpose = Code(pTransaction.fPurposeCode, 4);
        if (!purpose.isEmpty())
        {
            Open("Purp");
            WriteText("Cd", purpose);
            Close();
        }
    }
    WriteRemittance(pTransaction);
    Close();
}

void TSepaXmlWriter::WriteMandate(const TSepaTransaction& pTransaction)
{
    const TSepaText::TKind mandateKind =
        fInfo.fSpaceInMandateId ? TSepaText::tkIdentifier : TSepaText::tkNoBlank;
    Open("MndtRltdInf");
    WriteText("MndtId", TSepaText::Clean(pTransaction.fMandateId, mandateKind, MaxId));
    WriteText("DtOfSgntr", Date(pTransaction.fSignatureDate));
    WriteOptionalText("AmdmntInd", pTransaction.fAmendmentIndicator);
    if (pTransaction.fAmendment && !pTransaction.fAmendment->IsEmpty())
    {
        const TSepaAmendment& amendment = *pTransaction.fAmendment;
        Open("AmdmntInfDtls");
        WriteOptionalText("OrgnlMndtId",
                          TSepaText::Clean(amendment.fOriginalMandateId, mandateKind, MaxId));
        const QString creditorName = Name(amendment.fOriginalCreditorName);
        const QString creditorId =
            TSepaText::Clean(amendment.fOriginalCreditorId, TSepaText::tkNoBlank, MaxId);
        if (!creditorName.isEmpty() || !creditorId.isEmpty())
        {
            Open("OrgnlCdtrSchmeId");
            WriteOptionalText("Nm", creditorName);
            WriteSchemeId(nullptr, creditorId);
            Close();
        }
        const QString account = Code(amendment.fOriginalDebtorAccount, MaxIban);
        if (!account.isEmpty())
        {
            Open("OrgnlDbtrAcct");
            Open("Id");
            if (account == u"SMNDA" && fInfo.IsVersion8001())
            {
                Open("Othr");
                WriteText("Id", account);
                Close();
            }
            else
                WriteText("IBAN", account);
            Close();
            Close();
        }
        const QString agent = Code(amendment.fOriginalDebtorAgent, MaxBic);
        if (!agent.isEmpty())
        {
            Open("OrgnlDbtrAgt");
            Open("FinInstnId");
            if (fInfo.fOriginalAgentIsBic)
                WriteText("BIC", agent);
            else
            {
                Open("Othr");
                WriteText("Id", agent);
                Close();
            }
            Close();
            Close();
        }
        Close();
    }
    Close();
}

void TSepaXmlWriter::WriteDebitTransaction(const TSepaTransaction& pTransaction)
{
    Open("DrctDbtTxInf");
    fStack.back().fInline = true; // one line per transaction
    Open("PmtId");
    WriteOptionalText("InstrId", Id(pTransaction.fInstrId));
    const QString endToEnd = Id(pTransaction.fEndToEndId);
    WriteText("EndToEndId", endToEnd.isEmpty() ? NotProvided() : endToEnd);
    Close();
    WriteAmount("InstdAmt", pTransaction);
    WriteOptionalText("ChrgBr", Code(pTransaction.fChargeBearer));
    Open("DrctDbtTx");
    WriteMandate(pTransaction);
    WriteSchemeId("CdtrSchmeId", pTransaction.fCreditorId);
    Close();
    if (!pTransaction.fUltimateCreditor.isEmpty())
        WriteNamed("UltmtCdtr", pTransaction.fUltimateCreditor);
    WriteAgent("DbtrAgt", pTransaction.fAgentBic, fInfo.fAgentOptional);
    WriteNamed("Dbtr", pTransaction.fName);
    Open("DbtrAcct");
    Open("Id");
    WriteText("IBAN", Code(pTransaction.fIban, MaxIban));
    Close();
    Close();
    if (!pTransaction.fUltimateDebtor.isEmpty())
        WriteNamed("UltmtDbtr", pTransaction.fUltimateDebtor);
    const QString purpose = Code(pTransaction.fPurposeCode, 4);
    if (!purpose.isEmpty())
    {
        Open("Purp");
        WriteText("Cd", purpose);
        Close();
    }
    WriteRemittance(pTransaction);
    Close();
}

void TSepaXmlWriter::BeginDocument(const TSepaGroupHeader& pHeader, qint64 pComputedCount)
{
    const QString ns = fInfo.Namespace();
    fBuffer += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    Open("Document");
    Attribute("xmlns", ns);
    Attribute("xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    Attribute("xsi:schemaLocation", ns + u' ' + fInfo.Descriptor() + QStringLiteral(".xsd"));
    Open(fInfo.fRootName);
    Open("GrpHdr");
    WriteText("MsgId", Id(pHeader.fMsgId));
    WriteText("CreDtTm", TSepaText::Clean(pHeader.fCreationDateTime, TSepaText::tkIdentifier));
    WriteText("NbOfTxs", QString::number(pHeader.fNbOfTxs.value_or(pComputedCount)));
    if (pHeader.fCtrlSum)
        WriteText("CtrlSum", pHeader.fCtrlSum->ToCString(2));
    if (fInfo.IsVersion1002())
        WriteText("Grpg", QStringLiteral("GRPD"));
    Open("InitgPty");
    WriteOptionalText("Nm", Name(pHeader.fInitiatorName));
    Close();
    Close();
}

void TSepaXmlWriter::BeginPaymentInfo(const TSepaPaymentInfo& pBlock)
{
    const bool debit = fInfo.fDebit;
    const bool modern = !fInfo.IsVersion1002();
    Open("PmtInf");
    WriteOptionalText("PmtInfId", Id(pBlock.fPmtInfId));
    WriteText("PmtMtd", debit ? QStringLiteral("DD") : QStringLiteral("TRF"));
    if (fInfo.fPaymentInfoCounts)
    {
        if (pBlock.fBatchBooking)
            WriteText("BtchBookg",
                      *pBlock.fBatchBooking ? QStringLiteral("true") : QStringLiteral("false"));
        if (pBlock.fNbOfTxs)
            WriteText("NbOfTxs", QString::number(*pBlock.fNbOfTxs));
        if (pBlock.fCtrlSum)
            WriteText("CtrlSum", pBlock.fCtrlSum->ToCString(2));
    }
    const QString serviceLevel = Code(pBlock.fServiceLevel, 4);
    const QString priority = Code(pBlock.fInstructionPriority, 4);
    const QString category = Code(pBlock.fCategoryPurpose, 4);
    // Payment type: required for debits and in pain.001.001.02, otherwise only when it says
    // something.
    if (debit || !modern || !serviceLevel.isEmpty() || !priority.isEmpty() || !category.isEmpty())
    {
        Open("PmtTpInf");
        if (!debit && modern)
            WriteOptionalText("InstrPrty", priority);
        Open("SvcLvl");
        WriteText("Cd", serviceLevel.isEmpty() ? QStringLiteral("SEPA") : serviceLevel);
        Close();
        if (debit)
        {
            const QString instrument = Code(pBlock.fLocalInstrument);
            Open("LclInstrm");
            WriteText("Cd", instrument.isEmpty() ? QStringLiteral("CORE") : instrument);
            Close();
            const QString sequence = Code(pBlock.fSequenceType, 4);
            WriteText("SeqTp", sequence.isEmpty() ? QStringLiteral("OOFF") : sequence);
        }
        if (modern && !category.isEmpty())
        {
            Open("CtgyPurp");
            WriteText("Cd", category);
            Close();
        }
        Close();
    }
    WriteText(debit ? "ReqdColltnDt" : "ReqdExctnDt", Date(pBlock.fRequestedDate));
    WriteNamed(debit ? "Cdtr" : "Dbtr", pBlock.fName);
    Open(debit ? "CdtrAcct" : "DbtrAcct");
    Open("Id");
    WriteText("IBAN", Code(pBlock.fIban, MaxIban));
    Close();
    if (modern)
        WriteOptionalText("Ccy", Code(pBlock.fAccountCurrency, 3));
    Close();
    WriteAgent(debit ? "CdtrAgt" : "DbtrAgt", pBlock.fAgentBic, fInfo.fOwnAgentOptional);
    if (modern && !pBlock.fUltimateName.isEmpty())
        WriteNamed(debit ? "UltmtCdtr" : "UltmtDbtr", pBlock.fUltimateName);
    const QString chargeBearer = Code(pBlock.fChargeBearer);
    if (!modern)
        WriteText("ChrgBr", chargeBearer.isEmpty() ? QStringLiteral("SLEV") : chargeBearer);
    else
        WriteOptionalText("ChrgBr", chargeBearer);
    if (debit)
        WriteSchemeId("CdtrSchmeId", pBlock.fCreditorId);
}

void TSepaXmlWriter::EndPaymentInfo()
{
    Close();
}

void TSepaXmlWriter::EndDocument()
{
    while (!fStack.empty())
        Close();
    Flush();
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
    QByteArray text;
    {
        TSepaXmlWriter writer(&text, pVersion);
        writer.WriteTransaction(pTransaction);
    }
    return QString::fromUtf8(text);
}

QString TSepaXmlWriter::DocumentXml(const TSepaDocument& pDocument)
{
    QByteArray bytes;
    {
        TSepaXmlWriter writer(&bytes, pDocument.fVersion);
        writer.fIndent = true;
        writer.WriteDocument(pDocument);
    }
    return QString::fromUtf8(bytes);
}
