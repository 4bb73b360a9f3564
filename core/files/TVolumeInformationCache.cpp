/*
 * Gathers facts about the volume that holds a path: file system type, label, file system id, mount
 * flags and cluster size. They come from statvfs and the mount table and are stored in one
 * process-wide, thread-safe cache keyed by drive root. Cached lookups skip the system calls.
 * RemoveDriveInformation drops an entry so that the next call queries the system again.
 */
#include "core/files/TVolumeInformationCache.h"

#include "core/files/FileApiPath.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/utils/TThreadSafeCache.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace
{
// Used when the reported fragment size is 0 or above cMaxClusterSize.
constexpr int cDefaultClusterSize = 4096;
constexpr qint64 cMaxClusterSize = 33554432; // 32 MiB

using TCache = TThreadSafeCache<QString, TVolumeInformationCache::TVolumeInformation>;

TCache& Cache()
{
    static TCache cache;
    return cache;
}

// The drive root of a path; the key of the cache.
QString KeyOf(const QString& pDrive)
{
    return TPath::GetDrive(pDrive);
}

QString LabelOf(const QString& pDevice)
{
    // Resolving links on both sides lets a label link and the device path be compared by the node
    // they actually point to.
    const QString device = QFileInfo(pDevice).canonicalFilePath();
    if (device.isEmpty())
        return {};
    QDirIterator labels(QStringLiteral("/dev/disk/by-label"), QDir::System | QDir::Files);
    while (labels.hasNext())
    {
        const QString label = labels.next();
        if (QFileInfo(label).canonicalFilePath() == device)
            // udev escapes blanks and slashes as \x20 and \x2f.
            return QFileInfo(label)
                .fileName()
                .replace(QLatin1String("\\x20"), QLatin1String(" "))
                .replace(QLatin1String("\\x2f"), QLatin1String("/"));
    }
    return {};
}
} // namespace

bool TVolumeInformationCache::GetDriveInformation(const QString& pDrive,
                                                  TVolumeInformation& pVolumeInformation,
                                                  bool pUseCache)
{
    const QString key = KeyOf(pDrive);
    // With pUseCache false, the system is queried, and a successful result still replaces the
    // cached entry.
    if (pUseCache && Cache().TryGetValue(key, pVolumeInformation))
        return true;
    // Resetting the output first means that a failure hands back default values. A path without a
    // drive root fails before statvfs is called.
    pVolumeInformation = TVolumeInformation();
    struct statvfs info = {};
    const QString path = ApiPath(key);
    if (key.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const TMountEntry entry = TMountTable::MountOf(path);
    pVolumeInformation.FileSystem = entry.fFileSystemType;
    // A network mount has no local device to look up among the labels, so its volume name stays
    // empty.
    pVolumeInformation.VolumeName = entry.IsNetwork() ? QString() : LabelOf(entry.fSource);
    pVolumeInformation.VolumeSerialNumber = quint32(info.f_fsid);
    pVolumeInformation.Flags = quint32(info.f_flag);
    // f_frsize is preferred, and f_bsize is used only when f_frsize is 0. A result of 0, or one
    // larger than 32 MiB, becomes 4096.
    const qint64 cluster = qint64(info.f_frsize ? info.f_frsize : info.f_bsize);
    pVolumeInformation.ClusterSize =
        cluster >= 1 && cluster <= cMaxClusterSize ? int(cluster) : cDefaultClusterSize;
    // Only successful results are cached, so a drive that failed is queried again on the next
    // call.
    Cache().AddToCache(key, pVolumeInformation);
    return true;
}

TVolumeInformationCache::TVolumeInformation
TVolumeInformationCache::GetDriveInformation(const QString& pDrive, bool pUseCache)
{
    TVolumeInformation result;
    // Success is not reported here; on failure the caller simply gets a default-constructed
    // TVolumeInformation.
    GetDriveInformation(pDrive, result, pUseCache);
    return result;
}

void TVolumeInformationCache::RemoveDriveInformation(const QString& pDrive)
{
    Cache().Remove(KeyOf(pDrive));
}
