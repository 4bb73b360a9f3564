/*
 * Drives the database side of a program run. Start counts the start and may compact the database
 * file, tells the shared data module not to open booking datasets, connects, and then handles the
 * repair switches and, in a silent run, the command line. Connecting builds the session's own
 * bookings module and command executor on the data module's connection. Both must go before the
 * connection closes, which is why DisconnectDatabase and ReleaseDatabase reset them first.
 * Bookings and Executor may only be used between a successful connect and the next disconnect or
 * release.
 */
#include "app/startup/TProgramSession.h"

#include "app/commands/TCommandExecutor.h"
#include "app/commands/TLegacyCommandLine.h"
#include "app/startup/IMainWindow.h"
#include "core/cmdline/TExitCode.h"
#include "core/cmdline/TProcessParameters.h"
#include "core/errors/Exceptions.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TCommonMessageManager.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "files/export/TExportClaim.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TMandateManager.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/THistoryStore.h"
#include "payments/storage/TMDBUtils.h"
#include "payments/storage/TOpenBookingChanges.h"
#include "payments/storage/TStorageAccountStore.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TUpdateDB.h"
#include "payments/storage/TUpdateDBOptions.h"
#include "ui/splash/TSplashScreen.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace
{
// The check is strictly greater than this value, so the 26th start since the last compaction is
// the first one that tries to compact.
constexpr int cCompactAfterStarts = 25;
// Kept after a failed compaction so that the stored counter cannot grow without limit; it stays
// above the threshold, so every later start tries again.
constexpr int cCounterCap = 100;

void WriteDebug(const QString& pText)
{
    TCommonMessageManager::WriteDebug(pText);
}

// Cut-off passed to CorrectDatesBefore: earlier dates are replaced by today's date.
QDate DateLimit()
{
    return QDate(1900, 1, 1);
}
} // namespace

TProgramSession::TProgramSession() = default;

TProgramSession::~TProgramSession()
{
    ReleaseDatabase();
}

// Releases in dependency order: first the executor and the bookings module, which work on the
// connection, then the mandate, storage and current account singletons and the account store, and
// last the data module if one exists. Resetting empty pointers does nothing, so this also runs
// after a start that never connected.
void TProgramSession::ReleaseDatabase()
{
    // The executor was built with a reference to the bookings module, so it has to go before that
    // module.
    fExecutor.reset();
    fBookings.reset();
    TMandateManager::DestroyInstance();
    TStorageDB::DestroyInstance();
    TCurrentAccount::DestroyInstance();
    SetAccountStore(nullptr);
    if (TDatamod::HasInstance())
        TDatamod::DestroyInstance();
    fConnected = false;
}

bool TProgramSession::IsConnected() const
{
    return fConnected;
}

// The assert only catches a call before connecting in debug builds; a release build dereferences
// whatever the pointer holds.
TDatamodBookings& TProgramSession::Bookings()
{
    Q_ASSERT(fBookings);
    return *fBookings;
}

TCommandExecutor& TProgramSession::Executor()
{
    Q_ASSERT(fExecutor);
    return *fExecutor;
}

// Example: a stored counter of 25 becomes 26, which exceeds 25, so compaction runs. On success the
// counter goes back to 0; on failure it stays at 26, and a later failure at 101 stores 100. The
// increment is stored first, so a start still counts when compaction throws.
void TProgramSession::CountStartAndCompact()
{
    const auto options = TGlobalOptions::GetInstance();
    const int counter = options->TimesSinceLastCompact() + 1;
    options->SetTimesSinceLastCompact(counter);
    // Without a configured database folder nothing is compacted, but the start has already been
    // counted.
    if (counter <= cCompactAfterStarts || options->DBPath().isEmpty())
        return;
    bool compacted = false;
    try
    {
        compacted = TMDBUtils::CompactMDBFile(
            TPath::Combine(options->DBPath(), TDatamod::DatabaseFileName()), true);
    }
    catch (const std::exception& e)
    {
        WriteDebug(QStringLiteral("Could not compress database file:") +
                   TCommonMessageManager::FormatException(&e));
    }
    if (compacted)
        options->SetTimesSinceLastCompact(0);
    else if (counter > cCounterCap)
        options->SetTimesSinceLastCompact(cCounterCap);
}

// Only an updater of type TUpdateDB receives the options; any other updater, or none at all, is
// left alone. ConnectToDatabase calls this first, before the data module connects.
void TProgramSession::PassFormerOptionsToUpdater()
{
    const auto updater = std::dynamic_pointer_cast<TUpdateDB>(TDatamod::UpdateDB());
    if (!updater)
        return;
    const auto options = TGlobalOptions::GetInstance();
    TUpdateDBOptions former;
    former.DebitType = options->DebitType();
    former.LastschriftAlsAAuftrag = options->LastschriftAlsAAuftrag();
    former.DebitAsSEPADebit = options->DebitAsSEPADebit();
    former.AutoCorrectSepaExecutionDate = options->AutoCorrectSepaExecutionDate();
    former.SEPAInstituteDeadline = options->SEPAInstituteDeadline();
    former.SEPAExecutionDateOffset = options->SEPAExecutionDateOffset();
    former.ZipPassword = options->ZipPassword();
    former.ZipDTA = options->ZipDTA();
    former.DTAImportIntoCurrentAccount = options->DTAImportIntoCurrentAccount();
    // The enum is passed as its integer value; ConvertImportLayout turns it back into a
    // TBookingKind.
    former.ImportAsTemplateType = int(options->ImportAsTemplateType());
    former.ImportIgnoreErrors = options->ImportIgnoreErrors();
    former.MultiMandate = options->MultiMandate();
    former.UsePurposeAsMandateRef = options->UsePurposeAsMandateRef();
    former.PurposeAsMandateRefLine = options->PurposeAsMandateRefLine();
    former.PurposeAsMandateRefFrom = options->PurposeAsMandateRefFrom();
    former.PurposeAsMandateRefLength = options->PurposeAsMandateRefLength();
    former.DBPath = options->DBPath();
    updater->SetOptions(former);
}

// A false answer from the data module ends the program. A newer-version exception is only logged,
// and the connection check below then decides. On success, abandoned export claims are removed
// first, then the account store, the bookings module and the executor are built on the same
// connection, in that order because the executor takes the bookings module by reference.
bool TProgramSession::ConnectToDatabase()
{
    PassFormerOptionsToUpdater();
    try
    {
        if (!TDatamod::GetInstance().ConnectToDatabase())
        {
            TApplicationHelper::Terminate();
            return false;
        }
    }
    catch (const ENewerDBVersionException& e)
    {
        // The data module closed the newer file again; nothing can be worked on.
        TCommonMessageManager::WriteError(QStringLiteral("TProgramSession.ConnectToDatabase"), e);
    }
    // Covers both the newer-version case and a connect that returned true without leaving a live
    // connection.
    if (!TDatamod::GetInstance().IsConnected())
    {
        WriteDebug(QStringLiteral("MainForm: ADOConnectionAccess not connected "));
        TApplicationHelper::Terminate();
        return false;
    }
    // What an export killed while writing left in the user's folders goes now, not only when
    // the next export writes into the same folder.
    TExportClaim::RemoveAbandoned(TDatamod::GetInstance().Connection());
    SetAccountStore(std::make_shared<TStorageAccountStore>());
    fBookings = std::make_unique<TDatamodBookings>(TDatamod::GetInstance().Connection());
    fExecutor =
        std::make_unique<TCommandExecutor>(TDatamod::GetInstance().Connection(), *fBookings);
    // Each balance line from the executor goes to standard output on its own line.
    fExecutor->OnBalance = [](const QString& pLine) { QTextStream(stdout) << pLine << Qt::endl; };
    fConnected = true;
    return true;
}

// The counter and compaction run before connecting, and the bookings flags are set before
// ConnectToDatabase builds anything. The CorrectExecutionDates switch always ends the run after
// its dialog. True means a window or further work should follow.
bool TProgramSession::Start()
{
    CountStartAndCompact();
    TGlobalOptions::GetInstance()->WriteOptionsIfIntended();
    // A silent start runs the command line here; a window start leaves it to the code that opens
    // the window.
    const bool silent = FindCmdLineSwitch(QStringLiteral("NoGUI"));
    // The window and the commands read the open bookings and the templates through the session's
    // own bookings module (made once connected); the shared data module keeps the accounts and bank
    // codes only, so that a start with a hundred thousand open bookings reads their list once.
    TDatamod::GetInstance().Bookings().SetOpenBookingsWithDatasets(false);
    TDatamod::GetInstance().Bookings().SetOpenTemplatesWithDatasets(false);
    if (!ConnectToDatabase())
        return false;
    if (FindCmdLineSwitch(QStringLiteral("CorrectExecutionDates")))
    {
        const int unread = CorrectExecutionDates();
        QString text = QStringLiteral("Die Korrektur der Daten wurde ausgeführt.");
        // Example: an unread count of 1 gives the singular phrase, while 3 gives "3 Buchungen
        // wurden".
        if (unread > 0)
            text += QStringLiteral("\n\n%1 nicht geändert: Das Ausführungsdatum konnte nicht "
                                   "gelesen werden. Sie bleiben offen und werden erst exportiert, "
                                   "wenn Sie in \"Aktuelle Buchungen\" ein Datum eintragen.")
                        .arg(unread == 1 ? QStringLiteral("1 Buchung wurde")
                                         : QStringLiteral("%1 Buchungen wurden").arg(unread));
        text += QStringLiteral("\n\nBitte starten Sie Remitra ohne den Schalter "
                               "\"CorrectExecutionDates\" erneut.");
        TDialog::Show(text, dtInformation, TQuorDialogButtons{dbOk}, drOk);
        TApplicationHelper::Terminate();
        return false;
    }
    // A terminate request from any earlier step stops the start here, before mandates or the
    // command line are touched.
    if (TApplicationHelper::Terminated())
        return false;
    // A window start warns once the window is there, so that the user can act on the warning.
    if (silent && FindCmdLineSwitch(QStringLiteral("RemoveDuplicateMandates")))
        WarnOnMandateRefDuplicates(nullptr);
    // True from HandleCommandLine means the command line was handled, so the silent run ends here.
    if (silent && HandleCommandLine())
    {
        TApplicationHelper::Terminate();
        return false;
    }
    return true;
}

bool TProgramSession::HandleCommandLine()
{
    // Without an executor there is nothing to run, and the program is not told to end.
    if (!fExecutor)
        return false;
    TLegacyCommandLine commandLine(*fExecutor, TProcessParameters::Get());
    // The callback only hides the splash screen; when it runs is up to TLegacyCommandLine.
    return commandLine.HandleCommandLineLegacy([] { TSplashScreen::Hide(0); });
}

int TProgramSession::CorrectExecutionDates()
{
    // Returns the number of open bookings whose execution date could not be read; Start reports
    // this count in its dialog.
    const int unread = TOpenBookingChanges(TDatamod::GetInstance().Connection())
                           .CorrectDatesBefore(DateLimit(), QDate::currentDate());
    if (TMandateManager::HasInstance())
        TMandateManager::DestroyInstance();
    return unread;
}

// Returns silently when there is no creditor id or no duplicate. A null window or the NOGUI switch
// gives a plain warning. Otherwise a task dialog offers three buttons counted from
// mrFirstCustomButton, with the third, cancel, as the default. Closing the dialog, choosing
// cancel, or the NOGUI option leads to no action.
void TProgramSession::WarnOnMandateRefDuplicates(IMainWindow* pWindow)
{
    const QString creditor = TCurrentAccount::GetInstance()->GetCreditorID();
    if (creditor.isEmpty())
        return;
    if (THistoryStore(TDatamod::GetInstance().Connection()).DuplicateMandates(creditor).isEmpty())
        return;
    const QString text = QStringLiteral("Sie haben mehrere Mandate mit der gleichen "
                                        "Mandatsreferenz. Dies kann zur doppelten Ausführung von "
                                        "Buchungen führen.");
    if (!pWindow || FindCmdLineSwitch(QStringLiteral("NOGUI")))
    {
        TDialog::ShowError(text, dtWarning, TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    const TModalResult answer = TDialog::ShowTaskDialog(
        text, QStringLiteral("Mandatsverwaltung"), QCoreApplication::applicationName(), diWarning,
        {},
        {QStringLiteral("Mandatsverwaltung öffnen"), QStringLiteral("Mandatsbereinigung starten"),
         QStringLiteral("&Cancel")},
        {}, mrFirstCustomButton + 2);
    if (answer == mrClose || TGlobalOptions::GetInstance()->NOGUI())
        return;
    if (answer == mrFirstCustomButton)
        pWindow->OpenMandateManager();
    else if (answer == mrFirstCustomButton + 1)
        pWindow->StartMandateCleaner();
}

// Closing is questioned only when the editor holds a booking with faults; any answer other than No
// lets the window close.
bool TProgramSession::ConfirmClose(bool pEditorEmpty, bool pEditorHasFaults)
{
    if (pEditorEmpty || !pEditorHasFaults)
        return true;
    return TDialog::Show(QStringLiteral("Die aktuelle Buchung enthält Fehler. Möchten Sie Remitra "
                                        "wirklich beenden?"),
                         dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drNo) != drNo;
}

// Returns early when there is no data module or no open connection, so a second call does nothing.
// The backup is written after the connection closes; a missing required file during the backup is
// logged and not passed on.
void TProgramSession::DisconnectDatabase()
{
    if (!TDatamod::HasInstance() || !TDatamod::GetInstance().IsConnected())
        return;
    // The statements held by the storage layer and the datasets go before the connection.
    fExecutor.reset();
    fBookings.reset();
    TStorageDB::DestroyInstance();
    TDatamod::GetInstance().CloseConnection();
    fConnected = false;
    try
    {
        TDatamod::GetInstance().CreateBackup();
    }
    catch (const EQUORRequiredFileNotFoundException& e)
    {
        TCommonMessageManager::WriteError(e.Message());
    }
}
