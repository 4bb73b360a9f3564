#pragma once

#include <QList>
#include <QString>

class QObject;

// An object saved with the options under an identifier, and its state at registration.
struct TRegisteredObjectValue
{
    QString Identifier;
    QObject* ObjectRef = nullptr; // not owned
    QString DefaultValue;         // the object as XML text when it was registered
};

// The objects registered with an options store, in registration order; the same object may be
// registered twice. The objects are not owned and must be discarded before they are destroyed.
class TRegisteredObjectList
{
public:
    void Clear() { fList.clear(); }
    void Add(const TRegisteredObjectValue& pValue) { fList.append(pValue); }
    // The object's present state becomes its default.
    void Add(const QString& pIdentifier, QObject* pObject);
    void Assign(const TRegisteredObjectList& pList) { fList = pList.fList; }
    // Every object gets back its state at registration.
    void ResetToDefaultValues() const;

    qsizetype Count() const { return fList.size(); }
    bool IsEmpty() const { return fList.isEmpty(); }
    const TRegisteredObjectValue& At(qsizetype pIndex) const { return fList.at(pIndex); }
    QList<TRegisteredObjectValue>::const_iterator begin() const { return fList.cbegin(); }
    QList<TRegisteredObjectValue>::const_iterator end() const { return fList.cend(); }

private:
    QList<TRegisteredObjectValue> fList;
};
