#pragma once

#include "app/commands/IHandlerCommandLine.h"
#include "payments/records/TBookingType.h"
#include "payments/records/TFileType.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class IImportSettings;
class ISettingsAccountData;
class TDatamodBookings;
class TExportDTAManager;
class TExportSEPAManager;
class TRecordSet;

// The program's handlers of the command-line commands and the roads they share with the main
// window, without any window: switching the current account, clearing the lists, writing the
// open bookings as SEPA or DTAUS files, sending them online, the balance query, and the refusal
// of what needs a part the program does not have yet (settings dialog), with a message and a
// code that is not 0. Failures are reported through the command exceptions and exit codes.
class TCommandExecutor
{
public:
    TCommandExecutor(const QSqlDatabase& pConnection, TDatamodBookings& pBookings);

    // Sets the nine events of the command dialect to the handlers below.
    void Connect(IHandlerCommandLine& pHandler);

    void Account(const IAccountCommandPtr& pCommand);
    void Balance(const IBalanceCommandPtr& pCommand);
    void ClearHistory(const IClearHistoryCommandPtr& pCommand);
    void ClearOpen(const IClearOpenCommandPtr& pCommand);
    void Import(const IImportCommandPtr& pCommand);
    void JustSend(const IJustSendCommandPtr& pCommand);
    void Send(const ISendCommandPtr& pCommand);
    void Settings(const ISettingsCommandPtr& pCommand);
    void Write(const IWriteCommandPtr& pCommand);

    // Makes the own account of that name (letter case ignored) the current one; false when
    // there is none, and the current account stays.
    bool SwitchAccount(const QString& pName);
    QString CurrentAccountName() const;
    bool AccountExists(const QString& pName) const;
    // Stores one column of the current account's row and drops the cached account.
    void UpdateCurrentAccountColumn(const QString& pColumn, const QVariant& pValue);
    int OpenBookingCount(bool pOnlyOfType = false, TBookingType pType = btTransfer) const;

    // Writes the open bookings of the type as SEPA file(s) without asking for anything but the
    // overwrite question; marks what was written. pPath empty: the account's export folder and
    // file name.
    void ShowWriteSEPA(bool pDeleteHistory, const QString& pPath, TBookingType pBookingType,
                       bool pInitialWrite, const QString& pPmtInfId, bool pWriteLogFile);
    // Prints one overview sheet of a written SEPA file; the program installs it, and without it
    // the option AnzSepaZettel prints nothing.
    static std::function<void(const TExportSEPAManager& pManager)> OnPrintSEPAOverview;
    // The settings dialog of the program window; unset while there is no window to show it on.
    static std::function<void()> OnShowSettings;
    // What became of an import handed to the program window.
    enum class TWindowImport
    {
        // No visible window: the import runs without one.
        NoWindow,
        // The import wizard ran the import to the end; its error list showed the faulty rows.
        Imported,
        // The user cancelled the wizard, or the import failed there.
        NotImported
    };
    // Hands an import to the import wizard of the visible program window.
    static std::function<TWindowImport(const std::shared_ptr<IImportSettings>& pSettings)>
        OnImportInWindow;
    // OnImportInWindow, NoWindow when none is installed.
    static TWindowImport ImportInWindow(const std::shared_ptr<IImportSettings>& pSettings);

    // Warns (once, unless the user silenced it) when open bookings of pAccount pay to or collect
    // from the account itself; an export may then be broken off. Shared by the command line and the
    // main window's file and send roads.
    static void CheckIfOwnAccountIsUsedInBookings(const QSqlDatabase& pConnection,
                                                  const ISettingsAccountData& pAccount);
    // Under the oldest SEPA standard, salary and capital-forming payments cannot go out: after
    // the user's consent (silenceable) they become plain transfers. False when the user cancels
    // or the conversion fails (with a message). Shared by the command line and the main window.
    static bool ConvertSalaryTransfers(const QSqlDatabase& pConnection,
                                       const ISettingsAccountData& pAccount);

    // Writes the open bookings of the type as a DTAUS file without asking for anything but the
    // overwrite question; marks what was written. pPath empty: the account's export folder and
    // DTA file name. pBookings, when given, are written instead: the main window's re-write of
    // a batch already executed.
    void RewriteDTAFile(bool pDeleteHistory, const QString& pPath, TBookingType pBookingType,
                        bool pInitialWrite, TRecordSet* pBookings = nullptr);
    // Prints one accompanying note of a written DTAUS file; the program installs it, and without
    // it the option AnzZettel prints nothing.
    static std::function<void(const TExportDTAManager& pManager)> OnPrintDTAAccompanyingNote;

    // Sends the open bookings of the kind online, marks what the bank accepted; the exit code
    // tells a failure (802 online banking not set up, 303 the account check, 401 to 404 and 1).
    void SendSEPAOnline(bool pDebits, bool pWriteLogFile);

    // Sends the open bookings of the kind as a DTAUS file online; marks what the bank accepted.
    void SendDTAOnline(bool pDebits, bool pDeleteHistory, const QString& pPassphrase = QString());

    // Where the command "balance" writes the balance it got, besides the information message.
    std::function<void(const QString&)> OnBalance;

    // Imports without any window; false, with exit code 1 unless the import set its own, when
    // the import failed.
    bool RunImport(const std::shared_ptr<IImportSettings>& pSettings);
    // The stored settings of a file path or connection string, going into the current account;
    // null when none are stored.
    std::shared_ptr<IImportSettings> StoredImportSettings(const QString& pSource);

    // "pay.xml" with the account "Verein" gives "pay_Verein.xml"; characters that cannot be in a
    // file name become "_".
    static QString DestinationForAccount(const QString& pDestination, const QString& pAccountName);
    // The folder exists afterwards and files can be created in it.
    static bool IsPathWriteable(const QString& pFolder);

private:
    // False, with message and exit code 303, when the command's debits are not enabled.
    bool DebitsEnabled(TBookingType pType) const;
    bool ValidateAccountForExport(bool pDebits) const;
    // The folder of pPath, existing and writeable afterwards, in pPath's own form (a network
    // folder is reached below its share's mount point); empty, with a message naming it as
    // pPath does and exit code 501, when it cannot be.
    static QString WriteableFolderOf(const QString& pPath);
    // pPath, or for a folder (existing, or a path ending in "/") the current account's SEPA or
    // DTA file name in it, a default name when the account has none.
    QString FileInFolder(const QString& pPath, bool pDTA) const;
    // The current account's SEPA or DTA file name, or the default a new account starts with.
    QString AccountFileName(bool pDTA) const;
    // The account's export folder with AccountFileName.
    QString AccountTarget(bool pDTA) const;
    bool ConvertSalaryTransfers();
    void WriteOneAccount(const IWriteCommandPtr& pCommand);
    std::shared_ptr<ISettingsAccountData> CurrentAccount() const;
    // The settings of an import command: a settings file as it is, else the stored settings of
    // the source or new ones for it, with the values the command gave.
    std::shared_ptr<IImportSettings> ImportSettingsFor(const IImportCommand& pCommand);
    static TFileType FileTypeOf(TCommandFileCategory pCategory);

    QSqlDatabase fConnection;
    TDatamodBookings& fBookings;
};
