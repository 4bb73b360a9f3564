#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class QObject;

// Class-level operations on DOM nodes: find or create child elements by name (ignoring case),
// read and write typed values as element text or attributes, read string lists, create
// documents, and turn whole objects into XML text and back. The options reader/writer is built
// on them; payment-file and import code uses them directly.
class TQUORXMLDomElement
{
public:
    TQUORXMLDomElement() = delete;

    // The first child of pXMLNode whose node name equals pNodeName ignoring case, when that child
    // is an element; an empty name gives the node itself. With pCreateSubNodeIfNotExists a
    // missing element is appended. A null element when there is none.
    static QDomElement GetSubNode(const QString& pNodeName, const QDomNode& pXMLNode,
                                  QDomDocument pXMLDocument, bool pCreateSubNodeIfNotExists);
    static bool SubNodeExists(const QString& pNodeName, const QDomNode& pXMLNode,
                              const QDomDocument& pXMLDocument);

    // Typed reads of a child element's text. A missing element gives the default; a malformed
    // text raises EConvertError to the caller (the options reader/writer
    // catches it).
    static bool ReadBool(const QString& pVarName, const QDomNode& pXMLNode,
                         const QDomDocument& pXMLDocument, bool& pValue, bool pDefaultValue);
    static bool ReadInteger(const QString& pVarName, const QDomNode& pXMLNode,
                            const QDomDocument& pXMLDocument, int& pValue, int pDefaultValue);
    static bool ReadInt64(const QString& pVarName, const QDomNode& pXMLNode,
                          const QDomDocument& pXMLDocument, qint64& pValue, qint64 pDefaultValue);
    static bool ReadFloat(const QString& pVarName, const QDomNode& pXMLNode,
                          const QDomDocument& pXMLDocument, double& pValue, double pDefaultValue);
    static bool ReadString(const QString& pVarName, const QDomNode& pXMLNode,
                           const QDomDocument& pXMLDocument, QString& pValue);
    // Clears pStrings, then reads the old single "DelimitedText" child or the children named
    // "Item" or starting with "String".
    static bool ReadStrings(QStringList& pStrings, const QDomNode& pXMLNode,
                            const QDomDocument& pXMLDocument);

    static void WriteBool(const QString& pVarName, const QDomNode& pXMLNode,
                          QDomDocument pXMLDocument, bool pValue);
    static void WriteInteger(const QString& pVarName, const QDomNode& pXMLNode,
                             QDomDocument pXMLDocument, int pValue);
    static void WriteInt64(const QString& pVarName, const QDomNode& pXMLNode,
                           QDomDocument pXMLDocument, qint64 pValue);
    static void WriteFloat(const QString& pVarName, const QDomNode& pXMLNode,
                           QDomDocument pXMLDocument, double pValue);
    static void WriteString(const QString& pVarName, const QDomNode& pXMLNode,
                            QDomDocument pXMLDocument, const QString& pValue, bool pUseCDATA);

    // A new document that never resolves external entities nor touches the network.
    static QDomDocument CreateDOMDocumentSecure();
    // A document parsed from the text; a parse failure leaves it empty and is not reported.
    static QDomDocument GetXMLDocumentByXMLString(const QString& pXMLRaw);
    // Reads pObject's properties from the text's document element.
    static void GetObjectByXMLString(QObject* pObject, const QString& pXMLString);
    // The markup of pObject written as the element pObjectName.
    static QString GetXMLStringByObject(QObject* pObject, const QString& pObjectName,
                                        bool pLineBreak, bool pUseCDDATA);

    // Node helpers shared with the options reader/writer.
    static QDomElement AppendElement(const QString& pName, QDomNode pXMLNode,
                                     QDomDocument pXMLDocument);
    static void AppendCDATASection(const QString& pText, QDomNode pXMLNode,
                                   QDomDocument pXMLDocument);
    static bool GetAttributeText(const QString& pName, const QDomNode& pXMLNode, QString& pText);
    static void SetAttributeText(const QString& pName, QDomNode pXMLNode, const QString& pText);
    static bool GetNodeText(const QDomNode& pXMLNode, QString& pText);
    static void SetNodeText(const QString& pText, QDomNode pXMLNode, bool pUseCDATA,
                            QDomDocument pXMLDocument);
    static QString GetNodeMarkup(const QDomNode& pXMLNode, int pIndent = -1);
    // The node's markup with attributes sorted by name, indented by pIndent blanks per level
    // (none when negative), with the UTF-8 declaration first when pDeclaration.
    static QString SerializeNode(const QDomNode& pXMLNode, int pIndent, bool pDeclaration);
    static void RemoveChildNodes(QDomNode pXMLNode);
    static bool RemoveLastChildNamed(QDomNode pXMLNode, const QString& pName);

    // The text forms shared by every writer and reader: "True"/"False", decimal integers, and
    // floats with "." as the decimal separator whatever the locale.
    static QString BoolToText(bool pValue);
    static QString FloatToText(double pValue);
    // Conversions that raise EConvertError for malformed text.
    static bool TextToBool(const QString& pText);
    static qint64 TextToInt64(const QString& pText);
    static int TextToInteger(const QString& pText);
    static double TextToFloat(const QString& pText);
};
