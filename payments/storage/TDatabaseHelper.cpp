/*
 * Looks for the application database in a fixed list of folders under the shared documents and
 * application data folders, converting an Access file found there first, and connects the data
 * module to the first folder that holds one. TryToConnect changes the stored DBPath option before
 * opening, since the data module opens the folder that option names.
 */
#include "payments/storage/TDatabaseHelper.h"

#include "core/files/Files.h"
#include "core/log/TMessageManager.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TMdbConverter.h"
#include "payments/storage/TStorageOptions.h"

#include <QCoreApplication>

namespace
{
QString ProductFolder(TQuorShellFolder pBase, const QString& pName)
{
    // A special folder that cannot be resolved gives an empty path, which CandidateFolders then
    // leaves out.
    const QString base = GetSpecialFolderPath(pBase);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/QUOR Software/") + pName;
}
} // namespace

QString TDatabaseHelper::FormerShortFolderName()
{
    return QStringLiteral("LegaroSEPA");
}

QString TDatabaseHelper::PublicDatabaseFolder()
{
    return ProductFolder(SF_COMMON_DOCUMENTS, QCoreApplication::applicationName());
}

QStringList TDatabaseHelper::CandidateFolders()
{
    QStringList folders;
    // Two bases times three names give at most six folders, shared documents first; within each
    // base the application's own name comes before the two older names.
    for (const TQuorShellFolder base : {SF_COMMON_DOCUMENTS, SF_APPDATA})
    {
        for (const QString& name : {QCoreApplication::applicationName(), QStringLiteral("Legaro"),
                                    FormerShortFolderName()})
        {
            const QString folder = ProductFolder(base, name);
            if (!folder.isEmpty())
                folders.append(folder);
        }
    }
    return folders;
}

QString TDatabaseHelper::AccessDatabaseFileName()
{
    return QStringLiteral("legaro.mdb");
}

bool TDatabaseHelper::TakeOverAccessDatabase(const QString& pFolder)
{
    if (pFolder.isEmpty())
        return false;
    const QString target = TPath::Combine(pFolder, TDatamod::DatabaseFileName());
    const QString source = TPath::Combine(pFolder, AccessDatabaseFileName());
    // Nothing is converted when an application database already exists, so an Access file never
    // replaces current data; without an Access file there is nothing to convert.
    if (FileExists(target) || !FileExists(source))
        return false;
    try
    {
        TMdbConverter::Convert(source, target);
        TMessageManager::Write(
            QStringLiteral("TDatabaseHelper.TakeOverAccessDatabase: converted %1 into %2")
                .arg(source, target),
            mlInformation);
        return true;
    }
    catch (const std::exception& e)
    {
        TMessageManager::Write(QStringLiteral("TDatabaseHelper.TakeOverAccessDatabase: %1")
                                   .arg(source),
                               e);
        // The error goes to the log with its exception and to the user in a dialog; returning
        // false lets the caller carry on with the folder as it is.
        TDialog::ShowError(QStringLiteral("Die Datenbank %1 konnte nicht übernommen werden.\r\n")
                               .arg(source) +
                               TMessageManager::ExceptionMessage(e),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        return false;
    }
}

bool TDatabaseHelper::LocateDBFile()
{
    for (const QString& folder : CandidateFolders())
    {
        // The result is not needed here: the existence check below decides whether this folder is
        // used.
        TakeOverAccessDatabase(folder);
        if (!FileExists(folder + u'/' + TDatamod::DatabaseFileName()))
            continue;
        // Passing true gives DBPath its former value back when opening in this folder fails.
        if (!TryToConnect(folder, true))
        {
            TDialog::ShowError(
                QStringLiteral("Die Anwendungsdatenbank wurde im verzeichnis %1 gefunden,\r\naber "
                               "konnte nicht geöffnet werden. Vermutlich fehlen Ihnen die "
                               "Berechtigungen.\r\nBitte wenden Sie sich an ihren "
                               "Systemadministrator.")
                    .arg(folder),
                dtError, TQuorDialogButtons{dbOk}, drOk);
        }
        // Returns at the first folder holding a database file, even when opening it failed, so
        // later folders are never tried.
        return TDatamod::GetInstance().IsConnected();
    }
    return false;
}

bool TDatabaseHelper::TryToConnect(const QString& pPath, bool pRestorePathOnFailure)
{
    TDatamod& datamod = TDatamod::GetInstance();
    // Closing first is needed because OpenConnection returns at once while connected, which would
    // keep the previous folder's file in use.
    datamod.CloseConnection();
    const auto options = TStorageOptions::Get();
    const QString previous = options->GetDBPath();
    options->SetDBPath(pPath);
    try
    {
        datamod.OpenConnection();
    }
    catch (const EDatabaseError& e)
    {
        // Only EDatabaseError is caught; any other exception passes to the caller with DBPath left
        // at pPath.
        TMessageManager::Write(QStringLiteral("TDatabaseHelper.TryToConnect: %1").arg(pPath), e);
        if (pRestorePathOnFailure)
            options->SetDBPath(previous);
    }
    // The state is read from the data module, so an open that threw gives false here.
    return datamod.IsConnected();
}
