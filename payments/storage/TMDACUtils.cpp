#include "payments/storage/TMDACUtils.h"

#include "core/log/TCommonMessageManager.h"

#include <QSqlDatabase>

QString TMDACUtils::GetMDACVersion()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return {};
    return QString::fromLatin1(qVersion());
}

bool TMDACUtils::CheckMDACVersion()
{
    if (!GetMDACVersion().isEmpty())
        return true;
    TCommonMessageManager::WriteError(
        QStringLiteral("TMDACUtils.CheckMDACVersion: the Qt SQLite driver (package "
                       "libqt6sql6-sqlite) is not installed"));
    return false;
}

void TMDACUtils::EnsureMDACRegistered()
{
    TCommonMessageManager::Write(QStringLiteral("Registering: nothing to register on this system"),
                                 mlDebug);
}
