#pragma once

#include <QDomDocument>
#include <QString>

class QXmlStreamAttributes;

// Operations on whole XML files and texts.
class TXMLUtils
{
public:
    TXMLUtils() = delete;

    // Saves the document (creating the folder); false without a document or a file name or when
    // the file cannot be written. The file is replaced atomically.
    static bool WriteXMLDocumentToFile(const QDomDocument& pXMLDocument, const QString& pFileName);
    // Null for a missing or unparsable file; an empty file gives a new document with the
    // declaration version "1.0", encoding "UTF-8", standalone "no".
    static QDomDocument ReadXMLDocumentFromFile(const QString& pFileName);
    static bool IsValidXMLFile(const QString& pXmlFile);
    // Every UTF-16 code unit from 128 up becomes "&#<decimal>;".
    static QString ConvertToNumericCharacterReference(const QString& pString);
    static QString GetValueFromAttributeByQName(const QXmlStreamAttributes* pAttributes,
                                                const QString& pAttributeName,
                                                const QString& pDefaultValue);
    // pTagName is a path of node names separated by "." (a part in double quotes may hold
    // "."); the first part names a top-level node. Replaces the text of the node found and saves
    // the file; false, and the file untouched, when the path names no node.
    static bool ReplaceTagContent(const QString& pXMLFile, const QString& pTagName,
                                  const QString& pNewTagContent);
};
