#pragma once

#include <QString>

#include <memory>

class IOptionsReaderWriter;

// The contract of objects that write and read themselves through the options reader/writer. With a
// non-empty prefix the object uses the child section of that name (created when writing, required
// when reading); with an empty prefix the current section itself. On return, also by exception, the
// current section is what it was on entry.
class IQUORSerializable
{
public:
    virtual ~IQUORSerializable() = default;
    virtual void WriteProperties(const std::shared_ptr<IOptionsReaderWriter>& pWriter,
                                 const QString& pPrefix) = 0;
    // True when at least one value was read; a missing section gives false and changes nothing.
    virtual bool ReadProperties(const std::shared_ptr<IOptionsReaderWriter>& pReader,
                                const QString& pPrefix) = 0;
};
