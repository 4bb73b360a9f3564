#pragma once

#include <QDomDocument>
#include <QString>

// Sets element texts by path in a parsed XML document. A path the document lacks is never
// added, so patching cannot invent elements the writer's version does not define.
class TXMLModifier
{
public:
    explicit TXMLModifier(const QString& pXML);

    // pPath is "Document/A/B" (a leading "/" is ignored); each step takes the first child of that
    // name. Returns whether the element existed and was set.
    bool SetValue(const QString& pPath, const QString& pValue);
    // Sets the child pName of every element reached by pParentPath, where that child exists; the
    // last step of pParentPath matches every sibling of that name. Returns how many were set.
    int SetValueInEvery(const QString& pParentPath, const QString& pName, const QString& pValue);
    QString XML() const;

    // The XML of pXML's root element alone, without declaration or anything around it.
    static QString RemoveXMLTag(const QString& pXML);

private:
    QDomElement Find(const QStringList& pSteps) const;

    QDomDocument fDocument;
};
