/*
 * Parses an XML string once with libxml2 into a document and an XPath context, both held in the
 * private implementation for the object's whole life, and answers XPath queries either as a string
 * value or as serialised nodes. Parse failures and XPath failures both become EOleException with
 * E_FAIL and libxml2's message. XPath messages arrive through a callback installed on the context,
 * which writes into lastError; Evaluate clears that text before each query so the message matches
 * the query. TImpl's destructor frees the context before the document it points into.
 */
#include "platform/bac/bankinfo/TXPathDocument.h"

#include "core/errors/Exceptions.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

namespace
{
// Component failures carry a COM-style failure code; E_FAIL with our message.
constexpr qint32 cE_FAIL = qint32(0x80004005);

// The lambda behind the function-local static runs exactly once per process, also when threads
// race, so xmlInitParser is not repeated by later constructors.
void InitLibxml()
{
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialised);
}

// libxml2 reports errors through a callback; we keep the last one for our exception text
// instead of letting the library print to standard error.
void CollectError(void* pUserData, xmlErrorPtr pError)
{
    // A missing user pointer, error or message leaves lastError as it was; since Evaluate clears
    // it first, Evaluate then falls back to the word "error".
    if (pUserData && pError && pError->message)
        *static_cast<QString*>(pUserData) = QString::fromUtf8(pError->message).trimmed();
}

// Lets unique_ptr free an XPath result on every way out, including the throw in NodesXML after
// evaluation succeeded.
struct TXPathObjectDeleter
{
    void operator()(xmlXPathObjectPtr p) const { xmlXPathFreeObject(p); }
};
using TXPathObject = std::unique_ptr<xmlXPathObject, TXPathObjectDeleter>;
} // namespace

struct TXPathDocument::TImpl
{
    xmlDocPtr doc = nullptr;
    xmlXPathContextPtr context = nullptr;
    // Mutable because the const queries clear it, and the callback writes to it through the
    // context's userData pointer.
    mutable QString lastError;

    ~TImpl()
    {
        if (context)
            xmlXPathFreeContext(context);
        if (doc)
            xmlFreeDoc(doc);
    }

    TXPathObject Evaluate(const QString& pXPath) const
    {
        lastError.clear();
        const QByteArray expression = pXPath.toUtf8();
        // A null result means the expression failed to compile or evaluate; the callback has then
        // stored the reason in lastError.
        TXPathObject result(xmlXPathEvalExpression(
            reinterpret_cast<const xmlChar*>(expression.constData()), context));
        if (!result)
            throw EOleException(
                QStringLiteral("Invalid XPath expression \"%1\": %2")
                    .arg(pXPath, lastError.isEmpty() ? QStringLiteral("error") : lastError),
                cE_FAIL);
        return result;
    }
};

TXPathDocument::TXPathDocument(const QString& pXML) : fImpl(std::make_unique<TImpl>())
{
    InitLibxml();
    const QByteArray utf8 = pXML.toUtf8();
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser)
        throw EOleException(QStringLiteral("XML parser could not be created"), cE_FAIL);
    // XML_PARSE_NONET keeps the parser off the network; NOERROR and NOWARNING keep libxml2 from
    // printing, so the reason is read from the parser context below instead. The "UTF-8" encoding
    // matches the bytes from toUtf8.
    fImpl->doc = xmlCtxtReadMemory(parser, utf8.constData(), int(utf8.size()), nullptr, "UTF-8",
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    QString parseError;
    if (!fImpl->doc)
    {
        const xmlError* error = xmlCtxtGetLastError(parser);
        parseError = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                             : QStringLiteral("not well-formed");
    }
    // The error text is copied into parseError first because it belongs to the parser context
    // freed here; freeing before the throw means the context never leaks.
    xmlFreeParserCtxt(parser);
    if (!fImpl->doc)
        throw EOleException(QStringLiteral("Invalid XML: %1").arg(parseError), cE_FAIL);
    fImpl->context = xmlXPathNewContext(fImpl->doc);
    // If this throws, fImpl is already a constructed member, so its destructor still frees the
    // parsed document.
    if (!fImpl->context)
        throw EOleException(QStringLiteral("XPath context could not be created"), cE_FAIL);
    fImpl->context->error = &CollectError;
    // lastError sits in the same TImpl as the context, so the pointer stays valid as long as the
    // context exists.
    fImpl->context->userData = &fImpl->lastError;
}

TXPathDocument::~TXPathDocument() = default;

QString TXPathDocument::Text(const QString& pXPath) const
{
    const TXPathObject result = fImpl->Evaluate(pXPath);
    // For a node set this is the string value of the first node in document order, and numbers and
    // Booleans come out as text; the returned buffer belongs to the caller, hence xmlFree.
    xmlChar* text = xmlXPathCastToString(result.get());
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

QString TXPathDocument::NodesXML(const QString& pXPath) const
{
    const TXPathObject result = fImpl->Evaluate(pXPath);
    // Strings, numbers and Booleans are rejected rather than serialised.
    if (result->type != XPATH_NODESET)
        throw EOleException(QStringLiteral("XPath expression \"%1\" selects no nodes").arg(pXPath),
                            cE_FAIL);
    const xmlNodeSetPtr nodes = result->nodesetval;
    if (!nodes || nodes->nodeNr == 0)
        return {};
    xmlBufferPtr buffer = xmlBufferCreate();
    for (int i = 0; i < nodes->nodeNr; ++i)
        xmlNodeDump(buffer, fImpl->doc, nodes->nodeTab[i], 0, 0);
    const QString xml = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                          xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return xml;
}
