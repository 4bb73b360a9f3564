#include "platform/bac/sepa/TSepaXmlReader.h"

#include "core/errors/ErrnoReason.h"
#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "platform/bac/BACError.h"
#include "platform/bac/sepa/TSepaPaths.h"

#include <QFile>
#include <QSet>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Input is handed to the parser in pieces of this size, so that a file never has to be in
// memory as a whole besides the document built from it.
constexpr qsizetype ChunkBytes = 1024 * 1024;

// The fewest bytes a transaction element takes in a file ("<CdtTrfTxInf>" with an amount):
// counts announced by a file reserve room for at most as many orders as its bytes can hold.
constexpr qsizetype MinTransactionBytes = 48;

// Where an element's leaf values go.
enum TContext : quint8
{
    cDocument,
    cRoot,
    cHeader,
    cBlock,
    cTransaction,
    cCapture, // inside a carried element
    cSkip     // below an element the model does not hold
};

// What ends with an element.
enum TRole : quint8
{
    roNone,
    roBlock,
    roTransaction,
    roCapture
};

struct TFrame
{
    TContext fContext;
    TRole fRole;
    bool fHasChild;
    qsizetype fPathLength; // length of the path before this element was added
};

// The state of one parse, reached from the SAX callbacks through the parser context.
struct TState
{
    xmlParserCtxtPtr fParser = nullptr;
    TSepaXmlReader::TResult fResult;
    std::unique_ptr<TSepaDocument> fDocument;
    const TSepaVersionInfo* fInfo = nullptr;
    QByteArray fNamespace; // of the document, which every element must have
    std::vector<TFrame> fStack;
    std::vector<TSepaElement*> fCaptures; // open carried elements, innermost last
    QString fPath;                        // below the current header, block or transaction
    QByteArray fText;                     // UTF-8 text of the current element
    QString fError;                       // the first failure; parsing stops there
    bool fRefused = false;
    qsizetype fInputSize = 0;
    qint64 fOrders = 0; // transactions begun so far
    // Paths of the model set in the current header, block and transaction: a second value for
    // one of them is refused, never taken as the last one wins.
    QSet<QString> fHeaderSeen;
    QSet<QString> fBlockSeen;
    QSet<QString> fTransactionSeen;
};

TState& StateOf(void* pContext)
{
    return *static_cast<TState*>(static_cast<xmlParserCtxtPtr>(pContext)->_private);
}

QString Where(const TState& pState)
{
    const int line = pState.fParser ? xmlSAX2GetLineNumber(pState.fParser) : 0;
    const int column = pState.fParser ? xmlSAX2GetColumnNumber(pState.fParser) : 0;
    return QStringLiteral("SEPA-Datei, Zeile %1, Spalte %2: ").arg(line).arg(column);
}

void Fail(TState& pState, const QString& pReason)
{
    if (pState.fError.isEmpty())
        pState.fError = Where(pState) + pReason;
    xmlStopParser(pState.fParser);
}

QLatin1String Name(const xmlChar* pName)
{
    return QLatin1String(reinterpret_cast<const char*>(pName));
}

QString Text(const xmlChar* pText)
{
    return QString::fromUtf8(pText ? reinterpret_cast<const char*>(pText) : "");
}

bool Is(const xmlChar* pName, const char* pExpected)
{
    return std::strcmp(reinterpret_cast<const char*>(pName), pExpected) == 0;
}

// The element a path ends in: "InstdAmt" of "Amt/InstdAmt" and of "Amt/InstdAmt/@Ccy".
QString LeafOf(QString pPath)
{
    const qsizetype attribute = pPath.indexOf(QLatin1String("/@"));
    if (attribute >= 0)
        pPath.truncate(attribute);
    const qsizetype slash = pPath.lastIndexOf(u'/');
    return slash < 0 ? pPath : pPath.mid(slash + 1);
}

QString OrderLabel(const TState& pState)
{
    return QStringLiteral("Auftrag %1").arg(pState.fOrders);
}

QString BlockLabel(const TState& pState)
{
    return QStringLiteral("Zahlungsblock <PmtInf> %1").arg(pState.fDocument->fPaymentInfos.size());
}

void NoteDropped(TState& pState, const QString& pElement)
{
    QStringList& dropped = pState.fDocument->fDroppedElements;
    if (dropped.size() < TSepaDocument::cMaxDroppedElements && !dropped.contains(pElement))
        dropped.append(pElement);
    if (pState.fDocument->fDroppedElement.isEmpty())
        pState.fDocument->fDroppedElement =
            QStringLiteral("<%1> (Zeile %2)")
                .arg(pElement)
                .arg(pState.fParser ? xmlSAX2GetLineNumber(pState.fParser) : 0);
}

void SetValue(TState& pState, TContext pContext, const QString& pValue)
{
    TSepaDocument& document = *pState.fDocument;
    const TSepaVersionInfo& info = *pState.fInfo;
    QSet<QString>* seen = nullptr;
    QString owner;
    switch (pContext)
    {
    case cHeader:
        seen = &pState.fHeaderSeen;
        owner = QStringLiteral("Der Gruppenkopf <GrpHdr>");
        break;
    case cBlock:
        seen = &pState.fBlockSeen;
        owner = BlockLabel(pState);
        break;
    case cTransaction:
        seen = &pState.fTransactionSeen;
        owner = OrderLabel(pState);
        break;
    case cDocument:
    case cRoot:
    case cCapture:
    case cSkip:
        return;
    }
    if (seen->contains(pState.fPath))
        return Fail(pState, QStringLiteral("%1 enthält das Element <%2> (%3) zweimal; ein zweiter "
                                           "Wert wird nie für den ersten genommen.")
                                .arg(owner, LeafOf(pState.fPath), pState.fPath));
    bool known = false;
    try
    {
        switch (pContext)
        {
        case cHeader:
            known = TSepaPaths::SetHeaderValue(document.fGroupHeader, info, pState.fPath, pValue,
                                               TSepaPaths::pmReading);
            break;
        case cBlock:
            known = TSepaPaths::SetPaymentInfoValue(document.fPaymentInfos.back(), info,
                                                    pState.fPath, pValue, TSepaPaths::pmReading);
            break;
        case cTransaction:
            known = TSepaPaths::SetValue(document.fPaymentInfos.back().fTransactions.back(), info,
                                         pState.fPath, pValue, TSepaPaths::pmReading);
            break;
        case cDocument:
        case cRoot:
        case cCapture:
        case cSkip:
            break;
        }
    }
    catch (const Exception& e)
    {
        return Fail(
            pState,
            QStringLiteral("%1, Element <%2>: %3").arg(owner, LeafOf(pState.fPath), e.Message()));
    }
    if (known)
        seen->insert(pState.fPath);
    else if (!pState.fPath.contains(QLatin1String("/@")))
        NoteDropped(pState, pState.fPath);
}

// The parties whose postal address and identification are carried through, by the element that
// holds them: the parties the writer writes for the version.
bool CarriesParty(const TSepaVersionInfo& pInfo, TContext pContext, const QString& pParentPath)
{
    const bool modern = !pInfo.IsVersion1002();
    switch (pContext)
    {
    case cHeader:
        return pParentPath == u"GrpHdr/InitgPty";
    case cBlock:
        if (pInfo.fDebit)
            return pParentPath == u"Cdtr" || (modern && pParentPath == u"UltmtCdtr");
        return pParentPath == u"Dbtr" || (modern && pParentPath == u"UltmtDbtr");
    case cTransaction:
        if (pParentPath == u"Cdtr" || pParentPath == u"Dbtr")
            return pParentPath == (pInfo.fDebit ? u"Dbtr" : u"Cdtr");
        return (pInfo.fDebit || modern) &&
               (pParentPath == u"UltmtCdtr" || pParentPath == u"UltmtDbtr");
    case cDocument:
    case cRoot:
    case cCapture:
    case cSkip:
        break;
    }
    return false;
}

std::vector<TSepaElement>& ExtrasOf(TState& pState, TContext pContext)
{
    TSepaDocument& document = *pState.fDocument;
    switch (pContext)
    {
    case cHeader:
        return document.fGroupHeader.fExtras;
    case cBlock:
        return document.fPaymentInfos.back().fExtras;
    case cTransaction:
    case cDocument:
    case cRoot:
    case cCapture:
    case cSkip:
        break;
    }
    return document.fPaymentInfos.back().fTransactions.back().Details().fExtras;
}

// The first element: "Document", whose namespace names the version.
void StartDocument(TState& pState, const xmlChar* pName, const xmlChar* pUri)
{
    if (!Is(pName, "Document"))
        return Fail(pState, QStringLiteral("Keine SEPA-Datei: Das oberste Element ist <%1>, nicht "
                                           "<Document>.")
                                .arg(Text(pName)));
    const QString ns = Text(pUri);
    pState.fResult.fDescriptor = TSepaVersionInfo::DescriptorOfNamespace(ns);
    if (pState.fResult.fDescriptor.isEmpty())
        return Fail(pState, QStringLiteral("Der Namensraum \"%1\" bezeichnet keine pain-Version, "
                                           "die Remitra lesen kann.")
                                .arg(ns));
    if (pState.fResult.fDescriptor == QLatin1String(TSepaVersionInfo::RefusedDebitDescriptor))
    {
        // Recognised, not read.
        pState.fRefused = true;
        xmlStopParser(pState.fParser);
        return;
    }
    const std::optional<TSepaVersion> version =
        TSepaVersionInfo::FromDescriptor(pState.fResult.fDescriptor);
    if (!version)
        return Fail(pState, QStringLiteral("Die pain-Version %1 wird nicht unterstützt.")
                                .arg(pState.fResult.fDescriptor));
    pState.fDocument = std::make_unique<TSepaDocument>(*version);
    pState.fInfo = &pState.fDocument->Info();
    pState.fNamespace = QByteArray(reinterpret_cast<const char*>(pUri));
    pState.fStack.push_back({cDocument, roNone, false, 0});
}

// Room for the orders a count announces, as far as the rest of the file can hold them: a vector
// grown by doubling needs up to three times the room while it moves, and a count that lies is
// refused at the end of its block.
void Reserve(std::vector<TSepaTransaction>& pTransactions, qint64 pCount, const TState& pState)
{
    const qint64 rest = std::max<qint64>(0, pState.fInputSize - xmlByteConsumed(pState.fParser));
    if (pCount > 0)
        pTransactions.reserve(std::size_t(std::min<qint64>(pCount, rest / MinTransactionBytes)));
}

void StartElement(TState& pState, const xmlChar* pName, const xmlChar* pUri, int pAttributeCount,
                  const xmlChar** pAttributes)
{
    if (pState.fStack.empty())
        return StartDocument(pState, pName, pUri);
    if (!pUri || pState.fNamespace != reinterpret_cast<const char*>(pUri))
        return Fail(pState,
                    QStringLiteral("Das Element <%1> gehört zum Namensraum \"%2\", nicht zu "
                                   "dem der Datei \"%3\".")
                        .arg(Name(pName), Text(pUri), QString::fromUtf8(pState.fNamespace)));
    TFrame& parent = pState.fStack.back();
    parent.fHasChild = true;
    pState.fText.clear();
    const qsizetype pathLength = pState.fPath.size();
    TContext context = parent.fContext;
    switch (parent.fContext)
    {
    case cDocument:
        if (!Is(pName, pState.fInfo->fRootName))
            return Fail(pState, QStringLiteral("Unter <Document> wird <%1> erwartet, die Datei "
                                               "enthält <%2>.")
                                    .arg(pState.fInfo->RootName(), Name(pName)));
        pState.fStack.push_back({cRoot, roNone, false, pathLength});
        return;
    case cRoot:
        if (Is(pName, "GrpHdr"))
        {
            context = cHeader;
            pState.fPath = QStringLiteral("GrpHdr");
        }
        else if (Is(pName, "PmtInf"))
        {
            pState.fDocument->fPaymentInfos.emplace_back();
            pState.fBlockSeen.clear();
            pState.fPath.clear();
            pState.fStack.push_back({cBlock, roBlock, false, pathLength});
            return;
        }
        else
        {
            NoteDropped(pState, Name(pName));
            context = cSkip;
        }
        pState.fStack.push_back({context, roNone, false, pathLength});
        return;
    case cBlock:
        if (pState.fPath.isEmpty() && Is(pName, pState.fInfo->fTxName))
        {
            // A block without a count of its own: the header's count of orders still to come.
            TSepaPaymentInfo& block = pState.fDocument->fPaymentInfos.back();
            const std::optional<qint64>& announced = pState.fDocument->fGroupHeader.fNbOfTxs;
            if (block.fTransactions.capacity() == 0 && !block.fNbOfTxs && announced)
                Reserve(block.fTransactions, *announced - pState.fOrders, pState);
            TSepaTransaction& transaction =
                pState.fDocument->fPaymentInfos.back().fTransactions.emplace_back();
            transaction.fCurrency.clear(); // as the file says
            ++pState.fOrders;
            pState.fTransactionSeen.clear();
            pState.fStack.push_back({cTransaction, roTransaction, false, pathLength});
            return;
        }
        break;
    case cCapture: {
        TSepaElement& child = pState.fCaptures.back()->fChildren.emplace_back();
        child.fName = Name(pName);
        pState.fCaptures.push_back(&child);
        pState.fStack.push_back({cCapture, roCapture, false, pathLength});
        return;
    }
    case cSkip:
        pState.fStack.push_back({cSkip, roNone, false, pathLength});
        return;
    case cHeader:
    case cTransaction:
        break;
    }
    if ((Is(pName, "PstlAdr") || Is(pName, "Id")) &&
        CarriesParty(*pState.fInfo, context, pState.fPath))
    {
        TSepaElement& element = ExtrasOf(pState, context).emplace_back();
        element.fName =
            (context == cHeader ? pState.fPath.mid(7) : pState.fPath) + u'/' + Name(pName);
        pState.fCaptures.push_back(&element);
        pState.fStack.push_back({cCapture, roCapture, false, pathLength});
        return;
    }
    pState.fStack.push_back({context, roNone, false, pathLength});
    if (!pState.fPath.isEmpty())
        pState.fPath += u'/';
    pState.fPath += Name(pName);
    // Attributes come as (local name, prefix, URI, value start, value end).
    for (int i = 0; i < pAttributeCount; ++i)
    {
        const xmlChar** attribute = pAttributes + 5 * i;
        if (attribute[2])
            continue; // namespaced attributes (xsi:...) carry no values of ours
        const QString value = QString::fromUtf8(reinterpret_cast<const char*>(attribute[3]),
                                                attribute[4] - attribute[3]);
        const qsizetype length = pState.fPath.size();
        pState.fPath += QStringLiteral("/@");
        pState.fPath += Name(attribute[0]);
        SetValue(pState, context, value);
        pState.fPath.truncate(length);
    }
}

// A block's or the document's totals against what it holds: a file whose counts or sums do
// not fit its orders is damaged or altered, and is refused rather than sent on.
void CheckBlock(TState& pState)
{
    const TSepaPaymentInfo& block = pState.fDocument->fPaymentInfos.back();
    const qint64 count = qint64(block.fTransactions.size());
    if (block.fNbOfTxs && *block.fNbOfTxs != count)
        return Fail(pState, QStringLiteral("%1 gibt <NbOfTxs> %2 an, enthält aber %3 Aufträge.")
                                .arg(BlockLabel(pState))
                                .arg(*block.fNbOfTxs)
                                .arg(count));
    if (block.fCtrlSum && *block.fCtrlSum != block.ComputedControlSum())
        return Fail(pState, QStringLiteral("%1 gibt <CtrlSum> %2 an, seine Aufträge ergeben aber "
                                           "%3.")
                                .arg(BlockLabel(pState), block.fCtrlSum->ToCString(2),
                                     block.ComputedControlSum().ToCString(2)));
}

void CheckTransaction(TState& pState)
{
    const QString amountPath =
        pState.fInfo->fDebit ? QStringLiteral("InstdAmt") : QStringLiteral("Amt/InstdAmt");
    if (!pState.fTransactionSeen.contains(amountPath))
        Fail(pState, QStringLiteral("%1 hat keinen Betrag <InstdAmt>.").arg(OrderLabel(pState)));
}

void CheckDocument(TState& pState)
{
    const TSepaDocument& document = *pState.fDocument;
    const TSepaGroupHeader& header = document.fGroupHeader;
    if (header.fNbOfTxs && *header.fNbOfTxs != document.TransactionCount())
        return Fail(pState, QStringLiteral("Der Gruppenkopf gibt <NbOfTxs> %1 an, die Datei "
                                           "enthält aber %2 Aufträge.")
                                .arg(*header.fNbOfTxs)
                                .arg(document.TransactionCount()));
    if (header.fCtrlSum && *header.fCtrlSum != document.ComputedControlSum())
        return Fail(pState, QStringLiteral("Der Gruppenkopf gibt <CtrlSum> %1 an, die Aufträge "
                                           "ergeben aber %2.")
                                .arg(header.fCtrlSum->ToCString(2),
                                     document.ComputedControlSum().ToCString(2)));
}

void EndElement(TState& pState)
{
    if (pState.fStack.empty())
        return;
    const TFrame frame = pState.fStack.back();
    pState.fStack.pop_back();
    switch (frame.fRole)
    {
    case roCapture:
        if (!frame.fHasChild)
            pState.fCaptures.back()->fText = QString::fromUtf8(pState.fText);
        pState.fCaptures.pop_back();
        break;
    case roBlock:
        CheckBlock(pState);
        break;
    case roTransaction:
        CheckTransaction(pState);
        break;
    case roNone:
        if (!frame.fHasChild &&
            (frame.fContext == cHeader || frame.fContext == cBlock ||
             frame.fContext == cTransaction) &&
            !pState.fPath.isEmpty())
            SetValue(pState, frame.fContext, QString::fromUtf8(pState.fText));
        else if (frame.fContext == cRoot)
            CheckDocument(pState);
        break;
    }
    if (frame.fContext == cBlock && frame.fRole == roNone && pState.fPath == u"NbOfTxs")
    {
        // The block's count comes before its orders: room for them at once.
        TSepaPaymentInfo& block = pState.fDocument->fPaymentInfos.back();
        if (block.fNbOfTxs && block.fTransactions.empty())
            Reserve(block.fTransactions, *block.fNbOfTxs, pState);
    }
    pState.fText.clear();
    pState.fPath.truncate(frame.fPathLength);
}

// Every callback catches all: an exception must never cross libxml2's C frames, and running out
// of memory is reported as the document's failure like any other.
template <class F> void Guarded(void* pContext, F&& pWork)
{
    TState& state = StateOf(pContext);
    if (!state.fError.isEmpty())
        return;
    try
    {
        pWork(state);
    }
    catch (const Exception& e)
    {
        Fail(state, e.Message());
    }
    catch (const std::bad_alloc&)
    {
        Fail(state, QStringLiteral("Es ist nicht genügend Arbeitsspeicher verfügbar, um die "
                                   "Datei zu lesen."));
    }
    catch (const std::exception& e)
    {
        Fail(state, QString::fromLocal8Bit(e.what()));
    }
    catch (...)
    {
        Fail(state, QStringLiteral("Die Datei konnte nicht gelesen werden."));
    }
}

void OnStartElement(void* pContext, const xmlChar* pName, const xmlChar*, const xmlChar* pUri, int,
                    const xmlChar**, int pAttributeCount, int, const xmlChar** pAttributes)
{
    Guarded(pContext, [&](TState& pState) {
        StartElement(pState, pName, pUri, pAttributeCount, pAttributes);
    });
}

void OnEndElement(void* pContext, const xmlChar*, const xmlChar*, const xmlChar*)
{
    Guarded(pContext, [&](TState& pState) { EndElement(pState); });
}

void OnCharacters(void* pContext, const xmlChar* pText, int pLength)
{
    Guarded(pContext, [&](TState& pState) {
        if (!pState.fStack.empty() && !pState.fStack.back().fHasChild)
            pState.fText.append(reinterpret_cast<const char*>(pText), pLength);
    });
}

// A document type declaration is where entities are declared, and entities are how a file of
// a few kilobytes expands to gigabytes. SEPA documents have none: any declaration is refused
// before its content is read.
void OnDocumentType(void* pContext, const xmlChar* pName, const xmlChar*, const xmlChar*)
{
    Guarded(pContext, [&](TState& pState) {
        Fail(pState, QStringLiteral("Die Datei erklärt einen Dokumenttyp (<!DOCTYPE %1>), den eine "
                                    "SEPA-Datei nie hat; sie wird abgelehnt.")
                         .arg(Text(pName)));
    });
}

void OnEntityDeclaration(void* pContext, const xmlChar* pName, int, const xmlChar*, const xmlChar*,
                         xmlChar*)
{
    Guarded(pContext, [&](TState& pState) {
        Fail(pState, QStringLiteral("Die Datei erklärt die Entität \"%1\"; sie wird abgelehnt.")
                         .arg(Text(pName)));
    });
}

xmlEntityPtr OnGetEntity(void* pContext, const xmlChar* pName)
{
    // Only the five predefined entities exist; the parser resolves those itself.
    Guarded(pContext, [&](TState& pState) {
        Fail(pState, QStringLiteral("Die Datei verwendet die nicht erklärte Entität \"&%1;\".")
                         .arg(Text(pName)));
    });
    return nullptr;
}

QString NoElement()
{
    return QStringLiteral("SEPA-Datei, Zeile 1, Spalte 1: Der Text enthält kein XML-Element.");
}

// libxml2's reason in German; its own texts are English. The rare rest is named by its code.
// pOpen: elements are still open, so a document that ends here is cut short.
QString ParserReason(const xmlError& pError, bool pOpen)
{
    switch (pError.code)
    {
    case XML_ERR_TAG_NAME_MISMATCH:
        return QStringLiteral("Das schließende Tag passt nicht zum offenen Element.");
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
        return QStringLiteral("Die Datei endet, bevor alle Elemente geschlossen sind.");
    case XML_ERR_DOCUMENT_END:
        // libxml2 reports a document cut short in the same way.
        if (pOpen)
            return QStringLiteral("Die Datei endet, bevor alle Elemente geschlossen sind.");
        return QStringLiteral("Nach dem Ende des Dokuments folgt weiterer Inhalt.");
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("Der Text enthält kein XML-Element.");
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_ERR_LT_REQUIRED:
        return QStringLiteral("Ein Tag ist nicht wohlgeformt.");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
        return QStringLiteral("Die Datei enthält ein Zeichen, das in XML nicht erlaubt ist.");
    case XML_ERR_INVALID_ENCODING:
    case XML_I18N_CONV_FAILED:
        return QStringLiteral("Der Text passt nicht zu seiner Zeichenkodierung.");
    case XML_ERR_UNSUPPORTED_ENCODING:
        return QStringLiteral("Die Datei gibt eine unbekannte Zeichenkodierung an.");
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return QStringLiteral("Ein \"&\" steht ohne gültige Entität.");
    default:
        break;
    }
    return QStringLiteral("Das XML ist nicht wohlgeformt (XML-Fehler %1).").arg(pError.code);
}

void Report(TState& pState, int pLine, int pColumn, const QString& pMessage)
{
    // Messages from outside the parser (encoding conversion) come without a place.
    if (pState.fError.isEmpty())
        pState.fError = pLine > 0 ? QStringLiteral("SEPA-Datei, Zeile %1, Spalte %2: %3")
                                        .arg(pLine)
                                        .arg(pColumn)
                                        .arg(pMessage.trimmed())
                                  : QStringLiteral("SEPA-Datei: %1").arg(pMessage.trimmed());
}

// libxml2's own messages become the document's error; none reaches the standard error stream.
void OnStructuredError(void* pState, xmlErrorPtr pError)
{
    if (!pState || !pError || pError->level < XML_ERR_ERROR)
        return;
    try
    {
        TState& state = *static_cast<TState*>(pState);
        Report(state, pError->line, pError->int2, ParserReason(*pError, !state.fStack.empty()));
    }
    catch (...)
    {}
}

// The parser's own messages: the context is the parser.
void OnParserError(void* pParser, xmlErrorPtr pError)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(pParser);
    if (parser && parser->_private)
        OnStructuredError(parser->_private, pError);
}

void OnGenericError(void* pState, const char* pFormat, ...)
{
    if (!pState || !pFormat)
        return;
    char text[512];
    va_list arguments;
    va_start(arguments, pFormat);
    std::vsnprintf(text, sizeof(text), pFormat, arguments);
    va_end(arguments);
    try
    {
        // Outside the parser, libxml2 speaks only of converting the text's encoding.
        const QString message = QString::fromUtf8(text);
        Report(*static_cast<TState*>(pState), 0, 0,
               message.contains(QLatin1String("conversion"), Qt::CaseInsensitive) ||
                       message.contains(QLatin1String("encoding"), Qt::CaseInsensitive)
                   ? QStringLiteral("Der Text passt nicht zu seiner Zeichenkodierung.")
                   : QStringLiteral("Der Text kann nicht gelesen werden (%1).")
                         .arg(message.trimmed()));
    }
    catch (...)
    {}
}

// Installs the error routes of this thread for one parse and puts the previous ones back.
class TErrorRoute
{
public:
    explicit TErrorRoute(TState* pState)
        : fStructured(xmlStructuredError), fStructuredContext(xmlStructuredErrorContext),
          fGeneric(xmlGenericError), fGenericContext(xmlGenericErrorContext)
    {
        xmlSetStructuredErrorFunc(pState, &OnStructuredError);
        xmlSetGenericErrorFunc(pState, &OnGenericError);
    }
    ~TErrorRoute()
    {
        xmlSetStructuredErrorFunc(fStructuredContext, fStructured);
        xmlSetGenericErrorFunc(fGenericContext, fGeneric);
    }
    TErrorRoute(const TErrorRoute&) = delete;
    TErrorRoute& operator=(const TErrorRoute&) = delete;

private:
    xmlStructuredErrorFunc fStructured;
    void* fStructuredContext;
    xmlGenericErrorFunc fGeneric;
    void* fGenericContext;
};

xmlSAXHandler MakeHandler()
{
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof(handler));
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &OnStartElement;
    handler.endElementNs = &OnEndElement;
    handler.characters = &OnCharacters;
    handler.cdataBlock = &OnCharacters;
    handler.internalSubset = &OnDocumentType;
    handler.externalSubset = &OnDocumentType;
    handler.entityDecl = &OnEntityDeclaration;
    handler.getEntity = &OnGetEntity;
    handler.getParameterEntity = &OnGetEntity;
    handler.serror = &OnParserError;
    return handler;
}

// Feeds the parser piece by piece from pNext, which fills a buffer and returns the bytes it put
// there (0 at the end, -1 on a read error).
template <class F>
TSepaXmlReader::TResult Parse(qint64 pInputSize, bool pForceUtf8, const QString& pSource, F&& pNext)
{
    // libxml2 sets up its global tables once; doing it here keeps that off any race.
    static const bool initialised = (xmlInitParser(), true);
    Q_UNUSED(initialised);

    TState state;
    state.fInputSize =
        qsizetype(std::min<qint64>(pInputSize, std::numeric_limits<qsizetype>::max()));
    const TErrorRoute route(&state);
    xmlSAXHandler handler = MakeHandler();
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(
        xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr), &xmlFreeParserCtxt);
    if (!parser)
        RaiseBACError(QStringLiteral("SEPA-Datei: Der XML-Parser konnte nicht angelegt werden."));
    state.fParser = parser.get();
    parser->_private = &state;
    // No network, no DTD, no entity substitution: a document can never fetch or expand more.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR |
                                        (pForceUtf8 ? XML_PARSE_IGNORE_ENC : 0));
    if (pForceUtf8)
        xmlSwitchEncoding(parser.get(), XML_CHAR_ENCODING_UTF8);

    std::vector<char> buffer(static_cast<std::size_t>(ChunkBytes));
    bool any = false;
    bool readError = false;
    while (state.fError.isEmpty() && !state.fRefused && parser->instate != XML_PARSER_EOF)
    {
        const qint64 got = pNext(buffer.data(), qint64(buffer.size()));
        if (got < 0)
        {
            readError = true;
            break;
        }
        if (got > 0 && !QByteArrayView(buffer.data(), got).trimmed().isEmpty())
            any = true;
        xmlParseChunk(parser.get(), buffer.data(), int(got), got == 0 ? 1 : 0);
        if (got == 0)
            break;
    }

    if (readError)
        RaiseBACError(QStringLiteral("SEPA-Datei: %1 kann nicht gelesen werden.").arg(pSource));
    if (state.fRefused)
        return std::move(state.fResult);
    if (!any)
        state.fError = NoElement();
    if (state.fError.isEmpty() && !parser->wellFormed)
        state.fError = QStringLiteral("SEPA-Datei: Der Text ist kein wohlgeformtes XML.");
    if (state.fError.isEmpty() && !state.fDocument)
        state.fError = NoElement();
    if (!state.fError.isEmpty())
        RaiseBACError(state.fError);
    state.fResult.fDocument = std::move(*state.fDocument);
    return std::move(state.fResult);
}

template <class F> TSepaXmlReader::TResult GuardedParse(F&& pParse)
{
    // What escapes the callbacks (running out of memory while the document is moved out, say)
    // leaves as the component's error, never as a foreign exception.
    try
    {
        return pParse();
    }
    catch (const EOleException&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        RaiseBACError(QStringLiteral("SEPA-Datei: Es ist nicht genügend Arbeitsspeicher "
                                     "verfügbar, um die Datei zu lesen."));
    }
    catch (const Exception& e)
    {
        RaiseBACError(QStringLiteral("SEPA-Datei: %1").arg(e.Message()));
    }
    catch (const std::exception& e)
    {
        RaiseBACError(QStringLiteral("SEPA-Datei: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

TSepaXmlReader::TResult ParseMemory(const char* pData, qsizetype pSize, bool pForceUtf8)
{
    qsizetype offset = 0;
    return Parse(pSize, pForceUtf8, QStringLiteral("Der Text"),
                 [&](char* pBuffer, qint64 pCapacity) -> qint64 {
                     const qint64 count = std::min<qint64>(pCapacity, pSize - offset);
                     std::memcpy(pBuffer, pData + offset, std::size_t(count));
                     offset += count;
                     return count;
                 });
}
} // namespace

TSepaXmlReader::TResult TSepaXmlReader::Read(const QByteArray& pXml)
{
    return GuardedParse([&] { return ParseMemory(pXml.constData(), pXml.size(), false); });
}

TSepaXmlReader::TResult TSepaXmlReader::Read(const QString& pXml)
{
    return GuardedParse([&] {
        // The text is already decoded; whatever its declaration says, its bytes here are UTF-8.
        const QByteArray bytes = pXml.toUtf8();
        return ParseMemory(bytes.constData(), bytes.size(), true);
    });
}

TSepaXmlReader::TResult TSepaXmlReader::ReadFile(const QString& pPath)
{
    if (pPath.trimmed().isEmpty())
        RaiseBACError(QStringLiteral("SEPA-Nachricht: Es wurde keine Datei zum Laden angegeben."));
    QFile file(ApiPath(pPath));
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        RaiseBACError(QStringLiteral("SEPA-Nachricht: Die Datei %1 kann nicht geöffnet werden: %2")
                          .arg(pPath, errno ? ErrnoReason(errno) : file.errorString()));
    return GuardedParse([&] {
        return Parse(file.size(), false, pPath, [&](char* pBuffer, qint64 pCapacity) {
            return file.read(pBuffer, pCapacity);
        });
    });
}
