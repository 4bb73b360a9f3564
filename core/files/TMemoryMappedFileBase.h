#pragma once

#include "core/files/IReadOnlyMemoryMappedFile.h"

#include <atomic>

// The state every memory-mapped file shares: the mapped view, its size and the end flag. On this
// platform the mapping is the file descriptor itself; a view is one mmap of it.
class TMemoryMappedFileBase : public virtual IMemoryMappedFile
{
public:
    quint64 Size() const override { return quint64(fSize); }
    quint32 ActualWindowSize() const override { return fActualWindowSize; }
    bool Eof() const override { return fEOF; }
    const uchar* WindowPointer() const override { return fWindowPointer; }
    bool ReadOnly() const override { return fReadOnly; }
    bool OperationsTerminated() const override { return fOperationsTerminated.load(); }
    void TerminateOperations() override { fOperationsTerminated = true; }

protected:
    int fMMFileHandle = -1;
    quint32 fActualWindowSize = 0;
    uchar* fWindowPointer = nullptr;
    bool fEOF = false;
    bool fReadOnly = true;
    qint64 fSize = 0;
    bool fCloseHandle = true;
    std::atomic<bool> fOperationsTerminated{false};
};
