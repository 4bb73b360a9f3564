#include "files/sepa/TXMLModifier.h"

#include "files/sepa/ESEPAException.h"

#include <QTextStream>

namespace
{
QStringList Steps(const QString& pPath)
{
    return pPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

void SetText(QDomElement pElement, const QString& pValue)
{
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
    if (steps.size() < 2)
        return 0;
    const QString last = steps.takeLast();
    const QDomElement parent = Find(steps);
    int count = 0;
    for (QDomElement element = parent.firstChildElement(last); !element.isNull();
         element = element.nextSiblingElement(last))
    {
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
    return fDocument.toString(-1);
}

QString TXMLModifier::RemoveXMLTag(const QString& pXML)
{
    QDomDocument document;
    if (!document.setContent(pXML))
        throw ESEPAException(QStringLiteral("TXMLModifier.RemoveXMLTag: the XML cannot be read."));
    QString text;
    QTextStream stream(&text);
    document.documentElement().save(stream, -1);
    return text;
}
