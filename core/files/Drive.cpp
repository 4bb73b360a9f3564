#include "core/files/Drive.h"

#include "core/files/FileApiPath.h"
#include "core/paths/TMountTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
// The local form of the path, so that a mounted share's network path finds its mount point.
QString Clean(const QString& pPath)
{
    if (pPath.isEmpty())
        return {};
    QString clean = QDir::cleanPath(ApiPath(pPath));
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

// The mount entry whose mount point is exactly the path; an empty entry otherwise.
TMountEntry EntryAt(const QString& pPath)
{
    const QString clean = Clean(pPath);
    if (clean.isEmpty() || QFileInfo(clean).isRelative())
        return {};
    const TMountEntry entry = TMountTable::MountOf(clean);
    return entry.fMountPoint == clean ? entry : TMountEntry();
}

// The sysfs folder of the block device that holds the mount point; empty for devices without.
QString SysBlockFolder(const QString& pMountPoint)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(pMountPoint).constData(), &info) != 0)
        return {};
    const QString link =
        QStringLiteral("/sys/dev/block/%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev));
    const QString resolved = QFileInfo(link).canonicalFilePath();
    if (resolved.isEmpty())
        return {};
    // A partition's own folder has no "removable"; its disk is the parent folder.
    if (!QFileInfo::exists(resolved + QLatin1String("/removable")) &&
        QFileInfo::exists(resolved + QLatin1String("/partition")))
        return QFileInfo(resolved).path();
    return resolved;
}

bool SysFlag(const QString& pFile)
{
    QFile file(pFile);
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "1";
}
} // namespace

bool IsDriveRoot(const QString& pPath, bool pExcludeNetworkDrives)
{
    const TMountEntry entry = EntryAt(pPath);
    if (entry.fMountPoint.isEmpty())
        return false;
    return !(pExcludeNetworkDrives && entry.IsNetwork());
}

TDriveType GetDriveType(const QString& pRootPath)
{
    const TMountEntry entry = EntryAt(pRootPath);
    if (entry.fMountPoint.isEmpty())
        return dtNoRootDir;
    if (entry.IsNetwork())
        return dtRemote;
    const QString type = entry.fFileSystemType;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return dtCdRom;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return dtRamDisk;
    if (!entry.fSource.startsWith(u'/'))
        return dtUnknown;
    const QString block = SysBlockFolder(entry.fMountPoint);
    if (!block.isEmpty() && SysFlag(block + QLatin1String("/removable")))
        return dtRemovable;
    return dtFixed;
}

QString GetVolumeGuidPath(const QString& pPath)
{
    const TMountEntry entry = TMountTable::MountOf(Clean(pPath));
    const QString device = QFileInfo(entry.fSource).canonicalFilePath();
    if (device.isEmpty())
        return {};
    QDirIterator ids(QStringLiteral("/dev/disk/by-uuid"), QDir::System | QDir::Files);
    while (ids.hasNext())
    {
        const QString id = ids.next();
        if (QFileInfo(id).canonicalFilePath() == device)
            return id;
    }
    return {};
}

int OpenVolume(const QString& pPath, int pFlagsAndAttributes)
{
    const TMountEntry entry = TMountTable::MountOf(Clean(pPath));
    if (!entry.fSource.startsWith(u'/'))
        return -1;
    return ::open(QFile::encodeName(entry.fSource).constData(),
                  O_RDONLY | O_CLOEXEC | pFlagsAndAttributes);
}

bool IsRemovableOrUsbDrive(const QString& pFilePath)
{
    const TMountEntry entry = TMountTable::MountOf(Clean(pFilePath));
    if (entry.fMountPoint.isEmpty())
        return false;
    const TDriveType type = GetDriveType(entry.fMountPoint);
    if (type == dtRemovable)
        return true;
    if (type != dtFixed)
        return false;
    // A disk on a USB bus counts as removable, whatever it reports.
    return SysBlockFolder(entry.fMountPoint).contains(QLatin1String("/usb"));
}
