// The program proper: everything between the launcher and the end of the run.
#include "app/program/ProgramEntry.h"

#include "RemitraBuild.h"

#include "app/actions/TImportWizardLauncher.h"
#include "app/actions/TMainFormActions.h"
#include "app/commands/TCommandExecutor.h"
#include "app/dialogs/TExportWaitDialog.h"
#include "app/history/THistoryForm.h"
#include "app/mainform/TMainForm.h"
#include "app/printing/TMainFormPrinting.h"
#include "app/startup/IMainWindow.h"
#include "app/startup/TProgramApplication.h"
#include "app/startup/TProgramSession.h"
#include "app/startup/TStartup.h"

#include "core/cmdline/TCommandLineParser.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TQuorCommandLineParser.h"
#include "core/files/Files.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/log/TDebug.h"
#include "core/log/TExceptionLogUtils.h"
#include "core/options/IPrinterService.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/paths/TPath.h"
#include "core/rtl/FormatSettings.h"
#include "core/utils/TCertificate.h"
#include "core/utils/TDialog.h"
#include "core/utils/TQuorFileOperation.h"
#include "core/utils/TTranslation.h"
#include "files/banking/TBankingOnline.h"
#include "files/export/IExportClaimWait.h"
#include "files/export/IExportClipboard.h"
#include "files/importwizard/TAccountFrames.h"
#include "files/importwizard/TImportWizardUI.h"
#include "files/importwizard/TWizardControl.h"
#include "files/ui/TExportClipboard.h"
#include "files/ui/banking/TBankingUserInterface.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/rules/IBankingBridge.h"
#include "payments/rules/TBankData.h"
#include "payments/storage/TDatamod.h"
#include "platform/printing/TPrintUtils.h"
#include "shell/dialogs/TShellFileOperationService.h"
#include "system/TSystemServices.h"
#include "system/cmdline/TStandardOptionServices.h"
#include "ui/dialogs/TCrashReportDialog.h"
#include "ui/dialogs/TWidgetDialogService.h"
#include "ui/product/QuorProduct.h"
#include "ui/splash/TSplashScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QProcess>
#include <QTextStream>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
bool HasArgument(int argc, char** argv, const char* pName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], pName) == 0)
            return true;
    return false;
}

// A silent run shows nothing, so it never needs a display; without a display there is nothing to
// show yet either. The offscreen platform lets both finish instead of aborting in the platform
// plug-in. It has to be chosen before the application object exists. A silent run takes the
// minimal platform with fonts: it makes its font database only when a file is printed, where the
// offscreen one has it from the start and reads the system's whole font configuration when it
// goes, at the end of every command, even one that is refused.
void SelectPlatform()
{
    if (SilentMode())
        ::setenv("QT_QPA_PLATFORM", "minimal:enable_fonts", 1);
    else if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
             !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The main window as the start-up knows it; the image assets live as long as the window that
// draws with them.
class TProgramMainWindow final : public IMainWindow
{
public:
    explicit TProgramMainWindow(TProgramSession& pSession)
        : fBookings(pSession.Bookings()), fForm(pSession.Bookings(), fAssets)
    {
        // The import wizard and the command line open the settings through the window, which
        // brings its account and card listeners up to date afterwards.
        TAccountSelectionFrame::SetShowSettingsDialog(
            [this](int pPage) { fForm.ShowSettingsDialog(pPage); });
        TCommandExecutor::OnShowSettings = [this] { fForm.ShowSettingsDialog(-1); };
        TCommandExecutor::OnImportInWindow =
            [this](const std::shared_ptr<IImportSettings>& pSettings) {
                if (!fForm.isVisible())
                    return TCommandExecutor::TWindowImport::NoWindow;
                return fForm.Actions().ImportWithStoredSettings(pSettings)
                           ? TCommandExecutor::TWindowImport::Imported
                           : TCommandExecutor::TWindowImport::NotImported;
            };
    }
    ~TProgramMainWindow() override
    {
        TCommandExecutor::OnImportInWindow = nullptr;
        TCommandExecutor::OnShowSettings = nullptr;
        TAccountSelectionFrame::SetShowSettingsDialog({});
    }
    TProgramMainWindow(const TProgramMainWindow&) = delete;
    TProgramMainWindow& operator=(const TProgramMainWindow&) = delete;

    void Show() override { fForm.show(); }
    bool IsVisible() const override { return fForm.isVisible(); }
    void JustSendSEPAFile() override { fForm.ActionJustSendSEPAFileExecute(); }
    void OpenMandateManager() override
    {
        fForm.FindAction(QStringLiteral("ActionMandateManager"))->trigger();
    }
    void StartMandateCleaner() override
    {
        THistoryForm::ShowFromMainWindow(fBookings, &fForm, true, aeMandateCleaner,
                                         [this](bool pBusy) { fForm.EnableGrid(!pBusy); });
    }

private:
    TDatamodBookings& fBookings;
    TAssetsUI fAssets;
    TMainForm fForm;
};

// The implementations that the libraries below the program leave to it. They need the application
// object (printing, font metrics), so they live inside its lifetime and go in reverse order before
// it does, also when the run ends with an exception.
class TProgramServices
{
public:
    TProgramServices()
    {
        SetBankingBridge(GetBankingOnline());
        // Without a user the banking layer refuses its questions instead of waiting for one.
        if (!SilentMode())
            SetBACUserInterface(std::make_shared<TBankingUserInterface>());
        IPrinterService::SetService(std::make_shared<TPrinterService>());
        IExportClipboard::SetService(std::make_shared<TExportClipboard>());
        // A silent run keeps the line on standard error: it has no window to wait in.
        if (!SilentMode())
            IExportClaimWait::SetService(std::make_shared<TExportWaitDialog>());
        // Silent runs keep it installed too: the dialog service itself never asks it then.
        TWidgetDialogService::Install();
        TQuorFileOperation::SetService(std::make_shared<TShellFileOperationService>());
        SetMainWindowFactory([](TProgramSession& pSession) -> std::unique_ptr<IMainWindow> {
            return std::make_unique<TProgramMainWindow>(pSession);
        });
        TPath::SetTextWidthMeasure([](const QString& pText) {
            return QFontMetrics(QApplication::font()).horizontalAdvance(pText);
        });
        TImportWizardLauncher::Install([](QWidget* pOwner,
                                          const std::shared_ptr<IImportSettings>& pSettings,
                                          TImportWizardStart pStart) {
            TImportWizardUI wizard(pOwner, pSettings);
            switch (pStart)
            {
            case TImportWizardStart::FirstPage:
                break;
            case TImportWizardStart::SourcePage:
                // The type is already chosen, so the file-type page only leads on to its source.
                wizard.Wizard()->Next();
                break;
            case TImportWizardStart::LastPage:
                wizard.PrepareForStoredSettings();
                break;
            }
            // The wizard closes with acceptance only from its last step, after an import that
            // ran to the end.
            return wizard.exec() == QDialog::Accepted;
        });
        // A settings change that needs a restart starts a new instance without arguments.
        TMainForm::OnRestartProgram = [] {
            TApplicationHelper::Terminate();
            QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        };
        // The command line's files get their overview sheets and notes as the window's do.
        TCommandExecutor::OnPrintSEPAOverview = [](const TExportSEPAManager& pManager) {
            TMainFormPrinting printing(TDatamod::GetInstance().Bookings(), nullptr);
            printing.PrintSEPAOverview(pManager);
        };
        TCommandExecutor::OnPrintDTAAccompanyingNote = [](const TExportDTAManager& pManager) {
            TMainFormPrinting printing(TDatamod::GetInstance().Bookings(), nullptr);
            printing.PrintDTAAccompanyingNote(pManager);
        };
    }
    ~TProgramServices()
    {
        TCommandExecutor::OnPrintDTAAccompanyingNote = nullptr;
        TCommandExecutor::OnPrintSEPAOverview = nullptr;
        TMainForm::OnRestartProgram = nullptr;
        TImportWizardLauncher::Install({});
        TPath::SetTextWidthMeasure({});
        TSplashScreen::Hide(0);
        SetMainWindowFactory({});
        TQuorFileOperation::SetService(nullptr);
        TDialog::SetService(nullptr);
        IExportClaimWait::SetService(nullptr);
        IExportClipboard::SetService(nullptr);
        IPrinterService::SetService(nullptr);
        SetBACUserInterface(nullptr);
        SetBankingBridge(nullptr);
        // The bank list may still be loading in the background; that thread must not outlive
        // the application object.
        TBankData::Shutdown();
    }
    TProgramServices(const TProgramServices&) = delete;
    TProgramServices& operator=(const TProgramServices&) = delete;
};

// The program's own part of the run, between the libraries' start and their end. Returns the exit
// code.
int Run()
{
    const TProgramServices services;
    // The standard switches act when the parser is created; the command dialect registers its
    // own and fires the later moments itself.
    TQuorCommandLineParser::GetInstance();
    const int exitCode = TStartup::Run();
    TQuorCommandLineParser::ReleaseInstance();
    return exitCode;
}

// A copy of the program started only to hand a mail to the user's mail program shows nothing and
// ends once the mail program has the mail.
bool IsMailHandOver()
{
    return !TApplicationHelper::ShowMainForm() && !TApplicationHelper::Terminated();
}

int WaitForMailHandOver()
{
    while (!TApplicationHelper::Terminated())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return TExitCode::Get();
}
} // namespace

__attribute__((visibility("default"))) int RemitraProgramMain(int argc, char** argv)
{
    if (HasArgument(argc, argv, "--version"))
    {
        QTextStream(stdout) << "Remitra " << REMITRA_VERSION_TEXT << " (" << REMITRA_BUILD_DATE
                            << ")\n";
        return 0;
    }
    try
    {
        // The title names the product folders and the debug log, so it comes first.
        QCoreApplication::setApplicationName(QStringLiteral("Remitra"));
        QCoreApplication::setOrganizationName(QStringLiteral("QUOR Software"));
        TMessageManager::RouteQtMessages();
        // The libraries' start, in the order their parts depend on each other. The system
        // library's services come first: paths resolve special folders through them.
        TSystemServices::Install();
        TDebug::Initialize();
        // What a former run could not delete goes now, before anything may open it.
        ProcessPendingDeletions();
        InitializeSilentMode();
        TExceptionLogUtils::Initialize();

        SelectPlatform();
        TProgramApplication app(argc, argv);
        // Qt took the user's locale for the C library; its number formatting stays "C", so that
        // libxlsxwriter and every printf-style writer put "1234.56" into files on any desktop.
        std::setlocale(LC_NUMERIC, "C");
        TTranslation::Initialize();
        // The program's HTTPS trusts the certificates installed with /INSTALLCERTIFICATE.
        TCertificate::TrustInstalledCertificates();
        IStandardOptionServices::Install(std::make_shared<TStandardOptionServices>());
        TCommandLineParser::HandleStandardOptions();
        // A silent run has nobody to ask: its reports and messages stay in the files and logs.
        bool goOn = true;
        if (!SilentMode())
        {
            TCrashReportDialog::Install();
            // A crash could only write its report; it is offered now, to be sent or looked at,
            // and its "close application" ends this start. A copy started only to hand over a
            // mail leaves it for the user's next start.
            goOn = IsMailHandOver() || TCrashReportDialog::OfferPendingReport();
        }

        const int exitCode = !goOn ? 0 : IsMailHandOver() ? WaitForMailHandOver() : Run();
        TCrashReportDialog::Uninstall();
        // The exit code is logged before the debug log closes, so the file shows how the run ended.
        const int processStatus = TExitCode::Finish(exitCode);
        TTranslation::Finalize();
        TExceptionLogUtils::Finalize();
        TDebug::Finalize();
        return processStatus;
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("Main: start failed"), e);
        QTextStream(stderr) << TMessageManager::ExceptionMessage(e) << '\n';
        return 1;
    }
}
