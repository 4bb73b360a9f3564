/*
 * Lists mount points as the drives under the computer folder. CreateForPath answers only for the
 * computer folder's in-folder display name, compared case-insensitively. On its first call, and
 * again after the list is exhausted, Next rebuilds the list from the mount table, dropping
 * repeated mount points and filtering by type, then moves a cursor over it. The accessors read the
 * current mount point and ask the volume cache or the disk-space call about it. Children come from
 * the factory, which uses the same options.
 */
#include "system/enum/TDriveEnumerator.h"

#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "core/files/TVolumeInformationCache.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "system/shell/TQuorItemIdList.h"

TDriveEnumerator::TDriveEnumerator(TDriveTypes pDriveType) : fAllowedDriveTypes(pDriveType) {}

IHierarchicalEnumeratorPtr
TDriveEnumerator::CreateForPath(const QString& pPath,
                                const THierarchicalEnumeratorOptions& pOptions)
{
    const IItemIdListPtr computer = TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES, true);
    if (!computer || pPath.compare(computer->DisplayName(dnfInFolder), Qt::CaseInsensitive) != 0)
        return nullptr;
    // The enumerator is default-constructed, so its allowed-type set is empty and the filter in
    // Next applies.
    auto result = std::make_shared<TDriveEnumerator>();
    result->fOptions = pOptions;
    return result;
}

bool TDriveEnumerator::Next()
{
    // A cursor of -1 means no pass is running, so each new pass reads the mount table afresh.
    if (fDrive < 0)
    {
        fDrives.clear();
        for (const TMountEntry& entry : TMountTable::Entries())
        {
            // A mount point that appears in several table entries is listed only once.
            if (fDrives.contains(entry.fMountPoint))
                continue;
            const TDriveType type = ::GetDriveType(entry.fMountPoint);
            // An empty set admits every type except dtNoRootDir and dtUnknown. A non-empty set
            // admits exactly its members, so those two types can still be asked for explicitly.
            const bool allowed = fAllowedDriveTypes.IsEmpty()
                                     ? type != dtNoRootDir && type != dtUnknown
                                     : fAllowedDriveTypes.Contains(type);
            if (allowed)
                fDrives.append(entry.fMountPoint);
        }
    }
    ++fDrive;
    if (fDrive < fDrives.size())
        return true;
    // After the last drive the cursor returns to -1, so the next call to Next re-reads the mount
    // table and starts over.
    Reset();
    return false;
}

void TDriveEnumerator::Reset()
{
    fDrive = -1;
}

QString TDriveEnumerator::GetObjectName()
{
    // Before the first Next, or after the end, the name is empty, and GetFullPath then returns
    // "/".
    return fDrive >= 0 && fDrive < fDrives.size() ? fDrives.at(fDrive) : QString();
}

QString TDriveEnumerator::GetFullPath()
{
    const QString name = GetObjectName();
    // For example, "/" stays "/", while "/mnt/usb" becomes "/mnt/usb/".
    return name.endsWith(u'/') ? name : name + u'/';
}

QString TDriveEnumerator::GetDisplayName()
{
    return TVolumeInformationCache::GetDriveInformation(GetFullPath()).VolumeName;
}

QString TDriveEnumerator::GetFileSystem()
{
    return TVolumeInformationCache::GetDriveInformation(GetFullPath()).FileSystem;
}

qint64 TDriveEnumerator::GetSize()
{
    // The value starts at -1, so a total that GetDiskSpace leaves unset reads as unknown.
    qint64 total = -1;
    qint64 free = -1;
    GetDiskSpace(GetFullPath(), total, free);
    return total;
}

TDriveType TDriveEnumerator::GetDriveType()
{
    return ::GetDriveType(GetObjectName());
}

IHierarchicalEnumeratorPtr TDriveEnumerator::GetChildHierachicalEnumerator()
{
    return THierarchicalEnumeratorFactory::CreateForPath(GetFullPath(), fOptions);
}
