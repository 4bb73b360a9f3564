/*
 * Carries out Windows-style file work on Linux and reports results as Windows error codes:
 * deleting files with forced and deferred fallbacks, rotating backups, writing and reading text in
 * several encodings, and mapping attributes, times and the compression flag. Text is written in
 * one of two ways. AppendBytes writes in place and adds a byte-order mark only to an empty file;
 * ReplaceBytes writes through QSaveFile's temporary file and rename. Both honour TFileAccess. A
 * deferred deletion is two calls: MarkForDeletionAtRestart appends an escaped path and the entry's
 * identity to a list in the app data folder, and ProcessPendingDeletions later consumes that list
 * and deletes only entries that still match.
 */
#include "core/files/Files.h"

#include "core/enum/FileAttributes.h"
#include "core/enum/TCustomFileSystemEnumerator.h"
#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/Drive.h"
#include "core/files/EStreamError.h"
#include "core/files/FileApiPath.h"
#include "core/files/FileCopy.h"
#include "core/files/TEncoding.h"
#include "core/files/TQuorFileStream.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "core/utils/TLastAccessTimeGuard.h"
#include "core/utils/TQuorFileOperation.h"

#include <QCoreApplication>
#include <QFile>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using WinError::cAccessDenied;
using WinError::cFileNotFound;
using WinError::cInvalidParameter;
using WinError::cPathNotFound;
using WinError::cSuccess;

// Reported by DeleteFile when the file could not go now but was put on the list for the next
// start.
constexpr quint32 cRestartPending = 3010;
// Reported by SetCompression when the file system has no compression flag or silently drops it.
constexpr quint32 cNotSupported = 50;

// The list of deletions that wait for the program's next start.
QString PendingDeletionsFile()
{
    return TPath::GetAppDataPath() + QStringLiteral("PendingDeletions.txt");
}

// One path a line. A backslash, line feed and carriage return inside a path are written as "\\",
// "\n" and "\r", so that a path holding a line break stays one entry and never names others.
QString EscapePendingPath(const QString& pPath)
{
    QString escaped;
    escaped.reserve(pPath.size());
    // A tab is escaped as well, because each list line separates path and identity with a raw tab.
    // Example: "/tmp/a", line feed, "b" is stored as "/tmp/a\nb", with a literal backslash and n,
    // on one line.
    for (const QChar c : pPath)
    {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

// False for a line that no marking wrote: an unknown escape, or a path that is not absolute.
bool UnescapePendingPath(const QString& pLine, QString& pPath)
{
    pPath.clear();
    for (qsizetype i = 0; i < pLine.size(); ++i)
    {
        const QChar c = pLine.at(i);
        if (c != u'\\')
        {
            pPath += c;
            continue;
        }
        // A lone backslash at the end cannot come from EscapePendingPath, which writes every
        // backslash as a pair.
        if (++i >= pLine.size())
            return false;
        switch (pLine.at(i).unicode())
        {
        case u'\\':
            pPath += u'\\';
            break;
        case u'n':
            pPath += u'\n';
            break;
        case u'r':
            pPath += u'\r';
            break;
        case u't':
            pPath += u'\t';
            break;
        default:
            return false;
        }
    }
    // MarkForDeletionAtRestart stores only absolute paths, network "//" paths included, so
    // anything else is rejected.
    return pPath.startsWith(u'/');
}

// Closes the descriptor when the scope ends, also on an early return.
class TFileDescriptor
{
public:
    // Takes ownership of pFd. A negative value from a failed open is allowed and is simply never
    // closed.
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
        // Set to -1 so the destructor does not close the same number again, since by then it may
        // belong to another open.
        fFd = -1;
        return result;
    }

private:
    int fFd;
};

// Everything after the last dot of the file name part, dot included; empty without one.
qsizetype ExtensionStart(const QString& pPath)
{
    // Example: "/d/log.txt" gives the index of ".txt", while "/a.b/file" has its last dot before
    // the last slash and gives the size, so there is no extension.
    const qsizetype slash = pPath.lastIndexOf(u'/');
    const qsizetype dot = pPath.lastIndexOf(u'.');
    return dot > slash ? dot : pPath.size();
}

QByteArray Encode(const QString& pText, QStringConverter::Encoding pEncoding, bool pWithBom)
{
    // WriteBom puts the encoding's byte-order mark before the text. The append path asks for it
    // only when the file is still empty.
    QStringEncoder encoder(pEncoding, pWithBom ? QStringConverter::Flag::WriteBom
                                               : QStringConverter::Flag::Default);
    return encoder.encode(pText);
}

// Appends what pEncode makes of the file's state: whether it is empty, and its first 4 bytes.
// The mode a new file is created with before the umask applies.
mode_t CreationMode(TFileAccess pAccess)
{
    // The switch names every TFileAccess value, and the return after it gives any other value the
    // private mode.
    switch (pAccess)
    {
    case faShared:
        return 0666;
    case faPrivate:
        return 0600;
    }
    return 0600;
}

quint32 AppendBytes(const QString& pPath,
                    const std::function<QByteArray(bool pEmpty, const QByteArray& pHead)>& pEncode,
                    TFileAccess pAccess)
{
    // Reading is needed only to look at the byte-order mark; a write-only file is still appended.
    const mode_t mode = CreationMode(pAccess);
    // O_APPEND makes each write land at the current end, even when another process appended in
    // between.
    int fd = ::open(NativePath(pPath).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        fd = ::open(NativePath(pPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    TFileDescriptor file(fd);
    if (!file.IsValid())
        return ErrnoToWinError(errno);
    struct stat info = {};
    if (::fstat(file.Get(), &info) != 0)
        return ErrnoToWinError(errno);
    // An existing file with group or other bits is narrowed before anything is written. A file
    // created here already started from 0600 under private access.
    if (pAccess == faPrivate && (info.st_mode & 077))
        MakeFilePrivate(file.Get());
    QByteArray head(4, '\0');
    // pread reads from offset 0 whatever O_APPEND says. On the write-only fallback descriptor it
    // fails, and the head stays empty.
    const ssize_t got = info.st_size > 0 ? ::pread(file.Get(), head.data(), 4, 0) : 0;
    head.resize(got > 0 ? got : 0);
    // The mark travels in the same write as the first text, so a file never holds a mark alone
    // and another writer cannot slip a line in front of it.
    const QByteArray bytes = pEncode(info.st_size == 0, head);
    // WriteAll continues after short writes, so a false result means a real error with errno set.
    if (!WriteAll(file.Get(), bytes.constData(), bytes.size()))
        return ErrnoToWinError(errno);
    // Closed explicitly so that a delayed write error still reaches the caller; the destructor
    // then has nothing left to close.
    if (file.Close() != 0)
        return ErrnoToWinError(errno);
    return cSuccess;
}

quint32 AppendText(const QString& pPath, const QString& pText, QStringConverter::Encoding pEncoding,
                   TFileAccess pAccess)
{
    // The mark is asked for exactly when the file is empty, so the first append writes it and
    // later ones do not. The head is ignored because the encoding is given.
    return AppendBytes(
        pPath, [&](bool pEmpty, const QByteArray&) { return Encode(pText, pEncoding, pEmpty); },
        pAccess);
}

quint32 ReplaceBytes(const QString& pPath, const QByteArray& pBytes, TFileAccess pAccess)
{
    // A read-only file stays as it is, as the rename would otherwise replace it regardless.
    struct stat info = {};
    // stat follows links, so a link to a read-only file is refused too. A missing file passes this
    // check and is created.
    if (::stat(NativePath(pPath).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        !(info.st_mode & S_IWUSR))
        return cAccessDenied;
    QSaveFile file(ApiPath(pPath));
    // errno is cleared so that a failure that sets none can be recognised and reported as access
    // denied.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
    {
        const int error = errno;
        return error ? ErrnoToWinError(error) : cAccessDenied;
    }
    // Narrowed before the first byte, so the content is never readable by others.
    if (pAccess == faPrivate)
        MakeFilePrivate(file.handle());
    // A short write cancels the save: the temporary file is dropped and the old content stays.
    if (file.write(pBytes) != pBytes.size())
    {
        const int error = errno;
        file.cancelWriting();
        return error ? ErrnoToWinError(error) : cAccessDenied;
    }
    if (!CommitWhole(file))
    {
        const int error = errno;
        return error ? ErrnoToWinError(error) : cAccessDenied;
    }
    return cSuccess;
}

quint32 ReplaceText(const QString& pPath, const QString& pText,
                    QStringConverter::Encoding pEncoding, TFileAccess pAccess)
{
    // Replacing always writes the encoding's byte-order mark, whereas appending writes it only
    // into an empty file.
    return ReplaceBytes(pPath, Encode(pText, pEncoding, true), pAccess);
}
} // namespace

bool CommitWhole(QSaveFile& pFile)
{
    // Flushing first brings out a write error that the buffer hid. When fewer bytes reached the
    // file than were written, size and position differ and the save is cancelled, so the old file
    // stays.
    errno = 0;
    const bool flushed = pFile.flush();
    if (!flushed || pFile.size() != pFile.pos())
    {
        // errno is saved across cancelWriting so the caller still sees the cause. It is ENOSPC
        // when the failure set none.
        const int error = errno ? errno : ENOSPC;
        pFile.cancelWriting();
        errno = error;
        return false;
    }
    // commit renames the temporary file over the target. Its own failure leaves whatever errno it
    // set.
    return pFile.commit();
}

void StartWriteBack(const QFileDevice& pFile, qint64 pOffset, qint64 pLength)
{
    const int fd = pFile.handle();
    // Only starts writing the range back to disk, without waiting. An invalid handle, a negative
    // offset or an empty range does nothing, and a failure is ignored.
    if (fd >= 0 && pOffset >= 0 && pLength > 0)
        ::sync_file_range(fd, pOffset, pLength, SYNC_FILE_RANGE_WRITE);
}

bool MakeFilePrivate(int pFd)
{
    struct stat info = {};
    // Only a regular file is narrowed, so a device or folder reached through the path form is left
    // alone.
    if (pFd < 0 || ::fstat(pFd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Already private: true without any change.
    if (!(info.st_mode & 077))
        return true;
    // Clears the group and other bits and keeps the owner and special bits. For example, 0644
    // becomes 0600 and 04755 becomes 04700.
    return ::fchmod(pFd, info.st_mode & 07700) == 0;
}

bool MakeFilePrivate(const QString& pPath)
{
    // Opened without following a link: a link planted at the name must not narrow another file.
    const int fd =
        ::open(NativePath(pPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool narrowed = MakeFilePrivate(fd);
    ::close(fd);
    return narrowed;
}

bool WriteAll(int pFd, const char* pData, qint64 pSize)
{
    while (pSize > 0)
    {
        // EINTR repeats the same call, and a short write moves past what landed. Any other error
        // returns false with errno left set.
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

bool FileExists(const QString& pPath)
{
    struct stat info = {};
    // stat follows links, so a broken link is false and a link to a file is true. Anything but a
    // folder counts, devices and pipes included.
    return !pPath.isEmpty() && ::stat(NativePath(pPath).constData(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

bool RemoveReadOnlyAttribute(const QString& pPath)
{
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    // Returns false both on failure and when the owner may already write. Only the owner write bit
    // is added; the other bits stay as they were.
    if (::stat(path.constData(), &info) != 0 || (info.st_mode & S_IWUSR))
        return false;
    return ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

quint32 DeleteFile(const QString& pPath, bool pForce)
{
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    // lstat is used, so a link is judged and removed as itself, not its target. An empty path is
    // file-not-found without any system call.
    if (pPath.isEmpty() || ::lstat(path.constData(), &info) != 0)
        return pPath.isEmpty() ? cFileNotFound : ErrnoToWinError(errno);
    if (S_ISDIR(info.st_mode))
        return cAccessDenied;
    const bool readOnly = S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR);
    // A read-only regular file goes only with pForce, and only after the owner write bit could be
    // set back; unlink itself would not need that bit.
    if (readOnly && !(pForce && RemoveReadOnlyAttribute(pPath)))
        return cAccessDenied;
    if (::unlink(path.constData()) == 0)
        return cSuccess;
    quint32 error = ErrnoToWinError(errno);
    if (!pForce)
        return error;
    // Whether a file may go is the folder's matter here: the user takes the folder over.
    if (error == cAccessDenied && TakeOwnership(AbsoluteFolderOf(pPath)))
    {
        if (::unlink(path.constData()) == 0)
            return cSuccess;
        error = ErrnoToWinError(errno);
    }
    // Reached under pForce for any error that remains. A deletion deferred to the next start is
    // reported as cRestartPending, not as success.
    if (MarkForDeletionAtRestart(pPath))
        return cRestartPending;
    return error;
}

quint32 DeleteFileAndRemoveEmptyParents(const QString& pPath, bool pForce, bool pRemoveEmptyParents,
                                        int& pRemovedParents)
{
    // Parents are removed only after an immediate deletion. A deferred one returns
    // cRestartPending, so no parents are touched.
    pRemovedParents = 0;
    const quint32 result = DeleteFile(pPath, pForce);
    if (result == cSuccess && pRemoveEmptyParents)
        pRemovedParents = RemoveEmptyParents(AbsoluteFolderOf(pPath), true);
    return result;
}

bool DeleteWithShell(const QString& pPath, bool pFallback)
{
    if (pPath.isEmpty())
        return false;
    // A whole drive is never handed to the file operation itself. After a confirmation, its
    // top-level entries are deleted one by one.
    if (IsWholeDrive(pPath))
    {
        const QString lower =
            QCoreApplication::translate("Files",
                                        "You are trying to delete all content on drive \"%1\"!")
                .arg(pPath) +
            QStringLiteral("\n\n") +
            QCoreApplication::translate("Files", "Are you sure you want to proceed?");
        // The dialog's default answer is No, and any answer but Yes returns false.
        if (TDialog::Show(QCoreApplication::translate("Files", "Confirm Delete Operation"), lower,
                          dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) != drYes)
            return false;
        bool result = true;
        try
        {
            // A trailing slash is ensured so that entry names join as "folder/name".
            const QString folder = pPath.endsWith(u'/') ? pPath : pPath + u'/';
            TCustomFileSystemEnumerator entries(ApiPath(folder));
            while (entries.Next())
                result = DeleteWithShell(folder + entries.GetObjectName(), pFallback) && result;
        }
        catch (const EOSError&)
        {
            // An enumeration error returns false even when some entries were already deleted.
            return false;
        }
        return result;
    }
    TQuorFileOperation operation;
    operation.SetSourceFiles({ApiPath(pPath)});
    operation.SetOperation(otDelete);
    operation.SetOptions({soAllowUndo, soNoConfirmation, soNoErrorUI, soSilent});
    // An aborted operation counts as failure even when Execute reports success.
    bool result = operation.Execute() && !operation.OperationAborted();
    // With pFallback, an entry that still exists afterwards is deleted directly and forcibly, and
    // that result replaces the operation's. An entry that is already gone keeps the operation's
    // result.
    if (pFallback)
    {
        struct stat info = {};
        if (::lstat(NativePath(pPath).constData(), &info) == 0)
            result = S_ISDIR(info.st_mode) ? DeleteDirectoryTree(pPath, true) == cSuccess
                                           : DeleteFile(pPath, true) == cSuccess;
    }
    return result;
}

namespace
{
// What a pending deletion may delete: the entry as it was when it was marked. An entry marked
// before it existed (a temporary name handed out) records none.
struct TPendingIdentity
{
    // False when the list recorded "-" for an entry that did not exist yet, or when the identity
    // text could not be parsed.
    bool Known = false;
    bool Folder = false;
    // Device and Inode are compared only when Known is true.
    quint64 Device = 0;
    quint64 Inode = 0;
};

QString IdentityText(const struct stat& pInfo)
{
    // Example: a file on device 2049 with inode 131 is written as "f:2049:131".
    return (S_ISDIR(pInfo.st_mode) ? QStringLiteral("d:") : QStringLiteral("f:")) +
           QString::number(quint64(pInfo.st_dev)) + u':' + QString::number(quint64(pInfo.st_ino));
}

TPendingIdentity ParseIdentity(const QString& pText)
{
    const QStringList parts = pText.split(u':');
    TPendingIdentity identity;
    bool deviceOk = false;
    bool inodeOk = false;
    // "-", a wrong type letter or a wrong number of parts (such as "d:1:2:3") leaves Known false.
    if (parts.size() != 3 || (parts[0] != QLatin1String("d") && parts[0] != QLatin1String("f")))
        return identity;
    identity.Folder = parts[0] == QLatin1String("d");
    identity.Device = parts[1].toULongLong(&deviceOk);
    identity.Inode = parts[2].toULongLong(&inodeOk);
    // Known needs both numbers to parse. Folder is set even when they fail, but it is read only
    // together with Known.
    identity.Known = deviceOk && inodeOk;
    return identity;
}

// Opens pFolder without following a symbolic link anywhere on the way: a folder that became a
// link since the marking never leads the deletion elsewhere. -1 when it cannot.
int OpenFolderNoFollow(const QString& pFolder)
{
    // Starting at "/" treats pFolder as absolute. For "/" itself there are no parts, and the
    // root's descriptor is returned.
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : pFolder.split(u'/', Qt::SkipEmptyParts))
    {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, QFile::encodeName(part).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

// Deletes the entry pPath when it is what was marked: the very file or folder, or, marked
// before it existed, a plain file of this user. Never through a linked folder, never a folder
// that was not marked as one.
bool DeletePending(const QString& pPath, const TPendingIdentity& pIdentity)
{
    const QFileInfo entry(pPath);
    // TFileDescriptor closes the folder on every return below.
    const TFileDescriptor folder(OpenFolderNoFollow(entry.path()));
    if (!folder.IsValid())
        return false;
    const QByteArray name = QFile::encodeName(entry.fileName());
    struct stat info = {};
    // With AT_SYMLINK_NOFOLLOW a link at the name is judged as itself. Without a known identity a
    // link is not a regular file, so it is kept.
    if (::fstatat(folder.Get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool isFolder = S_ISDIR(info.st_mode);
    if (pIdentity.Known)
    {
        // Device and inode must match the marked entry, so a different file that now has the same
        // name does not pass unless it carries the same pair.
        if (isFolder != pIdentity.Folder || quint64(info.st_dev) != pIdentity.Device ||
            quint64(info.st_ino) != pIdentity.Inode)
            return false;
    }
    else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // unlinkat works relative to the folder opened without following links, so the path is not
    // looked up again.
    if (!isFolder)
        return ::unlinkat(folder.Get(), name.constData(), 0) == 0;
    // Never a whole drive, whatever the list says.
    if (IsWholeDrive(pPath))
        return false;
    int ignored = 0;
    // Only cSuccess from the tree deletion counts the entry as deleted.
    return DeleteDirectoryTree(pPath, false, false, ignored, nullptr) == cSuccess;
}
} // namespace

bool MarkForDeletionAtRestart(const QString& pPath)
{
    if (pPath.isEmpty())
        return false;
    // A network path stays one, so that the next start finds the share wherever it is mounted.
    QString absolute = pPath.startsWith(u'/') ? pPath : QDir::current().absoluteFilePath(pPath);
    // The folder as it is now, links resolved: the deletion later walks it without following
    // any link.
    if (!absolute.startsWith(QLatin1String("//")))
    {
        const QFileInfo entry(absolute);
        // canonicalFilePath is empty when the folder does not exist, and the path is then kept as
        // given.
        const QString folder = QFileInfo(entry.path()).canonicalFilePath();
        if (!folder.isEmpty())
            absolute = QDir(folder).filePath(entry.fileName());
    }
    struct stat info = {};
    // lstat identifies the entry itself, even when it is a link. "-" is written when nothing
    // exists there yet.
    const QString identity = ::lstat(NativePath(absolute).constData(), &info) == 0
                                 ? IdentityText(info)
                                 : QStringLiteral("-");
    // Appended as UTF-8, so the first entry of a new list also writes the byte-order mark that
    // ProcessPendingDeletions strips. Example line: "/tmp/x.tmp", a tab, then "f:2049:131".
    return WriteTextFileUTF8(PendingDeletionsFile(),
                             EscapePendingPath(absolute) + u'\t' + identity + u'\n',
                             true) == cSuccess;
}

int ProcessPendingDeletions()
{
    const QString listFile = PendingDeletionsFile();
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines =
        QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(u'\n', Qt::SkipEmptyParts);
    file.close();
    ::unlink(NativePath(listFile).constData());
    int deleted = 0;
    for (const QString& line : lines)
    {
        // An older list has no identity: its entries are treated as marked before they existed.
        const qsizetype tab = line.lastIndexOf(u'\t');
        QString path;
        if (!UnescapePendingPath(tab < 0 ? line : line.left(tab), path))
        {
            TMessageManager::Write(
                QStringLiteral("ProcessPendingDeletions: entry \"%1\" was not written by a marking; "
                               "nothing is deleted for it")
                    .arg(line),
                mlWarning);
            continue;
        }
        const TPendingIdentity identity =
            tab < 0 ? TPendingIdentity() : ParseIdentity(line.mid(tab + 1));
        // Returns the number of entries actually deleted, and 0 when there is no list.
        if (DeletePending(ApiPath(path), identity))
            ++deleted;
    }
    return deleted;
}

qint64 GetFileSize(const QString& pPath, bool pRaise)
{
    struct stat info = {};
    if (::stat(NativePath(pPath).constData(), &info) != 0)
    {
        // An empty path reports invalid parameter instead of the stat error.
        const quint32 code = pPath.isEmpty() ? cInvalidParameter : ErrnoToWinError(errno);
        if (pRaise)
            throw EOSError::CreateWithPath(code, pPath);
        return 0;
    }
    // stat follows links. A folder reports 0 rather than the size of its directory entry.
    return S_ISDIR(info.st_mode) ? 0 : qint64(info.st_size);
}

QString BackupFileName(const QString& pPath, int pIndex)
{
    // Example: ("/d/log.txt", 2) gives "/d/log.bak2.txt", and ("/d/log", 2) gives "/d/log.bak2".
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

    // The oldest copy, number pCount-1, is deleted first to make room. Its failure is ignored.
    DeleteFile(BackupFileName(pPath, pCount - 1), true);
    // Only copies below the first gap from 1 upward are shifted. With pCount 3 and copies 0 and 1
    // present, bak2 is deleted, the gap is at 2, bak1 moves to bak2 and bak0 to bak1. With pCount
    // 1 nothing moves.
    int firstMissing = pCount - 1;
    for (int k = 1; k < pCount; ++k)
    {
        if (!FileExists(BackupFileName(pPath, k)))
        {
            firstMissing = k;
            break;
        }
    }
    // Highest first, so that no copy is overwritten; a failed move only loses that copy.
    for (int k = firstMissing; k >= 1; --k)
        MoveFile(BackupFileName(pPath, k - 1), BackupFileName(pPath, k));
    // Through a temporary file and a rename: copy 0 is whole or absent, even after a crash.
    return CopyFile(pPath, BackupFileName(pPath, 0), true);
}

quint32 WriteTextFile(const QString& pPath, const QString& pText, bool pAppend,
                      QStringConverter::Encoding pEncoding, TFileAccess pAccess)
{
    // Appending nothing succeeds without creating the file or its folder. Replacing with empty
    // text still writes a file that holds the mark.
    if (pAppend && pText.isEmpty())
        return cSuccess;
    if (pPath.isEmpty())
        return cPathNotFound;
    // The folder is created first, and a failure there is reported as path not found.
    if (!ForceDirectories(AbsoluteFolderOf(pPath)))
        return cPathNotFound;
    return pAppend ? AppendText(pPath, pText, pEncoding, pAccess)
                   : ReplaceText(pPath, pText, pEncoding, pAccess);
}

quint32 WriteTextFileUTF8(const QString& pPath, const QString& pText, bool pAppend,
                          TFileAccess pAccess)
{
    return WriteTextFile(pPath, pText, pAppend, QStringConverter::Utf8, pAccess);
}

quint32 WriteTextFile(const QString& pPath, const QString& pText, bool pAppend,
                      const TEncoding* pEncoding, TFileAccess pAccess)
{
    if (pAppend && pText.isEmpty())
        return cSuccess;
    if (pPath.isEmpty())
        return cPathNotFound;
    if (!ForceDirectories(AbsoluteFolderOf(pPath)))
        return cPathNotFound;
    if (!pAppend)
    {
        // Without an encoding, replacing writes ANSI bytes with no mark.
        const TEncoding* encoding = pEncoding ? pEncoding : TEncoding::ANSI();
        const QByteArray preamble = pEncoding ? pEncoding->GetPreamble() : QByteArray();
        return ReplaceBytes(pPath, preamble + encoding->GetBytes(pText), pAccess);
    }
    return AppendBytes(
        pPath,
        [&](bool pEmpty, const QByteArray& pHead) {
        const TEncoding* encoding = pEncoding;
        // Without an encoding of its own, a non-empty file's leading bytes choose it. When
        // FromPreamble recognises none, ANSI is used below.
        if (!encoding && !pEmpty)
        {
            int preambleLength = 0;
            encoding = TEncoding::FromPreamble(pHead, preambleLength);
        }
            // A mark is written only into an empty file and only for a known encoding; ANSI text
            // gets none.
            const QByteArray preamble =
                pEmpty && encoding ? encoding->GetPreamble() : QByteArray();
            return preamble + (encoding ? encoding : TEncoding::ANSI())->GetBytes(pText);
        },
        pAccess);
}

qint64 GetPathAttributes(const QString& pPath)
{
    struct stat linkInfo = {};
    // -1 for an empty path or a missing entry. A broken link still yields attributes, from the
    // link alone.
    if (pPath.isEmpty() || ::lstat(NativePath(pPath).constData(), &linkInfo) != 0)
        return -1;
    struct stat targetInfo = {};
    // For a link, the target's information is passed too, or null when the target is missing.
    const bool target =
        S_ISLNK(linkInfo.st_mode) && ::stat(NativePath(pPath).constData(), &targetInfo) == 0;
    return AttributesFromStat(QFileInfo(pPath).fileName(), linkInfo,
                              target ? &targetInfo : nullptr);
}

bool SetFileAttributeBits(const QString& pPath, quint32 pBits)
{
    const qint64 attributes = GetPathAttributes(pPath);
    // Only the read-only bit is acted on: the result is false when pBits lacks it or when any of
    // pBits is already set.
    if (attributes < 0 || (attributes & pBits) || !(pBits & FileAttribute::cReadOnly))
        return false;
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    // stat follows links, so the target is changed. Only regular files are.
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Clears all three write bits, so 0664 becomes 0444.
    return ::chmod(path.constData(), info.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) ==
           0;
}

bool ClearFileAttributeBits(const QString& pPath, quint32 pBits)
{
    const qint64 attributes = GetPathAttributes(pPath);
    // Proceeds only when read-only is both asked for and currently set. Only the owner's write bit
    // comes back.
    if (attributes < 0 || !(attributes & pBits & FileAttribute::cReadOnly))
        return false;
    return RemoveReadOnlyAttribute(pPath);
}

bool IsReparsePoint(const QString& pPath)
{
    struct stat info = {};
    QString path = pPath;
    // Trailing slashes are stripped because lstat on "link/" would follow the link. A lone "/" is
    // kept.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return !path.isEmpty() && ::lstat(NativePath(path).constData(), &info) == 0 &&
           S_ISLNK(info.st_mode);
}

qint64 GetCompressedFileSize(const QString& pPath, qint64 pAttributes)
{
    struct stat info = {};
    if (pPath.isEmpty() || ::stat(NativePath(pPath).constData(), &info) != 0)
        return -1;
    // st_blocks counts 512-byte units of allocated space. Example: a 10-byte file in a 4096-byte
    // block has 8 blocks and gives 4096.
    return qint64(info.st_blocks) * 512;
}

bool IsFileEmpty(const QString& pPath, bool pDefault)
{
    struct stat info = {};
    if (pPath.isEmpty() || ::stat(NativePath(pPath).constData(), &info) != 0 ||
        S_ISDIR(info.st_mode))
        return pDefault;
    const qint64 attributes = GetPathAttributes(pPath);
    // For a sparse file, no allocated blocks counts as empty even with a nonzero size.
    if (attributes >= 0 && (attributes & FileAttribute::cSparse))
        return qint64(info.st_blocks) == 0;
    return info.st_size == 0;
}

int GetHardLinksAndStreams(const QString& pPath, qint64& pStreamSizeSum, bool& pHasStreams)
{
    pHasStreams = false;
    struct stat info = {};
    // 1 for an empty path or a missing entry. Otherwise the link count of the entry itself, from
    // lstat. pHasStreams stays false and pStreamSizeSum is not set.
    if (pPath.isEmpty() || ::lstat(NativePath(pPath).constData(), &info) != 0)
        return 1;
    return int(info.st_nlink);
}

bool GetFileTime(const QString& pPath, TQuorFileTime& pFileTime, int pKind)
{
    pFileTime = TQuorFileTime();
    // Any pKind outside ftLastAccess..ftCreation returns false with the reset time.
    if (pPath.isEmpty() || pKind < ftLastAccess || pKind > ftCreation)
        return false;
    try
    {
        const auto entry = TCustomFileSystemEnumerator::CreateForObject(ApiPath(pPath));
        // ftLastWrite is read as the enumerator's change date.
        pFileTime = pKind == ftLastAccess  ? entry->GetLastAccessDate()
                    : pKind == ftLastWrite ? entry->GetLastChangeDate()
                                           : entry->GetCreationDate();
        return true;
    }
    catch (const EOSError&)
    {
        return false;
    }
}

QDateTime GetFileLastWriteDateTime(const QString& pPath)
{
    TQuorFileTime time;
    // A failed read is not checked, so the reset time is converted.
    GetFileTime(pPath, time, ftLastWrite);
    return time.ToDateTime();
}

bool SetFileTimes(const QString& pPath, const TQuorFileTime& pTime, TFileTimeKinds pKinds,
                  bool pCreate, bool pRaise)
{
    const QByteArray path = NativePath(pPath);
    int fd = -1;
    if (pCreate)
    {
        // The folder is created first, and its failure is left for the open to report.
        ForceDirectories(AbsoluteFolderOf(pPath));
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    }
    else
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (pRaise)
            throw EOSError::CreateWithPath(ErrnoToWinError(errno), pPath);
        return false;
    }
    TFileDescriptor file(fd);
    const timespec time = pTime.ToTimeSpec();
    // UTIME_OMIT leaves a kind untouched. Only access and write times have slots, so a creation
    // kind changes nothing.
    const timespec omit{0, UTIME_OMIT};
    const timespec times[2] = {pKinds.Contains(ftLastAccess) ? time : omit,
                               pKinds.Contains(ftLastWrite) ? time : omit};
    if (::futimens(file.Get(), times) != 0)
    {
        if (pRaise)
            throw EOSError::CreateWithPath(ErrnoToWinError(errno), pPath);
        return false;
    }
    return true;
}

bool TouchFile(const QString& pPath, bool pAccessOnly)
{
    TFileTimeKinds kinds{ftLastAccess};
    if (!pAccessOnly)
        kinds += ftLastWrite;
    // A missing file is created, and failures return false instead of raising.
    return SetFileTimes(pPath, TQuorFileTime::FromDateTime(QDateTime::currentDateTimeUtc()), kinds,
                        true, false);
}

quint32 CheckWriteAccess(const QString& pPath)
{
    // Only an existing file is tried: an open for writing would create a missing one.
    if (!FileExists(pPath))
        return cFileNotFound;
    try
    {
        // Exclusive sharing also fails against another open of this program on the file, returning
        // its error code. The probe closes when it leaves scope.
        TQuorFileStream probe(
            pPath, quint16(TQuorFileStream::fmOpenWrite | TQuorFileStream::fmShareExclusive));
        return cSuccess;
    }
    catch (const EStreamError& e)
    {
        return e.ErrorCode();
    }
}

quint32 CheckReadAccess(const QString& pPath)
{
    if (!FileExists(pPath))
        return cFileNotFound;
    try
    {
        // Denying write makes the probe fail against this program's own opens that are writing.
        TQuorFileStream probe(
            pPath, quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite));
        return cSuccess;
    }
    catch (const EStreamError& e)
    {
        return e.ErrorCode();
    }
}

int CompressionAttribute(const QString& pPath)
{
    const int fd = ::open(NativePath(pPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int flags = 0;
    // -1 when the file cannot be opened or has no flags, else 1 when the compression flag is set
    // and 0 when it is not.
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read ? int((flags & FS_COMPR_FL) != 0) : -1;
}

quint32 SetCompression(const QString& pPath, bool pUncompress, quint32& pAttributes)
{
    // The owner may change the attribute whatever the permission bits say, so a read-only file
    // needs no detour.
    const int fd = ::open(NativePath(pPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ErrnoToWinError(errno);
    int flags = 0;
    quint32 result = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
        result = errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL ? cNotSupported
                                                                           : ErrnoToWinError(errno);
    else
    {
        const int wanted = pUncompress ? flags & ~FS_COMPR_FL : flags | FS_COMPR_FL;
        int now = 0;
        // The flag is set only when it would change. Re-reading it afterwards catches a file
        // system that accepts the call but ignores it.
        if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0)
            result = errno == ENOTTY || errno == EOPNOTSUPP || errno == EINVAL
                         ? cNotSupported
                         : ErrnoToWinError(errno);
        // A file system that drops the attribute silently does not support it either.
        else if (::ioctl(fd, FS_IOC_GETFLAGS, &now) != 0 || bool(now & FS_COMPR_FL) == pUncompress)
            result = cNotSupported;
    }
    ::close(fd);
    // pAttributes is updated only after success, so it keeps matching the file.
    if (result == 0)
    {
        if (pUncompress)
            pAttributes &= ~quint32(FileAttribute::cCompressed);
        else
            pAttributes |= FileAttribute::cCompressed;
    }
    return result;
}

bool MatchesFileExtension(const QString& pFileName, const QString& pExtension)
{
    return HasFileExtension(pFileName, pExtension);
}

bool MatchesAnyFileExtension(const QString& pFileName, const QStringList& pExtensions)
{
    for (const QString& extension : pExtensions)
    {
        if (MatchesFileExtension(pFileName, extension))
            return true;
    }
    return false;
}

bool IsImageFile(const QString& pFileName)
{
    // Returns true at the first match in the list.
    return MatchesAnyFileExtension(pFileName, {QStringLiteral(".bmp"), QStringLiteral(".jpg"),
                                               QStringLiteral(".png"), QStringLiteral(".jpeg"),
                                               QStringLiteral(".gif")});
}

bool IsHtmlFile(const QString& pFileName)
{
    return MatchesAnyFileExtension(pFileName, {QStringLiteral(".html"), QStringLiteral(".htm")});
}

bool FileStartsWith(const QString& pPath, const QString& pText, bool pCaseSensitive)
{
    struct stat info = {};
    // An empty regular file is false without opening it. A missing file falls through to the
    // stream, whose failure is not caught here.
    if (::stat(NativePath(pPath).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size == 0)
        return false;
    TQuorFileStream stream(
        pPath, quint16(TQuorFileStream::fmOpenRead | TQuorFileStream::fmShareDenyWrite));
    // Twice the text length plus 10 bytes: for "abc" that is 16, room for two bytes per character
    // and a mark.
    QByteArray bytes(2 * pText.size() + 10, Qt::Uninitialized);
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
    int preamble = 0;
    const TEncoding* encoding = TEncoding::FromPreamble(bytes, preamble);
    const QString text = (encoding ? encoding : TEncoding::ANSI())->GetString(bytes.mid(preamble));
    return text.startsWith(pText, pCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void ReadTextFile(const QString& pPath, bool pKeepLastAccessTime, int pLimit, int pSkip,
                  QString& pText)
{
    QString path = pPath;
    // Surrounding double quotes, as in a quoted command argument, are removed.
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
        path = path.mid(1, path.size() - 2);
    const TLastAccessTimeGuard accessTime(ApiPath(path), pKeepLastAccessTime);
    TQuorFileStream stream(path, quint16(0));
    QByteArray bytes;
    stream.ReadAnsiString(bytes);
    int preamble = 0;
    const TEncoding* encoding = TEncoding::FromPreamble(bytes, preamble);
    QString text = (encoding ? encoding : TEncoding::ANSI())->GetString(bytes.mid(preamble));
    // "\r\n" is replaced before a lone "\r", so "a\r\nb" gives one break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Lines are skipped, then limited. For "a\nb\nc\n" with skip 1 and limit 1, [a, b, c] becomes
    // [b, c] and then [b]. A negative limit keeps all lines.
    lines = lines.mid(std::max(pSkip, 0));
    if (pLimit >= 0)
        lines = lines.mid(0, pLimit);
    // The lines are joined with "\r\n", whatever breaks the file used.
    pText = lines.join(QLatin1String("\r\n"));
}
