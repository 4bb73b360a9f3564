/*
 * Answers, from the system, whether a folder's drive is removable or on USB, and the total bytes
 * of the volume it lies on.
 */
#include "files/export/TSystemExportMedium.h"

#include "core/files/Drive.h"
#include "core/files/FileApiPath.h"

#include <QStorageInfo>

bool TSystemExportMedium::IsRemovable(const QString& pFolder)
{
    return IsRemovableOrUsbDrive(pFolder);
}

qint64 TSystemExportMedium::TotalSize(const QString& pFolder)
{
    const QStorageInfo storage(ApiPath(pFolder));
    // A volume that is invalid or not ready yields -1 instead of a size.
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesTotal();
}
