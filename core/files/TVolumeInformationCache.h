#pragma once

#include <QString>

// Facts about the volume of each drive, cached per drive root for 24 hours so that size
// calculations over many files ask each volume once. Thread-safe.
class TVolumeInformationCache
{
public:
    TVolumeInformationCache() = delete;

    struct TVolumeInformation
    {
        QString VolumeName;
        // Allocation unit in bytes; 4,096 when unknown.
        int ClusterSize = 4096;
        quint32 VolumeSerialNumber = 0;
        // "ext4", "vfat", "iso9660", ...
        QString FileSystem;
        // The statvfs mount flags.
        quint32 Flags = 0;
    };

    // The facts of the drive holding pDrive; false (with only the cluster size of 4,096) when the
    // volume cannot be asked, which is not cached.
    static bool GetDriveInformation(const QString& pDrive, TVolumeInformation& pVolumeInformation,
                                    bool pUseCache = true);
    static TVolumeInformation GetDriveInformation(const QString& pDrive, bool pUseCache = true);
    // Forgets a drive, for a medium that changed.
    static void RemoveDriveInformation(const QString& pDrive);
};
