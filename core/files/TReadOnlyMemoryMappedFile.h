#pragma once

#include "core/files/TMemoryMappedFileBase.h"

#include <QString>

#include <memory>

class TLastAccessTimeGuard;

// Reads a large file through a sliding read-only memory-mapped window instead of buffered reads.
// Readers move the window by setting WindowPosition to the position plus ActualWindowSize until
// EOF. With AutoAlignOffset (the default) a position is rounded down to the allocation granularity
// (the page size), so readers stop by comparing their position with Size.
class TReadOnlyMemoryMappedFile : public TMemoryMappedFileBase, public IReadOnlyMemoryMappedFile
{
public:
    // Opens the file for reading with all sharing allowed. With pIgnorePreamble the first window
    // starts behind a byte-order mark (rounded down when aligning). An empty or unreadable file
    // raises EOSError.
    TReadOnlyMemoryMappedFile(const QString& pFileName, bool pKeepLastAccessTime,
                              quint32 pWindowSize, bool pIgnorePreamble);
    // Maps an open descriptor; with pOwnsHandle it is closed on destruction.
    TReadOnlyMemoryMappedFile(int pFileHandle, bool pKeepLastAccessTime, quint32 pWindowSize,
                              bool pOwnsHandle);
    // Maps an open stream, starting at pPreambleLength.
    TReadOnlyMemoryMappedFile(TQuorFileStream* pFileStream, quint32 pWindowSize,
                              int pPreambleLength, bool pOwnsStream);
    ~TReadOnlyMemoryMappedFile() override;
    TReadOnlyMemoryMappedFile(const TReadOnlyMemoryMappedFile&) = delete;
    TReadOnlyMemoryMappedFile& operator=(const TReadOnlyMemoryMappedFile&) = delete;

    qint64 WindowPosition() const override { return fOffset; }
    quint32 WindowSize() const override { return fWindowSize; }
    bool AutoAlignOffset() const override { return fAutoAlignOffset; }
    TQuorFileStream* FileStream() const override { return fStream; }
    // Beyond the end sets EOF and maps nothing; otherwise maps the window there.
    void SetWindowPosition(qint64 pOffset) override;
    // A size larger than the file raises EInvalidArgumentValue.
    void SetWindowSize(quint32 pSize) override;
    void SetAutoAlignOffset(bool pValue) override { fAutoAlignOffset = pValue; }

private:
    void Init(TQuorFileStream* pFileStream, quint32 pWindowSize, int pPreambleLength,
              bool pOwnsStream);
    void MapWindow();
    void Unmap();
    void FreeStream();

    TQuorFileStream* fStream = nullptr;
    // Closed on destruction when the descriptor was handed over with ownership; else -1.
    int fHandle = -1;
    qint64 fOffset = 0;
    quint32 fWindowSize = 0;
    bool fAutoAlignOffset = true;
    quint32 fAllocationGranularity = 0;
    bool fFreeFileStreamInDestructor = false;
    // The stream wraps a descriptor that the caller keeps open.
    bool fKeepHandle = false;
    std::unique_ptr<TLastAccessTimeGuard> fAccessTimeGuard;
};
