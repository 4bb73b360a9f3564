/*
 * Default serialization for objects that expose their state as published properties: both
 * operations pass the object itself, with the caller's reader/writer and prefix, to the shared
 * property walker.
 */
#include "core/options/TQUORSerializableObject.h"

#include "core/options/ObjectSerialization.h"

TQUORSerializableObject::TQUORSerializableObject(QObject* pParent) : QObject(pParent) {}

void TQUORSerializableObject::WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                                              const QString& pPrefix)
{
    WritePublishedProperties(this, pWriter, pPrefix);
}

bool TQUORSerializableObject::ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                                             const QString& pPrefix)
{
    return ReadPublishedProperties(this, pReader, pPrefix);
}
