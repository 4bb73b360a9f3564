#include "platform/bac/sepa/TSepaXmlReader.h"

#include "core/errors/Exceptions.h"
#include "platform/bac/BACError.h"
#include "platform/bac/sepa/TSepaPaths.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Where an element's leaf values go.
enum TContext : quint8
{
    cDocument,
    cRoot,
    cHeader,
    cBlock,
    cTransaction,
    cSkip
};

struct TFrame
{
    TContext fContext;
    qsizetype fPathLength; // length of the path before this element was added
    bool fHasChild;
};

// The state of one parse, reached from the SAX callbacks through the parser context.
struct TState
{
    xmlParserCtxtPtr fParser = nullptr;
    TSepaXmlReader::TResult fResult;
    std::unique_ptr<TSepaDocument> fDocument;
    const TSepaVersionInfo* fInfo = nullptr;
    std::vector<TFrame> fStack;
    QString fPath;    // below the current header, block or transaction
    QByteArray fText; // UTF-8 text of the current element
    QString fError;   // the first failure; parsing stops there
    bool fRefused = false;
};

TState& StateOf(void* pContext)
{
    return *static_cast<TState*>(static_cast<xmlParserCtxtPtr>(pContext)->_private);
}

void Fail(TState& pState, const QString& pReason)
{
    if (pState.fError.isEmpty())
    {
        const int line = pState.fParser ? xmlSAX2GetLineNumber(pState.fParser) : 0;
        const int column = pState.fParser ? xmlSAX2GetColumnNumber(pState.fParser) : 0;
        pState.fError = QStringLiteral("SEPA document, line %1, column %2: %3")
                            .arg(line)
                            .arg(column)
                            .arg(pReason);
    }
    xmlStopParser(pState.fParser);
}

QLatin1String Name(const xmlChar* pName)
{
    return QLatin1String(reinterpret_cast<const char*>(pName));
}

bool Is(const xmlChar* pName, const char* pExpected)
{
    return std::strcmp(reinterpret_cast<const char*>(pName), pExpected) == 0;
}

void SetValue(TState& pState, TContext pContext, const QString& pValue)
{
    TSepaDocument& document = *pState.fDocument;
    const TSepaVersionInfo& info = *pState.fInfo;
    switch (pContext)
    {
    case cHeader:
        TSepaPaths::SetHeaderValue(document.fGroupHeader, info, pState.fPath, pValue,
                                   TSepaPaths::pmReading);
        break;
    case cBlock:
        TSepaPaths::SetPaymentInfoValue(document.fPaymentInfos.back(), info, pState.fPath, pValue,
                                        TSepaPaths::pmReading);
        break;
    case cTransaction:
        TSepaPaths::SetValue(document.fPaymentInfos.back().fTransactions.back(), info, pState.fPath,
                             pValue, TSepaPaths::pmReading);
        break;
    case cDocument:
    case cRoot:
    case cSkip:
        break;
    }
}

// The first element: "Document", whose namespace names the version.
void StartDocument(TState& pState, const xmlChar* pName, const xmlChar* pUri)
{
    if (!Is(pName, "Document"))
        return Fail(pState, QStringLiteral("not a SEPA document: the root element is <%1>, not "
                                           "<Document>")
                                .arg(QString::fromUtf8(reinterpret_cast<const char*>(pName))));
    const QString ns = QString::fromUtf8(pUri ? reinterpret_cast<const char*>(pUri) : "");
    pState.fResult.fDescriptor = TSepaVersionInfo::DescriptorOfNamespace(ns);
    if (pState.fResult.fDescriptor.isEmpty())
        return Fail(pState, QStringLiteral("the namespace \"%1\" names no pain version").arg(ns));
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
        return Fail(
            pState,
            QStringLiteral("the pain version %1 is not supported").arg(pState.fResult.fDescriptor));
    pState.fDocument = std::make_unique<TSepaDocument>(*version);
    pState.fInfo = &pState.fDocument->Info();
    pState.fStack.push_back({cDocument, 0, false});
}

void OnStartElement(void* pContext, const xmlChar* pName, const xmlChar*, const xmlChar* pUri, int,
                    const xmlChar**, int pAttributeCount, int, const xmlChar** pAttributes)
{
    TState& state = StateOf(pContext);
    try
    {
        if (state.fStack.empty())
            return StartDocument(state, pName, pUri);
        TFrame& parent = state.fStack.back();
        parent.fHasChild = true;
        state.fText.clear();
        const qsizetype pathLength = state.fPath.size();
        TContext context = parent.fContext;
        switch (parent.fContext)
        {
        case cDocument:
            if (!Is(pName, state.fInfo->fRootName))
                return Fail(state, QStringLiteral("expected <%1> below <Document>, found <%2>")
                                       .arg(state.fInfo->RootName(), Name(pName)));
            context = cRoot;
            break;
        case cRoot:
            if (Is(pName, "GrpHdr"))
            {
                context = cHeader;
                state.fPath = QStringLiteral("GrpHdr");
            }
            else if (Is(pName, "PmtInf"))
            {
                context = cBlock;
                state.fDocument->fPaymentInfos.emplace_back();
                state.fPath.clear();
            }
            else
                context = cSkip;
            state.fStack.push_back({context, pathLength, false});
            return;
        case cBlock:
            if (state.fPath.isEmpty() && Is(pName, state.fInfo->fTxName))
            {
                TSepaTransaction& transaction =
                    state.fDocument->fPaymentInfos.back().fTransactions.emplace_back();
                transaction.fCurrency.clear(); // as the file says
                state.fStack.push_back({cTransaction, pathLength, false});
                return;
            }
            break;
        case cHeader:
        case cTransaction:
        case cSkip:
            break;
        }
        state.fStack.push_back({context, pathLength, false});
        if (context == cRoot || context == cSkip)
            return;
        if (!state.fPath.isEmpty())
            state.fPath += u'/';
        state.fPath += Name(pName);
        // Attributes come as (local name, prefix, URI, value start, value end).
        for (int i = 0; i < pAttributeCount; ++i)
        {
            const xmlChar** attribute = pAttributes + 5 * i;
            if (attribute[2])
                continue; // namespaced attributes (xsi:...) carry no values of ours
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(attribute[3]),
                                                    attribute[4] - attribute[3]);
            const qsizetype length = state.fPath.size();
            state.fPath += QStringLiteral("/@");
            state.fPath += Name(attribute[0]);
            SetValue(state, context, value);
            state.fPath.truncate(length);
        }
    }
    catch (const Exception& e)
    {
        Fail(state, e.Message());
    }
    catch (const std::exception& e)
    {
        Fail(state, QString::fromLocal8Bit(e.what()));
    }
}

void OnEndElement(void* pContext, const xmlChar*, const xmlChar*, const xmlChar*)
{
    TState& state = StateOf(pContext);
    if (state.fStack.empty())
        return;
    const TFrame frame = state.fStack.back();
    state.fStack.pop_back();
    try
    {
        if (!frame.fHasChild &&
            (frame.fContext == cHeader || frame.fContext == cBlock ||
             frame.fContext == cTransaction) &&
            !state.fPath.isEmpty())
            SetValue(state, frame.fContext, QString::fromUtf8(state.fText));
    }
    catch (const Exception& e)
    {
        Fail(state, e.Message());
    }
    state.fText.clear();
    state.fPath.truncate(frame.fPathLength);
}

void OnCharacters(void* pContext, const xmlChar* pText, int pLength)
{
    TState& state = StateOf(pContext);
    if (!state.fStack.empty() && !state.fStack.back().fHasChild)
        state.fText.append(reinterpret_cast<const char*>(pText), pLength);
}

void OnError(void* pContext, xmlErrorPtr pError)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(pContext);
    if (!parser || !parser->_private || !pError || pError->level < XML_ERR_ERROR)
        return;
    TState& state = StateOf(pContext);
    if (state.fError.isEmpty())
        state.fError = QStringLiteral("SEPA document, line %1, column %2: %3")
                           .arg(pError->line)
                           .arg(pError->int2)
                           .arg(QString::fromUtf8(pError->message).trimmed());
}
} // namespace

TSepaXmlReader::TResult TSepaXmlReader::Read(const QByteArray& pXml)
{
    return Read(pXml.constData(), pXml.size(), nullptr);
}

TSepaXmlReader::TResult TSepaXmlReader::Read(const QString& pXml)
{
    // The text is already decoded; whatever its declaration says, its bytes here are UTF-8.
    const QByteArray bytes = pXml.toUtf8();
    return Read(bytes.constData(), bytes.size(), "UTF-8");
}

TSepaXmlReader::TResult TSepaXmlReader::Read(const char* pData, qsizetype pSize,
                                             const char* pForcedEncoding)
{
    if (pSize <= 0 || QByteArrayView(pData, pSize).trimmed().isEmpty())
        RaiseBACError(QStringLiteral("SEPA document, line 1, column 1: the text holds no XML "
                                     "element"));
    if (pSize > INT_MAX)
        RaiseBACError(QStringLiteral("SEPA document: the file is too large."));

    // libxml2 sets up its global tables once; doing it here keeps that off any race.
    static const bool initialised = (xmlInitParser(), true);
    Q_UNUSED(initialised);
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(),
                                                                        &xmlFreeParserCtxt);
    if (!parser || !parser->sax)
        RaiseBACError(QStringLiteral("SEPA document: the XML parser could not be created."));
    TState state;
    state.fParser = parser.get();
    parser->_private = &state;
    xmlSAXHandler& handler = *parser->sax;
    std::memset(&handler, 0, sizeof(handler));
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &OnStartElement;
    handler.endElementNs = &OnEndElement;
    handler.characters = &OnCharacters;
    handler.cdataBlock = &OnCharacters;
    handler.serror = &OnError;

    // No network, no DTD, no entity substitution: a document can never fetch or expand more.
    const int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR |
                        (pForcedEncoding ? XML_PARSE_IGNORE_ENC : 0);
    xmlDocPtr tree =
        xmlCtxtReadMemory(parser.get(), pData, int(pSize), nullptr, pForcedEncoding, options);
    if (tree)
        xmlFreeDoc(tree);

    if (state.fRefused)
        return std::move(state.fResult);
    if (state.fError.isEmpty() && !parser->wellFormed)
        state.fError = QStringLiteral("SEPA document: the text is not well-formed XML");
    if (state.fError.isEmpty() && !state.fDocument)
        state.fError = QStringLiteral("SEPA document, line 1, column 1: the text holds no XML "
                                      "element");
    if (!state.fError.isEmpty())
        RaiseBACError(state.fError);
    state.fResult.fDocument = std::move(*state.fDocument);
    return std::move(state.fResult);
}
