#pragma once

#include <QString>

// The user's desktop trash ($XDG_DATA_HOME/Trash): a trashed entry moves to "files/" under a
// name that is unique there, and "info/<name>.trashinfo" records its original path and the time
// of deletion, so file managers can show and restore it.
class TQuorTrash
{
public:
    TQuorTrash() = delete;

    // The trash folder of the current user.
    static QString TrashDir();
    // Moves a file, folder or link (the link itself) into the trash: renamed when on the same file
    // system, else copied and then removed. Returns 0 or a Windows-style error code; on failure
    // the entry stays where it was (or, if only its removal after copying failed, is in both
    // places) and no stray info file is left.
    static quint32 MoveToTrash(const QString& pPath, QString* pTrashedName = nullptr);
};
