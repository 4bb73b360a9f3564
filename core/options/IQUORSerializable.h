#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

class IOptionsReaderWriter;

// Objects that write and read themselves through an options reader/writer. With a non-empty
// pPrefix the object uses the child section of that name (created for writing; for reading a
// missing one gives false and changes nothing); with an empty prefix the current section
// itself. The current section is the same on return as on entry, also when an exception passes.
class IQUORSerializable
{
public:
    virtual ~IQUORSerializable() = default;

    virtual void WriteProperties(IOptionsReaderWriter& pWriter, const QString& pPrefix) = 0;
    // True when at least one value was read.
    virtual bool ReadProperties(IOptionsReaderWriter& pReader, const QString& pPrefix) = 0;
};

// Published properties that hold a self-serialising object are declared with this type; the
// object serialization hands such a property's section to the object itself.
using IQUORSerializablePtr = std::shared_ptr<IQUORSerializable>;
Q_DECLARE_METATYPE(IQUORSerializablePtr)
