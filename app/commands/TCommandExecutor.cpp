#include "app/commands/TCommandExecutor.h"

#include "app/commands/ECommandException.h"
#include "app/commands/TCommandLineFacts.h"
#include "app/commands/TOverwriteQuestion.h"
#include "app/commands/TPurposeLinesWarning.h"
#include "core/cmdline/TExitCode.h"
#include "core/errors/Exceptions.h"
#include "core/files/Directory.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"
#include "core/options/TQUORCommonGlobalOptions.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "files/banking/TJustSend.h"
#include "files/banking/TSendDTAOnline.h"
#include "files/banking/TSendSEPAOnline.h"
#include "files/export/EExportException.h"
#include "files/export/TDTAExportRun.h"
#include "files/export/TExportClaim.h"
#include "files/export/TExportDTAManager.h"
#include "files/export/TExportSEPAManager.h"
#include "files/export/TLentClaim.h"
#include "files/import/TImportLib.h"
#include "files/import/TImportSettings.h"
#include "files/import/TImportStarter.h"
#include "files/sepa/ESEPAException.h"
#include "files/ui/TConsoleErrorList.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDebitType.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/rules/TBankData.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TStorageDB.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>
#include <utility>

namespace
{
QString Category()
{
    return QStringLiteral("Command-Exec");
}

void ShowError(const QString& pMessage)
{
    TDialog::ShowError(pMessage, dtError, TQuorDialogButtons{dbClose}, drClose);
}

// Drops the cached current account when a road ends, however it ends, so that what the road
// changed in the account is read again.
struct TDropCurrentAccount
{
    TDropCurrentAccount() = default;
    TDropCurrentAccount(const TDropCurrentAccount&) = delete;
    TDropCurrentAccount& operator=(const TDropCurrentAccount&) = delete;
    ~TDropCurrentAccount() { TCurrentAccount::DestroyInstance(); }
};

// Runs one step of an export. A failure is shown and becomes the exit code: the message's own
// for what the user can fix, else 1. False after a failure.
bool ExportStepSucceeds(const std::function<void()>& pStep)
{
    const auto fail = [](const QString& pMessage, int pExitCode) {
        ShowError(pMessage);
        TExitCode::Set(pExitCode);
        return false;
    };
    try
    {
        pStep();
        return true;
    }
    catch (const EExportCancelledException&)
    {
        // The user ended the wait for another export: told nothing more, and not done.
        TExitCode::Set(1);
        return false;
    }
    catch (const EExportPredictableException& e)
    {
        // A failure with a code of its own (a refused target, 501) keeps it.
        const int code = TExportSEPAManager::ExitCodeOfMessage(e.Message());
        return fail(e.Message(), code == 1 && TExitCode::Get() != 0 ? TExitCode::Get() : code);
    }
    catch (const EExportException& e)
    {
        return fail(e.Message(), 1);
    }
    catch (const ESEPADDBACNotFunctionalException& e)
    {
        return fail(e.Message(), 1);
    }
}

QString TargetFolderError(const QString& pPath)
{
    return QStringLiteral("Das Zielverzeichnis \"%1\" konnte nicht erstellt werden. Der Dateipfad "
                          "oder der Dateiname enthält möglicherweise unerlaubte "
                          "Zeichen(*,\",/,\\,:,?,<,>) oder ist leer.")
        .arg(pPath);
}

// The file names a new account starts with, for an account that has none stored.
QString DefaultFileName(bool pDTA)
{
    return pDTA ? QStringLiteral("DTAUS0.txt") : QStringLiteral("sepa.xml");
}

void RequireComplete(const IBaseCommand& pCommand)
{
    if (!pCommand.IsComplete())
        throw EParameterMissingForCommand(pCommand.GetCommandName());
}

// The three names of split debit files for a path ending in ".xml".
QStringList SplitFileNames(const QString& pPath)
{
    QString stem = pPath;
    if (stem.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        stem.chop(4);
    return {stem + QStringLiteral(" (Einzel).xml"), stem + QStringLiteral(" (Erst).xml"),
            stem + QStringLiteral(" (Folge).xml")};
}

// The export dialog warns before it writes open bookings whose purpose the file would cut; a
// write from the command line says the same.
void WarnAboutPurposeLines(const QSqlDatabase& pConnection, const QString& pAccount, bool pDebit,
                           TPurposeLinesWarning::TRoad pRoad)
{
    if (TAccountBookings(pConnection, pAccount)
            .OpenWithPurposeBeyondCount(pDebit, TPurposeLinesWarning::Lines(pRoad)) > 0)
        TPurposeLinesWarning::Show(pRoad);
}

// The own account as the open bookings name their recipient: IBAN and BIC, or account number and
// bank code for an account that works with those.
std::pair<QString, QString> OwnAccountIdentifiers(const ISettingsAccountData& pAccount)
{
    const bool sepa = pAccount.GetConvertToIBAN();
    return {sepa ? pAccount.GetIBAN() : pAccount.GetKTO(),
            sepa ? pAccount.GetBIC() : pAccount.GetBLZ()};
}

void ShowOwnAccountWarning(int pCount)
{
    if (pCount <= 0)
        return;
    TDialog::ShowDoNotAskAgainDialog(
        QStringLiteral("Es wurde mindestens eine Buchung gefunden, in der Sie Ihre eigene IBAN "
                       "eingetragen haben. D.h. Sie würden eine Überweisung auf Ihr eigenes "
                       "Konto überweisen bzw. eine Lastschrift von Ihrem eigenen Konto "
                       "einziehen.\r\n\r\nBrechen Sie den Export ggf. ab und kontrollieren Sie "
                       "die Buchungen."),
        QStringLiteral("%1 Buchung(en) mit eigener Bankverbindung").arg(pCount), diInformation,
        TQuorDialogButtons{dbOk}, drOk, QStringLiteral("WarnOnOwnIBANInOpenBookings"));
}

// The warning about the own account only informs: a failure to give it does not stop a write.
void WriteOwnAccountCheckFailure(const std::exception& pError)
{
    TCommonMessageManager::WriteDebug(
        QStringLiteral("Something went wrong in CheckIfOwnAccountIsUsedInBookings: "), pError);
}

// The two warnings before a SEPA file is written, the own account first, from one reading of the
// open bookings: each count alone walks every open booking of the account.
void WarnBeforeSEPAWrite(const QSqlDatabase& pConnection, const ISettingsAccountData& pAccount,
                         bool pDebit)
{
    std::optional<TAccountBookings::TWriteWarningCounts> counts;
    try
    {
        const auto [number, bank] = OwnAccountIdentifiers(pAccount);
        counts = TAccountBookings(pConnection, pAccount.GetAccountName())
                     .WriteWarningCounts(number, bank, pDebit,
                                         TPurposeLinesWarning::Lines(TPurposeLinesWarning::prSEPA));
        ShowOwnAccountWarning(counts->ToOwnAccount);
    }
    catch (const std::exception& e)
    {
        WriteOwnAccountCheckFailure(e);
    }
    // Counted alone when the reading failed: a failure of that count stops the write.
    if (!counts)
        WarnAboutPurposeLines(pConnection, pAccount.GetAccountName(), pDebit,
                              TPurposeLinesWarning::prSEPA);
    else if (counts->PurposeBeyond > 0)
        TPurposeLinesWarning::Show(TPurposeLinesWarning::prSEPA);
}

// The overwrite question for files already in the target folder; false when the user says No.
// Where nobody can answer (a silent run), it is not asked: see ReplaceableTargets.
bool ConfirmOverwrite(const QString& pNames, const QString& pFolder)
{
    return TOverwriteQuestion::Ask(TOverwriteQuestion::Text(pNames, pFolder));
}
// The files at pTargets the run may replace, as they are now. A silent run asks nobody, and a
// default answer is no consent to lose another run's payments: it replaces nothing, and a new
// file goes beside an existing one under a free name, which the run then reports.
QHash<QString, TExportClaim::TSeenFile> ReplaceableTargets(const QStringList& pTargets)
{
    return SilentMode() ? QHash<QString, TExportClaim::TSeenFile>()
                        : TExportClaim::Seen(pTargets);
}
} // namespace

TCommandExecutor::TCommandExecutor(const QSqlDatabase& pConnection, TDatamodBookings& pBookings)
    : fConnection(pConnection), fBookings(pBookings)
{}

void TCommandExecutor::Connect(IHandlerCommandLine& pHandler)
{
    pHandler.SetAccountEvent([this](const IAccountCommandPtr& pCommand) { Account(pCommand); });
    pHandler.SetBalanceEvent([this](const IBalanceCommandPtr& pCommand) { Balance(pCommand); });
    pHandler.SetClearHistoryEvent(
        [this](const IClearHistoryCommandPtr& pCommand) { ClearHistory(pCommand); });
    pHandler.SetClearOpenEvent(
        [this](const IClearOpenCommandPtr& pCommand) { ClearOpen(pCommand); });
    pHandler.SetImportEvent([this](const IImportCommandPtr& pCommand) { Import(pCommand); });
    pHandler.SetJustSendEvent([this](const IJustSendCommandPtr& pCommand) { JustSend(pCommand); });
    pHandler.SetSendEvent([this](const ISendCommandPtr& pCommand) { Send(pCommand); });
    pHandler.SetSettingsEvent([this](const ISettingsCommandPtr& pCommand) { Settings(pCommand); });
    pHandler.SetWriteEvent([this](const IWriteCommandPtr& pCommand) { Write(pCommand); });
}

std::shared_ptr<ISettingsAccountData> TCommandExecutor::CurrentAccount() const
{
    return TCurrentAccount::GetInstance();
}

QString TCommandExecutor::CurrentAccountName() const
{
    return CurrentAccount()->GetAccountName();
}

bool TCommandExecutor::AccountExists(const QString& pName) const
{
    return TCommandLineFacts::FromDatabase().AccountExists(pName);
}

bool TCommandExecutor::SwitchAccount(const QString& pName)
{
    for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
    {
        if (account->GetAccountName().compare(pName, Qt::CaseInsensitive) != 0)
            continue;
        TGlobalOptions::GetInstance()->SetKontoAktuell(account->GetAccountName());
        TCurrentAccount::DestroyInstance();
        const bool open = fBookings.BetterADODataSetBuchungen().Active();
        fBookings.SetCommandTexts();
        if (open)
            fBookings.DoBuchungsRequery();
        return true;
    }
    return false;
}

void TCommandExecutor::UpdateCurrentAccountColumn(const QString& pColumn, const QVariant& pValue)
{
    TRecordSet& accounts = fBookings.BetterADODataSetEinst();
    const bool wasOpen = accounts.Active();
    if (!wasOpen)
        accounts.Open();
    if (accounts.Locate(QStringLiteral("Konto"), CurrentAccountName()))
    {
        accounts.Edit();
        accounts.SetValue(pColumn, pValue);
        accounts.Post();
    }
    if (!wasOpen)
        accounts.Close();
    TCurrentAccount::DestroyInstance();
}

int TCommandExecutor::OpenBookingCount(bool pOnlyOfType, TBookingType pType) const
{
    const TAccountBookings bookings(fConnection, CurrentAccountName());
    return pOnlyOfType ? bookings.OpenCount(pType == btDebit) : bookings.OpenCount();
}

void TCommandExecutor::Account(const IAccountCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    const QString former = CurrentAccountName();
    SwitchAccount(pCommand->GetName());
    const QString now = CurrentAccountName();
    if (now.compare(pCommand->GetName(), Qt::CaseInsensitive) == 0)
        return;
    if (now.compare(former, Qt::CaseInsensitive) != 0)
        SwitchAccount(former);
    throw EAccountNotFound(pCommand->GetName());
}

void TCommandExecutor::Balance(const IBalanceCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    const auto account = CurrentAccount();
    if (!account->GetIsHBCI())
        throw EOnlineBankingNotEnabled();
    const auto banking = GetBankingOnline();
    const auto contact = account->GetHBCIContact();
    if (!banking->EnsureContactSynchronized(contact, true))
    {
        TExitCode::Set(802);
        return;
    }
    if (!contact)
    {
        ShowError(QStringLiteral("Es konnte für die angegebene Kontonummer kein Konto oder "
                                 "Girokonto gefunden werden. \r\nBitte überprüfen Sie die "
                                 "Angaben."));
        TExitCode::Set(801);
        return;
    }
    QString result;
    const bool success =
        banking->GetAccountBalance(contact, account->GetHBCIAccount(), result, QString());
    if (result.compare(TBankingOnline::DialogAbortedText(), Qt::CaseInsensitive) == 0)
        return;
    const QString number = account->GetKTO();
    if (!success)
    {
        ShowError(QStringLiteral("Fehler beim Abrufen des Saldos für Konto %1:\r\n\r\n%2")
                      .arg(number, result));
        TExitCode::Set(801);
        return;
    }
    TDialog::Show(QStringLiteral("Saldo für Konto %1").arg(number), result, dtInformation,
                  TQuorDialogButtons{dbOk}, drOk);
    // A command line asks for the balance to read it: it goes to standard output as well.
    if (OnBalance)
        OnBalance(QStringLiteral("Saldo für Konto %1: %2").arg(number, result));
}

void TCommandExecutor::ClearHistory(const IClearHistoryCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    fBookings.ClearHistory();
}

void TCommandExecutor::ClearOpen(const IClearOpenCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    fBookings.ClearOpen();
}

void TCommandExecutor::Import(const IImportCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    if (pCommand->GetFileCategory() != fcDB && !FileExists(pCommand->GetSource()))
        throw EImportFileNotFound(pCommand->GetSource());
    const auto settings = ImportSettingsFor(*pCommand);
    if (ImportInWindow(settings) != TWindowImport::NoWindow)
        return;
    RunImport(settings);
}

TCommandExecutor::TWindowImport
TCommandExecutor::ImportInWindow(const std::shared_ptr<IImportSettings>& pSettings)
{
    return OnImportInWindow ? OnImportInWindow(pSettings) : TWindowImport::NoWindow;
}

bool TCommandExecutor::RunImport(const std::shared_ptr<IImportSettings>& pSettings)
{
    TImportStarter starter(pSettings, {}, {}, {}, [](const TImportErrors& pErrors) {
        TConsoleErrorList::Write(pErrors, QStringLiteral("Buchung %1"));
    });
    starter.SetListFaultsOnly(true);
    if (starter.StartImport())
        return true;
    if (TExitCode::Get() == 0)
        TExitCode::Set(1);
    return false;
}

std::shared_ptr<IImportSettings> TCommandExecutor::StoredImportSettings(const QString& pSource)
{
    const QString stored =
        TStorageDB::GetInstance()->GetImportSettingsForFilePathOrDBConnection(pSource);
    if (stored.isEmpty())
        return {};
    std::shared_ptr<IImportSettings> settings = TImportLib::GetImportSettingsForXMLString(stored);
    settings->SetSelectedAccount(CurrentAccountName());
    return settings;
}

std::shared_ptr<IImportSettings> TCommandExecutor::ImportSettingsFor(const IImportCommand& pCommand)
{
    const QString source = pCommand.GetSource();
    if (pCommand.GetFileCategory() == fcImportSettings)
        // A settings file is the whole job; the command's values do not apply to it.
        return TImportLib::GetImportSettingsForFile(source);

    std::shared_ptr<IImportSettings> settings = StoredImportSettings(source);
    if (!settings)
    {
        settings = std::make_shared<TImportSettings>();
        settings->SetFileType(FileTypeOf(pCommand.GetFileCategory()));
        if (settings->GetFileType() == ftDBConnection)
            settings->SetDBConnection(source);
        else
            settings->SetFilePath(source);
    }

    const TUsedImportSwitches used = pCommand.GetUsedImportSwitches();
    if (settings->GetFileType() < ftDTA)
    {
        if (used.Contains(uisBookingType))
            settings->SetBookingType(pCommand.GetBookingType());
        if (used.Contains(uisTable) && !pCommand.GetTable().trimmed().isEmpty())
            settings->SetTableName(pCommand.GetTable());
    }
    else if (used.Contains(uisSeparateAccounts))
    {
        settings->SetUseAccountFromFile(pCommand.GetSeparateAccounts());
    }
    if (used.Contains(uisMandateType))
        settings->SetMandateMulti(pCommand.GetMandateType() == mtMulti);
    return settings;
}

TFileType TCommandExecutor::FileTypeOf(TCommandFileCategory pCategory)
{
    switch (pCategory)
    {
    case fcDB:
        return ftDBConnection;
    case fcDTA:
        return ftDTA;
    case fcSEPA:
        return ftSEPA;
    case fcFile:
    case fcImportSettings:
        break;
    }
    return ftFile;
}

void TCommandExecutor::JustSend(const IJustSendCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    if (!FileExists(pCommand->GetFilePath()))
        throw EImportFileNotFound(pCommand->GetFilePath());
    const auto account = CurrentAccount();
    if (!account->GetIsHBCI() || !account->GetHBCIContact() || !account->GetHBCIAccount())
        throw EOnlineBankingNotEnabled();
    if (!TJustSend::Execute(account->GetHBCIContact(), account->GetHBCIAccount(),
                            pCommand->GetFilePath()))
        throw ECommandException(QStringLiteral("Unknown error while just-sending."));
}

void TCommandExecutor::Send(const ISendCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    if (!DebitsEnabled(pCommand->GetBookingType()))
        return;
    switch (pCommand->GetFileCategory())
    {
    case fcSEPA:
        SendSEPAOnline(pCommand->GetBookingType() == btDebit, pCommand->GetTransactionLog());
        return;
    case fcDTA:
        SendDTAOnline(pCommand->GetBookingType() == btDebit, false);
        return;
    case fcFile:
    case fcDB:
    case fcImportSettings:
        break;
    }
    throw EInvalidArgumentValue(QStringLiteral("Unsupported send file category."));
}

void TCommandExecutor::SendDTAOnline(bool pDebits, bool pDeleteHistory, const QString& pPassphrase)
{
    const TDropCurrentAccount dropAccount;
    TSendDTAOnline road(fConnection, fBookings, CurrentAccount());
    road.Run(pDebits, pDeleteHistory, pPassphrase);
}

void TCommandExecutor::SendSEPAOnline(bool pDebits, bool pWriteLogFile)
{
    const TDropCurrentAccount dropAccount;

    CheckIfOwnAccountIsUsedInBookings(fConnection, *CurrentAccount());
    if (!ValidateAccountForExport(pDebits))
    {
        TExitCode::Set(IsSEPADebitType(CurrentAccount()->GetDebitType()) ? 1 : 303);
        return;
    }
    if (!CurrentAccount()->GetIsHBCI())
    {
        ShowError(TSendSEPAOnline::NotSetUpText());
        TExitCode::Set(802);
        return;
    }
    if (!ConvertSalaryTransfers())
    {
        TExitCode::Set(1);
        return;
    }
    TSendSEPAOnline road(fConnection, fBookings, CurrentAccount());
    road.OnPrintOverview = OnPrintSEPAOverview;
    road.Run(pDebits, pWriteLogFile);
}

void TCommandExecutor::Settings(const ISettingsCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    if (!OnShowSettings)
        throw ECommandException(QStringLiteral("The settings dialog needs the program window."));
    OnShowSettings();
}

bool TCommandExecutor::DebitsEnabled(TBookingType pType) const
{
    if (pType != btDebit)
        return true;
    const auto account = CurrentAccount();
    const auto debitType = static_cast<qint8>(account->GetDebitType());
    const bool enabled =
        account->GetConvertToIBAN() ? debitType >= 2 : (debitType == 0 || debitType == 1);
    if (enabled)
        return true;
    ShowError(QStringLiteral("Lastschriften sind deaktiviert. \nBitte aktivieren Sie Lastschriften "
                             "in den Einstellungen und führen Sie den Vorgang erneut aus."));
    TExitCode::Set(303);
    return false;
}

QString TCommandExecutor::WriteableFolderOf(const QString& pPath)
{
    QString folder;
    try
    {
        folder = TPath::ExtractFilePath(pPath);
    }
    catch (const EInvalidArgumentValue&)
    {
        // A folder without a file name: nothing can be written there.
    }
    // The message names what is wrong: a missing right, a full disk, a folder that is a file.
    const QString problem =
        folder.isEmpty() ? TargetFolderError(pPath) : TExportClaim::FolderProblem(folder);
    if (problem.isEmpty() && IsPathWriteable(folder))
        return folder;
    ShowError(problem.isEmpty() ? TargetFolderError(pPath) : problem);
    TExitCode::Set(501);
    return {};
}

QString TCommandExecutor::AccountFileName(bool pDTA) const
{
    const auto account = CurrentAccount();
    const QString name = pDTA ? account->GetExportFileNameDTA() : account->GetExportFileName();
    return name.trimmed().isEmpty() ? DefaultFileName(pDTA) : name;
}

QString TCommandExecutor::AccountTarget(bool pDTA) const
{
    return TPath::Combine(CurrentAccount()->GetExportPath(), AccountFileName(pDTA));
}

QString TCommandExecutor::FileInFolder(const QString& pPath, bool pDTA) const
{
    if (!pPath.endsWith(u'/') && !DirectoryExists(pPath))
        return pPath;
    return TPath::Combine(pPath, AccountFileName(pDTA));
}

QString TCommandExecutor::DestinationForAccount(const QString& pDestination,
                                                const QString& pAccountName)
{
    const QString extension = TPath::ExtractFileExtension(pDestination, 10);
    const QString stem = pDestination.left(pDestination.size() - extension.size());
    return stem + u'_' + TPath::GetValidFileName(pAccountName) + extension;
}

void TCommandExecutor::WriteOneAccount(const IWriteCommandPtr& pCommand)
{
    if (!DebitsEnabled(pCommand->GetBookingType()))
        return;
    switch (pCommand->GetFileCategory())
    {
    case fcDTA:
        RewriteDTAFile(false, FileInFolder(pCommand->GetDestination(), true),
                       pCommand->GetBookingType(), false);
        return;
    case fcSEPA:
        ShowWriteSEPA(false, FileInFolder(pCommand->GetDestination(), false),
                      pCommand->GetBookingType(), false, pCommand->GetPmtInfId(),
                      pCommand->GetTransactionLog());
        return;
    case fcFile:
    case fcDB:
    case fcImportSettings:
        break;
    }
    throw EInvalidArgumentValue(QStringLiteral("Unsupported send file category."));
}

void TCommandExecutor::Write(const IWriteCommandPtr& pCommand)
{
    RequireComplete(*pCommand);
    if (!pCommand->GetAllAccounts())
    {
        WriteOneAccount(pCommand);
        return;
    }
    const QString destination = pCommand->GetDestination();
    const bool debit = pCommand->GetBookingType() == btDebit;
    for (const auto& account : TStorageDB::GetInstance()->SelectAccounts())
    {
        if (debit)
        {
            if (account->GetConvertToIBAN() && pCommand->GetFileCategory() == fcDTA)
                continue;
            if (!account->GetConvertToIBAN() && pCommand->GetFileCategory() == fcSEPA)
                continue;
            if (account->GetDebitType() == cNoDebitType)
                continue;
        }
        SwitchAccount(account->GetAccountName());
        if (OpenBookingCount() == 0)
            continue;
        // A folder takes each account's own file name, which the account's name then sets apart.
        pCommand->SetDestination(
            DestinationForAccount(FileInFolder(destination, pCommand->GetFileCategory() == fcDTA),
                                  account->GetAccountName()));
        try
        {
            WriteOneAccount(pCommand);
        }
        catch (...)
        {
            pCommand->SetDestination(destination);
            throw;
        }
        pCommand->SetDestination(destination);
        // A failed account ends the run like a failed command, so no later file hides it.
        if (TExitCode::Get() != 0)
            return;
    }
}

bool TCommandExecutor::IsPathWriteable(const QString& pFolder)
{
    if (pFolder.isEmpty())
        return false;
    // Created and kept: the export writes into it next.
    if (!DirectoryExists(pFolder) && !ForceDirectories(pFolder))
        return false;
    // The probe goes where the export writes: a network folder below its share's mount point.
    QTemporaryFile probe(QDir(ApiPath(pFolder)).filePath(QStringLiteral("DAXXXXXX")));
    return probe.open();
}

bool TCommandExecutor::ValidateAccountForExport(bool pDebits) const
{
    const auto account = CurrentAccount();
    const bool valid = !account->GetHasErrors();
    const bool debitsOk = !pDebits || IsSEPADebitType(account->GetDebitType());
    if (valid && debitsOk)
        return true;
    const QString invalid = QStringLiteral(
        "Das aktuell ausgewählte Konto enthält ungültige oder fehlende Angaben. Wie möchten Sie "
        "verfahren?");
    const QString text =
        valid ? QStringLiteral("Es sind keine SEPA-Lastschriften durchführbar. ") + invalid
              : invalid;
    TDialog::ShowTaskDialog(text, QStringLiteral("Ungültige oder fehlende Angaben."),
                            QStringLiteral("Remitra"), diWarning, TQuorDialogButtons{},
                            {QStringLiteral("Einstellungen öffnen"), QStringLiteral("&Cancel")}, {},
                            101);
    return false;
}

bool TCommandExecutor::ConvertSalaryTransfers()
{
    return ConvertSalaryTransfers(fConnection, *CurrentAccount());
}

bool TCommandExecutor::ConvertSalaryTransfers(const QSqlDatabase& pConnection,
                                              const ISettingsAccountData& pAccount)
{
    const int version = pAccount.GetPAINVersion();
    if (version >= 1 && version <= 3)
        return true;
    TAccountBookings bookings(pConnection, pAccount.GetAccountName());
    if (bookings.OpenSalaryCount() == 0)
        return true;
    const TQuorDialogResult answer = TDialog::ShowDoNotAskAgainDialog(
        QStringLiteral("Einige Buchungen sind Gehalts-Überweisungen oder Überweisungen für "
                       "vermögenswirksame Leistungen. Solche können nach dem im Konto "
                       "eingestellten SEPA-Standard 2.3 nicht durchgeführt werden und werden "
                       "automatisch in normale Überweisungen umgewandelt."),
        diWarning, TQuorDialogButtons{dbOk, dbCancel}, drOk, QStringLiteral("SALACBFFSEPA23"));
    if (answer == drCancel)
        return false;
    try
    {
        bookings.ConvertSalaryToTransfers();
    }
    catch (const std::exception& e)
    {
        TCommonMessageManager::WriteError(QStringLiteral("TCommandExecutor.ConvertSalaryTransfers"),
                                          e);
        ShowError(
            QStringLiteral("Konvertierung konnte nicht durchgeführt werden. Vorgang abgebrochen."));
        return false;
    }
    return true;
}

void TCommandExecutor::CheckIfOwnAccountIsUsedInBookings(const QSqlDatabase& pConnection,
                                                         const ISettingsAccountData& pAccount)
{
    try
    {
        const auto [number, bank] = OwnAccountIdentifiers(pAccount);
        ShowOwnAccountWarning(TAccountBookings(pConnection, pAccount.GetAccountName())
                                  .OpenToOwnAccountCount(number, bank));
    }
    catch (const std::exception& e)
    {
        WriteOwnAccountCheckFailure(e);
    }
}

std::function<void(const TExportSEPAManager&)> TCommandExecutor::OnPrintSEPAOverview;
std::function<void(const TExportDTAManager&)> TCommandExecutor::OnPrintDTAAccompanyingNote;
std::function<void()> TCommandExecutor::OnShowSettings;
std::function<TCommandExecutor::TWindowImport(const std::shared_ptr<IImportSettings>&)>
    TCommandExecutor::OnImportInWindow;

void TCommandExecutor::ShowWriteSEPA(bool pDeleteHistory, const QString& pPath,
                                     TBookingType pBookingType, bool pInitialWrite,
                                     const QString& pPmtInfId, bool pWriteLogFile)
{
    const TDropCurrentAccount dropAccount;

    // A road that stops without writing must not end as a success.
    if (!ConvertSalaryTransfers())
    {
        TExitCode::Set(1);
        return;
    }
    if (pInitialWrite && !ValidateAccountForExport(false))
    {
        TExitCode::Set(1);
        return;
    }
    const auto account = CurrentAccount();
    const bool debit = pBookingType == btDebit;
    // Asking for the directory starts loading the bank list, which the file's bookings need: it
    // loads while the open bookings are counted instead of after.
    TBankData::GetInstance();
    WarnBeforeSEPAWrite(fConnection, *account, debit);
    if (debit && !ValidateAccountForExport(true))
    {
        TExitCode::Set(302);
        return;
    }
    // Messages name the path as the user wrote it. A network path "//server/share/..." is written
    // below the mount point of its share: the writers, the archive and the claim open files with
    // plain file calls, which read "//server" as "/server" on the local disk.
    const QString chosen = pPath.isEmpty() ? AccountTarget(false) : FileInFolder(pPath, false);
    const QString folder = WriteableFolderOf(chosen);
    if (folder.isEmpty())
        return;
    const QString path = ApiPath(chosen);

    const auto options = TGlobalOptions::GetInstance();
    const bool split = debit && options->SplitDebitFiles();
    const QStringList targets = split ? SplitFileNames(path) : QStringList{path};
    // A device, pipe or link in the target's place is refused before anything is asked.
    if (!ExportStepSucceeds([&] {
            for (const QString& target : targets)
                TExportClaim::CheckTarget(target);
        }))
        return;
    QStringList existing;
    for (const QString& target : targets)
        if (FileExists(target))
            existing << TPath::ExtractFileName(target);
    // What the question is about: only these very files may be replaced.
    const QHash<QString, TExportClaim::TSeenFile> seen = ReplaceableTargets(targets);
    if (!existing.isEmpty() && !SilentMode())
    {
        const QString names = split ? TPath::ExtractFileName(targets.at(0)) + "\", \"" +
                                          TPath::ExtractFileName(targets.at(1)) + "\" oder \"" +
                                          TPath::ExtractFileName(targets.at(2))
                                    : existing.first();
        if (!ConfirmOverwrite(names, folder))
        {
            TExitCode::Set(1);
            return;
        }
    }

    QElapsedTimer timer;
    timer.start();
    // Debits are split by their mandate's use, so each row carries its stored mandate's facts.
    // Only walked: the rows are read as the export reaches them, not held all at once.
    const bool log = pWriteLogFile || options->WriteExcelLog();
    TRecordSet bookings(fConnection);
    bookings.SetForwardOnly(true);
    TExportSEPAManager::SelectOpenBookings(bookings, account->GetAccountName(), debit, !log);
    TExportSEPAManager manager(account);
    manager.SetDatamod(&fBookings);
    manager.SetADODataset(&bookings);
    manager.SetAsDebit(debit);
    manager.SetBatchBooking(account->GetBatchBooking());
    manager.SetPath(path);
    manager.SetReplaceable(seen);
    manager.SetPmtInfId(pPmtInfId);
    manager.SetUseTempFileNames(!split);
    manager.SetMarkAsProcessed(true);
    manager.SetDeleteHistory(pDeleteHistory);
    manager.SetWriteLogFile(log);
    // The date fitting the bookings is found while they are written, not in a walk of its own.
    manager.SetExecutionDateFromBookings(true);
    // The claim comes before the selection: no other export reads these bookings as open
    // until this one has marked them.
    const bool exported = ExportStepSucceeds([&] {
        const TLentClaim claim(fConnection, manager);
        bookings.Open();
        manager.SaveFiles();
    });
    TConsoleErrorList::Write(manager.InvalidFaults(), QStringLiteral("Buchung ID %1"));
    if (!exported)
        return;
    TCommonMessageManager::WriteDebug(
        QStringLiteral("TCommandExecutor.ShowWriteSEPA: written and marked in %1 ms")
            .arg(timer.elapsed()),
        Category());
    if (!manager.InvalidIDList().isEmpty() && TExitCode::Get() == 0)
        TExitCode::Set(402);
    for (int sheet = 0; OnPrintSEPAOverview && sheet < options->AnzSepaZettel(); ++sheet)
        OnPrintSEPAOverview(manager);
}

void TCommandExecutor::RewriteDTAFile(bool pDeleteHistory, const QString& pPath,
                                      TBookingType pBookingType, bool pInitialWrite,
                                      TRecordSet* pBookings)
{
    const TDropCurrentAccount dropAccount;

    CheckIfOwnAccountIsUsedInBookings(fConnection, *CurrentAccount());
    const auto account = CurrentAccount();
    // As for a SEPA file: messages name the path as written, the file goes below the mount point.
    const QString chosen = pPath.isEmpty() ? AccountTarget(true) : FileInFolder(pPath, true);
    const QString folder = WriteableFolderOf(chosen);
    if (folder.isEmpty())
        return;
    const QString path = ApiPath(chosen);
    if (!ExportStepSucceeds([&] { TExportClaim::CheckTarget(path); }))
        return;
    const bool debit = pBookingType == btDebit;
    // A batch from the history is not what the warning is about.
    if (!pBookings)
        WarnAboutPurposeLines(fConnection, account->GetAccountName(), debit,
                              TPurposeLinesWarning::prDTA);
    // A road that stops without writing must not end as a success.
    if ((pInitialWrite || debit) && !ValidateAccountForExport(false))
    {
        TExitCode::Set(1);
        return;
    }
    // What the question is about: only this very file may be replaced.
    const QHash<QString, TExportClaim::TSeenFile> seen = ReplaceableTargets({path});
    if (FileExists(path) && !SilentMode() &&
        !ConfirmOverwrite(TPath::ExtractFileName(path), folder))
    {
        TExitCode::Set(1);
        return;
    }

    // Only walked: the rows are read as the export reaches them, not held all at once.
    TDTAExportRun run(fConnection, fBookings, account, debit, path,
                      QStringLiteral("DTA-Datei erstellen..."), pBookings, true);
    TExportDTAManager& manager = run.Manager();
    manager.SetReplaceable(seen);
    manager.SetDeleteHistory(pDeleteHistory);
    manager.SetExecutionType(teDTAFile);
    manager.SetMarkAsProcessed(true);
    // A batch from the history is written again on purpose: its bookings are executed already.
    manager.SetRewritesExecuted(pBookings != nullptr);
    manager.SetCustomAccompanyingNote(true);
    bool saved = false;
    if (!ExportStepSucceeds([&] {
            const TLentClaim claim(fConnection, manager);
            run.OpenAndDate();
            saved = manager.SaveFile();
        }))
        return;
    if (!saved)
    {
        if (TExitCode::Get() == 0)
            TExitCode::Set(1);
        return;
    }
    if (!manager.InvalidIDList().isEmpty() && TExitCode::Get() == 0)
        TExitCode::Set(402);
    const int notes = TGlobalOptions::GetInstance()->AnzZettel();
    for (int note = 0; OnPrintDTAAccompanyingNote && note < notes; ++note)
        OnPrintDTAAccompanyingNote(manager);
}
