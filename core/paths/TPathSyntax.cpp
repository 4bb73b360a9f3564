// Joining, splitting, comparing and normalising the text of paths.
#include "core/paths/TPath.h"

#include "core/errors/Exceptions.h"
#include "core/paths/EInvalidPathException.h"
#include "core/paths/FileDrive.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/IShellServices.h"
#include "core/utils/StringUtils.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>

namespace
{
// Beyond this length paths are joined by text alone, without resolving "." and "..".
constexpr qsizetype PathMax = 4096;

// Empty when no shell service is registered. ExtractFullPathWithoutDrive and MakeCanonic treat a
// path that begins with this name as already rooted.
QString ComputerDisplayName()
{
    const std::shared_ptr<IShellServices> shell = IShellServices::Service();
    return shell ? shell->ComputerDisplayName() : QString();
}

// Where a network path of a share that is not mounted is sent for a file call. To the kernel
// "//server/share/x" is "/server/share/x", so passed on unchanged it would read or create files on
// the local disk. Below /dev/null, a character device, every call fails with "not a directory"
// (path not found) and nothing can be created, not even by root.
const QString& UnmountedNetworkPrefix()
{
    // IsUnicodeAPICallPath and RevertUnicodeAPICallPath recognise the same text, so changing the
    // prefix changes all three.
    static const QString prefix = QStringLiteral("/dev/null");
    return prefix;
}

// Joins by text alone, leaving "." and ".." in place. An empty relative part returns the base. An
// empty base, or a network relative part, returns the relative part. One leading "./" and then one
// "/" are stripped: "dir" + "./sub" gives "dir/sub", and "/a/" + "/b" gives "/a/b".
QString CombineByText(const QString& pBasePath, const QString& pRelativePath)
{
    if (pRelativePath.isEmpty())
        return pBasePath;
    if (pBasePath.isEmpty() || pRelativePath.startsWith(QLatin1String("//")))
        return pRelativePath;
    QString relative = pRelativePath;
    if (relative.startsWith(QLatin1String("./")))
        relative.remove(0, 2);
    if (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return pBasePath.endsWith(u'/') ? pBasePath + relative : pBasePath + u'/' + relative;
}

// Called only with a rooted base. For example "/a/b" + "/c/../d" loses the single "/" to become
// "c/../d", is joined to "/a/b/c/../d", and resolves to "/a/b/d".
QString CombineResolved(const QString& pBasePath, const QString& pRelativePath)
{
    QString relative = pRelativePath;
    // A part with one leading "/" is taken as relative to the base, not to the root.
    if (relative.size() >= 2 && relative[0] == u'/' && relative[1] != u'/')
        relative.remove(0, 1);
    // Only a network part "//..." or a lone "/" still starts with "/" here. Either one replaces
    // the base.
    if (relative.startsWith(u'/'))
        return TPath::RemoveRelativeParts(relative);
    if (relative.isEmpty())
        return TPath::RemoveRelativeParts(pBasePath);
    const QString joined =
        pBasePath.endsWith(u'/') ? pBasePath + relative : pBasePath + u'/' + relative;
    return TPath::RemoveRelativeParts(joined);
}
} // namespace

QString TPath::Combine(const QString& pBasePath, const QString& pRelativePath)
{
    if (pBasePath.isEmpty() && pRelativePath.isEmpty())
        throw EInvalidPathException(
            QStringLiteral("Both parameters (BasePath and RelativePath) are empty."));
    // Long paths, and joins onto a relative or empty base, go by text: "a" + "../b" stays
    // "a/../b".
    if (pBasePath.size() + pRelativePath.size() >= PathMax || !IsRooted(pBasePath))
        return CombineByText(pBasePath, pRelativePath);
    return CombineResolved(pBasePath, pRelativePath);
}

QString TPath::Combine(const QStringList& pPaths)
{
    if (pPaths.isEmpty())
        throw EInvalidArgumentValue(QStringLiteral("Array must not be empty."));
    // Folds the list from the left. A list of one element comes back unchanged.
    QString result = pPaths.first();
    for (qsizetype i = 1; i < pPaths.size(); ++i)
        result = Combine(result, pPaths[i]);
    return result;
}

QString TPath::ExtractFilePath(const QString& pFilePath)
{
    if (IsDriveOrShareRoot(pFilePath) || TQuorPathList::IsUncServer(pFilePath) ||
        pFilePath.endsWith(u'/'))
        throw EInvalidArgumentValue(QStringLiteral("pFilePath"), pFilePath,
                                    QStringLiteral("The path \"") + pFilePath +
                                        QStringLiteral("\" is not a path to a file. Consider "
                                                       "using GetParentFolder() instead."));
    // The folder is everything before the last "/". A name with no "/" has no folder and gives an
    // empty result.
    const qsizetype delimiter = pFilePath.lastIndexOf(u'/');
    if (delimiter == 0)
        return QStringLiteral("/"); // a file in the root keeps the root as its folder
    const QString folder = delimiter < 0 ? QString() : pFilePath.left(delimiter);
    return folder.size() <= 1 ? QString() : folder;
}

QString TPath::GetParentFolder(const QString& pPath)
{
    if (pPath == QLatin1String("/"))
        return {};
    const QString path = ExcludeTrailingPathDelimiter(pPath);
    // The trailing "/" was dropped first, so "/a/b/" gives "/a", and "/a" gives the root.
    const qsizetype delimiter = path.lastIndexOf(u'/');
    if (delimiter == 0)
        return QStringLiteral("/");
    const QString parent = delimiter < 0 ? QString() : path.left(delimiter);
    if (parent.size() > 2 || parent.startsWith(u'/'))
        return parent;
    // Short relative results are kept only when they are the relative folder names "." and "..".
    if (parent == QLatin1String("..") || parent == QLatin1String("."))
        return parent;
    return {};
}

QString TPath::ExtractFileName(const QString& pFilePath)
{
    // The root and a bare server name have no file name. A trailing "/" is ignored, so "/a/b/"
    // gives "b", and a text with no "/" is returned whole.
    if (pFilePath == QLatin1String("/") || TQuorPathList::IsUncServer(pFilePath))
        return {};
    const QString path = ExcludeTrailingPathDelimiter(pFilePath);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString TPath::ExtractFileExtension(const QString& pFileName, int pMaxExtensionsLength)
{
    // From the last "." after the last "/", with the dot; a "." in a folder name is none.
    const qsizetype dot = pFileName.lastIndexOf(u'.');
    // For "/a.b/c" the dot at 2 lies before the "/" at 4, so there is no extension. For
    // "/a/c.tar.gz" the result is ".gz".
    if (dot < 0 || dot < pFileName.lastIndexOf(u'/'))
        return {};
    const QString extension = pFileName.mid(dot);
    // The limit counts characters without the dot: ".jpeg" with a limit of 3 gives empty.
    if (pMaxExtensionsLength > 0 && extension.size() - 1 > pMaxExtensionsLength)
        return {};
    return extension;
}

QString TPath::ExtractFullPathWithoutExtension(const QString& pPath)
{
    return pPath.left(pPath.size() - ExtractFileExtension(pPath).size());
}

QString TPath::RemoveFileExtension(const QString& pFilePath, const QString& pExtension)
{
    if (pExtension.isEmpty())
        return pFilePath;
    // The extension is accepted with or without its dot and compared without case. Only one
    // trailing occurrence is removed.
    const QString extension = pExtension.startsWith(u'.') ? pExtension : u'.' + pExtension;
    if (pFilePath.endsWith(extension, Qt::CaseInsensitive))
        return pFilePath.left(pFilePath.size() - extension.size());
    return pFilePath;
}

QString TPath::EnsureFileExtension(const QString& pFilePath, const QString& pExtension)
{
    if (pFilePath.isEmpty())
        return {};
    if (HasFileExtension(pFilePath, pExtension))
        return pFilePath;
    QString result = pFilePath;
    // Trailing dots are trimmed so that "a." + "txt" gives "a.txt", not "a..txt". An empty
    // extension returns the name without those dots.
    while (result.endsWith(u'.'))
        result.chop(1);
    if (pExtension.isEmpty())
        return result;
    return pExtension.startsWith(u'.') ? result + pExtension : result + u'.' + pExtension;
}

QString TPath::ReplaceFileExtension(const QString& pFilePath, const QString& pExtension)
{
    // "/a/b.txt" with "log" gives "/a/b.log". A name that has no extension simply gains one.
    return EnsureFileExtension(ExtractFullPathWithoutExtension(pFilePath), pExtension);
}

QString TPath::AddFileNameInFix(const QString& pFileName, const QString& pInFix)
{
    if (pInFix.isEmpty())
        return pFileName;
    // The infix goes before the extension: "a.txt" with "_1" gives "a_1.txt".
    return ExtractFullPathWithoutExtension(pFileName) + pInFix + ExtractFileExtension(pFileName);
}

QString TPath::ExcludeTrailingPathDelimiter(const QString& pPath)
{
    // Only one "/" is removed: "/a//" gives "/a/".
    if (pPath.size() > 1 && pPath.endsWith(u'/'))
        return pPath.left(pPath.size() - 1);
    return pPath;
}

bool TPath::IsPathDelimiter(const QString& pPath, int pIndex)
{
    // pIndex counts from 1, so index 1 tests the first character. An index out of range gives
    // false.
    return pIndex >= 1 && pIndex <= pPath.size() && pPath[pIndex - 1] == u'/';
}

QString TPath::ReplaceLastPart(const QString& pPath, const QString& pNewName)
{
    const QString path = ExcludeTrailingPathDelimiter(pPath);
    const qsizetype delimiter = path.lastIndexOf(u'/');
    if (delimiter < 0)
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("Cannot replace lat part in this path"));
    // "/a/b/" with "c" gives "/a/c".
    return path.left(delimiter + 1) + pNewName;
}

QString TPath::ReplaceRootDirectory(const QString& pFullPath, const QString& pOldRootDir,
                                    const QString& pNewRootDir)
{
    const QString oldRoot = ExcludeTrailingPathDelimiter(pOldRootDir);
    // The old root is searched for anywhere in the path, not only at its start. Both roots lose
    // one trailing "/", so "/x/f" with "/x/" and "/y/" gives "/y/f".
    const qsizetype at = oldRoot.isEmpty() ? -1 : pFullPath.indexOf(oldRoot);
    if (at < 0)
        return pFullPath;
    QString result = pFullPath;
    return result.replace(at, oldRoot.size(), ExcludeTrailingPathDelimiter(pNewRootDir));
}

QString TPath::RemoveLeadingParentDirectories(const QString& pPath, int pNumberOfParents)
{
    QString result = pPath;
    for (int i = 0; i < pNumberOfParents; ++i)
    {
        // Each round strips either the root part or the first relative segment. "/a/b/c" with 2
        // gives "a/b/c" and then "b/c". A segment with no "/" after it stays.
        if (IsRooted(result))
        {
            result = ExtractFullPathWithoutDrive(result);
            continue;
        }
        const qsizetype delimiter = result.indexOf(u'/');
        if (delimiter >= 0)
            result = result.mid(delimiter + 1);
    }
    return result;
}

QString TPath::ExtractFullPathWithoutDrive(const QString& pFileName)
{
    if (pFileName.startsWith(u'/') && !pFileName.startsWith(QLatin1String("//")))
        return pFileName.mid(1);
    // For a network path, the part ExtractFileDrive reports, or else the computer's display name,
    // is cut off together with the "/" after it. The result is empty when nothing follows that
    // part.
    QString drive = ExtractFileDrive(pFileName);
    if (drive.isEmpty())
    {
        const QString computer = ComputerDisplayName();
        if (!computer.isEmpty() && pFileName.startsWith(computer))
            drive = computer;
    }
    if (drive.isEmpty() || pFileName.size() <= drive.size())
        return {};
    const QString prefix = drive.endsWith(u'/') ? drive : drive + u'/';
    return pFileName.startsWith(prefix) ? pFileName.mid(prefix.size()) : QString();
}

QString TPath::GetDrive(const QString& pPathOrFullFileName, bool pRemoveTrailingBackslash)
{
    QString drive;
    if (pPathOrFullFileName.startsWith(QLatin1String("//")))
        drive = ExtractFileDrive(pPathOrFullFileName);
    else if (pPathOrFullFileName.startsWith(u'/'))
    {
        // A local path's drive is its longest mount point. When the table is unreadable or nothing
        // matches, it falls back to the root. For a mount at "/mnt/data", "/mnt/data/x" gives
        // "/mnt/data/". A relative path gives empty.
        drive = TMountTable::MountOf(pPathOrFullFileName).fMountPoint;
        if (drive.isEmpty())
            drive = QStringLiteral("/");
    }
    if (drive.isEmpty() || drive == QLatin1String("/") || pRemoveTrailingBackslash)
        return drive;
    return drive + u'/';
}

QString TPath::GetDomain(const QString& pUNCPath)
{
    if (!pUNCPath.startsWith(QLatin1String("//")))
        return {};
    // The server name: "//srv/share/x" gives "srv", and "//srv" also gives "srv".
    return pUNCPath.mid(2).section(u'/', 0, 0);
}

bool TPath::IsRelative(const QString& pPath)
{
    // Any text that does not begin with "/", the empty text included, counts as relative. IsRooted
    // uses the same test.
    return !pPath.startsWith(u'/');
}

bool TPath::IsAbsolute(const QString& pPath)
{
    return !IsRelative(pPath);
}

bool TPath::IsRooted(const QString& pPath)
{
    return pPath.startsWith(u'/');
}

QString TPath::RemoveRelativeParts(const QString& pPath)
{
    // The root or network prefix is kept. ".." pops the last kept segment: "/a/./b/../c" gives
    // "/a/c", "/.." gives "/", and "../x" gives "x".
    const QString prefix = pPath.startsWith(QLatin1String("//")) ? QStringLiteral("//")
                           : pPath.startsWith(u'/')              ? QStringLiteral("/")
                                                                 : QString();
    // Empty segments survive the split, so a trailing "/" stays: "/a/b/" remains "/a/b/".
    const QStringList segments = pPath.mid(prefix.size()).split(u'/');
    QStringList kept;
    for (const QString& segment : segments)
    {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String(".."))
        {
            // Above the root, and at the start of a relative path, there is nothing to leave.
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return prefix + kept.join(u'/');
}

QString TPath::MakeCanonic(const QString& pPath)
{
    QString result;
    const QString computer = ComputerDisplayName();
    // A relative path is first joined to the current folder: with "/home/u" current, "x/../y"
    // gives "/home/u/y".
    if (IsRooted(pPath) || (!computer.isEmpty() && pPath.startsWith(computer)))
        result = RemoveRelativeParts(pPath);
    else
        result = RemoveRelativeParts(CombineByText(GetCurrentDir(), pPath));
    if (result.contains(QLatin1String("//")))
    {
        // Runs of "/" collapse to one, and a network path then gets back its second slash:
        // "//srv//share/x" gives "//srv/share/x".
        const bool network = result.startsWith(QLatin1String("//"));
        static const QRegularExpression runs(QStringLiteral("/{2,}"));
        result.replace(runs, QStringLiteral("/"));
        if (network)
        {
            result.prepend(u'/');
            const QString server = GetDomain(result);
            QHostAddress address;
            // The colon test skips parsing for ordinary server names. An IPv6 server has its
            // colons changed to dashes and the literal-host suffix appended, in place of the
            // server name at index 2.
            if (server.contains(u':') && address.setAddress(server) &&
                address.protocol() == QAbstractSocket::IPv6Protocol)
            {
                QString literal = server;
                literal.replace(u':', u'-');
                result.replace(2, server.size(), literal + QStringLiteral(".ipv6-literal.net"));
            }
        }
    }
    if (result.endsWith(QLatin1String("/*")))
        result.chop(1);
    return result;
}

QString TPath::GetUnicodeAPICallPath(const QString& pPath, bool)
{
    if (!pPath.startsWith(QLatin1String("//")))
        return pPath;
    // Dot segments go even when the caller calls the path canonical, so that ".." can never
    // climb out of a mounted share into the local disk.
    QString rest = pPath.mid(2);
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    rest.replace(runs, QStringLiteral("/"));
    // Slash runs are collapsed after the leading "//", then dots are removed. If the share is
    // mounted at "/mnt/s", "//srv/share/d" gives "/mnt/s/d". If it is not mounted, the result is
    // "/dev/null//srv/share/d".
    const QString network = RemoveRelativeParts(QStringLiteral("//") + rest);
    const QString local = TMountTable::NetworkToLocal(network);
    if (local.isEmpty())
        return UnmountedNetworkPrefix() + network;
    // NetworkToLocal drops a trailing "/", so the caller's trailing "/" is put back.
    return pPath.endsWith(u'/') && !local.endsWith(u'/') ? local + u'/' : local;
}

QString TPath::RevertUnicodeAPICallPath(const QString& pPath)
{
    // "/dev/null//srv/x" gives "//srv/x".
    return IsUnicodeAPICallPath(pPath) ? pPath.mid(UnmountedNetworkPrefix().size()) : pPath;
}

bool TPath::IsUnicodeAPICallPath(const QString& pPath)
{
    // The "//" right after the prefix keeps ordinary paths below "/dev/null" from being taken for
    // this form.
    return pPath.startsWith(UnmountedNetworkPrefix() + QLatin1String("//"));
}

int TPath::GetDepth(const QString& pPath, bool pMakeCanonic)
{
    // Counts the segments after the root or share part: "/a/b/c" gives 3, and "/" gives 0.
    const QString path = ExcludeTrailingPathDelimiter(
        ExtractFullPathWithoutDrive(pMakeCanonic ? MakeCanonic(pPath) : pPath));
    if (path.isEmpty())
        return 0;
    return static_cast<int>(path.count(u'/')) + 1;
}

QString TPath::SplitPathWithWildcards(const QString& pPath, QString& pWilcardPart)
{
    pWilcardPart.clear();
    if (!ContainsWildcards(pPath) || pPath == QLatin1String("//*"))
        return pPath;
    QString current = pPath;
    QString folder;
    while (true)
    {
        const QString parent = GetParentFolder(current);
        if (!ContainsWildcards(parent) || parent.size() >= current.size())
        {
            folder = parent;
            break;
        }
        current = parent;
    }
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    pWilcardPart = pPath.mid(folder.size());
    return folder;
}

bool TPath::Equals(const QString& pPath1, const QString& pPath2, bool pMakeCanonic,
                   bool pCheckAllPathConventions)
{
    const QString path1 = ExcludeTrailingPathDelimiter(pMakeCanonic ? MakeCanonic(pPath1) : pPath1);
    const QString path2 = ExcludeTrailingPathDelimiter(pMakeCanonic ? MakeCanonic(pPath2) : pPath2);
    // Without conventions, only one trailing "/" is ignored and case counts. With conventions, the
    // local forms are compared first, then the network forms.
    if (!pCheckAllPathConventions)
        return path1 == path2;
    if (ToLocal(path1) == ToLocal(path2))
        return true;
    return ToUNC(path1) == ToUNC(path2);
}

bool TPath::IsSubPathOf(const QString& pPath, const QString& pSubPath, bool pUnifyGivenPaths)
{
    QString parent = ExcludeTrailingPathDelimiter(pPath);
    QString child = ExcludeTrailingPathDelimiter(pSubPath);
    if (parent.isEmpty() || child.isEmpty())
        return false;
    // When one path is network and the other local, both are brought to local form before the
    // prefix test.
    if (pUnifyGivenPaths &&
        parent.startsWith(QLatin1String("//")) != child.startsWith(QLatin1String("//")))
    {
        parent = ExcludeTrailingPathDelimiter(ToLocal(parent));
        child = ExcludeTrailingPathDelimiter(ToLocal(child));
    }
    // Equal paths are not sub-paths. The prefix must end at a segment boundary: "/a" holds "/a/b"
    // but not "/ab". A root parent holds any "/x".
    if (!child.startsWith(parent) || Equals(parent, child, true))
        return false;
    const qsizetype next = parent == QLatin1String("/") ? 0 : parent.size();
    return next < child.size() && child[next] == u'/' && child.size() > next + 1;
}

bool TPath::IsSubPathOf(const QStringList& pPaths, const QString& pSubPath)
{
    for (const QString& path : pPaths)
        if (IsSubPathOf(path, pSubPath, true))
            return true;
    return false;
}

void TPath::GetSubPath(const QString& pFullPath, const QString& pFolder, QString& lRelPathFolder)
{
    const qsizetype at = pFullPath.indexOf(pFolder);
    // Keeps the text from the first occurrence of the folder on, the folder included: "/x/a/b"
    // with "a" gives "a/b". With no match, the whole path is kept.
    lRelPathFolder = at < 0 ? pFullPath : pFullPath.mid(at);
}

bool TPath::GetSuperiorPath(const QString& pPath1, const QString& pPath2, bool pPathsAreFiles,
                            QString& pSuperiorPath)
{
    pSuperiorPath.clear();
    if (pPath1.isEmpty() || pPath2.isEmpty())
        return false;
    const QString path1 = pPathsAreFiles ? ExtractFilePath(pPath1) : pPath1;
    const QString path2 = pPathsAreFiles ? ExtractFilePath(pPath2) : pPath2;
    // Returns the shorter path when the longer lies below it. "/a" and "/a/b" give "/a", but
    // "/a/b" and "/a/c" give false; no common ancestor is looked for.
    if (SamePath(path1, path2))
    {
        pSuperiorPath = path1;
        return true;
    }
    const bool firstIsShorter = path1.size() < path2.size();
    const QString& shorter = firstIsShorter ? path1 : path2;
    const QString& longer = firstIsShorter ? path2 : path1;
    if (!IsSubPathOf(shorter, longer, true))
        return false;
    pSuperiorPath = shorter;
    return true;
}

bool TPath::GetSuperiorPath(const QStringList& pPaths, bool pPathsAreFiles, QString& pSuperiorPath)
{
    pSuperiorPath.clear();
    if (pPaths.isEmpty())
        return false;
    // File paths are reduced to their folders first, then folded pairwise as folders. Any pair
    // that fails returns false with an empty result.
    QString superior = pPathsAreFiles ? ExtractFilePath(pPaths.first()) : pPaths.first();
    for (qsizetype i = 1; i < pPaths.size(); ++i)
    {
        const QString next = pPathsAreFiles ? ExtractFilePath(pPaths[i]) : pPaths[i];
        QString folded;
        if (!GetSuperiorPath(superior, next, false, folded))
            return false;
        superior = folded;
    }
    pSuperiorPath = superior;
    return true;
}

bool TPath::ShareSameRoot(const QString& pPath1, const QString& pPath2)
{
    // Compares the drive forms with their trailing "/". A mount point and a network share
    // therefore differ even when they are the same file system.
    return GetDrive(pPath1) == GetDrive(pPath2);
}

bool TPath::ShareSameRoot(const QStringList& pPaths)
{
    // Zero or one path trivially shares a root. Otherwise each path is compared with the first.
    if (pPaths.size() <= 1)
        return true;
    for (const QString& path : pPaths)
        if (!ShareSameRoot(pPaths.first(), path))
            return false;
    return true;
}
