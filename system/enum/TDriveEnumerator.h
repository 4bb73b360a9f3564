#pragma once

#include "core/enum/TBaseVisualHierarchicalEnumerator.h"
#include "core/files/Drive.h"
#include "core/rtl/TSet.h"

#include <QList>

using TDriveTypes = TSet<TDriveType, dtRamDisk + 1>;

// Lists the drives of the computer: the mount points of local media, removable media, optical
// media, memory and network shares. Kernel file systems (proc, sysfs and the like) are left out
// unless their type is asked for. An empty set of allowed types lists every drive.
class TDriveEnumerator : public TBaseVisualHierarchicalEnumerator
{
public:
    explicit TDriveEnumerator(TDriveTypes pDriveType = {});

    // Answers only for the display name of the computer folder.
    static IHierarchicalEnumeratorPtr CreateForPath(const QString& pPath,
                                                    const THierarchicalEnumeratorOptions& pOptions);

    bool Next() override;
    void Reset() override;
    // The drive's root, walked by the factory's enumerator with the same options.
    IHierarchicalEnumeratorPtr GetChildHierachicalEnumerator() override;
    // The mount point.
    QString GetObjectName() override;
    // The mount point with a trailing "/".
    QString GetFullPath() override;
    QString GetEnumeratedPath() override { return {}; }
    TAttributes GetAttributes() override { return FileAttribute::cDirectory; }
    // The volume's label.
    QString GetDisplayName() override;
    QString GetFileSystem();
    // Total bytes of the volume; -1 when unknown.
    qint64 GetSize() override;
    TDriveType GetDriveType();
    TCustomImageList* GetImageList() override { return nullptr; }

private:
    TDriveTypes fAllowedDriveTypes;
    QStringList fDrives;
    int fDrive = -1;
};
