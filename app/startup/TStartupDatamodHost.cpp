/*
 * Answers the data module's questions while start-up connects to the database. It hides the splash
 * screen, looks for a database whose configured path is gone, or creates a new one from the
 * template, and restores a database from a file the user picks. It also passes on the
 * application's termination state. PromptForDBOnStartup first lets TDatabaseHelper search
 * elsewhere and only then asks about creating a new database. Its result tells the caller whether
 * a database is now in place.
 */
#include "app/startup/TStartupDatamodHost.h"

#include "app/startup/TFormerProductMigration.h"
#include "core/log/TApplicationHelper.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/IUpdateDB.h"
#include "payments/storage/TDatabaseHelper.h"
#include "payments/storage/TDatamod.h"
#include "ui/splash/TSplashScreen.h"

#include <QCoreApplication>

void TStartupDatamodHost::HideSplash()
{
    TSplashScreen::Hide(0);
}

// Returns true when a database was found elsewhere or a new one was copied from the template.
// Returns false when the user declines or the copy fails. The old path is read before
// LocateDBFile, because the message afterwards names both it and DBPath() as it then stands.
bool TStartupDatamodHost::PromptForDBOnStartup()
{
    const auto options = TGlobalOptions::GetInstance();
    const QString oldPath = options->DBPath();
    if (TDatabaseHelper::LocateDBFile())
    {
        // With no path configured, a database that is found is taken over without a message.
        if (!oldPath.isEmpty())
            TDialog::Show(
                QStringLiteral("Die Anwendungsdatenbank wurde nicht im Verzeichnis %1 gefunden.\n\n"
                               "Es wurde aber eine Datenbank in %2 gefunden, die stattdessen "
                               "verwendet wird.\n\nSie können den Pfad zur Datenbank in den "
                               "Einstellungen unter 'Programm' festlegen.")
                    .arg(oldPath, options->DBPath()),
                dtInformation, TQuorDialogButtons{dbOk}, drOk);
        return true;
    }
    // A configured path that is gone needs the user's consent before a new database replaces it,
    // and No is the default button.
    if (!oldPath.isEmpty())
    {
        const TQuorDialogResult answer = TDialog::Show(
            QStringLiteral("Der Pfad zur Datenbank \"%1\" wurde nicht gefunden. Wenn dies ein "
                           "Netzwerkpfad ist, ist die Netzwerk-Ressource nicht verfügbar. \n\n"
                           "Möchten Sie eine neue Datenbank erstellen?\n\nWenden Sie sich im "
                           "Zweifelsfall an Ihren System-Administrator.")
                .arg(oldPath),
            dtError, TQuorDialogButtons{dbYes, dbNo}, drNo);
        if (answer != drYes)
            return false;
    }
    else
    {
        // With no path yet, the new database goes into the per-user data folder named after the
        // application.
        options->SetDBPath(
            TFormerProductMigration::UserDataFolder(QCoreApplication::applicationName()));
    }
    if (TDatamod::UpdateDB()->CopyDatabaseTemplateTo(options->DBPath()))
        return true;
    TDialog::Show(QStringLiteral("Die Anwendungsdatenbank konnte nicht neu erstellt werden!\n\n"
                                 "Womöglich fehlen Ihnen Schreibrechte für den Pfad %1\n\nEine "
                                 "weitere mögliche Ursache könnte sein, dass die Datei "
                                 "\"legaro.mdb.zip\" nicht im Installationspfad \"%2\" verfügbar "
                                 "ist.\nInstallieren Sie in diesem Fall Remitra erneut.")
                      .arg(options->DBPath(), TPath::GetExecutingModuleDir()),
                  dtError, TQuorDialogButtons{dbOk}, drOk);
    return false;
}

// A cancelled file dialog gives an empty name, and nothing happens. A false result shows the
// general failure message, a database newer than the program shows its own message, and other
// exceptions are not caught here.
void TStartupDatamodHost::RestoreAccessDB()
{
    const QString source = TDialog::PromptForFileNames(
        {ffAllFiles}, ffAllFiles, QStringLiteral("Datenbank wiederherstellen:"), {ofFileMustExist},
        false);
    if (source.isEmpty())
        return;
    try
    {
        if (TDatamod::GetInstance().RestoreDatabase(source))
            return;
    }
    catch (const ENewerDBVersionException&)
    {
        TRemitraDialog::ShowRestoredDatabaseTooNew();
        return;
    }
    TRemitraDialog::ShowRestoreFailed();
}

bool TStartupDatamodHost::IsTerminating() const
{
    return TApplicationHelper::Terminated();
}

void TStartupDatamodHost::Terminate()
{
    TApplicationHelper::Terminate();
}
