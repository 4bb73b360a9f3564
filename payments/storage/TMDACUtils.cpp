/*
 * Checks at run time that Qt's SQLite driver is installed, and reports its absence in the log and
 * in a warning dialog. CheckMDACVersion relies on GetMDACVersion returning an empty string for a
 * missing driver. EnsureMDACRegistered only logs.
 */
#include "payments/storage/TMDACUtils.h"

#include "core/log/TCommonMessageManager.h"
#include "core/utils/TDialog.h"

#include <QSqlDatabase>

QString TMDACUtils::GetMDACVersion()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return {};
    // qVersion gives the version of the Qt library loaded at run time.
    return QString::fromLatin1(qVersion());
}

bool TMDACUtils::CheckMDACVersion()
{
    // Any non-empty version counts as success; no minimum version is checked.
    if (!GetMDACVersion().isEmpty())
        return true;
    TCommonMessageManager::WriteError(
        QStringLiteral("TMDACUtils.CheckMDACVersion: the Qt SQLite driver (package "
                       "libqt6sql6-sqlite) is not installed"));
    // The database driver is a package of the system here, not a download from a web page.
    TDialog::Show(QStringLiteral("The Qt SQLite database driver is required but not installed."
                                 "\r\nPlease install the package libqt6sql6-sqlite with the "
                                 "package manager of your system."),
                  dtWarning, TQuorDialogButtons{dbOk}, drOk);
    return false;
}

void TMDACUtils::EnsureMDACRegistered()
{
    TCommonMessageManager::Write(QStringLiteral("Registering: nothing to register on this system"),
                                 mlDebug);
}
