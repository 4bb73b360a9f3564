#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QObject;

// A single property saved with the options under an identifier, and its value at registration.
struct TRegisteredPropertyValue
{
    QString Identifier;
    QObject* ObjectRef = nullptr; // not owned
    QString PropertyName;
    QVariant DefaultValue;
};

// The single properties registered with an options store, in registration order. The objects are
// not owned and must be discarded before they are destroyed.
class TRegisteredPropertyList
{
public:
    void Clear() { fList.clear(); }
    void Add(const TRegisteredPropertyValue& pValue) { fList.append(pValue); }
    // The property's present value becomes its default. A property the object's class does not
    // declare raises EInvalidArgumentValue, naming pIdentifier.
    void Add(const QString& pIdentifier, QObject* pObject, const QString& pPropertyName);
    void Assign(const TRegisteredPropertyList& pList) { fList = pList.fList; }
    // Every property gets back its value at registration.
    void ResetToDefaultValues() const;

    qsizetype Count() const { return fList.size(); }
    bool IsEmpty() const { return fList.isEmpty(); }
    const TRegisteredPropertyValue& At(qsizetype pIndex) const { return fList.at(pIndex); }
    QList<TRegisteredPropertyValue>::const_iterator begin() const { return fList.cbegin(); }
    QList<TRegisteredPropertyValue>::const_iterator end() const { return fList.cend(); }

private:
    QList<TRegisteredPropertyValue> fList;
};
