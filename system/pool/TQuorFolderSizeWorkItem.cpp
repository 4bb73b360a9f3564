/*
 * Counts the bytes, files and folders below a root path by walking it with POSIX calls. DoWork
 * classifies the root itself: a file adds its size and count, while a folder or mount root is
 * counted and, when recursive, handed to ScanFolder. ScanFolder recurses depth first and adds into
 * the same counters. It carries a chain of device and inode pairs for the folders on the current
 * path, so a folder that is already being walked is not entered again. Cancellation is checked
 * before each directory entry, so a cancelled walk returns with partial totals.
 */
#include "system/pool/TQuorFolderSizeWorkItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
// Converts to the local 8-bit file name encoding that the POSIX calls below expect.
QByteArray Native(const QString& pPath)
{
    return QFile::encodeName(pPath);
}

// A mount point stands for a drive root here: "/" or a folder on another device than its parent.
bool IsMountRoot(const QString& pPath)
{
    // Cleaning first makes "/" and forms such as "//" or "/." compare equal to the root.
    const QString clean = QDir::cleanPath(pPath);
    if (clean == QLatin1String("/"))
        return true;
    struct stat self = {};
    struct stat parent = {};
    // If either stat fails, the path is treated as no mount root, and the caller then goes only by
    // its own stat.
    if (::stat(Native(clean).constData(), &self) != 0 ||
        ::stat(Native(clean + QLatin1String("/..")).constData(), &parent) != 0)
        return false;
    // Equal inodes mean ".." resolves to the folder itself, as it does at "/".
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// True when pInner is pOuter or lies below it; both canonical.
bool IsSubPathOf(const QString& pInner, const QString& pOuter)
{
    // Every canonical path lies below "/", and appending '/' to it would give "//", which no path
    // starts with.
    if (pOuter == QLatin1String("/"))
        return true;
    // The '/' appended to pOuter keeps "/ab" from counting as lying below "/a".
    return pInner == pOuter || pInner.startsWith(pOuter + u'/');
}
} // namespace

TQuorFolderSizeWorkItem::TQuorFolderSizeWorkItem(const QString& pRootPath, bool pRecursive,
                                                 bool pFollowReparsePoints)
    : fRootPath(pRootPath), fRecursive(pRecursive), fFollowReparsePoints(pFollowReparsePoints)
{}

// A root that cannot be stat'ed, or an empty one, leaves every counter at 0.
void TQuorFolderSizeWorkItem::DoWork()
{
    struct stat entry = {};
    if (fRootPath.isEmpty() || ::lstat(Native(fRootPath).constData(), &entry) != 0)
        return;
    const bool isLink = S_ISLNK(entry.st_mode);
    struct stat target = entry;
    // lstat describes the link itself, and stat describes its target. For a dangling link, the
    // link's own data is kept.
    if (isLink && ::stat(Native(fRootPath).constData(), &target) != 0)
        target = entry;
    // A link to a folder counts as a folder here, but a root link to a file adds the target's size
    // in the file branch below.
    if (S_ISDIR(target.st_mode) || IsMountRoot(fRootPath))
    {
        ++fFolderCount;
        if (!fRecursive)
            return;
        QList<TFolderId> chain;
        // The root's identity starts the chain, so a link inside the tree that leads back to the
        // root is refused.
        chain.append({target.st_dev, target.st_ino});
        QString root = fRootPath;
        // Child paths are built as pPath + name, so every folder path passed on must end in '/':
        // "/a" becomes "/a/", and child "b" gives "/a/b".
        if (!root.endsWith(u'/'))
            root += u'/';
        // Passing isLink lets a root reached through a link follow the links directly inside it.
        ScanFolder(root, isLink, chain);
        return;
    }
    fSize += qint64(target.st_size);
    ++fFileCount;
}

void TQuorFolderSizeWorkItem::ScanFolder(const QString& pPath, bool pIsParentFolderReparsePoint,
                                         QList<TFolderId>& pChain)
{
    // A folder that cannot be opened is skipped silently, and whatever was counted so far stays.
    DIR* dir = ::opendir(Native(pPath).constData());
    if (!dir)
        return;
    if (fSize < 0)
        fSize = 0;
    if (fFileCount < 0)
        fFileCount = 0;
    const QString canonicalRoot = QFileInfo(fRootPath).canonicalFilePath();
    while (!CheckCanceled())
    {
        const dirent* found = ::readdir(dir);
        if (!found)
            break;
        const QString name = QFile::decodeName(found->d_name);
        // Without this check, "." would recurse into the same folder and ".." into its parent.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString path = pPath + name;
        struct stat entry = {};
        if (::lstat(Native(path).constData(), &entry) != 0)
            continue;
        const bool isLink = S_ISLNK(entry.st_mode);
        struct stat resolved = entry;
        if (isLink)
        {
            // Links are skipped unless following was asked for, or unless this folder was itself
            // reached through a link. The second case applies only to the entries directly inside
            // that folder, because deeper calls receive their own isLink.
            if (!fFollowReparsePoints && !pIsParentFolderReparsePoint)
                continue;
            const QString linkTarget = QFileInfo(path).canonicalFilePath();
            // A dangling link has no target and nothing to count.
            if (linkTarget.isEmpty() || ::stat(Native(path).constData(), &resolved) != 0)
                continue;
            // This refuses a link into the scanned tree, which would count it twice, and a link to
            // the root or one of its ancestors, which would contain the whole walk. For example,
            // with root /home/u, links to /home/u/x and to /home are both skipped.
            if (IsSubPathOf(linkTarget, canonicalRoot) || IsSubPathOf(canonicalRoot, linkTarget))
                continue;
        }
        if (S_ISDIR(resolved.st_mode))
        {
            const TFolderId id{resolved.st_dev, resolved.st_ino};
            // A folder that leads here would start the walk over again.
            if (pChain.contains(id))
                continue;
            ++fFolderCount;
            pChain.append(id);
            // Pushing before the recursion and popping after it keeps the chain equal to the
            // folders on the current path only. Siblings that were reached twice through links are
            // therefore still counted.
            ScanFolder(path + u'/', isLink, pChain);
            pChain.removeLast();
            continue;
        }
        // A link to a file counts as a file of its own size, which is 0.
        if (!isLink)
            fSize += qint64(entry.st_size);
        // Any entry that is not a folder counts as a file, including devices, sockets and pipes.
        ++fFileCount;
    }
    ::closedir(dir);
}
