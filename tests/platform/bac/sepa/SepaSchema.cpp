/*
 * Checks XML bytes against an XSD that libxml2 parses from the shared test data and keeps cached
 * by descriptor. Validate gets the schema first, then parses the document in memory, then runs a
 * validation context that appends every reported error to one QString. It returns that string,
 * which is empty on success.
 */
#include "tests/platform/bac/sepa/SepaSchema.h"

#include "tests/support/TestEnvironment.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QHash>

#include <memory>

namespace
{
// Gets the QString passed as context and appends the error's line number and libxml2's message
// text.
void CollectError(void* pContext, const xmlError* pError)
{
    auto* text = static_cast<QString*>(pContext);
    *text +=
        QStringLiteral("line %1: %2").arg(pError->line).arg(QString::fromUtf8(pError->message));
}

// Parsed schemas live for the whole test run; parsing one takes longer than validating.
xmlSchemaPtr Schema(const QString& pDescriptor)
{
    static QHash<QString, xmlSchemaPtr> schemas;
    if (const auto it = schemas.constFind(pDescriptor); it != schemas.cend())
        return *it;
    const QString path = TTestEnvironment::TestDataDir() + u'/' + TSepaSchema::RelativeDir() +
                         u'/' + pDescriptor + QStringLiteral(".xsd");
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(path.toLocal8Bit().constData()), &xmlSchemaFreeParserCtxt);
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser.get()) : nullptr;
    // A schema that failed to load is cached as null too, so later calls report it again without
    // parsing again.
    schemas.insert(pDescriptor, schema);
    return schema;
}
} // namespace

QString TSepaSchema::Validate(const QByteArray& pXml, const QString& pDescriptor)
{
    xmlSchemaPtr schema = Schema(pDescriptor);
    if (!schema)
        return QStringLiteral("schema for %1 not found or not readable").arg(pDescriptor);
    // XML_PARSE_NONET stops the parser from fetching anything over the network; "sepa.xml" only
    // names the document in messages.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(pXml.constData(), int(pXml.size()), "sepa.xml", nullptr, XML_PARSE_NONET),
        &xmlFreeDoc);
    if (!document)
        return QStringLiteral("not well-formed XML");
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> context(
        xmlSchemaNewValidCtxt(schema), &xmlSchemaFreeValidCtxt);
    QString errors;
    // The captureless lambda converts to the callback type libxml2 expects and forwards to
    // CollectError; errors outlives the validation below.
    xmlSchemaSetValidStructuredErrors(
        context.get(), [](void* pContext, xmlErrorPtr pError) { CollectError(pContext, pError); },
        &errors);
    // A failed validation that reported no message still returns a non-empty text, so callers
    // treat it as invalid.
    if (xmlSchemaValidateDoc(context.get(), document.get()) != 0 && errors.isEmpty())
        errors = QStringLiteral("invalid");
    return errors;
}
