/*
 * Copies, moves and links files and reads or sets their owners, reporting Windows error codes from
 * ErrnoToWinError or raising EOSError. A copy goes through CopyStep into a temporary file renamed
 * into place, and CopyFile then adds the source's owner and access-control list.
 * MoveFileWithOptions renames, falls back to copy-and-delete across file systems, may leave a link
 * or desktop entry at the old place, and restores owner, mode and list. Owners travel as user
 * names or as "S-1-22-1-<uid>", and UserIdOf reads both back.
 */
#include "core/files/FileCopy.h"

#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/files/ShadowCopy.h"
#include "core/log/TMessageManager.h"
#include "core/paths/EInvalidPathException.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/security/TFileSecurity.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Codes the move step returns itself: an existing destination under no-replace, and a folder that
// cannot cross file systems.
constexpr quint32 cAlreadyExists = 183;
constexpr quint32 cNotSameDevice = 17;
// Bits of MoveFileWithOptions' pFlags; the replace bit lets the rename overwrite and lets a
// cross-device copy overwrite too.
constexpr quint32 cMoveReplaceExisting = 1;
constexpr quint32 cMoveCopyAllowed = 2;

// Reads errno at the moment of the call, so it must run before any other call can change errno.
quint32 LastError()
{
    return ErrnoToWinError(errno);
}

// Copies into a temporary file beside the destination and renames it into place, so the
// destination is either the whole copy or untouched. pRetryDestination receives a proposal when
// a second attempt may succeed.
quint32 CopyStep(const QString& pSource, const QString& pDestination, bool pFailIfExists,
                 QString& pRetryDestination)
{
    pRetryDestination.clear();
    const int source = ::open(NativePath(pSource).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return LastError();
    struct stat sourceInfo = {};
    ::fstat(source, &sourceInfo);
    // Checked after the source opened, so a missing source reports its own error. Example: copying
    // "/a/x.txt" onto the folder "/b" returns access denied with the proposal "/b/x.txt", which
    // CopyFile tries once.
    if (DirectoryExists(pDestination))
    {
        ::close(source);
        // Copying onto a folder copies into it.
        pRetryDestination = TPath::Combine(pDestination, QFileInfo(pSource).fileName());
        return WinError::cAccessDenied;
    }
    const QString folder = AbsoluteFolderOf(pDestination);
    if (pFailIfExists && QFileInfo::exists(ApiPath(pDestination)))
    {
        ::close(source);
        return 80;
    }
    // The temporary file lies in the destination's folder, so the final rename stays on one file
    // system and replaces atomically; mkostemp creates it with a unique suffix.
    QByteArray temp = NativePath(folder + QStringLiteral("/.remitra-copy-XXXXXX"));
    const int target = ::mkostemp(temp.data(), O_CLOEXEC);
    if (target < 0)
    {
        // errno is saved before close can overwrite it. A missing folder is created and the same
        // destination proposed again; if the folder existed or ForceDirectories fails, no retry is
        // offered.
        const int error = errno;
        ::close(source);
        if (error == ENOENT && !DirectoryExists(folder) && ForceDirectories(folder))
            pRetryDestination = pDestination;
        return ErrnoToWinError(error);
    }
    // One megabyte per read; reads and writes interrupted by a signal are repeated, and a short
    // write continues where it stopped.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int error = 0;
    for (;;)
    {
        const ssize_t got = ::read(source, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t written = ::write(target, buffer.constData() + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
            {
                error = errno;
                break;
            }
            done += written;
        }
        if (error)
            break;
    }
    ::close(source);
    ::fchmod(target, sourceInfo.st_mode & 07777);
    // The modification time travels with the content, as copies on other systems keep it.
    const timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    ::futimens(target, times);
    // A failing close can still report data that was not written; it counts only when no earlier
    // error was kept, so the first cause is reported.
    if (::close(target) != 0 && !error)
        error = errno;
    if (!error)
    {
        // With pFailIfExists the rename refuses an existing destination, also one that appeared
        // during the copy; otherwise it replaces it. On any failure the temporary file is
        // unlinked.
        const int renamed =
            pFailIfExists ? ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD,
                                        NativePath(pDestination).constData(), RENAME_NOREPLACE)
                          : ::rename(temp.constData(), NativePath(pDestination).constData());
        if (renamed == 0)
            return WinError::cSuccess;
        error = errno;
    }
    ::unlink(temp.constData());
    return ErrnoToWinError(error);
}

// The source's access-control list, read before the copy or move changes anything; null (errno
// set) when it cannot be read.
std::unique_ptr<TFileSecurity> ReadSecurity(const QString& pPath)
{
    // The first AccessControlList call makes an unreadable list show up here as null, so callers
    // learn it before they copy or move.
    auto security = std::make_unique<TFileSecurity>(pPath);
    try
    {
        security->AccessControlList();
        return security;
    }
    catch (const EOSError&)
    {
        return nullptr;
    }
}

uid_t UserIdOf(const QString& pOwner, bool& pFound)
{
    // Three forms, tried in order: "S-1-22-1-<uid>" as GetOwnerSid writes it, a user name, a bare
    // number. Example: "S-1-22-1-1000" gives 1000, "root" gives 0; pFound is false when nothing
    // matches.
    pFound = true;
    static const QString sidPrefix = QStringLiteral("S-1-22-1-");
    if (pOwner.startsWith(sidPrefix))
        return uid_t(pOwner.mid(sidPrefix.size()).toUInt(&pFound));
    if (const passwd* entry = ::getpwnam(pOwner.toLocal8Bit().constData()))
        return entry->pw_uid;
    bool numeric = false;
    const uid_t uid = uid_t(pOwner.toUInt(&numeric));
    pFound = numeric;
    return uid;
}

QString UserNameOf(uid_t pUid)
{
    // A uid without a password entry comes back as its number, which UserIdOf turns back into the
    // same uid.
    if (const passwd* entry = ::getpwuid(pUid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(pUid);
}

// A value of a desktop entry, escaped: a line break in a file name must not end the line and
// start a key of its own.
QString EntryValue(const QString& pValue)
{
    // Backslashes first, so those added for the other characters are not doubled again; a real
    // line break becomes the two characters "\n".
    QString value = pValue;
    value.replace(u'\\', QLatin1String("\\\\"))
        .replace(u'\n', QLatin1String("\\n"))
        .replace(u'\r', QLatin1String("\\r"))
        .replace(u'\t', QLatin1String("\\t"));
    return value;
}

// The program of an Exec line as one quoted argument, so that its name cannot add arguments.
QString ExecProgram(const QString& pProgram)
{
    // Example: /opt/x$y becomes "/opt/x\$y" in quotes; a "%" is doubled because a single one
    // starts an Exec field code. Spaces stay inside the quotes, so the program remains one
    // argument.
    QString quoted(u'"');
    for (const QChar c : pProgram)
    {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c == u'%' ? QStringLiteral("%%") : QString(c);
    }
    return quoted + u'"';
}

QString EnsureExtension(const QString& pPath, const QString& pExtension)
{
    return pPath.endsWith(pExtension, Qt::CaseInsensitive) ? pPath : pPath + pExtension;
}
} // namespace

quint32 CopyFile(const QString& pSource, const QString& pDestination, bool pFailIfExists,
                 bool pCopySecurity, bool pCopyTimes)
{
    if (pSource.isEmpty() || pDestination.isEmpty())
        return WinError::cInvalidParameter;
    QString ownerName;
    std::unique_ptr<TFileSecurity> sourceSecurity;
    // Owner and list are read before the copy, and failing to read them does not stop it; a null
    // list only skips its step.
    if (pCopySecurity)
    {
        GetFileOwnerName(pSource, ownerName);
        sourceSecurity = ReadSecurity(pSource);
    }
    QString destination = pDestination;
    QString retry;
    // At most one retry, on the path CopyStep proposed; destination then names the file actually
    // written, which the security steps use.
    quint32 result = CopyStep(pSource, destination, pFailIfExists, retry);
    if (result != WinError::cSuccess && !retry.isEmpty())
    {
        destination = retry;
        result = CopyStep(pSource, destination, pFailIfExists, retry);
    }
    if (result != WinError::cSuccess)
        return result;
    // The copied file stays when owner or list cannot be set; the result carries the owner's
    // error, else the list's.
    if (pCopySecurity && !ownerName.isEmpty())
    {
        try
        {
            SetFileOwner(destination, ownerName);
        }
        catch (const EOSError& e)
        {
            result = e.ErrorCode();
        }
    }
    if (sourceSecurity)
    {
        try
        {
            TFileSecurity(destination).SetAccessControlList(sourceSecurity->AccessControlList());
        }
        catch (const EOSError& e)
        {
            if (result == WinError::cSuccess)
                result = e.ErrorCode();
        }
    }
    return result;
}

// A plain move: no replace, no link, no security; the destination's folder is created first, and
// exceptions become codes.
quint32 MoveFile(const QString& pSource, const QString& pDestination)
{
    try
    {
        int removed = 0;
        MoveFileWithOptions(pSource, pDestination, 0, false, false, ltNone, false, removed, true,
                            false);
        return WinError::cSuccess;
    }
    catch (const EOSError& e)
    {
        return e.ErrorCode();
    }
    catch (const EInvalidPathException&)
    {
        return WinError::cInvalidParameter;
    }
}

void MoveFileWithOptions(const QString& pSource, const QString& pDestination, quint32 pFlags,
                         bool pKeepTimes, bool pKeepSecurity, TLinkType pLinkType,
                         bool pRemoveEmptyParents, int& pRemovedFolders, bool pForceFolder,
                         bool pTakeOwnership)
{
    pRemovedFolders = 0;
    if (pSource.isEmpty() || pDestination.isEmpty())
        throw EInvalidPathException(
            QStringLiteral("The parameters aFileName and NewFileName may not be empty."));
    // lstat, so a symbolic link's own owner is taken; for a link the list and mode are skipped and
    // only the owner is restored.
    struct stat sourceInfo = {};
    if (pKeepSecurity && ::lstat(NativePath(pSource).constData(), &sourceInfo) != 0)
    {
        EOSError error = EOSError::CreateWithPath(LastError(), pSource);
        error.SetMessage(error.Message() + QStringLiteral(" (while query file owner)"));
        throw error;
    }
    std::unique_ptr<TFileSecurity> sourceSecurity;
    if (pKeepSecurity && !S_ISLNK(sourceInfo.st_mode))
    {
        sourceSecurity = ReadSecurity(pSource);
        if (!sourceSecurity)
        {
            EOSError error = EOSError::CreateWithPath(LastError(), pSource);
            error.SetMessage(error.Message() +
                             QStringLiteral(" (while query access control list of the file)"));
            throw error;
        }
    }
    if (pForceFolder)
        ForceDirectories(AbsoluteFolderOf(pDestination));

    // rename overwrites only with cMoveReplaceExisting; otherwise RENAME_NOREPLACE fails with
    // EEXIST, reported as cAlreadyExists.
    auto move = [&]() -> quint32 {
        const QByteArray from = NativePath(pSource);
        const QByteArray to = NativePath(pDestination);
        const int moved = (pFlags & cMoveReplaceExisting)
                              ? ::rename(from.constData(), to.constData())
                              : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                                            RENAME_NOREPLACE);
        if (moved == 0)
            return WinError::cSuccess;
        if (errno == EEXIST)
            return cAlreadyExists;
        if (errno != EXDEV)
            return LastError();
        // Another file system: a file is copied and the original deleted; folders cannot move.
        if (DirectoryExists(pSource))
            return cNotSameDevice;
        // The copy keeps the no-replace rule, and the source is deleted only after the copy
        // succeeded, so a failed copy leaves the original.
        const quint32 copied = CopyFile(pSource, pDestination, !(pFlags & cMoveReplaceExisting));
        if (copied != WinError::cSuccess)
            return copied;
        return DeleteFile(pSource, true);
    };
    // An access-denied move is tried once more after taking ownership of the destination's folder;
    // when TakeOwnership returns false, the first result is thrown.
    quint32 result = move();
    if (result == WinError::cAccessDenied && pTakeOwnership &&
        TakeOwnership(AbsoluteFolderOf(pDestination)))
        result = move();
    if (result != WinError::cSuccess)
        throw EOSError::CreateWithPath(result, pSource);

    // Without a link the emptied source folders may be removed; with a link the source folder now
    // holds it, so none is removed.
    if (pLinkType == ltNone)
    {
        if (pRemoveEmptyParents)
            pRemovedFolders = RemoveEmptyParents(AbsoluteFolderOf(pSource), true);
    }
    else if (CreateLink(pSource, pDestination, pLinkType, pKeepTimes) != WinError::cSuccess)
    {
        // When no link can be made, a note beside the old place says where the file went. Example:
        // moving "/d/a.doc" writes "/d/a.doc.txt".
        const QString note =
            QStringLiteral("The file \"%1\" has been moved by %2 to \"%3\" (date: %4).")
                .arg(QFileInfo(pSource).fileName(), QCoreApplication::applicationName(),
                     pDestination, QDateTime::currentDateTime().toString(Qt::ISODate));
        WriteTextFileUTF8(pSource + QStringLiteral(".txt"), note, true);
    }
    // lchown sets user and group on the destination itself, also when it is a link; mode and list
    // follow only for non-links, each failure raised with a note on the step.
    if (pKeepSecurity)
    {
        const QByteArray to = NativePath(pDestination);
        if (::lchown(to.constData(), sourceInfo.st_uid, sourceInfo.st_gid) != 0)
        {
            EOSError error = EOSError::CreateWithPath(LastError(), pDestination);
            error.SetMessage(error.Message() + QStringLiteral(" (while modify file owner)"));
            throw error;
        }
        if (sourceSecurity)
        {
            try
            {
                if (::chmod(to.constData(), sourceInfo.st_mode & 07777) != 0)
                    throw EOSError::CreateWithPath(LastError(), pDestination);
                TFileSecurity(pDestination)
                    .SetAccessControlList(sourceSecurity->AccessControlList());
            }
            catch (const EOSError& e)
            {
                EOSError error = e;
                error.SetMessage(error.Message() +
                                 QStringLiteral(" (while modify access control list of the file)"));
                throw error;
            }
        }
    }
}

quint32 CreateHardLink(const QString& pLinkPath, const QString& pTargetPath)
{
    // link() takes the existing target first and the new name second, the reverse of this
    // function's parameters.
    if (::link(NativePath(pTargetPath).constData(), NativePath(pLinkPath).constData()) != 0)
        return LastError();
    return WinError::cSuccess;
}

quint32 CreateSymbolicLink(const QString& pLinkPath, const QString& pTargetPath, quint32 pFlags)
{
    // The link stores the target's local form from NativePath, so a network path is stored as its
    // place below the share's mount point.
    if (::symlink(NativePath(pTargetPath).constData(), NativePath(pLinkPath).constData()) != 0)
        return LastError();
    return WinError::cSuccess;
}

quint32 CreateShortcut(const QString& pShortcutPath, const QString& pTarget,
                       const QString& pArguments, int pShowCommand, const QString& pDescription,
                       const QString& pIconLocation)
{
    const QString path = EnsureExtension(pShortcutPath, QStringLiteral(".desktop"));
    if (!ForceDirectories(AbsoluteFolderOf(path)))
        return WinError::cPathNotFound;
    QString text = QStringLiteral("[Desktop Entry]\n");
    text +=
        QStringLiteral("Name=") + EntryValue(QFileInfo(pShortcutPath).completeBaseName()) + u'\n';
    // Without arguments the entry is a Link to the target's file URL; with arguments an
    // Application running the quoted program plus the arguments as given, in the shortcut's
    // folder.
    if (pArguments.isEmpty())
    {
        text += QStringLiteral("Type=Link\n");
        text += QStringLiteral("URL=") + QUrl::fromLocalFile(pTarget).toString() + u'\n';
    }
    else
    {
        text += QStringLiteral("Type=Application\n");
        // The quoted program is escaped again as a value, so each backslash from ExecProgram
        // becomes two in the file.
        text +=
            QStringLiteral("Exec=") + EntryValue(ExecProgram(pTarget) + u' ' + pArguments) + u'\n';
        text += QStringLiteral("Path=") + EntryValue(AbsoluteFolderOf(path)) + u'\n';
    }
    if (!pDescription.isEmpty())
        text += QStringLiteral("Comment=") + EntryValue(pDescription) + u'\n';
    if (!pIconLocation.isEmpty())
        text += QStringLiteral("Icon=") + EntryValue(pIconLocation) + u'\n';
    // QSaveFile writes to a temporary file and replaces the shortcut only on commit, so a failed
    // write leaves an earlier file untouched.
    QSaveFile file(ApiPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return WinError::cAccessDenied;
    file.write(text.toUtf8());
    return CommitWhole(file) ? WinError::cSuccess : WinError::cAccessDenied;
}

bool SetShortcutRunAsAdministrator(const QString& pShortcutPath)
{
    if (!pShortcutPath.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return false;
    QFile in(ApiPath(pShortcutPath));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    in.close();

    // Works only in the [Desktop Entry] group; keys of other groups are ignored, and a later key
    // of the same name wins.
    static const QLatin1String elevate("pkexec ");
    bool inMainGroup = false;
    qsizetype execLine = -1;
    qsizetype typeLine = -1;
    QString linkTarget;
    for (qsizetype i = 0; i < lines.size(); ++i)
    {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.startsWith(QLatin1String("Exec=")))
            execLine = i;
        else if (inMainGroup && line.startsWith(QLatin1String("Type=")))
            typeLine = i;
        else if (inMainGroup && line.startsWith(QLatin1String("URL=")))
            linkTarget = QUrl(line.mid(4)).toLocalFile();
    }
    // An Exec already starting with the prefix returns true without writing, so a second call
    // changes nothing.
    if (execLine >= 0)
    {
        const QString command = lines[execLine].trimmed().mid(5);
        if (command.startsWith(elevate))
            return true;
        lines[execLine] = QStringLiteral("Exec=") + elevate + command;
    }
    else
    {
        // A link to a program can only be started elevated as an application entry.
        const QFileInfo target(ApiPath(linkTarget));
        // A Link entry becomes an Application only with a Type line and a URL naming an executable
        // regular file; Exec is inserted right after Type.
        if (typeLine < 0 || linkTarget.isEmpty() || !target.isFile() || !target.isExecutable())
            return false;
        lines[typeLine] = QStringLiteral("Type=Application");
        lines.insert(typeLine + 1,
                     QStringLiteral("Exec=") + elevate + EntryValue(ExecProgram(linkTarget)));
    }
    // Lines were split on line breaks and are joined the same way, so untouched lines keep their
    // exact text.
    QSaveFile out(ApiPath(pShortcutPath));
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(lines.join(u'\n').toUtf8());
    return CommitWhole(out);
}

quint32 CreateLink(const QString& pLinkPath, const QString& pTargetPath, TLinkType pLinkType,
                   bool pCopyTimes)
{
    quint32 result = WinError::cSuccess;
    // createdPath names the file actually made, with ".desktop" for a shortcut, so the times land
    // on it.
    QString createdPath = pLinkPath;
    switch (pLinkType)
    {
    case ltHardLink:
        result = CreateHardLink(pLinkPath, pTargetPath);
        break;
    case ltSymbolicLink:
        result = CreateSymbolicLink(pLinkPath, pTargetPath, 0);
        break;
    case ltShortCut:
        createdPath = EnsureExtension(pLinkPath, QStringLiteral(".desktop"));
        result = CreateShortcut(pLinkPath, pTargetPath);
        break;
    // Hard link, then symbolic link, then desktop entry: each is tried only when the one before
    // failed; the last result is returned.
    case ltAuto:
        result = CreateHardLink(pLinkPath, pTargetPath);
        if (result != WinError::cSuccess)
            result = CreateSymbolicLink(pLinkPath, pTargetPath, 0);
        if (result != WinError::cSuccess)
        {
            createdPath = EnsureExtension(pLinkPath, QStringLiteral(".desktop"));
            result = CreateShortcut(pLinkPath, pTargetPath);
        }
        break;
    case ltNone:
        throw EUnknownEnumException(QStringLiteral("TLinkType"), QStringLiteral("ltNone"));
    default:
        throw EUnknownEnumException(QStringLiteral("TLinkType"), QString::number(int(pLinkType)));
    }
    // Times come from the target through links; AT_SYMLINK_NOFOLLOW sets them on a symbolic link
    // itself. Failing here is ignored.
    if (result == WinError::cSuccess && pCopyTimes)
    {
        struct stat target = {};
        if (::stat(NativePath(pTargetPath).constData(), &target) == 0)
        {
            const timespec times[2] = {target.st_atim, target.st_mtim};
            ::utimensat(AT_FDCWD, NativePath(createdPath).constData(), times, AT_SYMLINK_NOFOLLOW);
        }
    }
    return result;
}

QString GetLinkTarget(const QString& pPath, bool pResolveShortcut)
{
    const QFileInfo info(ApiPath(pPath));
    // Only a symbolic link is read here; otherwise a DFS target, then, with pResolveShortcut, a
    // desktop entry's URL are tried.
    if (info.isSymLink())
    {
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return {};
        QString local = QDir::cleanPath(target);
        // A link inside a snapshot points into the live drive; when the target is a snapshot of
        // the same drive, the answer stays inside the snapshot's drive. Without a snapshot
        // provider the target is answered as it is: a walk through a snapshot folder must not
        // end at its first link.
        if (TPath::IsShadowCopy(pPath))
        {
            try
            {
                if (TCustomShadowCopyProvider::ContainsShadowCopy(local, pPath))
                    local = TPath::Combine(TPath::GetDrive(pPath),
                                           TPath::ExtractFullPathWithoutDrive(local));
            }
            catch (const EShadowCopyException& e)
            {
                TMessageManager::Write(
                    QStringLiteral("GetLinkTarget(\"%1\"): ").arg(pPath) + e.Message(), mlDebug);
            }
        }
        // Asked by the share's network path, the answer names the share too.
        if (pPath.startsWith(QLatin1String("//")))
        {
            const QString network = TMountTable::LocalToNetwork(local);
            if (!network.isEmpty())
                return network;
        }
        return local;
    }
    if (const QString dfs = GetDfsTarget(pPath); !dfs.isEmpty())
        return dfs;
    if (pResolveShortcut && pPath.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive) &&
        info.isFile())
    {
        QSettings entry(ApiPath(pPath), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        const QString url = entry.value(QStringLiteral("URL")).toString();
        // A non-local URL is returned unchanged; a file URL becomes its local path.
        if (!url.isEmpty())
            return QUrl(url).isLocalFile() ? QUrl(url).toLocalFile() : url;
    }
    return {};
}

QString GetOwnerSid(const QString& pPath)
{
    struct stat info = {};
    if (pPath.isEmpty() || ::lstat(NativePath(pPath).constData(), &info) != 0)
        return {};
    // Example: uid 1000 gives "S-1-22-1-1000", which UserIdOf reads back; empty for an empty path
    // or a failed lstat.
    return QStringLiteral("S-1-22-1-") + QString::number(info.st_uid);
}

quint32 GetFileOwnerName(const QString& pPath, QString& pOwnerName)
{
    // Cleared first, so a failure leaves the name empty; lstat makes a link's owner the link's
    // own.
    pOwnerName.clear();
    struct stat info = {};
    if (pPath.isEmpty())
        return WinError::cInvalidParameter;
    if (::lstat(NativePath(pPath).constData(), &info) != 0)
        return LastError();
    pOwnerName = UserNameOf(info.st_uid);
    return WinError::cSuccess;
}

QString GetFileOwner(const QString& pPath)
{
    QString name;
    const quint32 error = GetFileOwnerName(pPath, name);
    if (name.isEmpty() && error != WinError::cSuccess)
        return SysErrorMessage(error);
    return name;
}

void SetFileOwner(const QString& pPath, const QString& pOwner)
{
    bool found = false;
    const uid_t uid = UserIdOf(pOwner, found);
    if (!found)
        throw EOSError::CreateWithPath(1332, pPath); // no mapping between name and id
    // A group id of -1 leaves the group unchanged; lchown changes a symbolic link itself, not its
    // target.
    if (::lchown(NativePath(pPath).constData(), uid, gid_t(-1)) != 0)
        throw EOSError::CreateWithPath(LastError(), pPath);
}

bool TakeOwnership(const QString& pPath)
{
    // The superuser reaches every file without owning it, so taking ownership cannot help; and
    // it would take the file away from its user: a retry "with ownership" must never hand a home
    // folder to root or change the modes of system folders.
    if (::geteuid() == 0)
        return false;
    const QByteArray path = NativePath(pPath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    if (info.st_uid != ::geteuid())
    {
        // Succeeds only with the right to give files away.
        if (::lchown(path.constData(), ::geteuid(), gid_t(-1)) != 0)
            return false;
        if (::stat(path.constData(), &info) != 0)
            return false;
    }
    // Keeps every other bit and adds the owner's read and write, plus execute for a folder, which
    // it needs to be listed and entered.
    const mode_t full = S_ISDIR(info.st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR);
    return ::chmod(path.constData(), (info.st_mode & 07777) | full) == 0;
}
