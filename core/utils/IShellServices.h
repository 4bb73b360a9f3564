#pragma once

#include "core/paths/TQuorShellFolder.h"

#include <QString>

#include <memory>

class IItemIdList;

// What the base library asks of the shell namespace above it: special folders as the namespace
// resolves them, the trash, and the shell items a command line names. The system library's
// TSystemServices installs the implementation at start-up, as the program installs the dialog
// service. Without one, a special folder is its XDG location, the trash is unknown and refuses,
// and no parameter names a shell item.
class IShellServices
{
public:
    virtual ~IShellServices() = default;

    // The file-system folder of a special folder; empty for virtual folders.
    virtual QString SpecialFolderPath(TQuorShellFolder pFolder) = 0;
    // The name under which the namespace shows Computer, the root of the drives.
    virtual QString ComputerDisplayName() = 0;
    // Forgets the special folders resolved so far, after HOME or the XDG variables changed.
    virtual void ResetSpecialFolderCache() = 0;
    // The folder that holds the trashed entries themselves (the trash's "files").
    virtual QString TrashFilesFolder() = 0;
    // 0 or a Windows-style error code, as TQuorTrash::MoveToTrash.
    virtual quint32 MoveToTrash(const QString& pPath) = 0;
    // The shell item a command-line parameter names; null when it names none.
    virtual std::shared_ptr<IItemIdList> ParseItemIdList(const QString& pParameter) = 0;

    static void SetService(std::shared_ptr<IShellServices> pService);
    // Null when none is installed.
    static std::shared_ptr<IShellServices> Service();
};
