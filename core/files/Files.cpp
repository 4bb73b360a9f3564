#include "core/files/Files.h"

#include "core/errors/Exceptions.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using WinError::cAccessDenied;
using WinError::cFileNotFound;
using WinError::cInvalidParameter;
using WinError::cPathNotFound;
using WinError::cSuccess;

QByteArray NativePath(const QString& pPath)
{
    return QFile::encodeName(pPath);
}

// Closes the descriptor when the scope ends, also on an early return.
class TFileDescriptor
{
public:
    explicit TFileDescriptor(int pFd) : fFd(pFd) {}
    ~TFileDescriptor()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fFd; }
    bool IsValid() const { return fFd >= 0; }
    // Closes now and reports the close's own failure (a full disk may show only here).
    int Close()
    {
        const int result = ::close(fFd);
        fFd = -1;
        return result;
    }

private:
    int fFd;
};

// Writes the whole buffer, going on after short writes and interruptions; errno on failure.
bool WriteAll(int pFd, const char* pData, qint64 pSize)
{
    while (pSize > 0)
    {
        const ssize_t written = ::write(pFd, pData, size_t(pSize));
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += written;
        pSize -= written;
    }
    return true;
}

// Copies the file to a new target; fails with 80 when the target exists. A partial target is
// removed so that a failed copy never leaves a truncated backup behind.
quint32 CopyNewFile(const QString& pSource, const QString& pTarget)
{
    TFileDescriptor source(::open(NativePath(pSource).constData(), O_RDONLY | O_CLOEXEC));
    if (!source.IsValid())
        return ErrnoToWinError(errno);
    const QByteArray target = NativePath(pTarget);
    TFileDescriptor dest(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!dest.IsValid())
        return ErrnoToWinError(errno);

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;)
    {
        const ssize_t got = ::read(source.Get(), buffer.data(), size_t(buffer.size()));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || !WriteAll(dest.Get(), buffer.constData(), got))
        {
            const int error = errno;
            dest.Close();
            ::unlink(target.constData());
            return ErrnoToWinError(error);
        }
    }
    if (dest.Close() != 0)
    {
        const int error = errno;
        ::unlink(target.constData());
        return ErrnoToWinError(error);
    }
    return cSuccess;
}

// Everything after the last dot of the file name part, dot included; empty without one.
qsizetype ExtensionStart(const QString& pPath)
{
    const qsizetype slash = pPath.lastIndexOf(u'/');
    const qsizetype dot = pPath.lastIndexOf(u'.');
    return dot > slash ? dot : pPath.size();
}

QByteArray Encode(const QString& pText, QStringConverter::Encoding pEncoding, bool pWithBom)
{
    QStringEncoder encoder(pEncoding, pWithBom ? QStringConverter::Flag::WriteBom
                                               : QStringConverter::Flag::Default);
    return encoder.encode(pText);
}

quint32 AppendText(const QString& pPath, const QString& pText, QStringConverter::Encoding pEncoding)
{
    TFileDescriptor file(
        ::open(NativePath(pPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!file.IsValid())
        return ErrnoToWinError(errno);
    struct stat info = {};
    if (::fstat(file.Get(), &info) != 0)
        return ErrnoToWinError(errno);
    // The mark travels in the same write as the first text, so a file never holds a mark alone
    // and another writer cannot slip a line in front of it.
    const QByteArray bytes = Encode(pText, pEncoding, info.st_size == 0);
    if (!WriteAll(file.Get(), bytes.constData(), bytes.size()))
        return ErrnoToWinError(errno);
    if (file.Close() != 0)
        return ErrnoToWinError(errno);
    return cSuccess;
}

quint32 ReplaceText(const QString& pPath, const QString& pText,
                    QStringConverter::Encoding pEncoding)
{
    // A read-only file stays as it is, as the rename would otherwise replace it regardless.
    struct stat info = {};
    if (::stat(NativePath(pPath).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        !(info.st_mode & S_IWUSR))
        return cAccessDenied;
    QSaveFile file(pPath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
    {
        const int error = errno;
        return error ? ErrnoToWinError(error) : cAccessDenied;
    }
    const QByteArray bytes = Encode(pText, pEncoding, true);
    if (file.write(bytes) != bytes.size())
    {
        const int error = errno;
        file.cancelWriting();
        return error ? ErrnoToWinError(error) : cAccessDenied;
    }
    if (!file.commit())
    {
        const int error = errno;
        return error ? ErrnoToWinError(error) : cAccessDenied;
    }
    return cSuccess;
}
} // namespace

bool FileExists(const QString& pPath)
{
    struct stat info = {};
    return !pPath.isEmpty() && ::stat(NativePath(pPath).constData(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

bool RemoveReadOnlyAttribute(const QString& pPath)
{
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0 || (info.st_mode & S_IWUSR))
        return false;
    return ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

quint32 DeleteFile(const QString& pPath, bool pForce)
{
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    if (pPath.isEmpty() || ::lstat(path.constData(), &info) != 0)
        return pPath.isEmpty() ? cFileNotFound : ErrnoToWinError(errno);
    if (S_ISDIR(info.st_mode))
        return cAccessDenied;
    const bool readOnly = S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR);
    if (readOnly && !(pForce && RemoveReadOnlyAttribute(pPath)))
        return cAccessDenied;
    if (::unlink(path.constData()) != 0)
        return ErrnoToWinError(errno);
    return cSuccess;
}

qint64 GetFileSize(const QString& pPath, bool pRaise)
{
    struct stat info = {};
    if (::stat(NativePath(pPath).constData(), &info) != 0)
    {
        const quint32 code = pPath.isEmpty() ? cInvalidParameter : ErrnoToWinError(errno);
        if (pRaise)
            throw EOSError::CreateWithPath(code, pPath);
        return 0;
    }
    return S_ISDIR(info.st_mode) ? 0 : qint64(info.st_size);
}

QString BackupFileName(const QString& pPath, int pIndex)
{
    const qsizetype extension = ExtensionStart(pPath);
    return pPath.left(extension) + QStringLiteral(".bak") + QString::number(pIndex) +
           pPath.mid(extension);
}

quint32 BackupFile(const QString& pPath, int pCount)
{
    if (!FileExists(pPath))
        return cFileNotFound;
    if (pCount < 1)
        return cInvalidParameter;

    DeleteFile(BackupFileName(pPath, pCount - 1), true);
    int firstMissing = pCount - 1;
    for (int k = 1; k < pCount; ++k)
    {
        if (!FileExists(BackupFileName(pPath, k)))
        {
            firstMissing = k;
            break;
        }
    }
    // Highest first, so that no copy is overwritten; a failed rename only loses that copy.
    for (int k = firstMissing; k >= 1; --k)
        ::rename(NativePath(BackupFileName(pPath, k - 1)).constData(),
                 NativePath(BackupFileName(pPath, k)).constData());
    return CopyNewFile(pPath, BackupFileName(pPath, 0));
}

quint32 WriteTextFile(const QString& pPath, const QString& pText, bool pAppend,
                      QStringConverter::Encoding pEncoding)
{
    if (pAppend && pText.isEmpty())
        return cSuccess;
    if (pPath.isEmpty())
        return cPathNotFound;
    const QString folder = QFileInfo(pPath).absolutePath();
    if (!QDir().mkpath(folder))
        return cPathNotFound;
    return pAppend ? AppendText(pPath, pText, pEncoding) : ReplaceText(pPath, pText, pEncoding);
}

quint32 WriteTextFileUTF8(const QString& pPath, const QString& pText, bool pAppend)
{
    return WriteTextFile(pPath, pText, pAppend, QStringConverter::Utf8);
}
