/*
 * Serialises the typed SEPA payment model into pain XML for one version, either streaming to a
 * QIODevice in chunks or filling a caller's QByteArray. Output goes straight into a raw byte
 * buffer. Grow sizes the buffer ahead of the write position fPos, Room hands out space at fPos,
 * and Sync trims the spare room when the writer is destroyed. A stack of frames tracks the open
 * elements, whether a start tag still lacks its '>' and whether an element stays on one line, so
 * that Close can choose a self-closing tag, an indented end tag or an inline one. A whole document
 * is written as BeginDocument, then BeginPaymentInfo, WriteTransaction per order and
 * EndPaymentInfo for each block, then EndDocument, with the version flags in fInfo selecting
 * elements and names.
 */
#include "platform/bac/sepa/TSepaXmlWriter.h"

#include "core/rtl/DateTime.h"
#include "platform/bac/BACError.h"
#include "platform/bac/sepa/TSepaDocument.h"
#include "platform/bac/sepa/TSepaText.h"

#include <QIODevice>

#include <algorithm>
#include <array>

namespace
{
// Length limits in characters: names 70, remittance text 140, identifiers and references 35, IBAN
// 34, BIC 11.
constexpr int MaxName = 70;
constexpr int MaxRemittance = 140;
constexpr int MaxId = 35;
constexpr int MaxIban = 34;
constexpr int MaxBic = 11;
// Streamed output goes to the device once the buffer holds at least 512 KiB (524288 bytes).
constexpr qsizetype ChunkBytes = 512 * 1024;

// The ASCII characters that text and attribute values escape.
constexpr std::array<bool, 128> Markup = [] {
    std::array<bool, 128> markup{};
    // The single quote is not marked because every attribute value is written inside double
    // quotes.
    for (const char c : {'&', '<', '>', '"'})
        markup[size_t(c)] = true;
    return markup;
}();

// Free text such as a party name is changed to fit the character rules and cut to 70 characters
// rather than refused.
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
    // Nothing is altered here: a fitting text is returned unchanged, anything else leaves through
    // RaiseBACError.
    if (!TSepaText::FitsIdentifier(pText, pKind, MaxId))
        RaiseBACError(TSepaText::IdentifierError(QLatin1String(pWhat), pText, pKind, MaxId));
    return pText;
}

// Codes such as IBAN, BIC, currency or service level are cleaned to the code character set and cut
// to pMaxLength, which is 35 unless given.
QString Code(const QString& pText, int pMaxLength = MaxId)
{
    return TSepaText::Clean(pText, TSepaText::tkCode, pMaxLength);
}

QString Date(const QDate& pDate)
{
    // Required everywhere it is written; an absent date is "execute at once".
    return IsoDateText(pDate.isValid() ? pDate : QDate(1999, 1, 1));
}

// True when pExtra is carried for the party pParty ("Cdtr" for "Cdtr/PstlAdr").
bool IsExtraOf(const TSepaElement& pExtra, std::string_view pParty)
{
    // Example: party "Cdtr" (4 characters) matches "Cdtr/PstlAdr", which is longer than 4, has '/'
    // at index 4 and starts with "Cdtr". "CdtrAgt/Id" fails on the 'A' at index 4, and a bare
    // "Cdtr" fails the length test.
    const qsizetype size = qsizetype(pParty.size());
    return pExtra.fName.size() > size && pExtra.fName.at(size) == u'/' &&
           QStringView(pExtra.fName).left(size) == QLatin1String(pParty.data(), size);
}

// Decides between the short inline form of a party and the framed one, and whether an optional
// party with no usable name is still written.
bool HasExtras(std::string_view pParty, const std::vector<TSepaElement>& pExtras)
{
    return std::any_of(pExtras.begin(), pExtras.end(),
                       [&](const TSepaElement& pExtra) { return IsExtraOf(pExtra, pParty); });
}

const QString& NotProvided()
{
    // A reference to this one static instance serves every transaction with an empty end-to-end
    // id.
    static const QString text = QStringLiteral("NOTPROVIDED");
    return text;
}
} // namespace

// Streaming form: output collects in the writer's own buffer and reaches pDevice in chunks.
TSepaXmlWriter::TSepaXmlWriter(QIODevice* pDevice, TSepaVersion pVersion, bool pIndent)
    : fBuffer(fOwnBuffer), fDevice(pDevice), fIndent(pIndent),
      fInfo(TSepaVersionInfo::Get(pVersion))
{
    // Room for one chunk plus 4096 bytes, so the buffer can reach the flush threshold before it
    // has to grow.
    Grow(ChunkBytes + 4096);
}

// Appends after whatever *pText already holds, because Grow measures the array's current size
// while fPos is still null. With no device, Flush does nothing, and the destructor's Sync trims
// the array to what was written.
TSepaXmlWriter::TSepaXmlWriter(QByteArray* pText, TSepaVersion pVersion)
    : fBuffer(*pText), fInfo(TSepaVersionInfo::Get(pVersion))
{
    // One transaction, written once per booking of a streamed file: no growing on the way.
    Grow(1024);
    fStack.reserve(8);
}

TSepaXmlWriter::~TSepaXmlWriter()
{
    // The order matters. Flush hands pending bytes to the device and rewinds fPos, then Sync
    // truncates to fPos, so a caller's array keeps only the written text and none of the spare
    // room Grow added.
    Flush();
    Sync();
}

bool TSepaXmlWriter::HasError() const
{
    // Set by Flush when the device took fewer bytes than offered; writing goes on and the short
    // write is only reported here.
    return fDeviceError;
}

void TSepaXmlWriter::Grow(qsizetype pBytes)
{
    // With fPos null the buffer holds only finished content, so its whole size counts as used.
    const qsizetype used = fPos ? fPos - fBuffer.constData() : fBuffer.size();
    // The new size is at least used + pBytes, never below the capacity, and at least double the
    // used part. With 1000 bytes used and 1024 requested it becomes max(2024, capacity, 2000).
    fBuffer.resize(std::max(used + pBytes, std::max(fBuffer.capacity(), 2 * used)));
    // Resizing may move the data, so both pointers are rebuilt from the offset.
    fPos = fBuffer.data() + used;
    fEnd = fBuffer.data() + fBuffer.size();
}

void TSepaXmlWriter::Sync()
{
    // Drops the unwritten tail; a null fPos then marks that no write is in progress.
    if (fPos)
        fBuffer.truncate(fPos - fBuffer.constData());
    fPos = fEnd = nullptr;
}

void TSepaXmlWriter::Flush()
{
    if (!fDevice)
        return;
    const qsizetype used = fPos - fBuffer.constData();
    // The pending bytes leave the buffer whether or not the device accepted all of them.
    if (used > 0 && fDevice->write(fBuffer.constData(), used) != used)
        fDeviceError = true;
    fPos = fBuffer.data();
}

void TSepaXmlWriter::FlushIfFull()
{
    // Checked once per transaction, so the buffer can pass ChunkBytes while a single transaction
    // is being written.
    if (fDevice && fPos - fBuffer.constData() >= ChunkBytes)
        Flush();
}

void TSepaXmlWriter::NewLine(int pLevel)
{
    // Example: level 3 asks for 7 bytes, a line break and six spaces.
    char* out = Room(1 + 2 * pLevel);
    *out++ = '\n';
    fPos = std::fill_n(out, 2 * pLevel, ' ');
}

inline void TSepaXmlWriter::CloseStartTag()
{
    // A start tag stays open after Open so that Attribute can still add to it; the first child,
    // the first text or Close ends it.
    if (fStartTagOpen)
    {
        Put('>');
        fStartTagOpen = false;
    }
}

inline void TSepaXmlWriter::StartChild(std::string_view pName)
{
    CloseStartTag();
    // A child of an inline element gets no line break, so a transaction stays on one line even
    // when indenting.
    const bool parentInline = !fStack.empty() && fStack.back().fInline;
    if (!fStack.empty())
        fStack.back().fHasChild = true;
    if (fIndent && !parentInline)
        NewLine(int(fStack.size()));
    // Writes only "<name"; the caller adds attributes or the '>'.
    char* out = Room(qsizetype(pName.size()) + 1);
    *out++ = '<';
    fPos = std::copy(pName.begin(), pName.end(), out);
}

inline void TSepaXmlWriter::EndTag(std::string_view pName)
{
    char* out = Room(qsizetype(pName.size()) + 3);
    *out++ = '<';
    *out++ = '/';
    out = std::copy(pName.begin(), pName.end(), out);
    *out++ = '>';
    fPos = out;
}

void TSepaXmlWriter::BeginInlineChildren()
{
    // Children of an inline element are raw markup with no frames of their own. The parent must
    // therefore be marked as having children and its start tag closed first.
    Q_ASSERT(InlineHere());
    CloseStartTag();
    fStack.back().fHasChild = true;
}

void TSepaXmlWriter::WriteInlineText(std::string_view pOpen, std::string_view pName,
                                     const QString& pValue, std::string_view pClose)
{
    // pOpen and pClose are fixed raw markup such as "<CdtrAcct><Id>", written unescaped; only
    // pValue is escaped.
    BeginInlineChildren();
    Put(pOpen);
    Put('<');
    Put(pName);
    Put('>');
    AppendEscaped(pValue);
    EndTag(pName);
    Put(pClose);
}

void TSepaXmlWriter::Open(std::string_view pName)
{
    const bool parentInline = !fStack.empty() && fStack.back().fInline;
    StartChild(pName);
    fStartTagOpen = true;
    // The frame is inline when its parent is or when indenting is off, so without indentation no
    // line is ever broken. The name is kept as a view and must outlive the frame.
    fStack.push_back({pName, false, parentInline || !fIndent});
}

void TSepaXmlWriter::Attribute(std::string_view pName, const QString& pValue)
{
    // Valid only between Open and the first child or text, while the start tag still lacks its
    // '>'.
    Q_ASSERT(fStartTagOpen);
    Put(' ');
    Put(pName);
    Put("=\"");
    AppendEscaped(pValue);
    Put('"');
}

void TSepaXmlWriter::Close()
{
    Q_ASSERT(!fStack.empty());
    const TFrame frame = fStack.back();
    fStack.pop_back();
    // Nothing was written inside, so the element becomes self-closing, as in "<InitgPty/>" for an
    // initiating party with no name or extras.
    if (fStartTagOpen)
    {
        Put("/>");
        fStartTagOpen = false;
        return;
    }
    // Only a non-inline element with children puts its end tag on a new line, at its parent's
    // depth because the frame is already popped.
    if (frame.fHasChild && !frame.fInline)
        NewLine(int(fStack.size()));
    EndTag(frame.fName);
}

void TSepaXmlWriter::AppendEscaped(const QString& pText)
{
    // After the character rules every value is ASCII without markup, copied straight into the
    // buffer; the general path stays for texts that did not pass them (the creation time, say).
    char* out = Room(pText.size());
    const char16_t* in = reinterpret_cast<const char16_t*>(pText.constData());
    const char16_t* const end = in + pText.size();
    for (; in != end; ++in)
    {
        const char16_t u = *in;
        if (u >= 0x80 || Markup[u])
            break;
        *out++ = char(u);
    }
    fPos = out;
    // The remainder goes through Put piece by piece: markup as entity references, other characters
    // as UTF-8.
    for (; in != end; ++in)
    {
        switch (*in)
        {
        case u'&':
            Put("&amp;");
            break;
        case u'<':
            Put("&lt;");
            break;
        case u'>':
            Put("&gt;");
            break;
        case u'"':
            Put("&quot;");
            break;
        default:
            if (*in < 0x80)
                Put(char(*in));
            else if (QChar::isHighSurrogate(*in) && in + 1 != end)
            {
                const QByteArray utf8 = QStringView(in, 2).toUtf8();
                Put(std::string_view(utf8.constData(), size_t(utf8.size())));
                ++in;
            }
            else
            {
                // Any other unit, including a high surrogate that ends the text, is converted on
                // its own.
                const QByteArray utf8 = QStringView(in, 1).toUtf8();
                Put(std::string_view(utf8.constData(), size_t(utf8.size())));
            }
        }
    }
}

void TSepaXmlWriter::WriteText(std::string_view pName, const QString& pValue)
{
    StartChild(pName);
    Put('>');
    AppendEscaped(pValue);
    EndTag(pName);
}

void TSepaXmlWriter::WriteText(std::string_view pName, std::string_view pValue)
{
    // Only for values known to need no escaping: fixed codes, numbers, dates.
    StartChild(pName);
    Put('>');
    Put(pValue);
    EndTag(pName);
}

void TSepaXmlWriter::WriteOptionalText(std::string_view pName, const QString& pValue)
{
    // An empty value writes nothing, not an empty element.
    if (!pValue.isEmpty())
        WriteText(pName, pValue);
}

void TSepaXmlWriter::WriteNamed(std::string_view pElement, const QString& pName,
                                const std::vector<TSepaElement>& pExtras)
{
    // Without extras for this party, "<Cdtr><Nm>..</Nm></Cdtr>" is written as raw markup without
    // frames. Extras need the framed path so that WriteElement can nest them.
    if (InlineHere() && !HasExtras(pElement, pExtras))
    {
        BeginInlineChildren();
        Put('<');
        Put(pElement);
        Put('>');
        WriteInlineText({}, "Nm", Name(pName), {});
        EndTag(pElement);
        return;
    }
    Open(pElement);
    WriteText("Nm", Name(pName));
    WriteExtras(pElement, pExtras);
    Close();
}

void TSepaXmlWriter::WriteOptionalNamed(std::string_view pElement, const QString& pName,
                                        const std::vector<TSepaElement>& pExtras)
{
    // A name with no character of the SEPA set would be an empty element, which the schema
    // refuses; an optional party without anything else is left out instead.
    const QString name = Name(pName);
    if (name.isEmpty() && !HasExtras(pElement, pExtras))
        return;
    // Opened as a frame even inside a transaction; Open makes it inline because its parent is, so
    // it stays on the transaction's line.
    Open(pElement);
    WriteOptionalText("Nm", name);
    WriteExtras(pElement, pExtras);
    Close();
}

void TSepaXmlWriter::WriteExtras(std::string_view pParty, const std::vector<TSepaElement>& pExtras)
{
    // Extras of this party are written in their stored order with the "party/" prefix stripped, so
    // "Cdtr/PstlAdr" becomes "PstlAdr" under the open Cdtr.
    for (const TSepaElement& extra : pExtras)
        if (IsExtraOf(extra, pParty))
            WriteElement(extra, extra.fName.mid(qsizetype(pParty.size()) + 1));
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
    Open(std::string_view(fNames.back().constData(), size_t(fNames.back().size())));
    for (const TSepaElement& child : pElement.fChildren)
        WriteElement(child, child.fName);
    Close();
    // Popped only after Close has written the end tag from the view into this array.
    fNames.pop_back();
}

void TSepaXmlWriter::WriteAgent(std::string_view pElement, const QString& pBic,
                                bool pNotProvidedAllowed)
{
    const QString bic = Code(pBic, MaxBic);
    if (bic.isEmpty() && !pNotProvidedAllowed)
        return; // the completion reports a missing BIC; an empty element helps no one
    // Both branches write the same elements; the inline one writes them as raw markup without
    // frames.
    if (InlineHere())
    {
        BeginInlineChildren();
        Put('<');
        Put(pElement);
        Put("><FinInstnId>");
        // A missing BIC that may be stated is written as NOTPROVIDED under Othr.
        if (bic.isEmpty())
            Put("<Othr><Id>NOTPROVIDED</Id></Othr>");
        else
            WriteInlineText({}, "BIC", bic, {});
        Put("</FinInstnId>");
        EndTag(pElement);
        return;
    }
    Open(pElement);
    Open("FinInstnId");
    if (bic.isEmpty())
    {
        Open("Othr");
        WriteText("Id", std::string_view("NOTPROVIDED"));
        Close();
    }
    else
        WriteText("BIC", bic);
    Close();
    Close();
}

void TSepaXmlWriter::WriteAmount(std::string_view pName, const TSepaTransaction& pTransaction)
{
    StartChild(pName);
    // The currency code is cut to 3 characters; an empty one is written as EUR.
    const QString currency = Code(pTransaction.fCurrency, 3);
    if (currency.isEmpty())
        Put(" Ccy=\"EUR\"");
    else
    {
        Put(" Ccy=\"");
        AppendEscaped(currency);
        Put('"');
    }
    Put('>');
    char* out = Room(Currency::MaxCChars);
    // ToCChars writes the amount with two decimals straight into the buffer, and its result is
    // taken as the number of characters written.
    fPos = out + pTransaction.fAmount.ToCChars(out, 2);
    EndTag(pName);
}

// A creditor identifier: "<pElement><Id><PrvtId><Othr><Id>..</Id><SchmeNm><Prtry>SEPA..."
void TSepaXmlWriter::WriteSchemeId(std::string_view pElement, const QString& pId)
{
    // Refused when it contains a blank or does not fit. An id that comes back empty writes
    // nothing.
    const QString id = Id(pId, "creditor id", TSepaText::tkNoBlank);
    if (id.isEmpty())
        return;
    // An empty pElement writes only the Id subtree into the element the caller has open, as for
    // the original creditor of an amendment.
    if (!pElement.empty())
        Open(pElement);
    Open("Id");
    Open("PrvtId");
    Open("Othr");
    WriteText("Id", id);
    Open("SchmeNm");
    WriteText("Prtry", std::string_view("SEPA"));
    // The four closes end SchmeNm, Othr, PrvtId and Id, in that order.
    Close();
    Close();
    Close();
    Close();
    if (!pElement.empty())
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
    // Only unstructured text has a one-line shortcut; the structured reference always uses frames.
    if (!text.isEmpty() && InlineHere())
    {
        WriteInlineText("<RmtInf>", "Ustrd", text, "</RmtInf>");
        return;
    }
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
        // The issuer is optional but, like every identifier, refused when it does not fit.
        WriteOptionalText("Issr", Id(details.fCreditorReferenceIssuer, "issuer"));
        Close();
        WriteText(oldStyle ? "CdtrRef" : "Ref", reference);
        Close();
        Close();
    }
    Close();
}

void TSepaXmlWriter::WritePaymentId(const TSepaTransaction& pTransaction)
{
    // Both ids are checked before "<PmtId>" is written, so a refusal comes before any payment-id
    // markup.
    const QString instruction = Id(pTransaction.DetailsOrEmpty().fInstrId, "instruction id");
    const QString endToEnd = Id(pTransaction.fEndToEndId, "end-to-end id");
    BeginInlineChildren();
    Put("<PmtId>");
    WriteOptionalText("InstrId", instruction);
    // EndToEndId is always written; an empty id becomes NOTPROVIDED.
    WriteText("EndToEndId", endToEnd.isEmpty() ? NotProvided() : endToEnd);
    Put("</PmtId>");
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
    // Marked inline only after Open, so the transaction's own start tag still gets an indented new
    // line. Everything inside it and its end tag then stay on that line.
    fStack.back().fInline = true; // one line per transaction
    WritePaymentId(pTransaction);
    BeginInlineChildren();
    // A raw "<Amt>" wrapper; the amount is written inside it as an inline child.
    Put("<Amt>");
    WriteAmount("InstdAmt", pTransaction);
    Put("</Amt>");
    if (modern)
    {
        WriteOptionalText("ChrgBr", Code(details.fChargeBearer));
        WriteOptionalNamed("UltmtDbtr", details.fUltimateDebtor, details.fExtras);
    }
    // A transfer without creditor BIC leaves the agent out where the version allows.
    WriteAgent("CdtrAgt", pTransaction.fAgentBic, false);
    WriteNamed("Cdtr", pTransaction.fName, details.fExtras);
    WriteInlineText("<CdtrAcct><Id>", "IBAN", Code(pTransaction.fIban, MaxIban),
                    "</Id></CdtrAcct>");
    if (modern)
    {
        WriteOptionalNamed("UltmtCdtr", details.fUltimateCreditor, details.fExtras);
        // The purpose code is cut to 4 characters; an empty one leaves Purp out.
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
    // An amendment that reports itself empty is treated as absent.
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
            // Closes MndtRltdInf itself, since AmdmntInfDtls has not been opened.
            Close();
            return;
        }
        Open("AmdmntInfDtls");
        WriteOptionalText("OrgnlMndtId", mandateId);
        if (!creditorName.isEmpty() || !creditorId.isEmpty())
        {
            Open("OrgnlCdtrSchmeId");
            WriteOptionalText("Nm", creditorName);
            WriteSchemeId({}, creditorId);
            Close();
        }
        if (!account.isEmpty())
        {
            Open("OrgnlDbtrAcct");
            Open("Id");
            // In the IsVersion8001 layout the cleaned value SMNDA is written as an Othr id; any
            // other value is written as an IBAN.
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
            // The version decides whether the original agent is a BIC or an Othr id.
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
    WritePaymentId(pTransaction);
    WriteAmount("InstdAmt", pTransaction);
    WriteOptionalText("ChrgBr", Code(details.fChargeBearer));
    // DrctDbtTx holds this transaction's mandate details and creditor scheme id.
    Open("DrctDbtTx");
    WriteMandate(pTransaction);
    WriteSchemeId("CdtrSchmeId", pTransaction.fCreditorId);
    Close();
    WriteOptionalNamed("UltmtCdtr", details.fUltimateCreditor, details.fExtras);
    // With fAgentOptional set, an empty debtor BIC is written as NOTPROVIDED; otherwise the agent
    // is left out.
    WriteAgent("DbtrAgt", pTransaction.fAgentBic, fInfo.fAgentOptional);
    WriteNamed("Dbtr", pTransaction.fName, details.fExtras);
    WriteInlineText("<DbtrAcct><Id>", "IBAN", Code(pTransaction.fIban, MaxIban),
                    "</Id></DbtrAcct>");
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
    // The declaration says UTF-8, matching the bytes AppendEscaped produces.
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Open("Document");
    Attribute("xmlns", ns);
    Attribute("xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    // schemaLocation pairs the namespace with the version's descriptor plus ".xsd", separated by a
    // space.
    Attribute("xsi:schemaLocation", ns + u' ' + fInfo.Descriptor() + QStringLiteral(".xsd"));
    Open(fInfo.fRootName);
    Open("GrpHdr");
    WriteText("MsgId", Id(pHeader.fMsgId, "message id"));
    WriteText("CreDtTm", TSepaText::Clean(pHeader.fCreationDateTime, TSepaText::tkIdentifier));
    // A count stated in the header is written as stated; pComputedCount fills in only when none is
    // given.
    WriteText("NbOfTxs", QString::number(pHeader.fNbOfTxs.value_or(pComputedCount)));
    if (pHeader.fCtrlSum)
        WriteText("CtrlSum", pHeader.fCtrlSum->ToCString(2));
    if (fInfo.IsVersion1002())
        WriteText("Grpg", QStringLiteral("GRPD"));
    // InitgPty is always written; with no name and no extras it ends up self-closing.
    Open("InitgPty");
    WriteOptionalText("Nm", Name(pHeader.fInitiatorName));
    WriteExtras("InitgPty", pHeader.fExtras);
    Close();
    // Closes only GrpHdr. Document and the version's root stay open for the payment blocks until
    // EndDocument.
    Close();
}

void TSepaXmlWriter::BeginPaymentInfo(const TSepaPaymentInfo& pBlock)
{
    const bool debit = fInfo.fDebit;
    const bool modern = !fInfo.IsVersion1002();
    Open("PmtInf");
    // PmtInf is left open so that the block's transactions go inside it until EndPaymentInfo.
    WriteOptionalText("PmtInfId", Id(pBlock.fPmtInfId, "payment-information id"));
    WriteText("PmtMtd", debit ? QStringLiteral("DD") : QStringLiteral("TRF"));
    // Batch booking, count and control sum appear only in versions with fPaymentInfoCounts, and
    // each only when the block carries it.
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
        // Defaults for empty codes: service level SEPA, and for debits local instrument CORE and
        // sequence type OOFF.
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
    // fOwnAgentOptional decides whether a missing BIC of the block's own account is written as
    // NOTPROVIDED or left out.
    WriteAgent(debit ? "CdtrAgt" : "DbtrAgt", pBlock.fAgentBic, fInfo.fOwnAgentOptional);
    if (modern)
        WriteOptionalNamed(debit ? "UltmtCdtr" : "UltmtDbtr", pBlock.fUltimateName, pBlock.fExtras);
    const QString chargeBearer = Code(pBlock.fChargeBearer);
    // The IsVersion1002 layout always writes a charge bearer, SLEV when none is given; the others
    // write only one that is given.
    if (!modern)
        WriteText("ChrgBr", chargeBearer.isEmpty() ? QStringLiteral("SLEV") : chargeBearer);
    else
        WriteOptionalText("ChrgBr", chargeBearer);
    if (debit)
        WriteSchemeId("CdtrSchmeId", pBlock.fCreditorId);
}

void TSepaXmlWriter::EndPaymentInfo()
{
    // Must follow the block's transactions; it closes the PmtInf that BeginPaymentInfo left open.
    Close();
}

void TSepaXmlWriter::EndDocument()
{
    // Closes every element still open, normally the version's root and Document, before the last
    // flush.
    while (!fStack.empty())
        Close();
    Flush();
}

void TSepaXmlWriter::WriteDocument(const TSepaDocument& pDocument)
{
    // TransactionCount is used only when the header states no count.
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
    AppendTransactionUtf8(text, pTransaction, pVersion);
    return text;
}

void TSepaXmlWriter::AppendTransactionUtf8(QByteArray& pText, const TSepaTransaction& pTransaction,
                                           TSepaVersion pVersion)
{
    // Starts with an empty stack and writes one transaction element with no header. The writer's
    // destructor at the end of this function trims pText to the written text.
    TSepaXmlWriter writer(&pText, pVersion);
    writer.WriteTransaction(pTransaction);
}

QString TSepaXmlWriter::DocumentXml(const TSepaDocument& pDocument)
{
    QByteArray bytes;
    {
        TSepaXmlWriter writer(&bytes, pDocument.fVersion);
        // Set after construction because this constructor takes no indentation flag.
        writer.fIndent = true;
        writer.WriteDocument(pDocument);
    }
    // The inner scope has already destroyed the writer, so Sync has trimmed bytes to the written
    // text before it is decoded.
    return QString::fromUtf8(bytes);
}
