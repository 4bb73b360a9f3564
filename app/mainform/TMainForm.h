#pragma once

#include "files/export/TExportClaim.h"
#include "payments/records/TBookingType.h"
#include "payments/storage/TDatasetIDList.h"
#include "payments/storage/TransactionExecuteType.h"
#include "ui/forms/TQUORForm.h"

#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QStatusBar;
class QToolBar;
class TAssetsUI;
class TBookingEditor;
class TExportDTAManager;
class TListeDruckAuswahlDlg;
class TMainFormActions;
class TMainFormCards;
class TDatamodBookings;
class TMainFormPrinting;
class TOffeneBuchungenForm;
class TProgressDialog;
class TRecordSet;
class TXDBGrid;

// The program's one main window: the open bookings of the current own account in a grid beside
// the booking editor, the account box, the summary of count and sum, the status bar, and the
// actions of the menu bar and tool bar. From here the open bookings become SEPA files: the
// account is checked, the export dialog chooses the bookings, the export writes the file and the
// written bookings move to the history. Actions of windows the program does not have yet stand
// in their places, disabled. The data module and the image assets belong to the application and
// outlive the window.
class TMainForm : public TQUORForm
{
    Q_OBJECT

public:
    TMainForm(TDatamodBookings& pDatamod, TAssetsUI& pAssets, QWidget* pParent = nullptr);
    ~TMainForm() override;

    // Makes the named own account current and shows its open bookings; a name that is not among
    // the accounts changes nothing.
    void SwitchAccount(const QString& pAccountName);
    void FillAccountSelection();
    void SelectCurrentAccount();
    // Handler of the data module's running sum.
    void TransactionsSumChanged(double pSum);
    // Binds the grid to the open bookings, or unbinds it for bulk work.
    void EnableGrid(bool pEnable);

    // The action "SEPA-Datei erstellen".
    void ActionSEPAFileExecute();
    // Checks run before every export: the account's settings, the export folder, bookings to
    // the own account, salary payments under the oldest SEPA standard.
    bool ValidateAccountForExport(bool pDebits);
    bool EnsureExportPath();
    void CheckIfOwnAccountIsUsedInBookings();
    bool ConvertSalaryTransfers();
    // Whether files can be created in the folder (which is created and removed again when it
    // does not exist yet).
    static bool IsPathWriteable(const QString& pDir);
    void UpdateExportPathForAccount(const QString& pExportPath, const QString& pExportFileName,
                                    bool pDTA);
    void UpdateBatchBookingForAccount(bool pBatchBooking);

    // Online banking: the open SEPA bookings go to the bank and exactly those of the files the
    // bank accepted are marked; the balance query; any SEPA file sent unchanged.
    void SendSEPAOnline(bool pInteractive, bool pDebits, bool pWriteLogFile);
    // Offers to set the account up for online banking; true when it is set up afterwards.
    bool EnsureOnlineBankingEnabled();
    void ASaldoExecute();
    void ActionJustSendSEPAFileExecute();
    // The action "DTA-Datei erstellen": the account check, then the export dialog for DTAUS.
    void ASaveDTAExecute();
    // The export dialog in its DTAUS mode, then the file of the chosen bookings, or with
    // pSendOnline their send to the bank as DTA data.
    void ExportDTA(bool pSendOnline = false);
    // "Im DTA-Format senden": the account and online-banking checks, then the export dialog.
    void AHBCIExecute();
    // Writes the DTAUS file of pBookings at pPath, hands it to the mail program when the account
    // sends by e-mail, and moves the written bookings to the history. False when nothing was
    // written, the user declined, or the file could not be handed on (the bookings then stay
    // open).
    bool WriteDTAFile(TRecordSet& pBookings, bool pDebit, const QString& pPath);
    // "DTA erneut schreiben": the user chooses a batch written as a DTAUS file before, and it is
    // written again in the account's export folder (a lost or broken medium).
    void ReSaveExecute();
    // Enables the re-write when the current account has bookings written as DTAUS files.
    void ReSaveUpdate();
    // Hands a zipped export file to the user's mail program. True also when no mail program took
    // it (the user is told where the file is, to send it by hand); false when the archive is
    // missing.
    bool SendFileByMail(const QString& pFilePath, bool pIsSEPA);

    // Closing the window unbinds the grid; the program's shutdown closes the database.
    void DisconnectDatabase();

    TXDBGrid& Grid() { return *dbg_offenenav; }
    QComboBox& AccountBox() { return *AccountSelect_ComboBox; }
    QComboBox& BookingTypeBox() { return *fBookingTypeBox; }
    TBookingEditor& Editor() { return *PanelTransactionForm; }
    QString SummaryText() const;
    QString StatusText(int pPanel) const;
    QAction* FindAction(const QString& pObjectName) const;
    bool Exporting() const { return fExporting; }
    // The window's printouts: report, templates and print roads.
    TMainFormPrinting& Printing() { return *fPrinting; }
    // The actions on the open bookings as a set and on the program.
    TMainFormActions& Actions() { return *fActions; }
    // The bank cards: chip-card listeners, the stripe-card dialog and stripe input.
    TMainFormCards& Cards() { return *fCards; }

    // The settings dialog on page pPage (-1: its own choice); afterwards the account chosen there
    // is current and the card listeners run. A change that needs a restart runs
    // OnRestartProgram, which ends the program and starts it again.
    void ShowSettingsDialog(int pPage = -1);
    static std::function<void()> OnRestartProgram;
    // The account wizard; a new account becomes the current one. The first-time wizard
    // (pInitial) sets up the account that replaces the sample account of a new database, which
    // it then deletes.
    void ShowAccountWizard(bool pInitial = false);
    // The program became the active one: the clipboard's new text is offered as a booking.
    void ApplicationEvents1Activate();

    // How the export dialog is shown; tests answer it without a user.
    std::function<int(TOffeneBuchungenForm&)> OnShowExportDialog;
    // How the batch to write again is chosen; tests answer it without a user.
    std::function<int(TListeDruckAuswahlDlg&)> OnShowListDialog;
    // Sees the progress display of the interactive SEPA export before the file is written; tests
    // cancel through it.
    std::function<void(TProgressDialog&)> OnExportProgress;
    // How a folder is chosen when the account has no usable export folder.
    std::function<QString(const QString& pTitle)> OnBrowseForFolder;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void reject() override;

private:
    void BuildActions();
    void BuildOnlineBankingActions();
    // After a send: the flag, cursor and account dropped, the open bookings shown again.
    void EndOnlineRoad();
    // The current account's online-banking type; 0 also when there is no account.
    static int CurrentHBCIType();
    void BuildMenus(QMenuBar& pMenuBar);
    void BuildToolBar(QToolBar& pToolBar);
    void BuildLayout();
    // The printouts' actions: forms of the current booking and the booking list.
    void ConnectPrinting();
    void UpdateActions();
    void AccountSelectChanged(int pIndex);
    void LastschriftAction();
    void ConnectEditor();
    void SetStatusText(int pPanel, const QString& pText);
    // The export after the checks; false when the run was asked to start again.
    bool RunSEPAExport();
    bool IsDebitChosen() const;
    // After a failed account check: the automatic correction offered when the account now
    // collects SEPA debits, exit code 303 otherwise.
    void AfterFailedAccountCheck();
    // The send road's export dialog, prepared and shown; false when the send stops there.
    bool ShowSendDialog(TOffeneBuchungenForm& pDialog, bool pDebits);
    // The overwrite question for the file at pPath (or its three split files); true to go on.
    // Each file the question is about is put into pSeen as it is now: only that very file may be
    // replaced. A file the program wrote is named with its payments, already marked executed.
    bool AskOverwrite(const QString& pPath, bool pSplit,
                      QHash<QString, TExportClaim::TSeenFile>& pSeen);
    // The flag of a running export, with the actions that follow it.
    void SetExporting(bool pExporting);
    // After an export dialog: default cursor, the open bookings read again, the grid bound.
    void RestoreAfterExport();
    // The accompanying note of a written DTAUS file, as many times as the options ask.
    void PrintDTAAccompanyingNote(const TExportDTAManager& pManager);
    // Zips the written files into pZipPath and hands the archive to the mail program.
    bool ZipAndMail(const QStringList& pFiles, const QString& pZipPath, bool pIsSEPA);
    // Marks the bookings of a file made for the mail (all of pBookings but pLeftOut); false,
    // with a warning not to write them again, when that fails.
    bool MarkMailed(TRecordSet& pBookings, TransactionExecuteType pType,
                    const TDatasetIDList& pLeftOut);
    void SetAccountValue(const QString& pColumn, const QVariant& pValue);
    void Guarded(const std::function<void()>& pAction);

    TDatamodBookings& fDatamod;
    TAssetsUI& fAssets;
    std::unique_ptr<TMainFormPrinting> fPrinting;
    bool fExporting = false;
    bool fStarting = true;
    bool fShownOnce = false;
    int fBookingListener = 0;
    TMainFormActions* fActions = nullptr;
    TMainFormCards* fCards = nullptr;

    TXDBGrid* dbg_offenenav = nullptr;
    TBookingEditor* PanelTransactionForm = nullptr;
    QComboBox* AccountSelect_ComboBox = nullptr;
    QComboBox* fBookingTypeBox = nullptr;
    QLabel* buchungenSummaryPan = nullptr;
    QStatusBar* fStatusBar = nullptr;
    QList<QLabel*> fStatusPanels;

    QAction* ActionSEPAFile = nullptr;
    QAction* ASaveDTA = nullptr;
    QAction* ReSave = nullptr;
    QAction* AHBCI = nullptr;
    QAction* ASendSEPA = nullptr;
    QAction* APrint = nullptr;
    QAction* DruckListe = nullptr;
    QAction* ANewBooking = nullptr;
    QAction* ACheckAndSave = nullptr;
    QAction* ADeleteBooking = nullptr;
    QAction* SelectAllTransactions = nullptr;
    QAction* AHistory = nullptr;
    QAction* ATemplates = nullptr;
    QAction* ASettings = nullptr;
    QAction* AReadCard = nullptr;
    QAction* AAbout = nullptr;
    class TCheckForUpdateAction* ACheckForUpdate = nullptr;
    QAction* AQuit = nullptr;
    QAction* ASaldo = nullptr;
    QAction* AJustSendSEPAFile = nullptr;
};
