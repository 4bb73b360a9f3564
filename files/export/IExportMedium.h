#pragma once

#include <QString>

#include <memory>

// What an export asks about the medium its target folder lies on: whether it is removable and
// how large it is. The system's answer by default; tests install a medium of their own, so that
// a folder in the temporary tree can stand for a small memory stick or a diskette.
class IExportMedium
{
public:
    virtual ~IExportMedium() = default;

    // The folder lies on a removable medium (a diskette, a memory stick, a disk on USB).
    virtual bool IsRemovable(const QString& pFolder) = 0;
    // The medium's total size in bytes; -1 when it cannot be read.
    virtual qint64 TotalSize(const QString& pFolder) = 0;

    // Installs the medium; an empty pointer goes back to the system's.
    static void SetService(std::shared_ptr<IExportMedium> pService);
    // Never empty.
    static std::shared_ptr<IExportMedium> Service();
};
