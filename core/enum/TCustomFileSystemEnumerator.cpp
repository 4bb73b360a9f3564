/*
 * Lists one file-system level through POSIX calls. The first Next runs StartSearch, which has
 * PrepareSearch split the path into folder, pattern or single object, then opens the folder with
 * opendir or lstats the object; refused access is retried with the backup privilege and then under
 * the supplied account. Each Next reads one entry into fLinkInfo and fTargetInfo, and the getters
 * answer from these until the next call. Reaching the end calls Reset, so the following Next
 * starts over. Child enumerators inherit the root path and a chain of device and inode pairs,
 * which MayEnterLink uses to refuse link loops.
 */
#include "core/enum/TCustomFileSystemEnumerator.h"

#include "core/enum/TFileSystemEnumerator.h"
#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "core/errors/ErrnoToWinError.h"
#include "core/errors/Exceptions.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/TSizeData.h"
#include "core/files/TVolumeInformationCache.h"
#include "core/paths/TPath.h"
#include "core/rtl/EInvalidOp.h"
#include "core/security/TPrivilege.h"
#include "core/security/TUser.h"
#include "core/utils/StringUtils.h"
#include "core/utils/TSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>

namespace
{
// The local 8-bit form the system calls expect, as QFile::encodeName gives it.
QByteArray Native(const QString& pPath)
{
    return QFile::encodeName(pPath);
}

// stat follows links, so a link to a folder counts as a folder; any stat failure gives false.
bool IsFolderPath(const QString& pPath)
{
    struct stat info = {};
    return ::stat(Native(pPath).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The birth time is asked of the entry itself, not its target; when the call fails or the file
// system reports no birth time, the modification time of pFallback stands in.
TQuorFileTime BirthTime(const QString& pPath, const struct stat& pFallback)
{
    struct statx info = {};
    if (::statx(AT_FDCWD, Native(pPath).constData(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &info) ==
            0 &&
        (info.stx_mask & STATX_BTIME))
    {
        timespec time{};
        time.tv_sec = info.stx_btime.tv_sec;
        time.tv_nsec = info.stx_btime.tv_nsec;
        return TQuorFileTime::FromTimeSpec(time);
    }
    return TQuorFileTime::FromTimeSpec(pFallback.st_mtim);
}
} // namespace

TCustomFileSystemEnumerator::TCustomFileSystemEnumerator(
    const QString& pPath, const THierarchicalEnumeratorOptions& pOptions)
    : TBaseVisualHierarchicalEnumerator(pOptions), fPath(pPath)
{
    // Raised in the constructor, not on the first Next, since no search can start from an empty
    // path.
    if (pPath.isEmpty())
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("no qualified path identifier"));
}

TCustomFileSystemEnumerator::~TCustomFileSystemEnumerator()
{
    // Closes any open folder; the log-off undoes only the identity this enumerator took on in
    // StartSearch.
    Reset();
    if (fLogOffUser)
        TUser::LogOff();
}

IHierarchicalEnumeratorPtr
TCustomFileSystemEnumerator::CreateForPath(const QString& pPath,
                                           const THierarchicalEnumeratorOptions& pOptions)
{
    // The '/' is added only for the IsPath test; the enumerator keeps pPath as given, so
    // PrepareSearch still decides between folder and object. Null tells the factory that this
    // class does not take the path.
    QString withDelimiter = pPath;
    if (!withDelimiter.endsWith(u'/'))
        withDelimiter += u'/';
    if (TPath::IsPath(withDelimiter) || TPath::IsShadowCopy(pPath))
        return std::make_shared<TCustomFileSystemEnumerator>(pPath, pOptions);
    return nullptr;
}

IHierarchicalEnumeratorPtr
TFileSystemEnumerator::CreateForPath(const QString& pPath,
                                     const THierarchicalEnumeratorOptions& pOptions)
{
    // The same test as above, building the derived class instead.
    QString withDelimiter = pPath;
    if (!withDelimiter.endsWith(u'/'))
        withDelimiter += u'/';
    if (TPath::IsPath(withDelimiter) || TPath::IsShadowCopy(pPath))
        return std::make_shared<TFileSystemEnumerator>(pPath, pOptions);
    return nullptr;
}

IHierarchicalEnumeratorPtr
TCustomFileSystemEnumerator::CreateFor(const QString& pSourceIdentifier,
                                       const THierarchicalEnumeratorOptions& pOptions)
{
    // Other schemes give null so the factory can try another class; the rest of a "file:" URL goes
    // back through the factory, which picks the class for that path.
    if (!pSourceIdentifier.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return nullptr;
    return THierarchicalEnumeratorFactory::CreateForPath(
        THierarchicalEnumeratorFactory::ExtractPath(QStringLiteral("file:"), pSourceIdentifier),
        pOptions);
}

std::shared_ptr<TCustomFileSystemEnumerator>
TCustomFileSystemEnumerator::CreateForObject(const QString& pPathToObject,
                                             const THierarchicalEnumeratorOptions& pOptions)
{
    // With fSingleObjectOnly set, PrepareSearch takes the path as the object even when it names a
    // folder or holds wildcards. A not-found object makes Next return false and this raises
    // cFileNotFound; other lstat failures are raised by StartSearch itself.
    auto result = std::make_shared<TCustomFileSystemEnumerator>(pPathToObject, pOptions);
    result->fSingleObjectOnly = true;
    if (!result->Next())
        throw EOSError::CreateWithPath(WinError::cFileNotFound, pPathToObject);
    return result;
}

void TCustomFileSystemEnumerator::PrepareSearch()
{
    fPattern.clear();
    if (!fSingleObjectOnly && fPath.endsWith(u'/'))
        return;
    const QString name = QFileInfo(fPath).fileName();
    if (!fSingleObjectOnly && ContainsWildcards(name))
    {
        fPattern = name;
        fPath = fPath.left(fPath.size() - name.size());
        return;
    }
    // Anything that is not an existing folder, missing paths included, becomes the single object,
    // so a missing path is handled in StartSearch's single-object branch.
    if (fSingleObjectOnly || !IsFolderPath(fPath))
    {
        fSingleObjectOnly = true;
        fSingleObjectPath = fPath;
        return;
    }
    fPath += u'/';
}

void TCustomFileSystemEnumerator::StartSearch()
{
    PrepareSearch();
    // Each throw below clears fSearchOpen again, so a later Next retries the whole start.
    fSearchOpen = true;
    fSingleDelivered = false;
    fLastErrorCode = 0;
    // A cluster size of 0 means unknown; it is fetched once for the volume of fPath and kept in
    // fOptions, which the child enumerators receive.
    if (fOptions.ClusterSize == 0)
        fOptions.ClusterSize =
            quint32(TVolumeInformationCache::GetDriveInformation(fPath).ClusterSize);
    // Opens the level (or looks at the single object): 0 or errno.
    const auto open = [this]() -> int {
        if (fSingleObjectOnly)
        {
            struct stat info = {};
            return ::lstat(Native(fSingleObjectPath).constData(), &info) == 0 ? 0 : errno;
        }
        fDir = ::opendir(Native(fPath).constData());
        return fDir ? 0 : errno;
    };
    int error = open();
    // Only access-denied errors are retried: first with the backup privilege when
    // heoUseBackupPrivilege is set and the privilege is granted, then under the supplied account,
    // which fLogOffUser keeps this enumerator from logging on twice.
    if (error != 0 && TSystem::IsAccessDeniedError(ErrnoToWinError(error)))
    {
        const bool backup = fOptions.Flags.Contains(heoUseBackupPrivilege);
        if (backup && TPrivilege::GetBackupPrivilege())
            error = open();
        // The account given on the command line may read what this one may not; this thread
        // acts as it until the enumerator is gone.
        if (error != 0 && !fLogOffUser && TUser::LogOn(false) == 0)
        {
            fLogOffUser = true;
            if (backup)
                TPrivilege::GetBackupPrivilege();
            error = open();
        }
    }
    if (fSingleObjectOnly)
    {
        if (error == 0)
            return;
        // A missing object in an existing folder is simply nothing; a missing folder is an error.
        fLastErrorCode = error == ENOENT && !IsFolderPath(QFileInfo(fSingleObjectPath).path())
                             ? WinError::cPathNotFound
                             : ErrnoToWinError(error);
        // Marks the level as done, so Next returns false at once instead of reading the missing
        // object.
        fSingleDelivered = true;
        // Only a plain not-found passes silently; a missing parent folder or any other error is
        // raised.
        if (fLastErrorCode != WinError::cFileNotFound)
        {
            fSearchOpen = false;
            throw EOSError::CreateWithPath(fLastErrorCode, fSingleObjectPath);
        }
        return;
    }
    // For a folder level, ENOENT and ENOTDIR both read as a missing path; "a/b/" where "a" is a
    // file gives ENOTDIR and so cPathNotFound.
    if (error != 0)
    {
        fLastErrorCode =
            error == ENOENT || error == ENOTDIR ? WinError::cPathNotFound : ErrnoToWinError(error);
        fSearchOpen = false;
        throw EOSError::CreateWithPath(fLastErrorCode, fPath);
    }
}

bool TCustomFileSystemEnumerator::ReadEntry(const QString& pName)
{
    // lstat describes the entry itself; stat fills fTargetInfo only for a link, and fTargetKnown
    // stays false when the target cannot be reached. An entry gone between readdir and lstat gives
    // false, and Next moves on to the following one.
    const QString full = fSingleObjectOnly ? fSingleObjectPath : fPath + pName;
    if (::lstat(Native(full).constData(), &fLinkInfo) != 0)
        return false;
    fTargetKnown =
        S_ISLNK(fLinkInfo.st_mode) && ::stat(Native(full).constData(), &fTargetInfo) == 0;
    fName = pName;
    fAttributes = AttributesFromStat(pName, fLinkInfo, fTargetKnown ? &fTargetInfo : nullptr);
    // Kept for CalculateObjectSize, which divides the allocation among the hard links.
    fNumberOfHardLinks = int(fLinkInfo.st_nlink);
    fHasCurrent = true;
    return true;
}

bool TCustomFileSystemEnumerator::Next()
{
    // The cached full path and the current item are dropped first, so no getter describes the
    // previous item once this call fails or ends the level.
    fFullPath.clear();
    fHasCurrent = false;
    if (!fSearchOpen)
        StartSearch();
    // The single object is delivered once: the first Next positions on it, the second resets and
    // returns false.
    if (fSingleObjectOnly)
    {
        if (!fSingleDelivered)
        {
            fSingleDelivered = true;
            if (ReadEntry(QFileInfo(fSingleObjectPath).fileName()))
                return true;
        }
        Reset();
        return false;
    }
    while (const dirent* entry = ::readdir(static_cast<DIR*>(fDir)))
    {
        const QString name = QFile::decodeName(entry->d_name);
        // fnmatch runs on the raw name with flags 0, so "*" also matches names that begin with a
        // dot.
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!fPattern.isEmpty() && ::fnmatch(Native(fPattern).constData(), entry->d_name, 0) != 0)
            continue;
        if (ReadEntry(name))
            return true;
    }
    // The end of the level closes the folder, so the next Next starts a new search at the first
    // entry.
    Reset();
    return false;
}

void TCustomFileSystemEnumerator::Reset()
{
    if (fDir)
        ::closedir(static_cast<DIR*>(fDir));
    // Nulling fDir keeps the destructor's Reset from closing the folder twice.
    fDir = nullptr;
    fSearchOpen = false;
    fHasCurrent = false;
    fFullPath.clear();
}

QString TCustomFileSystemEnumerator::GetObjectName()
{
    return fName;
}

QString TCustomFileSystemEnumerator::GetFullPath()
{
    // Cached until Next or Reset clears it; for a folder level it is fPath plus the name, as
    // "data/" + "a.csv".
    if (fFullPath.isEmpty())
        fFullPath = fSingleObjectOnly ? fSingleObjectPath : fPath + fName;
    return fFullPath;
}

QString TCustomFileSystemEnumerator::GetEnumeratedPath()
{
    // For a single object it is the parent folder with a trailing '/': "data/a.txt" gives "data/",
    // and a bare "a.txt" gives "./".
    if (!fSingleObjectOnly)
        return fPath;
    QString folder = QFileInfo(fSingleObjectPath).path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

TAttributes TCustomFileSystemEnumerator::GetAttributes()
{
    return fAttributes;
}

bool TCustomFileSystemEnumerator::IsLink()
{
    return fAttributes & FileAttribute::cReparsePoint;
}

bool TCustomFileSystemEnumerator::IsCompressed()
{
    // Sparse files count as compressed, so their size on storage comes from the allocated blocks.
    return fAttributes & (FileAttribute::cCompressed | FileAttribute::cSparse);
}

bool TCustomFileSystemEnumerator::IsSystemObject()
{
    return fAttributes & FileAttribute::cSystem;
}

QString TCustomFileSystemEnumerator::GetFileExtension()
{
    return TPath::ExtractFileExtension(fName);
}

qint64 TCustomFileSystemEnumerator::GetPlainSize()
{
    // A link itself has no size, as the folder listing of other systems reports it.
    if (!fHasCurrent || S_ISLNK(fLinkInfo.st_mode) || S_ISDIR(fLinkInfo.st_mode))
        return 0;
    return qint64(fLinkInfo.st_size);
}

qint64 TCustomFileSystemEnumerator::GetSize()
{
    return GetPlainSize();
}

qint64 TCustomFileSystemEnumerator::GetSizeOnStorage()
{
    // For a compressed or sparse file the allocated blocks (st_blocks, counted in 512-byte units)
    // replace the plain size before ToWholeClusters rounds it to clusters.
    qint64 size = GetPlainSize();
    if (IsCompressed() && fHasCurrent)
        size = qint64(fLinkInfo.st_blocks) * 512;
    return TSizeData::ToWholeClusters(size, fOptions.ClusterSize);
}

TQuorFileTime TCustomFileSystemEnumerator::GetLastAccessDate()
{
    return fHasCurrent ? TQuorFileTime::FromTimeSpec(fLinkInfo.st_atim) : TQuorFileTime();
}

TQuorFileTime TCustomFileSystemEnumerator::GetLastChangeDate()
{
    // The modification time st_mtim, not the status change time st_ctim.
    return fHasCurrent ? TQuorFileTime::FromTimeSpec(fLinkInfo.st_mtim) : TQuorFileTime();
}

TQuorFileTime TCustomFileSystemEnumerator::GetCreationDate()
{
    // The birth time is looked up by path when asked, while the fallback comes from the entry read
    // by Next.
    return fHasCurrent ? BirthTime(GetFullPath(), fLinkInfo) : TQuorFileTime();
}

QString TCustomFileSystemEnumerator::GetOwner()
{
    return GetFileOwner(GetFullPath());
}

QString TCustomFileSystemEnumerator::GetFormattedString(TViewType pViewType)
{
    if (pViewType == vt_OwnerSID)
        return GetOwnerSid(GetFullPath());
    return TBaseVisualHierarchicalEnumerator::GetFormattedString(pViewType);
}

void TCustomFileSystemEnumerator::CalculateObjectSize(ISizeData& pSizeData)
{
    // Before a successful Next there is no entry to describe, so EInvalidOp is raised instead of
    // returning the zeroed fields.
    if (!fHasCurrent)
    {
        EInvalidOp error;
        error.SetMessage(
            QStringLiteral("This enumerator does not have a current object. Did you call Next()?"));
        throw error;
    }
    const qint64 size = GetPlainSize();
    const qint64 cluster = fOptions.ClusterSize;
    pSizeData.SetSize(size);
    pSizeData.SetAllocated(GetSizeOnStorage());
    if (IsCompressed())
    {
        // For compressed or sparse files wasted space is not computed and is set to 0.
        pSizeData.SetCompression({compr_yes});
        pSizeData.SetWasted(0);
    }
    else
    {
        pSizeData.SetCompression({compr_no});
        // Without a cluster size nothing is known to be wasted.
        const qint64 wasted = cluster > 0 ? cluster - size % cluster : 0;
        // Example with 4,096-byte clusters: 5,000 bytes fill 904 bytes of the last cluster and
        // waste 3,192; 8,192 bytes give a whole cluster, which this test turns to 0, as it does
        // for an empty file.
        pSizeData.SetWasted(wasted == cluster ? 0 : wasted);
    }
    pSizeData.SetFiles(1);
    pSizeData.SetCdromClusters(CdromClustersOf(size));
    // Only with heoTrackHardLinksAndADS: a file with 3 links and 12,288 allocated bytes counts
    // 4,096, so the three names together count the space once; the integer division rounds down.
    if (fOptions.Flags.Contains(heoTrackHardLinksAndADS) && fNumberOfHardLinks > 1)
    {
        pSizeData.SetNumberOfHardLinks(fNumberOfHardLinks);
        pSizeData.SetAllocated(pSizeData.GetAllocated() / fNumberOfHardLinks);
        pSizeData.SetWasted(pSizeData.GetWasted() / fNumberOfHardLinks);
    }
}

// Children get the parent's root in GetChildHierachicalEnumerator, so the whole walk shares the
// top level's folder as it stands after PrepareSearch.
QString TCustomFileSystemEnumerator::ComputeRootPath()
{
    // The folder where the walk began. The drive of a path is no root here: "/" holds every path,
    // so no link target would ever lie outside it and no link would ever be entered.
    if (fRootPath.isEmpty())
        fRootPath = fPath;
    return fRootPath;
}

// Without heoFollowLinks a link is entered only when this level was reached through a link or all
// its sub-folders are links. Children have fParentWasSymLink set by their parent; only the top
// level works it out, once, by lstat of its folder and otherwise by a full walk of a second
// enumerator over fPath.
bool TCustomFileSystemEnumerator::MayEnterLink()
{
    if (!IsLink())
        return true;
    if (!FollowLinks())
    {
        if (!fParentWasSymLink.has_value())
        {
            const QString folder = TPath::ExcludeTrailingPathDelimiter(fPath);
            struct stat info = {};
            if (::lstat(Native(folder).constData(), &info) == 0 && S_ISLNK(info.st_mode))
                fParentWasSymLink = true;
            else
            {
                TCustomFileSystemEnumerator clone(fPath, fOptions);
                fParentWasSymLink = AllSubFoldersAreLinks(clone);
            }
        }
        if (!*fParentWasSymLink)
            return false;
    }
    // An empty target ends the tests and the link is entered.
    const QString target = GetLinkTarget(GetFullPath());
    if (target.isEmpty())
        return true;
    // Compared as written and as resolved, as the walk itself may have come through a link.
    const auto overlaps = [](const QString& pRoot, const QString& pTarget) {
        return !pRoot.isEmpty() && !pTarget.isEmpty() &&
               (TPath::Equals(pRoot, pTarget) || TPath::IsSubPathOf(pRoot, pTarget) ||
                TPath::IsSubPathOf(pTarget, pRoot));
    };
    // Example: with the walk begun at "/data", links to "/data", "/data/sub" or "/" are refused,
    // while a link to "/other" goes on to the chain test.
    const QString root = TPath::ExcludeTrailingPathDelimiter(ComputeRootPath());
    if (overlaps(root, target) ||
        overlaps(QFileInfo(root).canonicalFilePath(), QFileInfo(target).canonicalFilePath()))
        return false;
    // A folder that leads here would start the walk over again.
    return !fChain.contains(TFolderId{fTargetInfo.st_dev, fTargetInfo.st_ino});
}

// The child walks the current folder's content, as the added '/' makes PrepareSearch keep the
// path. Its chain is this level's, plus on the top level the id of fPath itself, plus the entered
// folder (the target for a link), so the level two below the top holds three ids.
IHierarchicalEnumeratorPtr TCustomFileSystemEnumerator::GetChildHierachicalEnumerator()
{
    if (!fHasCurrent || !IsFolder() || !MayEnterLink())
        return nullptr;
    auto child = std::make_shared<TCustomFileSystemEnumerator>(GetFullPath() + u'/', fOptions);
    child->fRootPath = ComputeRootPath();
    // A child under a plain folder gets false and enters links only with heoFollowLinks; either
    // way it never repeats the lstat and walk MayEnterLink would run.
    child->fParentWasSymLink = IsLink();
    child->fChain = fChain;
    if (fChain.isEmpty())
    {
        struct stat self = {};
        if (::stat(Native(fPath).constData(), &self) == 0)
            child->fChain.append({self.st_dev, self.st_ino});
    }
    const struct stat& folder = IsLink() ? fTargetInfo : fLinkInfo;
    child->fChain.append({folder.st_dev, folder.st_ino});
    return child;
}

bool TCustomFileSystemEnumerator::IsCompressable(bool pDecompress)
{
    // A file system without attributes (the folder's tells) offers no compression switch.
    if (CompressionAttribute(fPath) < 0)
        return false;
    // Without a current item the answer is the folder's support; with one, the switch is offered
    // only toward the other state: pDecompress true needs the value 1, false any other
    // non-negative value.
    if (!fHasCurrent)
        return true;
    const int compressed = CompressionAttribute(GetFullPath());
    return compressed >= 0 && (compressed == 1) == pDecompress;
}

bool TCustomFileSystemEnumerator::ChangeCompression(bool pDecompress)
{
    if (!fHasCurrent)
        return false;
    // Works on a copy and keeps it only when SetCompression returns 0, so a failure leaves
    // fAttributes unchanged.
    quint32 attributes = fAttributes;
    if (SetCompression(GetFullPath(), pDecompress, attributes) != 0)
        return false;
    fAttributes = attributes;
    return true;
}
