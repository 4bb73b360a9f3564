/*
 * Folder operations over POSIX calls that report WinError codes: existence checks, creation of a
 * folder chain with an optional template for permissions, recursive deletion, content and access
 * probes, listings and server names. CreateFolderLike recurses up to the first existing ancestor
 * and creates the folders on the way back down. DeleteDirectoryTree walks a folder with
 * TCustomFileSystemEnumerator, recurses into real sub-folders and deletes files and links. It then
 * removes the folder itself through RemovalStep and RemoveFolder, which may go on to
 * RemoveEmptyParents. The listings swallow enumeration errors and return what they gathered so
 * far.
 */
#include "core/files/Directory.h"

#include "core/enum/TCustomFileSystemEnumerator.h"
#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/files/Drive.h"
#include "core/files/FileApiPath.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/paths/TQuorPathList.h"
#include "core/security/TFileSecurity.h"
#include "core/utils/IQuorProgressControl.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// This is the error code RemoveFolder compares the rmdir result with before its one retry.
constexpr quint32 cDirNotEmpty = 145;
// These are file-deletion results that a forced DeleteDirectoryTree does not treat as failures.
constexpr quint32 cRestartPending = 3010;
constexpr quint32 cRestartPendingAlt = 3011;

bool IsFolder(const QString& pPath)
{
    // stat follows links, so a link to a folder counts as a folder; an empty path never does.
    struct stat info = {};
    return !pPath.isEmpty() && ::stat(NativePath(pPath).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

bool IsLink(const QString& pPath)
{
    struct stat info = {};
    // The trailing delimiter is dropped because lstat on "link/" would resolve the link and report
    // its target.
    return ::lstat(NativePath(TPath::ExcludeTrailingPathDelimiter(pPath)).constData(), &info) ==
               0 &&
           S_ISLNK(info.st_mode);
}

QString WithDelimiter(const QString& pPath)
{
    return pPath.endsWith(u'/') ? pPath : pPath + u'/';
}

QString ParentOf(const QString& pPath)
{
    return AbsoluteFolderOf(pPath);
}

bool ConfirmDriveDeletion(const QString& pPath)
{
    const QString lower =
        QCoreApplication::translate("Directory",
                                    "You are trying to delete all content on drive \"%1\"!")
            .arg(pPath) +
        QStringLiteral("\n\n") +
        QCoreApplication::translate("Directory", "Are you sure you want to proceed?");
    // Only an explicit yes confirms; drNo is the dialog's default answer.
    return TDialog::Show(QCoreApplication::translate("Directory", "Confirm Delete Operation"),
                         lower, dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) == drYes;
}

// The removal of the walked folder itself; a folder already gone counts as removed.
quint32 RemovalStep(const QString& pPath, bool pForce, bool pRemoveEmptyParents, int& pCount)
{
    // pCount receives what RemoveFolder counted, the folder included.
    quint32 result = RemoveFolder(pPath, pRemoveEmptyParents, pCount);
    if (result == WinError::cFileNotFound || result == WinError::cPathNotFound)
        return WinError::cSuccess;
    if (result != WinError::cSuccess && pForce)
    {
        // On this system the parent's permissions decide whether a folder may go.
        if (TakeOwnership(ParentOf(pPath)))
            result = RemoveFolder(pPath, pRemoveEmptyParents, pCount);
    }
    return result;
}
} // namespace

bool DirectoryExists(const QString& pPath)
{
    return IsFolder(pPath);
}

bool IsDirectory(const QString& pPath)
{
    return IsFolder(pPath);
}

// True only when the folder and every missing ancestor exist at the end.
bool ForceDirectories(const QString& pPath)
{
    return CreateFolderLike(pPath, QString()) == WinError::cSuccess;
}

quint32 CreateFolderLike(const QString& pPath, const QString& pTemplateFolder)
{
    // An empty path counts as already created.
    if (pPath.isEmpty())
        return WinError::cSuccess;
    QString path = pPath;
    // For example, "a/b/" in /home/u becomes "/home/u/a/b": relative paths are resolved and
    // trailing delimiters dropped before the checks.
    if (QFileInfo(path).isRelative())
        path = QDir::current().absoluteFilePath(path);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == QLatin1String("/") || IsFolder(path))
        return WinError::cSuccess;
    const QString parent = QFileInfo(path).path();
    // Guards the recursion against a path that has no shorter parent.
    if (parent == path)
        return WinError::cSuccess;
    // Each ancestor is created like the template's ancestor at the same depth: for /p/a/b with
    // template /t/x/y, /p/a follows /t/x.
    const QString templateParent =
        pTemplateFolder.isEmpty() ? QString() : QFileInfo(pTemplateFolder).path();
    if (const quint32 error = CreateFolderLike(parent, templateParent))
        return error;

    mode_t mode = 0777;
    struct stat templateInfo = {};
    const bool templated = !pTemplateFolder.isEmpty() &&
                           ::stat(NativePath(pTemplateFolder).constData(), &templateInfo) == 0 &&
                           S_ISDIR(templateInfo.st_mode);
    if (templated)
        mode = templateInfo.st_mode & 07777;
    if (::mkdir(NativePath(path).constData(), mode) != 0)
    {
        // errno is saved because IsFolder calls stat, which may change it.
        const int error = errno;
        // Another program was quicker; the folder is there all the same.
        if (error == EEXIST && IsFolder(path))
            return WinError::cSuccess;
        // A folder the user may not write stays as it is: it is never taken over or opened up
        // to make room for a file.
        errno = error;
        return ErrnoToWinError(error);
    }
    // The umask must not weaken what the template prescribes.
    if (templated)
    {
        ::chmod(NativePath(path).constData(), mode);
        // Named entries and what new children inherit come with the template's list.
        TFileSecurity templateSecurity(pTemplateFolder);
        TFileSecurity folderSecurity(path);
        TAccessControlList::CopyAccessControlList(templateSecurity, folderSecurity);
    }
    return WinError::cSuccess;
}

quint32 DeleteDirectoryTree(const QString& pPath, bool pForce)
{
    int removed = 0;
    // The count of removed parents is dropped, and parents are never removed through this
    // overload.
    return DeleteDirectoryTree(pPath, pForce, false, removed, nullptr);
}

quint32 DeleteDirectoryTree(const QString& pPath, bool pForce, bool pRemoveEmptyParents,
                            int& pRemovedParents, IQuorProgressControl* pProgress)
{
    // The count is reset first so that every early return reports zero.
    pRemovedParents = 0;
    if (pPath.isEmpty())
        return WinError::cPathNotFound;
    // A link to a folder goes as a link: walking it would delete what it points to.
    if (IsLink(pPath))
        return DeleteFileAndRemoveEmptyParents(TPath::ExcludeTrailingPathDelimiter(pPath), pForce,
                                               pRemoveEmptyParents, pRemovedParents);
    // The contents of a whole drive are deleted only after the user confirms, and the drive's root
    // itself is never removed.
    const bool root = IsWholeDrive(pPath);
    if (root && !ConfirmDriveDeletion(pPath))
        return WinError::cCancelled;
    quint32 result = WinError::cPathNotFound;
    try
    {
        TCustomFileSystemEnumerator entries(ApiPath(WithDelimiter(pPath)));
        bool cancelled = false;
        while (entries.Next())
        {
            if (pProgress && pProgress->IsCancelled())
            {
                cancelled = true;
                result = WinError::cCancelled;
                break;
            }
            // In the caller's form, so that a network path stays one on its way down.
            const QString path = WithDelimiter(pPath) + entries.GetObjectName();
            // A link is removed as such: deleting through it would reach outside the tree.
            if (entries.IsFolder() && !entries.IsLink())
            {
                int ignored = 0;
                // Sub-folders never remove parents, and only their cancellation stops this walk.
                // Under force their other failures arrive as exceptions; otherwise a sub-folder
                // left behind makes this folder's own removal fail.
                if (DeleteDirectoryTree(path, pForce, false, ignored, pProgress) ==
                    WinError::cCancelled)
                {
                    cancelled = true;
                    result = WinError::cCancelled;
                    break;
                }
                continue;
            }
            int parents = 0;
            // Files and links are deleted with force whatever pForce says; pForce only decides
            // whether a failure aborts the walk. Only these non-folder entries and links step the
            // progress.
            const quint32 error = DeleteFileAndRemoveEmptyParents(path, true, false, parents);
            if (pProgress)
                pProgress->StepIt();
            if (pForce && error != WinError::cSuccess && error != cRestartPending &&
                error != cRestartPendingAlt)
                throw EOSError::CreateWithPath(error, path);
        }
        if (!cancelled)
            result = root ? WinError::cSuccess
                          : RemovalStep(pPath, pForce, pRemoveEmptyParents, pRemovedParents);
    }
    catch (const EOSError& e)
    {
        // Under force, every error except not-found propagates. Without force, the code becomes
        // the result, so a folder vanishing mid-walk is reported rather than thrown.
        if (pForce && e.ErrorCode() != WinError::cPathNotFound &&
            e.ErrorCode() != WinError::cFileNotFound)
            throw;
        result = e.ErrorCode();
    }
    return result;
}

quint32 RemoveFolder(const QString& pPath, bool pRemoveEmptyParents, int& pRemoved)
{
    pRemoved = 0;
    const QByteArray path = NativePath(TPath::ExcludeTrailingPathDelimiter(pPath));
    quint32 result = ::rmdir(path.constData()) == 0 ? 0 : ErrnoToWinError(errno);
    if (result == cDirNotEmpty)
    {
        // Another program may be removing the last entries this very moment.
        TSystem::Delay(50);
        result = ::rmdir(path.constData()) == 0 ? 0 : ErrnoToWinError(errno);
    }
    if (pRemoveEmptyParents && result == WinError::cSuccess)
        pRemoved = 1 + RemoveEmptyParents(ParentOf(pPath), true);
    return result;
}

int RemoveEmptyParents(const QString& pPath, bool pRecursive)
{
    // Stops at the first parent that has entries, cannot be read (state 2) or refuses removal.
    if (pPath.isEmpty() || GetFolderContentState(pPath, false) != 0)
        return 0;
    int ignored = 0;
    if (RemoveFolder(pPath, false, ignored) != WinError::cSuccess)
        return 0;
    return 1 + (pRecursive ? RemoveEmptyParents(ParentOf(pPath), true) : 0);
}

// Returns 0 for an empty folder, 1 when it has an entry (with pFilesOnly, a non-folder one) or is
// a bare UNC server, and 2 when it cannot be enumerated.
int GetFolderContentState(const QString& pPath, bool pFilesOnly)
{
    if (TQuorPathList::IsUncServer(pPath))
        return 1;
    try
    {
        const IHierarchicalEnumeratorPtr entries = THierarchicalEnumeratorFactory::CreateForPath(
            ApiPath(WithDelimiter(pPath)) + u'*',
            THierarchicalEnumeratorOptions::Create({heoFollowLinks, heoNoRecursive}, 1));
        if (!entries)
            return 2;
        while (entries->Next())
        {
            if (!pFilesOnly || !entries->IsFolder())
            {
                entries->Reset();
                return 1;
            }
        }
        return 0;
    }
    catch (const EOSError&)
    {
        return 2;
    }
}

quint32 GetFolderAccessError(const QString& pPath)
{
    try
    {
        const IHierarchicalEnumeratorPtr entries = THierarchicalEnumeratorFactory::CreateForPath(
            ApiPath(WithDelimiter(pPath)) + u'*', THierarchicalEnumeratorOptions::Create({}, 1));
        // Reading the first entry is what provokes an access error; a null enumerator or an empty
        // folder counts as success.
        if (entries)
            entries->Next();
        return WinError::cSuccess;
    }
    catch (const EOSError& e)
    {
        return e.ErrorCode();
    }
}

QStringList GetSubFolders(const QString& pPath, bool pFullPaths)
{
    QStringList result;
    try
    {
        // An enumeration error ends the listing, keeping the folders found before it.
        TCustomFileSystemEnumerator entries(ApiPath(WithDelimiter(pPath)),
                                            THierarchicalEnumeratorOptions::Create({}, 1));
        while (entries.Next())
        {
            if (entries.IsFolder())
                result.append(pFullPaths ? WithDelimiter(pPath) + entries.GetObjectName()
                                         : entries.GetDisplayName());
        }
    }
    catch (const EOSError&)
    {}
    return result;
}

QStringList GetFileList(const QString& pPath, bool pFullPaths, bool pRecursive,
                        bool pIncludeFolders)
{
    QString folder = pPath;
    QString pattern;
    const QString name = QFileInfo(pPath).fileName();
    if (name.contains(u'*') || name.contains(u'?'))
    {
        pattern = name;
        folder = pPath.left(pPath.size() - name.size());
    }
    QStringList result;
    try
    {
        TCustomFileSystemEnumerator entries(ApiPath(WithDelimiter(folder)),
                                            THierarchicalEnumeratorOptions::Create({}, 1));
        while (entries.Next())
        {
            const QString entryName = entries.GetObjectName();
            // fnmatch with no flags is case-sensitive and lets * match a leading dot.
            const bool matches =
                pattern.isEmpty() || ::fnmatch(NativePath(pattern).constData(),
                                               NativePath(entryName).constData(), 0) == 0;
            const bool isFolder = entries.IsFolder();
            if (matches && (!isFolder || pIncludeFolders))
                result.append(pFullPaths ? WithDelimiter(folder) + entryName : entryName);
            // The pattern selects files; every sub-folder is searched with it.
            if (isFolder && pRecursive && !entries.IsLink())
                result += GetFileList(WithDelimiter(WithDelimiter(folder) + entryName) + pattern,
                                      pFullPaths, true, pIncludeFolders);
        }
    }
    catch (const EOSError&)
    {}
    return result;
}

bool IsLocalPath(const QString& pPath)
{
    // A path that is not a network path counts as local; a network path counts as local only when
    // its server is this computer or localhost, in any letter case.
    if (!IsNetworkPath(pPath))
        return true;
    return pPath.startsWith(QStringLiteral("//") + TSystem::GetComputerName() + u'/',
                            Qt::CaseInsensitive) ||
           pPath.startsWith(QLatin1String("//localhost/"), Qt::CaseInsensitive);
}

QString GetServerName(const QString& pPath)
{
    // A path that is not absolute, or that does not resolve to a UNC path or server, throws
    // EInvalidArgumentValue.
    if (!IsFileSystemPath(WithDelimiter(pPath)))
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("Parameter is no absolute path."));
    if (IsLocalPath(pPath))
        return TSystem::GetComputerName();
    const QString unc = TPath::MappedDriveToUNC(pPath);
    if (!TQuorPathList::IsUNCPath(unc) && !TQuorPathList::IsUncServer(unc))
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("Parameter is no valid path."));
    // For example, "//srv/share/x" gives "srv", and "//srv" alone gives "srv" as well.
    const qsizetype end = unc.indexOf(u'/', 2);
    return end < 0 ? unc.mid(2) : unc.mid(2, end - 2);
}
