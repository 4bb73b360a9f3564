/*
 * Parses an XML text once into a DOM document, replaces the text of elements reached by
 * slash-separated paths, and writes the document back. A path is resolved step by step from the
 * root, taking the first child of each name, and nothing is created when a step is missing. Output
 * from XML and RemoveXMLTag is passed through a step that rewrites the root start tag with its
 * attributes sorted by name, so repeated runs give identical text.
 */
#include "files/sepa/TXMLModifier.h"

#include "files/sepa/ESEPAException.h"

#include <QTextStream>

namespace
{
QStringList Steps(const QString& pPath)
{
    // Empty parts are skipped, so "/Document/A" and "Document//A" both give Document, A.
    return pPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// QDom keeps an element's attributes in a hash whose order changes from one run to the next; the
// root's (namespaces and schema location) are written again sorted by name, which is the order
// the writer uses, so the same document gives the same bytes in every run.
QString WithSortedRootAttributes(const QDomElement& pRoot, QString pText)
{
    const QDomNamedNodeMap attributes = pRoot.attributes();
    // With no attribute or only one there is no order to fix.
    if (attributes.count() < 2)
        return pText;
    const QString open = u'<' + pRoot.tagName();
    qsizetype start = pText.indexOf(open);
    // Skips matches that are only the start of a longer name: for root "Document", a "<DocumentX"
    // is passed over because the next character must be whitespace.
    while (start >= 0 && start + open.size() < pText.size() &&
           !pText.at(start + open.size()).isSpace())
        start = pText.indexOf(open, start + 1);
    const qsizetype end = start < 0 ? -1 : pText.indexOf(u'>', start);
    if (end < 0)
        return pText;
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names += attributes.item(i).nodeName();
    names.sort();
    QString tag = open;
    for (const QString& name : std::as_const(names))
        tag += u' ' + name + QStringLiteral("=\"") + pRoot.attribute(name).toHtmlEscaped() + u'"';
    // Keeps a self-closing root self-closing.
    const bool empty = pText.at(end - 1) == u'/';
    tag += empty ? QStringLiteral("/>") : QStringLiteral(">");
    // Replaces everything from '<' through '>' inclusive; for example, start 0 and end 40 replace
    // 41 characters.
    return pText.replace(start, end - start + 1, tag);
}

void SetText(QDomElement pElement, const QString& pValue)
{
    // Every child is removed, element children included, so the element ends up holding only this
    // one text node.
    while (!pElement.firstChild().isNull())
        pElement.removeChild(pElement.firstChild());
    pElement.appendChild(pElement.ownerDocument().createTextNode(pValue));
}
} // namespace

TXMLModifier::TXMLModifier(const QString& pXML)
{
    QString error;
    int line = 0;
    if (!fDocument.setContent(pXML, &error, &line))
        throw ESEPAException(QStringLiteral("TXMLModifier: the XML cannot be read (line %1): %2")
                                 .arg(line)
                                 .arg(error));
}

QDomElement TXMLModifier::Find(const QStringList& pSteps) const
{
    if (pSteps.isEmpty())
        return {};
    QDomElement element = fDocument.documentElement();
    // The first step must name the root itself, so a path that starts below the root finds
    // nothing.
    if (element.tagName() != pSteps.first())
        return {};
    for (qsizetype i = 1; i < pSteps.size() && !element.isNull(); ++i)
        element = element.firstChildElement(pSteps.at(i));
    return element;
}

bool TXMLModifier::SetValue(const QString& pPath, const QString& pValue)
{
    QDomElement element = Find(Steps(pPath));
    if (element.isNull())
        return false;
    SetText(element, pValue);
    return true;
}

int TXMLModifier::SetValueInEvery(const QString& pParentPath, const QString& pName,
                                  const QString& pValue)
{
    QStringList steps = Steps(pParentPath);
    // At least the root step and the repeated element's name are needed.
    if (steps.size() < 2)
        return 0;
    const QString last = steps.takeLast();
    const QDomElement parent = Find(steps);
    int count = 0;
    // A parent that is not found is a null element whose first child is null too, so the loop sets
    // nothing and 0 is returned.
    for (QDomElement element = parent.firstChildElement(last); !element.isNull();
         element = element.nextSiblingElement(last))
    {
        // Only the first child named pName in each element is changed.
        QDomElement child = element.firstChildElement(pName);
        if (child.isNull())
            continue;
        SetText(child, pValue);
        ++count;
    }
    return count;
}

QString TXMLModifier::XML() const
{
    // An indent of -1 writes the document without added whitespace.
    return WithSortedRootAttributes(fDocument.documentElement(), fDocument.toString(-1));
}

QString TXMLModifier::RemoveXMLTag(const QString& pXML)
{
    QDomDocument document;
    if (!document.setContent(pXML))
        throw ESEPAException(QStringLiteral("TXMLModifier.RemoveXMLTag: the XML cannot be read."));
    QString text;
    QTextStream stream(&text);
    // Saving only the root element leaves out the XML declaration and any node outside the root.
    document.documentElement().save(stream, -1);
    stream.flush();
    return WithSortedRootAttributes(document.documentElement(), text);
}
