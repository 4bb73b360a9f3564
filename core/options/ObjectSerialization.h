#pragma once

#include <QMetaProperty>
#include <QString>

#include <memory>

class IOptionsReaderWriter;
class QObject;

// Any QObject is written to and read from an options reader/writer by walking its published
// properties (Q_PROPERTY), so that option classes need no persistence code of their own. A
// property takes part when it is declared by the object's class or an ancestor below QObject;
// the most derived class comes first, each class in declaration order. Writing also needs the
// property to be stored (STORED); a value equal to its default is written too. Values are
// assigned on reading only when the property is writable.
//
// Kinds and their text forms: bool "True"/"False"; integers, characters (their code),
// enumerations (the ordinal) and flags (the bits) as decimal integers; floats and date/time
// values (as serial day numbers) with "."; 64-bit integers as decimal text; strings, with the
// path and encrypt attributes of TRTTI; string lists as a section with one "Item" per string;
// objects as a child section written recursively with a "Type" attribute; IQUORSerializablePtr
// properties as a child section the object writes itself; TQUORCollection as one "Item" section
// per item.

// pPrefix: empty means the current section, else its child section of that name.
void WriteOptions(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                  const QString& pPrefix);
// True when at least one value was read.
bool ReadOptions(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                 const QString& pPrefix);
// Copies the values of properties of the same name from pSource. With
// pRaiseExceptionIfNoPropertyMatched, raises EInvalidArgumentValue when no property matched.
void AssignGeneric(QObject* pTarget, QObject* pSource, bool pRaiseExceptionIfNoPropertyMatched);

// One property's value written under (read from) the name pName.
void WritePropertyValue(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                        const QMetaProperty& pProperty, const QString& pName);
bool ReadPropertyValue(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                       const QMetaProperty& pProperty, const QString& pName);

// The published-property writer and reader themselves, without the dispatch to collections and
// self-serialising objects; the defaults of TQUORSerializableObject.
void WritePublishedProperties(QObject* pObject,
                              const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                              const QString& pPrefix);
bool ReadPublishedProperties(QObject* pObject, const std::shared_ptr<IOptionsReaderWriter>& pReader,
                             const QString& pPrefix);

// The published properties of pObject's class in the order the serialization walks them.
QList<QMetaProperty> PublishedProperties(const QMetaObject* pClass);
