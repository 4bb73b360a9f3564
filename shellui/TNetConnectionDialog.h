#pragma once

class QWidget;

// The dialog for connecting a network folder: the share ("//server/share"), and the user name and
// password when the server wants them. It mounts the share through TNetwork and stays open with
// the reason when that fails, so the user can correct the input.
class TNetConnectionDialog
{
public:
    TNetConnectionDialog() = delete;

    // True when a share was connected; false when the user cancelled.
    static bool Execute(QWidget* pOwner);
};

// The cursor's "connect network drive" command.
bool ShowNetConnectionDialog(QWidget* pOwner);
