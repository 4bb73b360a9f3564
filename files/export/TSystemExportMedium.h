#pragma once

#include "files/export/IExportMedium.h"

// The medium as the system reports it: the mount point's block device and its removable flag
// (a disk on USB counts as removable), the size from the file system.
class TSystemExportMedium : public IExportMedium
{
public:
    bool IsRemovable(const QString& pFolder) override;
    qint64 TotalSize(const QString& pFolder) override;
};
