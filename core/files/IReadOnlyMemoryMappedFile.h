#pragma once

#include <QtGlobal>

class TQuorFileStream;

// A file seen through a memory-mapped window.
class IMemoryMappedFile
{
public:
    virtual ~IMemoryMappedFile() = default;
    virtual quint64 Size() const = 0;
    // Bytes mapped in the current window.
    virtual quint32 ActualWindowSize() const = 0;
    // The window lies at or beyond the end of the file (EOF, a name the C library takes).
    virtual bool Eof() const = 0;
    // Start of the current window; null when nothing is mapped.
    virtual const uchar* WindowPointer() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual bool OperationsTerminated() const = 0;
    // Only raises the flag that long readers poll.
    virtual void TerminateOperations() = 0;
};

// A read-only window of a given size that moves over the file on request.
class IReadOnlyMemoryMappedFile : public virtual IMemoryMappedFile
{
public:
    virtual qint64 WindowPosition() const = 0;
    virtual quint32 WindowSize() const = 0;
    virtual bool AutoAlignOffset() const = 0;
    virtual TQuorFileStream* FileStream() const = 0;
    virtual void SetWindowPosition(qint64 pOffset) = 0;
    virtual void SetWindowSize(quint32 pSize) = 0;
    virtual void SetAutoAlignOffset(bool pValue) = 0;
};
