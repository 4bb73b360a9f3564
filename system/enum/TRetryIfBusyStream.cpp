/*
 * Wraps a POSIX file descriptor as a content stream whose calls return result codes instead of
 * throwing, mapping errno to busy, access-denied or general failure. It also wraps any stream in
 * an adapter that repeats busy reads, writes and seeks with growing pauses. The file stream owns
 * its descriptor from construction to destruction, and Open discards any stream whose descriptor
 * could not be obtained.
 */
#include "system/enum/TRetryIfBusyStream.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads errno, so it must be called directly after the failing system call, before anything else
// can overwrite it; every error other than the four listed becomes the general failure code.
qint32 ResultOfErrno()
{
    switch (errno)
    {
    case EBUSY:
    case EAGAIN:
        return STREAM_E_BUSY;
    case EACCES:
    case EPERM:
        return STREAM_E_ACCESSDENIED;
    default:
        return STREAM_E_FAIL;
    }
}
} // namespace

TFileContentStream::TFileContentStream(const QString& pFileName, bool pWritable)
    : fFileName(pFileName), fWritable(pWritable)
{
    // O_CLOEXEC keeps the descriptor out of programs started by exec; a failed open leaves -1,
    // which Open checks and the destructor skips.
    fHandle = ::open(QFile::encodeName(pFileName).constData(),
                     (pWritable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
}

TFileContentStream::~TFileContentStream()
{
    if (fHandle >= 0)
        ::close(fHandle);
}

IContentStreamPtr TFileContentStream::Open(const QString& pFileName, bool pWritable)
{
    auto stream = std::make_shared<TFileContentStream>(pFileName, pWritable);
    return stream->fHandle >= 0 ? stream : nullptr;
}

qint32 TFileContentStream::Read(void* pBuffer, quint32 pCount, quint32* pRead)
{
    const ssize_t count = ::read(fHandle, pBuffer, pCount);
    if (count < 0)
        return ResultOfErrno();
    if (pRead)
        *pRead = static_cast<quint32>(count);
    // A short read gives STREAM_S_FALSE: 1000 bytes left when 4096 are asked, or zero bytes at the
    // end of the file.
    return static_cast<quint32>(count) < pCount ? STREAM_S_FALSE : STREAM_S_OK;
}

qint32 TFileContentStream::Write(const void* pBuffer, quint32 pCount, quint32* pWritten)
{
    const ssize_t count = ::write(fHandle, pBuffer, pCount);
    if (count < 0)
        return ResultOfErrno();
    if (pWritten)
        *pWritten = static_cast<quint32>(count);
    // A partial write still reports success; only pWritten tells how many bytes went out.
    return STREAM_S_OK;
}

qint32 TFileContentStream::Seek(qint64 pMove, TStreamSeekOrigin pOrigin, qint64* pNewPosition)
{
    const int whence = pOrigin == soFromBeginning ? SEEK_SET
                       : pOrigin == soFromCurrent ? SEEK_CUR
                                                  : SEEK_END;
    const off_t position = ::lseek(fHandle, pMove, whence);
    if (position < 0)
        return ResultOfErrno();
    if (pNewPosition)
        *pNewPosition = position;
    return STREAM_S_OK;
}

qint32 TFileContentStream::SetSize(qint64 pNewSize)
{
    return ::ftruncate(fHandle, pNewSize) == 0 ? STREAM_S_OK : ResultOfErrno();
}

qint32 TFileContentStream::Commit()
{
    // A read-only stream commits without syncing.
    return !fWritable || ::fsync(fHandle) == 0 ? STREAM_S_OK : ResultOfErrno();
}

qint32 TFileContentStream::Stat(qint64* pSize)
{
    struct stat info
    {
    };
    if (::fstat(fHandle, &info) != 0)
        return ResultOfErrno();
    if (pSize)
        *pSize = info.st_size;
    return STREAM_S_OK;
}

IContentStreamPtr TFileContentStream::Clone()
{
    // Opens the file again by name, so the clone has its own descriptor whose position starts at
    // the beginning, not at this stream's offset.
    return Open(fFileName, fWritable);
}

TRetryIfBusyStreamAdapter::TRetryIfBusyStreamAdapter(IContentStreamPtr pStreamToWrap,
                                                     int pRetryCount)
    : Sleep([](int pMilliseconds) { QThread::msleep(static_cast<unsigned long>(pMilliseconds)); }),
      fStream(std::move(pStreamToWrap)), fRetryCount(pRetryCount)
{}

qint32 TRetryIfBusyStreamAdapter::Retry(const std::function<qint32()>& pCall)
{
    qint32 result = pCall();
    // Only a failure whose low 16 bits are the busy code is repeated, and a negative retry count
    // turns repeating off; in every other case the first call's result is returned unchanged.
    if ((static_cast<quint32>(result) & 0xFFFF) != 170 || fRetryCount < 0)
        return result;
    for (int repeat = 0; repeat <= fRetryCount; ++repeat)
    {
        // The pauses are 0, 10, 20 ms and so on, so the first repeat is immediate; with
        // pRetryCount 2 the call runs four times, with at most 30 ms of waiting.
        Sleep(repeat * 10);
        result = pCall();
        // Any non-negative result ends the loop; a failure, busy or not, leads to the next repeat
        // until the count runs out, and the last result is returned.
        if (result >= 0)
            break;
    }
    return result;
}

qint32 TRetryIfBusyStreamAdapter::Read(void* pBuffer, quint32 pCount, quint32* pRead)
{
    return Retry([&] { return fStream->Read(pBuffer, pCount, pRead); });
}

qint32 TRetryIfBusyStreamAdapter::Write(const void* pBuffer, quint32 pCount, quint32* pWritten)
{
    return Retry([&] { return fStream->Write(pBuffer, pCount, pWritten); });
}

qint32 TRetryIfBusyStreamAdapter::Seek(qint64 pMove, TStreamSeekOrigin pOrigin,
                                       qint64* pNewPosition)
{
    return Retry([&] { return fStream->Seek(pMove, pOrigin, pNewPosition); });
}
