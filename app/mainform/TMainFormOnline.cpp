// The online-banking actions of the main window: sending the open SEPA bookings, the balance
// query, the SEPA sender and the contact panel.
#include "app/mainform/TMainForm.h"

#include "app/cards/TMainFormCards.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/grid/TXDBGrid.h"
#include "app/printing/TMainFormPrinting.h"
#include "app/settings/TOwnAccountCheck.h"
#include "core/cmdline/TExitCode.h"
#include "core/utils/TDialog.h"
#include "files/banking/TBankingOnline.h"
#include "files/banking/TSendSEPAOnline.h"
#include "files/ui/banking/TJustSendUI.h"
#include "payments/dialogs/TAssetsUI.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TDullSettingsaccountData.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "payments/storage/TTemporaryDataSetAdaptor.h"
#include "platform/bac/IBACUserInterface.h"

#include <QAction>
#include <QApplication>
#include <QDialog>

void TMainForm::BuildOnlineBankingActions()
{
    // The tooltip is copied into the status tip, so the status bar and the hover text always
    // match.
    ASendSEPA->setToolTip(QStringLiteral("Überträgt die Buchungen im SEPA-Format an Ihre Bank"));
    ASendSEPA->setStatusTip(ASendSEPA->toolTip());
    ASendSEPA->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // The toolbar send always runs interactively, so the IsDebitChosen value passed here is read
    // again inside SendSEPAOnline and the window's current choice decides.
    connect(ASendSEPA, &QAction::triggered, this,
            [this] { Guarded([this] { SendSEPAOnline(true, IsDebitChosen(), false); }); });

    // Every handler here runs inside Guarded, so the work of each action goes through that one
    // wrapper.
    connect(AHBCI, &QAction::triggered, this, [this] { Guarded([this] { AHBCIExecute(); }); });

    // ASaldo and AJustSendSEPAFile are created here, while ASendSEPA and AHBCI are dereferenced
    // above and must already exist before this runs.
    ASaldo = new QAction(QStringLiteral("&Saldo abfragen"), this);
    ASaldo->setObjectName(QStringLiteral("ASaldo"));
    ASaldo->setStatusTip(QStringLiteral("Fragt das aktuelle Kontoguthaben ab"));
    ASaldo->setToolTip(ASaldo->statusTip());
    connect(ASaldo, &QAction::triggered, this, [this] { Guarded([this] { ASaldoExecute(); }); });
    // addAction attaches the action to the window, so its shortcut works while the window is
    // active even though no menu is shown here.
    addAction(ASaldo);

    AJustSendSEPAFile = new QAction(QStringLiteral("Sende beliebige SEPA-Datei"), this);
    AJustSendSEPAFile->setObjectName(QStringLiteral("AJustSendSEPAFile"));
    AJustSendSEPAFile->setStatusTip(QStringLiteral(
        "Sendet eine beliebige existierende SEPA-Datei ohne vorherige Validierung."));
    AJustSendSEPAFile->setToolTip(AJustSendSEPAFile->statusTip());
    AJustSendSEPAFile->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S));
    connect(AJustSendSEPAFile, &QAction::triggered, this,
            [this] { Guarded([this] { ActionJustSendSEPAFileExecute(); }); });
    addAction(AJustSendSEPAFile);
}

// Closes every send run. It clears the busy flag, drops the cached account so the next GetInstance
// reads it again, requeries the bookings so the grid shows what the run changed, and re-enables
// the grid and actions.
void TMainForm::EndOnlineRoad()
{
    fExporting = false;
    TCurrentAccount::DestroyInstance();
    fDatamod.DoBuchungsRequery();
    EnableGrid(true);
    UpdateActions();
}

// Returns the current account's online-banking type. It returns 0 when there is no account or when
// reading it throws a std::exception; other exception types still propagate.
int TMainForm::CurrentHBCIType()
{
    try
    {
        const auto account = TCurrentAccount::GetInstance();
        return account ? account->GetHBCIType() : 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

// Returns true at once when online banking is already set up. Otherwise it asks the user and runs
// the wizard. A refusal, or a wizard result without online banking, returns false and stores
// nothing.
bool TMainForm::EnsureOnlineBankingEnabled()
{
    auto account = TCurrentAccount::GetInstance();
    if (account->GetIsHBCI())
        return true;
    if (TDialog::Show(QStringLiteral("Ihr Konto ist derzeit nicht für die Nutzung von "
                                     "Online-Banking eingerichtet. Möchten Sie Ihr Konto nun "
                                     "dafür einrichten?"),
                      dtConfirmation, TQuorDialogButtons{dbYes, dbNo}, drYes) != drYes)
        return false;
    // What the settings dialog's online-banking page does: a PIN/TAN contact through the
    // new-contact wizard, with the account's bank code filled in.
    auto draft = std::make_shared<TDullSettingsaccountData>();
    draft->AssignWithDBInfo(account);
    draft->SetHBCIType(1);
    const auto result = TOwnAccountCheck::EnsureOnlineBanking(draft, oeWizardUI, false);
    if (!result || !result->GetIsHBCI())
        return false;
    // Only the type and the user ID from the wizard's result are written back to the account
    // record.
    SetAccountValue(QStringLiteral("HBCITyp"), result->GetHBCIType());
    SetAccountValue(QStringLiteral("Benutzerkennung"), result->GetHBCIUserID());
    // The cached account still holds the old values; destroying it makes the check below read the
    // values just stored.
    TCurrentAccount::DestroyInstance();
    return TCurrentAccount::GetInstance()->GetIsHBCI();
}

void TMainForm::SendSEPAOnline(bool pInteractive, bool pDebits, bool pWriteLogFile)
{
    // While a run is active a second trigger returns at once, so two sends never overlap.
    if (fExporting)
        return;
    fExporting = true;
    // TAtEnd's destructor calls EndOnlineRoad on every return below and also when an exception
    // leaves, so the busy flag, grid and actions are restored once fExporting was set.
    struct TAtEnd
    {
        TMainForm& form;
        ~TAtEnd() { form.EndOnlineRoad(); }
    } atEnd{*this};
    CheckIfOwnAccountIsUsedInBookings();
    // In an interactive run the window's current choice decides; otherwise the caller's pDebits is
    // used.
    bool debits = pInteractive ? IsDebitChosen() : pDebits;
    if (!ValidateAccountForExport(debits))
    {
        AfterFailedAccountCheck();
        return;
    }
    if (!EnsureOnlineBankingEnabled())
    {
        // Unlike the returns for an empty list or a cancelled dialog, this refusal records an exit
        // code.
        TExitCode::Set(802);
        return;
    }
    TRecordSet& open = fDatamod.BetterADODataSetBuchungen();
    // An inactive or empty open-bookings set ends the run silently.
    if (!open.Active() || open.RecordCount() == 0)
        return;
    if (!ConvertSalaryTransfers())
        return;
    EnableGrid(false);
    const auto cardsPaused = fCards->PauseCardListeners();

    // The user chooses the bookings, the batch and the log in the export dialog; the road sends
    // a copy of exactly that choice.
    TOffeneBuchungenForm dialog(TDatamod::GetInstance().Connection(), this);
    // chosen stays null in a non-interactive run. The road then uses its own booking selection and
    // batch setting, and the batch choice is not stored afterwards.
    std::unique_ptr<TTemporaryDataSetAdaptor> chosen;
    QString paymentInformationID;
    bool writeLog = pWriteLogFile;
    if (pInteractive)
    {
        if (!ShowSendDialog(dialog, debits))
            return;
        debits = dialog.AsLastschriften();
        writeLog = dialog.WriteLogFile();
        paymentInformationID = dialog.PaymentInformationID();
        chosen = std::make_unique<TTemporaryDataSetAdaptor>(dialog.DataSet());
        chosen->Open();
        // The dialog may switch from transfers to debits, so the account check is repeated for
        // debits after it closes.
        if (debits && !ValidateAccountForExport(true))
            return;
    }
    // The wait cursor is restored both before rethrowing and after a normal return, so an error in
    // Run never leaves it set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto account = TCurrentAccount::GetInstance();
    TSendSEPAOnline road(TDatamod::GetInstance().Connection(), fDatamod, account);
    if (chosen)
    {
        road.SetBookings(chosen.get());
        road.SetBatchBooking(!dialog.DisableBatchBooking());
    }
    // The road calls back into the window's printing helper to print its overview sheet.
    road.OnPrintOverview = [this](const TExportSEPAManager& pManager) {
        fPrinting->PrintSEPAOverview(pManager);
    };
    bool sent = false;
    try
    {
        sent = road.Run(debits, writeLog, paymentInformationID);
    }
    catch (...)
    {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (chosen)
        UpdateBatchBookingForAccount(!dialog.DisableBatchBooking());
    if (!sent)
        return;
    SetStatusText(0, QStringLiteral("HBCI-Übertragung erfolgreich ausgeführt."));
    // The offer speaks of a successful export: after a refusal the bank's answer stands alone.
    if (!road.LogFile().isEmpty())
        TRemitraDialog::ShowOpenCreatedFileDialog(road.LogFile());
}

// Fills the export dialog from the account and the global options and runs it. It returns false on
// a refused check or a cancel. On OK it stores the log option, the show-all option and the log
// path before returning true.
bool TMainForm::ShowSendDialog(TOffeneBuchungenForm& pDialog, bool pDebits)
{
    const auto account = TCurrentAccount::GetInstance();
    pDialog.SetUseSEPA(true);
    pDialog.SetAllowDebits(true);
    pDialog.setWindowTitle(QStringLiteral("SEPA Buchungen übertragen"));
    pDialog.SetShowAllBuchungen(TGlobalOptions::GetInstance()->ShowAllBuchungen());
    pDialog.SetDisableBatchBooking(!account->GetBatchBooking());
    pDialog.SetSendHBCI(true);
    pDialog.SetWriteLogFile(TGlobalOptions::GetInstance()->WriteExcelLog());
    // Without a log folder of its own the log goes beside the account's files, never into the
    // folder the program happened to be started from.
    const QString logFolder =
        account->GetLogPath().isEmpty() ? account->GetExportPath() : account->GetLogPath();
    pDialog.SetPathText(TSendSEPAOnline::LogPathFor(logFolder, account->GetExportFileName()));
    pDialog.SetShowDebits(pDebits);

    // The debit type is read as a signed byte, and -1 is the value this check treats as debits
    // switched off.
    const bool debitsOff = static_cast<qint8>(account->GetDebitType()) == -1;
    if (pDialog.ShowDebits() && !account->GetConvertToIBAN())
    {
        pDialog.ShowAccountMisconfiguredMessage(true);
        return false;
    }
    // With debits switched off, the dialog's misconfiguration message decides, and a false answer
    // ends the send.
    if (pDialog.ShowDebits() && debitsOff && !pDialog.ShowAccountMisconfiguredMessage(true))
        return false;
    // When OnShowExportDialog is set it replaces the modal exec, so a caller can drive the dialog
    // without showing it.
    const int answer = OnShowExportDialog ? OnShowExportDialog(pDialog) : pDialog.exec();
    if (answer != QDialog::Accepted)
        return false;
    TGlobalOptions::GetInstance()->SetWriteExcelLog(pDialog.WriteLogFile());
    TGlobalOptions::GetInstance()->SetShowAllBuchungen(pDialog.ShowAllBuchungen());
    SetAccountValue(QStringLiteral("LogPath"), pDialog.PathText());
    // The LogPath just stored is read by the next GetInstance; SendSEPAOnline fetches the account
    // again after this returns.
    TCurrentAccount::DestroyInstance();
    return true;
}

// Queries the account balance through the account's online-banking contact and shows the bank's
// answer. An error is shown with the account number and records an exit code.
void TMainForm::ASaldoExecute()
{
    if (!EnsureOnlineBankingEnabled())
        return;
    const auto account = TCurrentAccount::GetInstance();
    const auto banking = GetBankingOnline();
    const auto contact = account->GetHBCIContact();
    // A false result from the synchronization ends the query without a message here.
    if (!banking->EnsureContactSynchronized(contact, true))
        return;
    if (!contact)
    {
        TDialog::ShowError(
            QStringLiteral("Es konnte für die angegebene Kontonummer kein Konto oder "
                           "Girokonto gefunden werden. \r\nBitte überprüfen Sie die "
                           "Angaben."),
            dtError, TQuorDialogButtons{dbOk}, drOk);
        return;
    }
    const auto cardsPaused = fCards->PauseCardListeners();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString result;
    bool success = false;
    try
    {
        // The empty braces pass a default-constructed last argument; result receives the bank's
        // text on success and on failure.
        success = banking->GetAccountBalance(contact, account->GetHBCIAccount(), result, {});
    }
    catch (...)
    {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // A result equal to the aborted-dialog text, compared ignoring case, means the user cancelled
    // in the banking dialog. Then nothing is shown and no exit code is set.
    if (result.compare(TBankingOnline::DialogAbortedText(), Qt::CaseInsensitive) == 0)
        return;
    if (success)
        TDialog::Show(QStringLiteral("Saldo für Konto %1").arg(account->GetKTO()), result,
                      dtInformation, TQuorDialogButtons{dbOk}, drOk);
    else
    {
        TDialog::ShowError(QStringLiteral("Fehler beim Abrufen des Saldos für Konto %1:\r\n\r\n%2")
                               .arg(account->GetKTO(), result),
                           dtError, TQuorDialogButtons{dbOk}, drOk);
        TExitCode::Set(801);
    }
}

void TMainForm::ActionJustSendSEPAFileExecute()
{
    // The window runs modally, so the file send finishes before this action returns.
    TJustSendUI window(this);
    window.exec();
}

