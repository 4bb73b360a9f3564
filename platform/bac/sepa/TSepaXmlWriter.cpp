#include "platform/bac/sepa/TSepaXmlWriter.h"

#include "core/rtl/DateTime.h"
#include "platform/bac/BACError.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaText.h"

#include <QIODevice>

#include <algorithm>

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

// An identifier as it stands, or the component's error: a mandate reference or end-to-end id
// that was changed to fit the character rules no longer names what the debtor signed or the
// creditor booked, and the bank returns the payment. pWhat names it in the message.
QString Id(const QString& pText, const char* pWhat,
           TSepaText::TKind pKind = TSepaText::tkIdentifier)
{
    if (!TSepaText::FitsIdentifier(pText, pKind, MaxId))
        RaiseBACError(TSepaText::IdentifierError(QLatin1String(pWhat), pText, pKind, MaxId));
    return pText;
}

QString Code(const QString& pText, int pMaxLength = MaxId)
{
    return TSepaText::Clean(pText, TSepaText::tkCode, pMaxLength);
}

QString Date(const QDate& pDate)
{
    // Required everywhere it is written; an absent date is "execute at once".
    return IsoDateText(pDate.isValid() ? pDate : QDate(1999, 1, 1));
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
{
    // One transaction, written once per booking of a streamed file: no growing on the way.
    fBuffer.reserve(fBuffer.size() + 1024);
    fStack.reserve(8);
}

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

void TSepaXmlWriter::WriteNamed(const char* pElement, const QString& pName,
                                const std::vector<TSepaElement>& pExtras)
{
    Open(pElement);
    WriteText("Nm", Name(pName));
    WriteExtras(pElement, pExtras);
    Close();
}

void TSepaXmlWriter::WriteOptionalNamed(const char* pElement, const QString& pName,
                                        const std::vector<TSepaElement>& pExtras)
{
    // A name with no character of the SEPA set would be an empty element, which the schema
    // refuses; an optional party without anything else is left out instead.
    const QString name = Name(pName);
    const QString prefix = QLatin1String(pElement) + u'/';
    const bool hasExtras = std::any_of(pExtras.begin(), pExtras.end(), [&](const auto& pExtra) {
        return pExtra.fName.startsWith(prefix);
    });
    if (name.isEmpty() && !hasExtras)
        return;
    Open(pElement);
    WriteOptionalText("Nm", name);
    WriteExtras(pElement, pExtras);
    Close();
}

void TSepaXmlWriter::WriteExtras(const char* pParty, const std::vector<TSepaElement>& pExtras)
{
    const QString prefix = QLatin1String(pParty) + u'/';
    for (const TSepaElement& extra : pExtras)
        if (extra.fName.startsWith(prefix))
            WriteElement(extra, extra.fName.mid(prefix.size()));
}

void TSepaXmlWriter::WriteElement(const TSepaElement& pElement, const QString& pName)
{
    const QByteArray name = pName.toLatin1();
    if (pElement.fChildren.empty())
    {
        // Address lines and places are free text; everything else of an address or an
        // identification (country, ids, scheme codes, issuer, dates) is taken as it is or
        // refused, like every identifier.
        QString text;
        if (pName == u"AdrLine" || pName == u"CityOfBirth" || pName == u"PrvcOfBirth" ||
            pName == u"Nm")
            text = Name(pElement.fText);
        else
            text = Id(pElement.fText, name.constData(), TSepaText::tkIdentifier);
        WriteText(name.constData(), text);
        return;
    }
    // The name must outlive the frame that refers to it until the element is closed.
    fNames.push_back(name);
    Open(fNames.back().constData());
    for (const TSepaElement& child : pElement.fChildren)
        WriteElement(child, child.fName);
    Close();
    fNames.pop_back();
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
    const QString id = Id(pId, "creditor id", TSepaText::tkNoBlank);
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
    const TSepaTransactionDetails& details = pTransaction.DetailsOrEmpty();
    const QString text =
        TSepaText::Clean(pTransaction.fRemittance, TSepaText::tkText, MaxRemittance);
    const QString reference =
        TSepaText::Clean(details.fCreditorReference, TSepaText::tkText, MaxId);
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
        WriteOptionalText("Issr", Id(details.fCreditorReferenceIssuer, "issuer"));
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
    const TSepaTransactionDetails& details = pTransaction.DetailsOrEmpty();
    const bool modern = !fInfo.IsVersion1002();
    Open("CdtTrfTxInf");
    fStack.back().fInline = true; // one line per transaction
    Open("PmtId");
    WriteOptionalText("InstrId", Id(details.fInstrId, "instruction id"));
    const QString endToEnd = Id(pTransaction.fEndToEndId, "end-to-end id");
    WriteText("EndToEndId", endToEnd.isEmpty() ? NotProvided() : endToEnd);
    Close();
    Open("Amt");
    WriteAmount("InstdAmt", pTransaction);
    Close();
    if (modern)
    {
        WriteOptionalText("ChrgBr", Code(details.fChargeBearer));
        WriteOptionalNamed("UltmtDbtr", details.fUltimateDebtor, details.fExtras);
    }
    // A transfer without creditor BIC leaves the agent out where the version allows.
    WriteAgent("CdtrAgt", pTransaction.fAgentBic, false);
    WriteNamed("Cdtr", pTransaction.fName, details.fExtras);
    Open("CdtrAcct");
    Open("Id");
    WriteText("IBAN", Code(pTransaction.fIban, MaxIban));
    Close();
    Close();
    if (modern)
    {
        WriteOptionalNamed("UltmtCdtr", details.fUltimateCreditor, details.fExtras);
        const QString purpose = Code(details.fPurposeCode, 4);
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
    WriteText("MndtId", Id(pTransaction.fMandateId, "mandate id", mandateKind));
    WriteText("DtOfSgntr", Date(pTransaction.fSignatureDate));
    WriteOptionalText("AmdmntInd", pTransaction.fAmendmentIndicator);
    if (pTransaction.fAmendment && !pTransaction.fAmendment->IsEmpty())
    {
        const TSepaAmendment& amendment = *pTransaction.fAmendment;
        const QString mandateId =
            Id(amendment.fOriginalMandateId, "original mandate id", mandateKind);
        const QString creditorName = Name(amendment.fOriginalCreditorName);
        const QString creditorId =
            Id(amendment.fOriginalCreditorId, "original creditor id", TSepaText::tkNoBlank);
        const QString account = Code(amendment.fOriginalDebtorAccount, MaxIban);
        const QString agent = Code(amendment.fOriginalDebtorAgent, MaxBic);
        // Details of which nothing survives the character rules are left out, not written empty.
        if (mandateId.isEmpty() && creditorName.isEmpty() && creditorId.isEmpty() &&
            account.isEmpty() && agent.isEmpty())
        {
            Close();
            return;
        }
        Open("AmdmntInfDtls");
        WriteOptionalText("OrgnlMndtId", mandateId);
        if (!creditorName.isEmpty() || !creditorId.isEmpty())
        {
            Open("OrgnlCdtrSchmeId");
            WriteOptionalText("Nm", creditorName);
            WriteSchemeId(nullptr, creditorId);
            Close();
        }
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
    const TSepaTransactionDetails& details = pTransaction.DetailsOrEmpty();
    Open("DrctDbtTxInf");
    fStack.back().fInline = true; // one line per transaction
    Open("PmtId");
    WriteOptionalText("InstrId", Id(details.fInstrId, "instruction id"));
    const QString endToEnd = Id(pTransaction.fEndToEndId, "end-to-end id");
    WriteText("EndToEndId", endToEnd.isEmpty() ? NotProvided() : endToEnd);
    Close();
    WriteAmount("InstdAmt", pTransaction);
    WriteOptionalText("ChrgBr", Code(details.fChargeBearer));
    Open("DrctDbtTx");
    WriteMandate(pTransaction);
    WriteSchemeId("CdtrSchmeId", pTransaction.fCreditorId);
    Close();
    WriteOptionalNamed("UltmtCdtr", details.fUltimateCreditor, details.fExtras);
    WriteAgent("DbtrAgt", pTransaction.fAgentBic, fInfo.fAgentOptional);
    WriteNamed("Dbtr", pTransaction.fName, details.fExtras);
    Open("DbtrAcct");
    Open("Id");
    WriteText("IBAN", Code(pTransaction.fIban, MaxIban));
    Close();
    Close();
    WriteOptionalNamed("UltmtDbtr", details.fUltimateDebtor, details.fExtras);
    const QString purpose = Code(details.fPurposeCode, 4);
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
    WriteText("MsgId", Id(pHeader.fMsgId, "message id"));
    WriteText("CreDtTm", TSepaText::Clean(pHeader.fCreationDateTime, TSepaText::tkIdentifier));
    WriteText("NbOfTxs", QString::number(pHeader.fNbOfTxs.value_or(pComputedCount)));
    if (pHeader.fCtrlSum)
        WriteText("CtrlSum", pHeader.fCtrlSum->ToCString(2));
    if (fInfo.IsVersion1002())
        WriteText("Grpg", QStringLiteral("GRPD"));
    Open("InitgPty");
    WriteOptionalText("Nm", Name(pHeader.fInitiatorName));
    WriteExtras("InitgPty", pHeader.fExtras);
    Close();
    Close();
}

void TSepaXmlWriter::BeginPaymentInfo(const TSepaPaymentInfo& pBlock)
{
    const bool debit = fInfo.fDebit;
    const bool modern = !fInfo.IsVersion1002();
    Open("PmtInf");
    WriteOptionalText("PmtInfId", Id(pBlock.fPmtInfId, "payment-information id"));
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
    WriteNamed(debit ? "Cdtr" : "Dbtr", pBlock.fName, pBlock.fExtras);
    Open(debit ? "CdtrAcct" : "DbtrAcct");
    Open("Id");
    WriteText("IBAN", Code(pBlock.fIban, MaxIban));
    Close();
    if (modern)
        WriteOptionalText("Ccy", Code(pBlock.fAccountCurrency, 3));
    Close();
    WriteAgent(debit ? "CdtrAgt" : "DbtrAgt", pBlock.fAgentBic, fInfo.fOwnAgentOptional);
    if (modern)
        WriteOptionalNamed(debit ? "UltmtCdtr" : "UltmtDbtr", pBlock.fUltimateName, pBlock.fExtras);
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
    return QString::fromUtf8(TransactionUtf8(pTransaction, pVersion));
}

QByteArray TSepaXmlWriter::TransactionUtf8(const TSepaTransaction& pTransaction,
                                           TSepaVersion pVersion)
{
    QByteArray text;
    {
        TSepaXmlWriter writer(&text, pVersion);
        writer.WriteTransaction(pTransaction);
    }
    return text;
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
