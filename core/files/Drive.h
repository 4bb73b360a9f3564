#pragma once

#include <QString>

// Questions about drives. A drive here is a mount point: its root is the mount point, its type
// comes from the file system and the block device, its label from the block devices' labels.

// Drive types, numbered as the Windows drive types.
enum TDriveType : quint8
{
    dtUnknown,
    dtNoRootDir,
    dtRemovable,
    dtFixed,
    dtRemote,
    dtCdRom,
    dtRamDisk
};

// True for a mount point (with or without trailing "/"); with pExcludeNetworkDrives a network file
// system's mount point is none.
bool IsDriveRoot(const QString& pPath, bool pExcludeNetworkDrives = false);
// The type of the drive whose root pRootPath is; dtNoRootDir when it is no mount point.
TDriveType GetDriveType(const QString& pRootPath);
// The file system's unique id as a path ("/dev/disk/by-uuid/..."); empty when there is none.
QString GetVolumeGuidPath(const QString& pPath);
// Opens the block device behind the path's drive for reading; -1 when it cannot be opened.
int OpenVolume(const QString& pPath, int pFlagsAndAttributes = 0);
// The drive of the path is removable or attached by USB.
bool IsRemovableOrUsbDrive(const QString& pFilePath);
