/*
 * Static helpers over QtXml DOM nodes, shared by the XML options reader/writer and other callers.
 * Lookups walk a node's direct children and compare names without regard to case. Reads fetch a
 * child element's text and convert it; writes find or append the child and then replace its text.
 * Values travel as text in one fixed form: "True"/"False", integers (decimal, with hex also
 * accepted on reading), and floats written with "." and read back through the locale's number
 * settings. Whole objects go to and from XML text through a temporary TXMLOptionsReaderWriter, and
 * SerializeNode produces markup with attributes in a stable order.
 */
#include "core/options/TQUORXMLDomElement.h"

#include "core/errors/Exceptions.h"
#include "core/options/ObjectSerialization.h"
#include "core/options/TXMLOptionsReaderWriter.h"
#include "core/rtl/EConvertError.h"
#include "core/rtl/FormatSettings.h"
#include "core/rtl/NumberText.h"

#include <QDomCDATASection>
#include <QLocale>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <algorithm>

#include <cmath>
#include <limits>

namespace
{
// Builds the exception that every text conversion raises, naming the text and the expected kind,
// e.g. 'abc' is not a valid integer value.
EConvertError ConvertError(const QString& pText, const char* pKind)
{
    return EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(pText, QLatin1String(pKind)));
}

// Stored floats use "."; they are read with the locale's number format after turning every "."
// into the locale's decimal separator, as files written by older versions expect. NaN when the
// text is no number.
double TextToFloatOrNan(const QString& pText)
{
    const std::shared_ptr<const TFormatSettings> settings = FormatSettings();
    QString text = pText.trimmed();
    // Example: with a comma as the separator, " 3.5 " is trimmed to "3.5" and becomes "3,5", which
    // TryStrToFloat parses as 3.5.
    text.replace(u'.', settings->DecimalSeparator);
    double value = 0;
    // TryStrToFloat reports failure instead of throwing, so NaN can carry "no number" to callers
    // that then choose between raising and a fallback.
    if (TryStrToFloat(text, value, *settings))
        return value;
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

QDomElement TQUORXMLDomElement::GetSubNode(const QString& pNodeName, const QDomNode& pXMLNode,
                                           QDomDocument pXMLDocument,
                                           bool pCreateSubNodeIfNotExists)
{
    // A null parent yields a null element even when creation is asked for, because there is
    // nothing to append to.
    if (pXMLNode.isNull())
        return {};
    // An empty name addresses the parent itself; a parent that is not an element then converts to
    // a null element.
    if (pNodeName.isEmpty())
        return pXMLNode.toElement();
    // Only direct children are searched, and the first match in document order wins, so later
    // children with the same name are never reached.
    for (QDomNode child = pXMLNode.firstChild(); !child.isNull(); child = child.nextSibling())
    {
        if (child.nodeName().compare(pNodeName, Qt::CaseInsensitive) == 0)
            return child.toElement(); // a comment or text node of that name gives none
    }
    // The created element is appended as the last child, after any existing siblings.
    if (pCreateSubNodeIfNotExists)
        return AppendElement(pNodeName, pXMLNode, pXMLDocument);
    return {};
}

// Unlike GetSubNode, a child of any node kind counts, and the document argument is not used; a
// null parent has no first child and gives false.
bool TQUORXMLDomElement::SubNodeExists(const QString& pNodeName, const QDomNode& pXMLNode,
                                       const QDomDocument&)
{
    for (QDomNode child = pXMLNode.firstChild(); !child.isNull(); child = child.nextSibling())
    {
        if (child.nodeName().compare(pNodeName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TQUORXMLDomElement::ReadString(const QString& pVarName, const QDomNode& pXMLNode,
                                    const QDomDocument& pXMLDocument, QString& pValue)
{
    // The output is cleared first, so a missing element leaves an empty string rather than the
    // caller's previous value.
    pValue.clear();
    const QDomElement element = GetSubNode(pVarName, pXMLNode, pXMLDocument, false);
    if (element.isNull())
        return false;
    // GetNodeText succeeds for any found element, so an element that is present but empty reads as
    // an empty string with true, which differs from a missing one.
    return GetNodeText(element, pValue);
}

// Shared shape of the typed reads: a missing element stores the default and returns false; a
// present one is converted, and text that does not convert throws EConvertError instead of falling
// back to the default.
bool TQUORXMLDomElement::ReadBool(const QString& pVarName, const QDomNode& pXMLNode,
                                  const QDomDocument& pXMLDocument, bool& pValue,
                                  bool pDefaultValue)
{
    QString text;
    if (!ReadString(pVarName, pXMLNode, pXMLDocument, text))
    {
        pValue = pDefaultValue;
        return false;
    }
    pValue = TextToBool(text);
    return true;
}

// Hex forms such as "$1F" or "0x1F" are accepted, and values outside int's range throw.
bool TQUORXMLDomElement::ReadInteger(const QString& pVarName, const QDomNode& pXMLNode,
                                     const QDomDocument& pXMLDocument, int& pValue,
                                     int pDefaultValue)
{
    QString text;
    if (!ReadString(pVarName, pXMLNode, pXMLDocument, text))
    {
        pValue = pDefaultValue;
        return false;
    }
    pValue = TextToInteger(text);
    return true;
}

bool TQUORXMLDomElement::ReadInt64(const QString& pVarName, const QDomNode& pXMLNode,
                                   const QDomDocument& pXMLDocument, qint64& pValue,
                                   qint64 pDefaultValue)
{
    QString text;
    if (!ReadString(pVarName, pXMLNode, pXMLDocument, text))
    {
        pValue = pDefaultValue;
        return false;
    }
    pValue = TextToInt64(text);
    return true;
}

// The "." text written by WriteFloat is read back through the locale settings, e.g. "2.5" gives
// 2.5 under a comma locale.
bool TQUORXMLDomElement::ReadFloat(const QString& pVarName, const QDomNode& pXMLNode,
                                   const QDomDocument& pXMLDocument, double& pValue,
                                   double pDefaultValue)
{
    QString text;
    if (!ReadString(pVarName, pXMLNode, pXMLDocument, text))
    {
        pValue = pDefaultValue;
        return false;
    }
    pValue = TextToFloat(text);
    return true;
}

bool TQUORXMLDomElement::ReadStrings(QStringList& pStrings, const QDomNode& pXMLNode,
                                     const QDomDocument& pXMLDocument)
{
    // The list is cleared up front, so every false return leaves it empty.
    pStrings.clear();
    if (pXMLNode.isNull())
        return false;

    // The DelimitedText form takes precedence: when that child exists, all other children are
    // ignored.
    const QDomElement delimited =
        GetSubNode(QStringLiteral("DelimitedText"), pXMLNode, pXMLDocument, false);
    if (!delimited.isNull())
    {
        // The old form: one text, ";" between the strings, double quotes around a string that
        // holds the delimiter.
        const QString text = delimited.text();
        QString item;
        bool inQuotes = false;
        bool quoted = false;
        // Example: the text a;"b;c";"d""e" yields a, b;c and d"e. A quote opens quoting only at
        // the start of an item, a doubled quote inside quotes is one literal quote, and a ";"
        // outside quotes ends the item.
        for (qsizetype i = 0; i < text.size(); ++i)
        {
            const QChar c = text.at(i);
            if (inQuotes)
            {
                if (c == u'"')
                {
                    // The bounds check lets a closing quote at the very end of the text end
                    // quoting instead of reading past it.
                    if (i + 1 < text.size() && text.at(i + 1) == u'"')
                    {
                        item += c;
                        ++i;
                    }
                    else
                        inQuotes = false;
                }
                else
                    item += c;
            }
            else if (c == u'"' && item.isEmpty() && !quoted)
            {
                // Because quoted stays set, any later quote in the same item is a literal
                // character, e.g. "ab"c"d reads as abc"d.
                inQuotes = true;
                quoted = true;
            }
            else if (c == u';')
            {
                pStrings.append(item);
                item.clear();
                // Each new item may again begin with an opening quote.
                quoted = false;
            }
            else
                item += c;
        }
        // The last item is kept when it has text, was quoted (so "" yields one empty string), or
        // follows a trailing ";". So "a;" gives a and an empty item, while an empty text gives no
        // items.
        if (!item.isEmpty() || quoted || text.endsWith(u';'))
            pStrings.append(item);
        // With the delimited form, true is returned even for an empty list, because the element
        // itself was found.
        return true;
    }

    const QDomNode first = pXMLNode.firstChild();
    // The list form needs the first child to be an element; a leading non-element node makes the
    // whole read fail.
    if (first.isNull() || !first.isElement())
        return false;
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling())
    {
        const QString name = node.nodeName();
        // Children with other names are skipped. The names here compare case-sensitively, unlike
        // in GetSubNode, and "String" matches any suffix, such as String0 or String1.
        if (name == QLatin1String("Item") || name.startsWith(QLatin1String("String")))
            pStrings.append(node.toElement().text());
    }
    // False when no child matched, so an element with no items reads the same as an absent one.
    return !pStrings.isEmpty();
}

void TQUORXMLDomElement::WriteString(const QString& pVarName, const QDomNode& pXMLNode,
                                     QDomDocument pXMLDocument, const QString& pValue,
                                     bool pUseCDATA)
{
    // The element is found or appended; a null parent yields a null element, and then nothing is
    // written.
    QDomElement element = GetSubNode(pVarName, pXMLNode, pXMLDocument, true);
    if (element.isNull())
        return;
    // The CDATA path appends a section after the element's existing content, whereas SetNodeText
    // first removes that content; on the text path an empty value leaves the element with no
    // children.
    if (pUseCDATA)
        AppendCDATASection(pValue, element, pXMLDocument);
    else
        SetNodeText(pValue, element, false, pXMLDocument);
}

void TQUORXMLDomElement::WriteBool(const QString& pVarName, const QDomNode& pXMLNode,
                                   QDomDocument pXMLDocument, bool pValue)
{
    // Every typed write goes through WriteString without CDATA, so typed values are always stored
    // as plain text.
    WriteString(pVarName, pXMLNode, pXMLDocument, BoolToText(pValue), false);
}

void TQUORXMLDomElement::WriteInteger(const QString& pVarName, const QDomNode& pXMLNode,
                                      QDomDocument pXMLDocument, int pValue)
{
    WriteString(pVarName, pXMLNode, pXMLDocument, QString::number(pValue), false);
}

void TQUORXMLDomElement::WriteInt64(const QString& pVarName, const QDomNode& pXMLNode,
                                    QDomDocument pXMLDocument, qint64 pValue)
{
    WriteString(pVarName, pXMLNode, pXMLDocument, QString::number(pValue), false);
}

void TQUORXMLDomElement::WriteFloat(const QString& pVarName, const QDomNode& pXMLNode,
                                    QDomDocument pXMLDocument, double pValue)
{
    // FloatToText gives "0" for zero and 15 significant digits otherwise.
    WriteString(pVarName, pXMLNode, pXMLDocument, FloatToText(pValue), false);
}

QDomDocument TQUORXMLDomElement::CreateDOMDocumentSecure()
{
    // QtXml neither loads external entities nor opens network connections, and it limits the
    // expansion of internal entities; a new document therefore needs no further hardening.
    return QDomDocument();
}

QDomDocument TQUORXMLDomElement::GetXMLDocumentByXMLString(const QString& pXMLRaw)
{
    QDomDocument document = CreateDOMDocumentSecure();
    // setContent returns false on a parse error; the partly built document is then swapped for a
    // new empty one, so the result is either the full parse or nothing.
    if (!document.setContent(pXMLRaw))
        document = CreateDOMDocumentSecure();
    return document;
}

void TQUORXMLDomElement::GetObjectByXMLString(QObject* pObject, const QString& pXMLString)
{
    // Built with empty file and root names; Assign then loads the text into it before the
    // properties are read.
    auto reader =
        std::make_shared<TXMLOptionsReaderWriter>(QString(), QString(), false, false, 1, true);
    reader->Assign(pXMLString);
    ReadOptions(pObject, reader, QString());
}

QString TQUORXMLDomElement::GetXMLStringByObject(QObject* pObject, const QString& pObjectName,
                                                 bool pLineBreak, bool pUseCDDATA)
{
    auto writer =
        std::make_shared<TXMLOptionsReaderWriter>(QString(), QString(), false, false, 1, true);
    // CDATA is used only for compact output; when line breaks are requested, pUseCDDATA has no
    // effect.
    if (pUseCDDATA && !pLineBreak)
        writer->SetUseCDATA(true);
    WriteOptions(pObject, writer, pObjectName);
    writer->EnsureWriteSettings(false);
    return writer->GetXMLString(pLineBreak);
}

QDomElement TQUORXMLDomElement::AppendElement(const QString& pName, QDomNode pXMLNode,
                                              QDomDocument pXMLDocument)
{
    if (pXMLNode.isNull())
        return {};
    // A null pXMLDocument falls back to the node's owner document, so callers may pass an empty
    // QDomDocument.
    QDomDocument document = pXMLDocument.isNull() ? pXMLNode.ownerDocument() : pXMLDocument;
    QDomElement element = document.createElement(pName);
    pXMLNode.appendChild(element);
    return element;
}

void TQUORXMLDomElement::AppendCDATASection(const QString& pText, QDomNode pXMLNode,
                                            QDomDocument pXMLDocument)
{
    if (pXMLNode.isNull())
        return;
    QDomDocument document = pXMLDocument.isNull() ? pXMLNode.ownerDocument() : pXMLDocument;
    pXMLNode.appendChild(document.createCDATASection(pText));
}

bool TQUORXMLDomElement::GetAttributeText(const QString& pName, const QDomNode& pXMLNode,
                                          QString& pText)
{
    pText.clear();
    const QDomElement element = pXMLNode.toElement();
    if (element.isNull() || !element.hasAttribute(pName))
        return false;
    pText = element.attribute(pName);
    // An attribute that exists but is empty returns false, like a missing one, and leaves pText
    // empty.
    return !pText.isEmpty();
}

// Nodes that are not elements are ignored without notice.
void TQUORXMLDomElement::SetAttributeText(const QString& pName, QDomNode pXMLNode,
                                          const QString& pText)
{
    QDomElement element = pXMLNode.toElement();
    if (!element.isNull())
        element.setAttribute(pName, pText);
}

bool TQUORXMLDomElement::GetNodeText(const QDomNode& pXMLNode, QString& pText)
{
    if (pXMLNode.isNull())
    {
        pText.clear();
        return false;
    }
    // An element gives the concatenated text of all its descendants; other nodes, such as text or
    // CDATA nodes, give their own value.
    pText = pXMLNode.isElement() ? pXMLNode.toElement().text() : pXMLNode.nodeValue();
    return true;
}

void TQUORXMLDomElement::SetNodeText(const QString& pText, QDomNode pXMLNode, bool pUseCDATA,
                                     QDomDocument pXMLDocument)
{
    if (pXMLNode.isNull())
        return;
    // All children are removed first, so the node ends up holding only the new text, and any
    // nested elements are lost.
    RemoveChildNodes(pXMLNode);
    QDomDocument document = pXMLDocument.isNull() ? pXMLNode.ownerDocument() : pXMLDocument;
    // With pUseCDATA an empty section is still written, while plain text adds nothing for an empty
    // string.
    if (pUseCDATA)
        pXMLNode.appendChild(document.createCDATASection(pText));
    else if (!pText.isEmpty())
        pXMLNode.appendChild(document.createTextNode(pText));
}

namespace
{
// Streams a DOM subtree recursively into QXmlStreamWriter, so the writer controls the formatting.
// Node types not handled below, such as document types and entity references, are dropped.
void WriteNode(QXmlStreamWriter& pWriter, const QDomNode& pNode)
{
    switch (pNode.nodeType())
    {
    // A document has no tag of its own; only its children are written.
    case QDomNode::DocumentNode:
        for (QDomNode child = pNode.firstChild(); !child.isNull(); child = child.nextSibling())
            WriteNode(pWriter, child);
        break;
    case QDomNode::ElementNode: {
        const QDomElement element = pNode.toElement();
        pWriter.writeStartElement(element.tagName());
        // The DOM keeps attributes unordered; sorted by name the output is the same every time.
        const QDomNamedNodeMap attributes = element.attributes();
        QList<QDomAttr> sorted;
        for (int i = 0; i < attributes.count(); ++i)
            sorted.append(attributes.item(i).toAttr());
        std::sort(sorted.begin(), sorted.end(), [](const QDomAttr& pLeft, const QDomAttr& pRight) {
            return pLeft.name() < pRight.name();
        });
        for (const QDomAttr& attribute : sorted)
            pWriter.writeAttribute(attribute.name(), attribute.value());
        for (QDomNode child = pNode.firstChild(); !child.isNull(); child = child.nextSibling())
            WriteNode(pWriter, child);
        pWriter.writeEndElement();
        break;
    }
    case QDomNode::TextNode:
        pWriter.writeCharacters(pNode.nodeValue());
        break;
    case QDomNode::CDATASectionNode:
        pWriter.writeCDATA(pNode.nodeValue());
        break;
    case QDomNode::CommentNode:
        pWriter.writeComment(pNode.nodeValue());
        break;
    case QDomNode::ProcessingInstructionNode:
        // The declaration is the writer's own.
        if (pNode.nodeName() != QLatin1String("xml"))
            pWriter.writeProcessingInstruction(pNode.nodeName(), pNode.nodeValue());
        break;
    default:
        break;
    }
}
} // namespace

QString TQUORXMLDomElement::GetNodeMarkup(const QDomNode& pXMLNode, int pIndent)
{
    return SerializeNode(pXMLNode, pIndent, false);
}

// A null node gives empty text, even when a declaration is asked for.
QString TQUORXMLDomElement::SerializeNode(const QDomNode& pXMLNode, int pIndent, bool pDeclaration)
{
    if (pXMLNode.isNull())
        return {};
    QString markup;
    // The declaration is placed in the buffer before the writer is attached; writeStartDocument is
    // not called here.
    if (pDeclaration)
        markup = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    QXmlStreamWriter writer(&markup);
    // A negative indent switches auto-formatting off, and the indent count is raised to 0 for it,
    // e.g. -1 gives markup on a single line.
    writer.setAutoFormatting(pIndent >= 0);
    writer.setAutoFormattingIndent(std::max(pIndent, 0));
    WriteNode(writer, pXMLNode);
    // In compact mode a final newline is trimmed, so the markup ends at the closing tag.
    if (pIndent < 0 && markup.endsWith(u'\n'))
        markup.chop(1);
    // The writer starts an indented element on a new line even when nothing precedes it; a
    // node's markup begins with its own tag.
    if (!pDeclaration && markup.startsWith(u'\n'))
        markup.remove(0, 1);
    return markup;
}

// Removing from the end until no child is left avoids walking a child list that shrinks under the
// loop.
void TQUORXMLDomElement::RemoveChildNodes(QDomNode pXMLNode)
{
    while (!pXMLNode.lastChild().isNull())
        pXMLNode.removeChild(pXMLNode.lastChild());
}

// Searches backwards, so of several children with the same name only the latest one is removed;
// names compare without regard to case.
bool TQUORXMLDomElement::RemoveLastChildNamed(QDomNode pXMLNode, const QString& pName)
{
    for (QDomNode child = pXMLNode.lastChild(); !child.isNull(); child = child.previousSibling())
    {
        if (child.nodeName().compare(pName, Qt::CaseInsensitive) == 0)
        {
            pXMLNode.removeChild(child);
            return true;
        }
    }
    return false;
}

QString TQUORXMLDomElement::BoolToText(bool pValue)
{
    return pValue ? QStringLiteral("True") : QStringLiteral("False");
}

// -0.0 compares equal to 0.0, so it is also written as "0".
QString TQUORXMLDomElement::FloatToText(double pValue)
{
    // Number formatting in Qt is locale-free, so the decimal separator is always ".".
    if (pValue == 0.0)
        return QStringLiteral("0");
    // 15 significant digits, e.g. 0.1 gives "0.1" and 1e20 gives "1e+20"; values with more digits
    // are rounded to 15.
    return QString::number(pValue, 'g', 15);
}

// Tests run in order: the words True/False in any case, then an integer where any non-zero value
// is true, then a locale float; anything else throws. E.g. "TRUE" and "2" give true, and "0.0"
// gives false.
bool TQUORXMLDomElement::TextToBool(const QString& pText)
{
    if (pText.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (pText.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qint64 number = pText.trimmed().toLongLong(&ok);
    if (ok)
        return number != 0;
    const double value = TextToFloatOrNan(pText);
    if (!std::isnan(value))
        return value != 0.0;
    throw ConvertError(pText, "boolean");
}

// Example: "$FF" and "0xff" both give 255 and " 42 " gives 42; "-$FF" fails the decimal parse and
// throws. The message quotes the untrimmed text.
qint64 TQUORXMLDomElement::TextToInt64(const QString& pText)
{
    const QString text = pText.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(u'$'))
        value = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    if (!ok)
        throw ConvertError(pText, "integer");
    return value;
}

int TQUORXMLDomElement::TextToInteger(const QString& pText)
{
    qint64 value = 0;
    try
    {
        value = TextToInt64(pText);
    }
    catch (const EConvertError&)
    {
        // Both failure kinds, unparsable text and a value out of range, throw the same message.
        throw ConvertError(pText, "integer");
    }
    // Example: "3000000000" parses as a qint64 but is outside int's range, so it throws here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ConvertError(pText, "integer");
    return static_cast<int>(value);
}

// Unlike the typed read's default, text that is not a number always throws here.
double TQUORXMLDomElement::TextToFloat(const QString& pText)
{
    const double value = TextToFloatOrNan(pText);
    if (std::isnan(value))
        throw ConvertError(pText, "floating point");
    return value;
}
