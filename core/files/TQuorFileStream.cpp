/*
 * Implements a file stream over a POSIX descriptor, with Windows-style open modes and error codes.
 * Open turns the mode word into open flags, rejects directories, takes sharing locks through
 * FileShareLock and only then empties a file being created. Line reads go through a 64 KiB
 * read-ahead buffer filled by GetByte. Every other operation first calls DropBuffer, which seeks
 * the descriptor back over unread bytes, so the descriptor offset and Position stay consistent.
 * Text reads and writes convert through the current TEncoding. ReadLine skips a byte-order mark at
 * position 0 and dispatches on which shared encoding object is set.
 */
#include "core/files/TQuorFileStream.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/files/Directory.h"
#include "core/files/EStreamError.h"
#include "core/files/FileApiPath.h"
#include "core/files/FileShareLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Read-ahead size for GetByte. Position subtracts whatever part of it is still unread.
constexpr qsizetype cReadAhead = 64 * 1024;

// Repeats pStep, one system call given the bytes done so far, until pCount bytes are done, the
// file ends or a call fails (pFailed, with errno telling why); an interrupted call is repeated.
// Bytes done.
template <typename TStep> qint64 Repeat(qint64 pCount, bool& pFailed, TStep pStep)
{
    pFailed = false;
    qint64 total = 0;
    // Short transfers are continued from where they stopped. A return of 0 (end of file, or
    // nothing written) ends the loop without a failure. A negative return with EINTR is retried
    // without counting. Any other negative return sets pFailed.
    while (total < pCount)
    {
        const ssize_t done = pStep(total);
        if (done < 0 && errno == EINTR)
            continue;
        pFailed = done < 0;
        if (done <= 0)
            break;
        total += done;
    }
    return total;
}
} // namespace

// The stat call only decides between creating and opening. For example, an existing file with
// pAppend opens read-write and seeks to its size. Without pAppend it opens write-only and is
// truncated to 0 bytes. A missing file takes the fmCreate path either way.
TQuorFileStream::TQuorFileStream(const QString& pFilename, bool pAppend)
{
    struct stat info = {};
    const bool exists = ::stat(NativePath(pFilename).constData(), &info) == 0;
    if (!exists)
    {
        Open(pFilename, fmCreate);
        return;
    }
    Open(pFilename, pAppend ? fmOpenReadWrite : fmOpenWrite);
    if (pAppend)
        SetPosition(Size());
    else
        SetSize(0);
}

TQuorFileStream::TQuorFileStream(const QString& pFilename, quint16 pMode)
{
    // Mode 0 is fmOpenRead with fmShareCompat, and it is replaced by a read with all sharing
    // allowed. Every other mode, including fmCreate, creates the target folder first.
    if (pMode != 0)
        ForceDirectories(AbsoluteFolderOf(pFilename));
    else
        pMode = fmOpenRead | fmShareDenyNone;
    struct stat info = {};
    // The test against 0x100 excludes modes that already contain fmCreate. Only bit 0
    // (fmOpenWrite) triggers creation, so fmOpenReadWrite (0x0002) on a missing file still fails.
    // For example, 0x0021 on a missing file becomes 0xFF21.
    if (pMode < 0x100 && (pMode & fmOpenWrite) &&
        ::stat(NativePath(pFilename).constData(), &info) != 0)
        pMode |= fmCreate;
    Open(pFilename, pMode);
}

// The stream owns the descriptor from here on, and the destructor closes it unless ReleaseHandle
// is called.
TQuorFileStream::TQuorFileStream(int pHandle) : fHandle(pHandle)
{
    if (pHandle == -1)
        throw EFOpenError(QString(), ErrnoToWinError(errno));
}

// The lock descriptor is closed separately, which releases the sharing locks taken in Open.
TQuorFileStream::~TQuorFileStream()
{
    if (fHandle >= 0)
        ::close(fHandle);
    if (fLockHandle >= 0)
        ::close(fLockHandle);
}

int TQuorFileStream::ReleaseHandle()
{
    // Dropping the buffer first puts the descriptor at the stream's logical position before the
    // caller takes it over.
    DropBuffer();
    const int handle = fHandle;
    fHandle = -1;
    return handle;
}

void TQuorFileStream::Open(const QString& pFilename, quint16 pMode)
{
    fFileName = pFilename;
    // Creating needs all eight high bits of fmCreate. The low two bits give the access: 0 read, 1
    // write, 2 read-write.
    const bool create = (pMode & fmCreate) == fmCreate;
    const int access = pMode & 0x3;
    // O_CLOEXEC keeps the descriptor from leaking into child processes.
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT;
    else
        flags |= access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    // 0666 is reduced by the process umask for a newly created file.
    fHandle = ::open(NativePath(pFilename).constData(), flags, 0666);
    if (fHandle < 0)
    {
        // An empty name is reported as path-not-found. Other failures translate errno into a
        // Windows error code.
        const quint32 code = pFilename.isEmpty() ? WinError::cPathNotFound : ErrnoToWinError(errno);
        if (create)
            throw EFCreateError(pFilename, code);
        throw EFOpenError(pFilename, code);
    }
    struct stat info = {};
    // POSIX allows opening a directory read-only. Such an open is turned into an access-denied
    // failure, as on Windows.
    if (::fstat(fHandle, &info) == 0 && S_ISDIR(info.st_mode))
    {
        ::close(fHandle);
        fHandle = -1;
        throw EFOpenError(pFilename, WinError::cAccessDenied);
    }
    bool denyRead = false;
    bool denyWrite = false;
    FileShareLock::DenyFromShareMode(pMode, denyRead, denyWrite);
    // A create counts as both reading and writing for the lock check, whatever the low access bits
    // say.
    const bool read = create || access != fmOpenWrite;
    const bool write = create || access != fmOpenRead;
    if (const quint32 code =
            FileShareLock::Acquire(fHandle, read, write, denyRead, denyWrite, fLockHandle))
    {
        ::close(fHandle);
        fHandle = -1;
        if (create)
            throw EFCreateError(pFilename, code);
        throw EFOpenError(pFilename, code);
    }
    // Emptied only once the sharing allowed the open, so a refused create destroys nothing.
    if (create && ::ftruncate(fHandle, 0) != 0)
    {
        // The lock descriptor is closed as well, because locks were already acquired at this
        // point.
        const quint32 code = ErrnoToWinError(errno);
        ::close(fHandle);
        fHandle = -1;
        ::close(fLockHandle);
        fLockHandle = -1;
        throw EFCreateError(pFilename, code);
    }
}

void TQuorFileStream::DropBuffer()
{
    // For example, after a 65536-byte fill with 100 bytes consumed, the seek moves back by 65436
    // bytes.
    const qsizetype unread = fBuffer.size() - fBufferPos;
    if (unread > 0)
        ::lseek(fHandle, -off_t(unread), SEEK_CUR);
    fBuffer.clear();
    fBufferPos = 0;
}

int TQuorFileStream::GetByte()
{
    // The buffer refills only when it is exhausted. A read error and end of file both return -1
    // and leave the buffer empty, so the next call tries again.
    if (fBufferPos >= fBuffer.size())
    {
        fBuffer.resize(cReadAhead);
        ssize_t got = 0;
        do
            got = ::read(fHandle, fBuffer.data(), size_t(cReadAhead));
        while (got < 0 && errno == EINTR);
        fBuffer.resize(got > 0 ? got : 0);
        fBufferPos = 0;
        if (got <= 0)
            return -1;
    }
    // The cast keeps byte 0xFF from coming back as -1, the end marker.
    return static_cast<unsigned char>(fBuffer.at(fBufferPos++));
}

qint64 TQuorFileStream::Read(char* pBuffer, qint64 pCount)
{
    // Buffered bytes are given back first, so the read continues at the logical position rather
    // than past the read-ahead.
    DropBuffer();
    bool failed = false;
    return Repeat(pCount, failed, [&](qint64 pDone) {
        return ::read(fHandle, pBuffer + pDone, size_t(pCount - pDone));
    });
}

qint64 TQuorFileStream::Write(const char* pBuffer, qint64 pCount)
{
    DropBuffer();
    bool failed = false;
    // Returns the bytes actually written. A failed write ends the loop with a short count, and no
    // error is raised.
    return Repeat(pCount, failed, [&](qint64 pDone) {
        return ::write(fHandle, pBuffer + pDone, size_t(pCount - pDone));
    });
}

qint64 TQuorFileStream::ReadAt(qint64 pOffset, char* pBuffer, qint64 pCount) const
{
    // pread leaves the descriptor offset alone, so the read-ahead buffer stays valid and the
    // method can be const.
    bool failed = false;
    const qint64 total = Repeat(pCount, failed, [&](qint64 pDone) {
        return ::pread(fHandle, pBuffer + pDone, size_t(pCount - pDone), off_t(pOffset + pDone));
    });
    return failed ? -1 : total;
}

qint64 TQuorFileStream::WriteAt(qint64 pOffset, const char* pBuffer, qint64 pCount)
{
    bool failed = false;
    return Repeat(pCount, failed, [&](qint64 pDone) {
        return ::pwrite(fHandle, pBuffer + pDone, size_t(pCount - pDone), off_t(pOffset + pDone));
    });
}

qint64 TQuorFileStream::Position() const
{
    // The kernel offset runs ahead of the caller by the unread buffered bytes. For example, an
    // offset of 65536 with a 65536-byte buffer read up to 10 gives 10.
    return qint64(::lseek(fHandle, 0, SEEK_CUR)) - (fBuffer.size() - fBufferPos);
}

void TQuorFileStream::SetPosition(qint64 pPosition)
{
    DropBuffer();
    ::lseek(fHandle, off_t(pPosition), SEEK_SET);
}

qint64 TQuorFileStream::Size() const
{
    struct stat info = {};
    // Returns 0 when fstat fails, which callers cannot tell apart from an empty file.
    return ::fstat(fHandle, &info) == 0 ? qint64(info.st_size) : 0;
}

void TQuorFileStream::SetSize(qint64 pSize)
{
    // The buffer is dropped before truncating, so no stale bytes beyond the new end stay buffered.
    // ftruncate itself does not move the offset.
    DropBuffer();
    if (::ftruncate(fHandle, off_t(pSize)) != 0)
        throw EStreamError(QStringLiteral("TQuorFileStream.SetSize: %1 to %2 bytes: %3")
                               .arg(fFileName)
                               .arg(pSize)
                               .arg(SysErrorMessage(ErrnoToWinError(errno))),
                           ErrnoToWinError(errno));
}

int TQuorFileStream::WriteAnsiString(const QByteArray& pString)
{
    // The bytes go out unconverted, whatever the encoding.
    return int(Write(pString));
}

int TQuorFileStream::WriteAnsiStringLine(const QByteArray& pString)
{
    return WriteAnsiString(pString) + WriteAnsiString(QByteArrayLiteral("\r\n"));
}

int TQuorFileStream::WriteWideString(const QString& pString, bool pUseBOM)
{
    // The preamble check comes before the empty check, so an empty string with pUseBOM at position
    // 0 still writes the mark. The mark's bytes are not in the returned count.
    if (pUseBOM && fEncoding && Position() == 0)
        Write(fEncoding->GetPreamble());
    if (pString.isEmpty() || !fEncoding)
        return 0;
    return int(Write(fEncoding->GetBytes(pString)));
}

int TQuorFileStream::WriteWideStringLine(const QString& pString, bool pUseBOM)
{
    const int text = WriteWideString(pString, pUseBOM);
    // The second call's position is no longer 0 whenever the first wrote anything, so at most one
    // preamble is written.
    return text + WriteWideString(QStringLiteral("\r\n"), true);
}

int TQuorFileStream::ReadAnsiString(QByteArray& pString, bool pFromPosition)
{
    if (!pFromPosition)
        SetPosition(0);
    // Clamped at 0 for a position past the end. The result is trimmed to the bytes actually read.
    const qint64 rest = std::max<qint64>(Size() - Position(), 0);
    pString.resize(rest);
    const qint64 got = Read(pString.data(), rest);
    pString.resize(got);
    return int(got);
}

int TQuorFileStream::ReadWideString(QString& pString, bool pFromPosition)
{
    if (!pFromPosition)
        SetPosition(0);
    // Rounded down to whole code units. For example, 7 bytes left reads 6.
    const qint64 rest = std::max<qint64>(Size() - Position(), 0) / 2 * 2;
    QByteArray bytes(rest, Qt::Uninitialized);
    const qint64 got = Read(bytes.data(), rest);
    // Always decoded as UTF-16 little endian, whatever fEncoding is set to. The return value
    // counts bytes, not characters.
    pString = TEncoding::Unicode()->GetString(QByteArrayView(bytes.constData(), got / 2 * 2));
    return int(got);
}

int TQuorFileStream::ReadAnsiStringLine(QByteArray& pString)
{
    pString.clear();
    int count = 0;
    // Tells an empty line ("\n" gives 0) apart from the end of the stream (-1).
    bool any = false;
    for (;;)
    {
        const int c = GetByte();
        if (c < 0)
            return any ? count : -1;
        any = true;
        // The count excludes the line break. For example, "ab\r\ncd" yields "ab" (2), then "cd"
        // (2), then -1.
        if (c == '\n')
            return count;
        if (c != '\r')
        {
            pString.append(char(c));
            ++count;
            continue;
        }
        const int next = GetByte();
        if (next < 0)
        {
            pString.append('\r');
            return count;
        }
        if (next == '\n')
            return count;
        // A CR that is not followed by LF is kept together with the byte after it. For example,
        // "a\rb\n" yields "a\rb" with a count of 3.
        pString.append('\r');
        pString.append(char(next));
        count += 2;
    }
}

int TQuorFileStream::ReadWideStringLine(QString& pString)
{
    pString.clear();
    // Builds little-endian code units from two bytes. A lone trailing byte counts as the end of
    // the stream. Surrogate halves are appended one unit at a time.
    auto getUnit = [this]() -> int {
        const int low = GetByte();
        if (low < 0)
            return -1;
        const int high = GetByte();
        if (high < 0)
            return -1;
        return low | (high << 8);
    };
    int count = 0;
    bool any = false;
    for (;;)
    {
        const int c = getUnit();
        if (c < 0)
            return any ? count : -1;
        any = true;
        if (c == '\n')
            return count;
        if (c != '\r')
        {
            pString.append(QChar(char16_t(c)));
            ++count;
            continue;
        }
        const int next = getUnit();
        if (next < 0)
        {
            pString.append(u'\r');
            return count;
        }
        if (next == '\n')
            return count;
        pString.append(u'\r');
        pString.append(QChar(char16_t(next)));
        count += 2;
    }
}

int TQuorFileStream::ReadLine(QString& pString)
{
    // Only the mark's length is used. The detected encoding is discarded, and fEncoding stays as
    // set.
    if (Position() == 0)
    {
        // Missing bytes read as "A", so a short file never looks like a byte-order mark.
        QByteArray head(4, 'A');
        const qint64 got = Read(head.data(), 4);
        if (got < 4)
            head.replace(got, 4 - got, QByteArray(4 - got, 'A'));
        int preamble = 0;
        TEncoding::FromPreamble(head, preamble);
        SetPosition(preamble);
    }
    // Matched by object identity. BigEndianUnicode, ANSI and any other object fall through to the
    // exception.
    if (fEncoding == TEncoding::Unicode())
        return ReadWideStringLine(pString);
    if (fEncoding == TEncoding::UTF8() || fEncoding == TEncoding::ASCII())
    {
        QByteArray bytes;
        const int result = ReadAnsiStringLine(bytes);
        pString = fEncoding->GetString(bytes);
        // Returns the decoded character count, which can be smaller than the byte count. For
        // example, UTF-8 "é" is 2 bytes but 1 character.
        return result < 0 ? result : int(pString.size());
    }
    throw Exception(QStringLiteral("Unknown Encoding ") +
                    (fEncoding ? fEncoding->ClassName() : QStringLiteral("nil")));
}
