/*
 * Reads, checks and rewrites whole XML files through Qt's DOM, and adds two text helpers. Reading
 * parses the whole file into a QDomDocument. Writing serialises it to UTF-8 and replaces the
 * target only on commit. ReplaceTagContent chains the two: it parses, walks a dotted node path,
 * sets that node's text and writes the result back to the same file.
 */
#include "core/options/TXMLUtils.h"

#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/options/TQUORXMLDomElement.h"
#include "core/utils/StringUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamAttributes>

bool TXMLUtils::WriteXMLDocumentToFile(const QDomDocument& pXMLDocument, const QString& pFileName)
{
    if (pXMLDocument.isNull() || pFileName.isEmpty())
        return false;
    // The folder must exist first, because the save file writes a temporary file beside the
    // target.
    ForceDirectories(AbsoluteFolderOf(pFileName));
    QSaveFile file(ApiPath(pFileName));
    const QByteArray content =
        (TQUORXMLDomElement::SerializeNode(pXMLDocument, 2, true) + u'\n').toUtf8();
    // A failed open or a short write skips the commit. The uncommitted save file then discards its
    // temporary file, so any existing file stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && CommitWhole(file))
        return true;
    TMessageManager::Write(QStringLiteral("Error when saving XML document \"%1\". Error: %2")
                               .arg(pFileName, file.errorString()),
                           mlDebug);
    return false;
}

QDomDocument TXMLUtils::ReadXMLDocumentFromFile(const QString& pFileName)
{
    if (!FileExists(pFileName))
        return {};
    // An empty file would not parse, so it is read as a fresh document that holds only the
    // declaration.
    if (GetFileSize(pFileName) == 0)
    {
        QDomDocument document;
        document.appendChild(document.createProcessingInstruction(
            QStringLiteral("xml"),
            QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"")));
        return document;
    }
    QFile file(ApiPath(pFileName));
    QDomDocument document;
    // Open and parse errors both give a null document, which callers cannot tell apart from a
    // missing file.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    return document;
}

bool TXMLUtils::IsValidXMLFile(const QString& pXmlFile)
{
    if (!FileExists(pXmlFile))
        return false;
    QFile file(ApiPath(pXmlFile));
    QDomDocument document;
    // Unlike ReadXMLDocumentFromFile, an empty file fails here because it does not parse.
    return file.open(QIODevice::ReadOnly) && document.setContent(&file);
}

QString TXMLUtils::ConvertToNumericCharacterReference(const QString& pString)
{
    QString result;
    result.reserve(pString.size());
    for (const QChar c : pString)
    {
        // Works per UTF-16 code unit: "é" gives "&#233;", and U+1F600 gives two references,
        // "&#55357;&#56832;".
        if (c.unicode() < 128)
            result += c;
        else
            result += QStringLiteral("&#%1;").arg(c.unicode());
    }
    return result;
}

QString TXMLUtils::GetValueFromAttributeByQName(const QXmlStreamAttributes* pAttributes,
                                                const QString& pAttributeName,
                                                const QString& pDefaultValue)
{
    if (!pAttributes)
        return pDefaultValue;
    for (const QXmlStreamAttribute& attribute : *pAttributes)
    {
        // The qualified name must match exactly, prefix included, so "ns:id" does not match "id";
        // the first match wins.
        if (attribute.qualifiedName() == pAttributeName)
            return attribute.value().toString();
    }
    return pDefaultValue;
}

bool TXMLUtils::ReplaceTagContent(const QString& pXMLFile, const QString& pTagName,
                                  const QString& pNewTagContent)
{
    QFile file(ApiPath(pXMLFile));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return false;
    file.close();
    QDomNode node = document;
    // Starts at the document node, so "config.db.host" descends to the first child named config,
    // then db, then host, with names compared case-sensitively.
    for (const QString& part : SplitOutsideQuotes(pTagName, u'.', false))
    {
        QDomNode found;
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        {
            if (child.nodeName() == part)
            {
                found = child;
                break;
            }
        }
        if (found.isNull())
            return false;
        node = found;
    }
    TQUORXMLDomElement::SetNodeText(pNewTagContent, node, false, document);
    return WriteXMLDocumentToFile(document, pXMLFile);
}
