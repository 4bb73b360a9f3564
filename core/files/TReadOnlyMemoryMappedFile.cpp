/*
 * Maps a file read-only through a window that slides over it. Each constructor builds or takes
 * over a TQuorFileStream and passes it to Init. Init records the size and descriptor, refuses
 * empty files and maps the first window, freeing the stream itself if that fails. MapWindow aligns
 * the offset, clips the window to the file's end and replaces the previous mapping.
 * SetWindowPosition and SetWindowSize change the state and map again. FreeStream honours whether
 * the stream and its descriptor belong to this object.
 */
#include "core/files/TReadOnlyMemoryMappedFile.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/files/FileApiPath.h"
#include "core/files/TEncoding.h"
#include "core/files/TQuorFileStream.h"
#include "core/utils/TLastAccessTimeGuard.h"
#include "core/utils/TSystem.h"

#include <QFile>

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Windows' code for a file that cannot be mapped because it is empty.
constexpr quint32 cFileInvalid = 1006;

// Converts errno into a Windows error code and raises it with the path attached.
[[noreturn]] void RaiseLastOSError(const QString& pPath)
{
    throw EOSError::CreateWithPath(ErrnoToWinError(errno), pPath);
}
} // namespace

TReadOnlyMemoryMappedFile::TReadOnlyMemoryMappedFile(const QString& pFileName,
                                                     bool pKeepLastAccessTime, quint32 pWindowSize,
                                                     bool pIgnorePreamble)
{
    // The guard is created before the stream opens the file, and it lives as long as this object.
    if (pKeepLastAccessTime)
        fAccessTimeGuard = std::make_unique<TLastAccessTimeGuard>(ApiPath(pFileName), true);
    // Mode 0 opens read-only with all sharing allowed.
    auto stream = std::make_unique<TQuorFileStream>(pFileName, quint16(0));
    int preamble = 0;
    if (pIgnorePreamble)
    {
        // The padding with "A" keeps a file shorter than 4 bytes from matching a mark, as in
        // TQuorFileStream::ReadLine.
        QByteArray head(4, 'A');
        const qint64 got = stream->Read(head.data(), 4);
        if (got < 4)
            head.replace(got, 4 - got, QByteArray(4 - got, 'A'));
        TEncoding::FromPreamble(head, preamble);
        // The mapping works by offsets, so the stream's position is reset to 0 after the probe.
        stream->SetPosition(0);
    }
    // Ownership passes to Init, which frees the stream if construction fails.
    Init(stream.release(), pWindowSize, preamble, true);
}

TReadOnlyMemoryMappedFile::TReadOnlyMemoryMappedFile(int pFileHandle, bool pKeepLastAccessTime,
                                                     quint32 pWindowSize, bool pOwnsHandle)
{
    if (pKeepLastAccessTime)
        fAccessTimeGuard = std::make_unique<TLastAccessTimeGuard>(
            QFile::decodeName(QByteArray("/proc/self/fd/") + QByteArray::number(pFileHandle)),
            true);
    auto stream = std::make_unique<TQuorFileStream>(pFileHandle);
    fHandle = pOwnsHandle ? pFileHandle : -1;
    // When the caller keeps the descriptor, FreeStream detaches it from the stream before deleting
    // the stream, so it is not closed.
    fKeepHandle = !pOwnsHandle;
    Init(stream.release(), pWindowSize, 0, true);
}

TReadOnlyMemoryMappedFile::TReadOnlyMemoryMappedFile(TQuorFileStream* pFileStream,
                                                     quint32 pWindowSize, int pPreambleLength,
                                                     bool pOwnsStream)
{
    Init(pFileStream, pWindowSize, pPreambleLength, pOwnsStream);
}

void TReadOnlyMemoryMappedFile::Init(TQuorFileStream* pFileStream, quint32 pWindowSize,
                                     int pPreambleLength, bool pOwnsStream)
{
    fStream = pFileStream;
    fFreeFileStreamInDestructor = pOwnsStream;
    fWindowSize = pWindowSize;
    // The preamble length becomes the first window's offset, subject to alignment in MapWindow.
    fOffset = pPreambleLength;
    fAutoAlignOffset = true;
    fReadOnly = true;
    fCloseHandle = true;
    fEOF = false;
    fAllocationGranularity = TSystem::GetMemoryAllocationGranularity();
    // Without a stream, the size is 0 and the empty check is skipped. MapWindow then raises
    // EUnknownValueException, which the catch below rethrows.
    fSize = fStream ? fStream->Size() : 0;
    fMMFileHandle = fStream ? fStream->Handle() : -1;
    if (fStream && fSize == 0)
    {
        // The name is copied before FreeStream deletes the stream it comes from.
        const QString name = fStream->FileName();
        FreeStream();
        throw EOSError::CreateWithPath(cFileInvalid, name);
    }
    try
    {
        MapWindow();
    }
    catch (...)
    {
        // No destructor runs for an object whose construction failed: the stream goes here.
        FreeStream();
        throw;
    }
}

TReadOnlyMemoryMappedFile::~TReadOnlyMemoryMappedFile()
{
    // The view is unmapped before the stream, which may close the descriptor it maps.
    Unmap();
    FreeStream();
}

void TReadOnlyMemoryMappedFile::FreeStream()
{
    // A stream that is not owned is left untouched, but the pointer is still cleared.
    if (fStream && fFreeFileStreamInDestructor)
    {
        // A descriptor the caller keeps must stay open.
        if (fKeepHandle)
            fStream->ReleaseHandle();
        delete fStream;
    }
    fStream = nullptr;
    fHandle = -1;
}

void TReadOnlyMemoryMappedFile::Unmap()
{
    if (fWindowPointer && fActualWindowSize > 0)
        ::munmap(fWindowPointer, fActualWindowSize);
    fWindowPointer = nullptr;
}

void TReadOnlyMemoryMappedFile::MapWindow()
{
    if (!fStream)
        throw EUnknownValueException(
            QStringLiteral("File Stream not set. Function not allowed if page file is used."));
    // Rounds down to the granularity. For example, with 4096, an offset of 5000 becomes 4096, and
    // a UTF-8 mark's 3 becomes 0, so the window then starts at the mark.
    if (fAllocationGranularity > 0 && fOffset % fAllocationGranularity != 0)
    {
        if (!fAutoAlignOffset)
            throw EInvalidArgumentValue(
                QStringLiteral("fOffset"), QString::number(fOffset),
                QStringLiteral("The offset must be a multiple of the allocation granularity. You "
                               "maybe want to set AutoAlignOffset to true."));
        fOffset -= fOffset % fAllocationGranularity;
    }
    // For example, a 10000-byte file with a 4096 window at offset 8192 maps 1808 bytes.
    const qint64 rest = std::max<qint64>(fSize - fOffset, 0);
    const quint32 actual = quint32(std::min<qint64>(fWindowSize, rest));
    // The old view is released only after the alignment check has passed.
    Unmap();
    fActualWindowSize = actual;
    // An offset at or past the end maps nothing and sets EOF instead of calling mmap with a length
    // of 0.
    if (actual == 0)
    {
        fEOF = true;
        return;
    }
    void* view = ::mmap(nullptr, actual, PROT_READ, MAP_SHARED, fMMFileHandle, off_t(fOffset));
    if (view == MAP_FAILED)
    {
        // Nothing is mapped at this point, so the size is reset before raising.
        fActualWindowSize = 0;
        RaiseLastOSError(fStream->FileName());
    }
    fWindowPointer = static_cast<uchar*>(view);
    fEOF = false;
}

void TReadOnlyMemoryMappedFile::SetWindowPosition(qint64 pOffset)
{
    if (pOffset == fOffset)
        return;
    // An offset equal to the size still goes through MapWindow, which sets EOF with an empty
    // window.
    if (pOffset > fSize)
    {
        // Nothing stays mapped, so no reader sees the old window as if it were the new one.
        Unmap();
        fActualWindowSize = 0;
        fOffset = fSize;
        fEOF = true;
        return;
    }
    const qint64 previous = fOffset;
    fOffset = pOffset;
    try
    {
        MapWindow();
    }
    catch (const EInvalidArgumentValue&)
    {
        // Refused before anything was unmapped: the old window stays valid, and so its position.
        fOffset = previous;
        throw;
    }
}

void TReadOnlyMemoryMappedFile::SetWindowSize(quint32 pSize)
{
    // A size of 0 is accepted. MapWindow then maps nothing and sets EOF.
    if (qint64(pSize) > fSize)
        throw EInvalidArgumentValue(QStringLiteral("pNewWindowSize"), QString::number(pSize),
                                    QStringLiteral("Window size larger than file."));
    fWindowSize = pSize;
    MapWindow();
}
