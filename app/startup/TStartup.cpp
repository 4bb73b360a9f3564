#include "app/startup/TStartup.h"

#include "app/startup/IMainWindow.h"
#include "app/startup/TFormerProductMigration.h"
#include "app/startup/TProgramSession.h"
#include "app/startup/TProgramUpdateDBServices.h"
#include "app/startup/TStartupDatamodHost.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/eventlog/TWindowsEventLog.h"
#include "core/files/Directory.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/paths/TPath.h"
#include "core/rtl/FormatSettings.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "core/utils/TVersion.h"
#include "files/banking/TBankingOnline.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TBankDataUpdater.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TMDACUtils.h"
#include "payments/storage/TUpdateDB.h"
#include "platform/bac/bankinfo/TBankDataFormat.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "system/network/NetworkEnumerators.h"
#include "ui/product/QuorProduct.h"
#include "ui/splash/TSplashScreen.h"

#include <QApplication>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

namespace
{
constexpr int cProductId = 187;

void WriteDebug(const QString& pText)
{
    TCommonMessageManager::WriteDebug(pText);
}

bool Silent()
{
    return FindCmdLineSwitch(QStringLiteral("NoGUI"));
}

// What decides how numbers, dates and texts come out, for diagnosing a user's debug log; then the
// process takes the user's locale for good. Linux has no numeric locale ids, so the locales are
// named.
void WriteLocaleFactsAndTakeUserLocale()
{
    WriteDebug(QStringLiteral("Pref: ") + QLocale::system().uiLanguages().join(u','));
    WriteDebug(QStringLiteral("Thread: ") + QLocale().name());
    WriteDebug(QStringLiteral("UserDefaultLCID : ") + QLocale::system().name());
    WriteDebug(QStringLiteral("GetUILanguages($407/1031) : ") +
               QLocale(QLocale::German, QLocale::Germany).uiLanguages().join(u','));
    WriteDebug(QStringLiteral("GetUILanguages($409/1033) : ") +
               QLocale(QLocale::English, QLocale::UnitedStates).uiLanguages().join(u','));
    WriteDebug(QStringLiteral("Decimal : ") + QString(FormatSettings()->DecimalSeparator));
    QLocale::setDefault(QLocale::system());
    WriteDebug(QStringLiteral("Thread LOCALE_USER_DEFAULT: ") + QLocale().name());
    ResetFormatSettings();
    TApplicationHelper::ProcessPendingMessages();
}

// The options and the data module's host live exactly as long as the start routine; they go in
// reverse order of their creation, also when the routine ends with an exception.
class TStartupServices
{
public:
    TStartupServices()
    {
        TDatamodHost::Install(std::make_shared<TStartupDatamodHost>());
        auto updater = std::make_shared<TUpdateDB>();
        updater->SetServices(std::make_shared<TProgramUpdateDBServices>());
        TDatamod::SetUpdateDB(updater);
    }
    ~TStartupServices()
    {
        TDatamod::SetUpdateDB(nullptr);
        TDatamodHost::Reset();
        TGlobalOptions::DestroyInstance();
    }
    TStartupServices(const TStartupServices&) = delete;
    TStartupServices& operator=(const TStartupServices&) = delete;
};
} // namespace

void TStartup::FailSilentStart()
{
    if (Silent() && TExitCode::Get() == 0)
        TExitCode::Set(1);
}

void TStartup::BackupBeforeSchemaChange()
{
    const auto options = TGlobalOptions::GetInstance();
    try
    {
        const TVersion lastRead = options->LastReadAppVersion();
        if (options->DBPath().isEmpty() || !lastRead.IsValid() ||
            !lastRead.Lesser(TVersion(9, 2, 4, 0)))
            return;
        const QString database = TPath::Combine(options->DBPath(), TDatamod::DatabaseFileName());
        if (!FileExists(database))
            return;
        if (CopyFile(database, database + QStringLiteral(".backupV924"), false, true, true) == 0)
            return;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("TStartup.BackupBeforeSchemaChange"), e);
    }
    TDialog::Show(QStringLiteral("Es ist ein Fehler beim Erstellen der Sicherung der Datenbank "
                                 "aufgetreten. Dies ist kein kritischer Fehler. \n\nBei Bedarf "
                                 "können Sie eine Sicherung der Datenbank manuell erstellen. "
                                 "Klicken Sie dazu nach dem Start von Remitra auf das Remitra "
                                 "Symbol in der oberen linken Ecke und wählen Sie \"Datenbank "
                                 "sichern\" aus."),
                  dtError, TQuorDialogButtons{dbOk}, drOk);
}

void TStartup::UpdateBankData(const QString& pFile)
{
    TSplashScreen::SetStatusMessage(QStringLiteral("Kopiere Bankleitzahlen..."));
    // The program that started this one for the update ends meanwhile and lets go of the data.
    TSystem::Delay(2000);
    if (pFile.isEmpty() || !FileExists(pFile))
    {
        TDialog::Show(QStringLiteral("Aktualisierung fehlgeschlagen. Datei ") + pFile +
                          QStringLiteral(" wurde nicht gefunden."),
                      dtWarning, TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    bool installed = false;
    if (pFile.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
    {
        // The archive's entry has a fixed name, so it is unpacked into a folder of its own.
        const QTemporaryDir extractFolder(QDir::tempPath() + QStringLiteral("/quor_blz_XXXXXX"));
        installed = TBankDataUpdater::UpdateFromArchive(pFile, extractFolder.path());
    }
    else
        installed = TBankDataUpdater::UpdateFromCentralBankFile(pFile);
    WriteDebug(installed ? QStringLiteral("Main: updateblz installed ") + pFile
                         : QStringLiteral("Main: updateblz did not install ") + pFile);
}

QString TStartup::MissingDataFile()
{
    if (TBankDirectory::FindDataFile().isEmpty())
        return QLatin1String(TBankDataFormat::FileName);
    return {};
}

bool TStartup::IsDeletableProductFolder(const QString& pFolder)
{
    // A relative path means the special folder is unknown. A database folder option may name
    // anything, so the root, the home folder itself and folders directly below the root (system
    // folders such as /usr or /home) are never deleted.
    if (!pFolder.startsWith(u'/'))
        return false;
    const QString canonical = QDir::cleanPath(pFolder);
    if (canonical == QDir::cleanPath(QDir::homePath()))
        return false;
    return canonical.split(u'/', Qt::SkipEmptyParts).size() >= 2;
}

void TStartup::Uninstall()
{
    if (TDialog::Show(QStringLiteral("Remitra"),
                      QStringLiteral("Möchten Sie alle Anwendungsdaten und die Datenbank von "
                                     "Ihrem System entfernen?"),
                      dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) != drYes)
        return;
    const QString title = QCoreApplication::applicationName();
    const QString former = TFormerProductMigration::FormerProductName();
    const QString databaseFolder = TGlobalOptions::GetInstance()->DBPath();
    TGlobalOptions::DestroyInstance();
    QStringList folders;
    if (!databaseFolder.isEmpty())
        folders << databaseFolder;
    folders << TFormerProductMigration::PublicDocumentsFolder(title)
            << TPath::GetAppDataPath(title, false, false)
            << TPath::GetAppDataPath(title, true, false)
            << TPath::GetAppDataPath(former, false, false)
            << TPath::GetAppDataPath(former, true, false);
    for (const QString& folder : folders)
    {
        if (!IsDeletableProductFolder(folder) || !DirectoryExists(folder))
            continue;
        try
        {
            DeleteDirectoryTree(folder, true);
        }
        catch (const EOSError& e)
        {
            TDialog::ShowError(e.Message(), dtError, TQuorDialogButtons{dbOk}, drOk);
            break;
        }
    }
    TApplicationHelper::Terminate();
}

int TStartup::Run()
{
    const TStartupServices services;
    return RunWithOptions();
}

int TStartup::RunWithOptions()
{
    TFormerProductMigration::Run();
    BackupBeforeSchemaChange();

    bool install = false;
    bool uninstall = false;
    if (FindCmdLineSwitch(QStringLiteral("updateblz")))
        UpdateBankData(TProcessParameters::ParamStr(2));
    else if (FindCmdLineSwitch(QStringLiteral("install")))
        install = true;
    else if (FindCmdLineSwitch(QStringLiteral("uninstall")))
        uninstall = true;
    if (!install && !uninstall)
    {
        TSplashScreen::Show();
        TSplashScreen::SetTitle(QStringLiteral("Remitra"));
        TSplashScreen::SetStatusMessage(QStringLiteral("wird geladen..."));
    }

    WriteLocaleFactsAndTakeUserLocale();
    // A standard switch may already have ended the run (SETADMINFLAG, INSTALLCERTIFICATE): then
    // nothing more starts.
    HandleInstallCertificateSwitch();
    if (TApplicationHelper::Terminated())
        return TExitCode::Get();
    WriteDebug(QStringLiteral("Main: Begin"));
    RegisterNetworkEnumerators();
    SetProductId(cProductId);
    if (install)
    {
        TWindowsEventLog::InstallRegisterEventLog(QCoreApplication::applicationName());
        // Only for the log: an installation is finished whatever the component answers.
        TBankingOnline::EnsureDDBACFunctional();
        return TExitCode::Get();
    }
    if (uninstall)
    {
        Uninstall();
        return TExitCode::Get();
    }

    WriteDebug(QStringLiteral("Main: BeforeMDAC"));
    if (!TMDACUtils::CheckMDACVersion())
    {
        WriteDebug(QStringLiteral("Main: End"));
        // Without the database nothing can run, with or without a window.
        if (TExitCode::Get() == 0)
            TExitCode::Set(1);
        return TExitCode::Get();
    }
    WriteDebug(QStringLiteral("Main: MDAC Success"));
    if (!MissingDataFile().isEmpty())
    {
        TDialog::Show(QStringLiteral("Mindestens eine für die Auführung von Remitra erforderliche "
                                     "Datei wurde im Installationsverzeichnis nicht gefunden.\n"
                                     "Remitra wurde entweder nicht korrekt installiert oder die "
                                     "Installation wurde beschädigt.\nBitte installieren Sie "
                                     "Remitra erneut, um dieses Problem zu beheben."),
                      dtError, TQuorDialogButtons{dbOk}, drOk);
        FailSilentStart();
        return TExitCode::Get();
    }
    WriteDebug(QStringLiteral("Main: Before Initialize"));
    WriteDebug(QStringLiteral("Main: After Initialize"));
    WriteDebug(QStringLiteral("Main: EnsureDDBACFunctional"));
    if (!TBankingOnline::EnsureDDBACFunctional())
    {
        WriteDebug(QStringLiteral("Main: DDBAC not found! Exit"));
        TSplashScreen::Hide(0);
        TRemitraDialog::ShowDDBACReinstallErrorMessage();
        FailSilentStart();
        return TExitCode::Get();
    }
    TBankingOnline::EnsureDDBACVersion();

    int exitCode = 0;
    {
        TProgramSession session;
        WriteDebug(QStringLiteral("Main: Before Mainform"));
        const bool started = session.Start();
        WriteDebug(QStringLiteral("Main: Run"));
        if (!started)
        {
            // A silent run whose command line was handled has its code; one that never got
            // there (no database) must not look like success.
            if (!session.IsConnected())
                FailSilentStart();
        }
        else if (Silent())
        {
            // A silent start without a command line has nothing to do.
        }
        else if (FindCmdLineSwitch(QStringLiteral("JustSendUI")))
        {
            TSplashScreen::Hide(0);
            if (std::unique_ptr<IMainWindow> window = CreateMainWindow(session))
                window->JustSendSEPAFile();
            session.DisconnectDatabase();
        }
        else if (std::unique_ptr<IMainWindow> window = CreateMainWindow(session))
        {
            window->Show();
            TSplashScreen::Hide(0);
            if (FindCmdLineSwitch(QStringLiteral("RemoveDuplicateMandates")))
                TProgramSession::WarnOnMandateRefDuplicates(window.get());
            if (!session.HandleCommandLine() && !TApplicationHelper::Terminated())
            {
                // Scripted checks of the start (the test suites) need the run ended once the
                // window is up; a user's start never sets this. Leaving the loop directly skips
                // the window's close question, which nobody could answer there.
                if (qEnvironmentVariableIsSet("REMITRA_CLOSE_AFTER_START"))
                    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
                // Exit codes belong to the command line: what the user's own exports and sends
                // in the window set on their roads says nothing about how the program ended.
                const int commandLineCode = TExitCode::Get();
                QApplication::exec();
                TExitCode::Set(commandLineCode);
            }
            window.reset();
            session.DisconnectDatabase();
            TGlobalOptions::GetInstance()->WriteOptionsIfIntended();
        }
        else
        {
            TSplashScreen::Hide(0);
            // Without a window only a command line can do anything.
            session.HandleCommandLine();
            session.DisconnectDatabase();
        }
        exitCode = TExitCode::Get();
    }
    WriteDebug(QStringLiteral("Main: End Run"));
    WriteDebug(QStringLiteral("Main: End"));
    return exitCode;
}
