// The main window's road from the open bookings to a DTAUS file.
#include "app/mainform/TMainForm.h"

#include "app/cards/TMainFormCards.h"
#include "app/dialogs/TOffeneBuchungenForm.h"
#include "app/mainform/TExportScope.h"
#include "app/printing/TMainFormPrinting.h"
#include "core/cmdline/TExitCode.h"
#include "core/files/FileApiPath.h"
#include "core/files/Files.h"
#include "core/paths/TPath.h"
#include "core/utils/TDialog.h"
#include "core/utils/TSystem.h"
#include "files/banking/TSendDTAOnline.h"
#include "files/export/EExportException.h"
#include "files/export/TExportDTAManager.h"
#include "files/export/TExportSEPAManager.h"
#include "files/export/TLentClaim.h"
#include "payments/dialogs/TRemitraDialog.h"
#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"
#include "ui/progress/TProgressDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include <optional>

namespace
{
QString WithDelimiter(const QString& pFolder)
{
    return pFolder.isEmpty() || pFolder.endsWith(u'/') ? pFolder : pFolder + u'/';
}
} // namespace

void TMainForm::ASaveDTAExecute()
{
    if (fExporting)
        return;
    if (!ValidateAccountForExport(false))
        return;
    ExportDTA();
    // The file just written may be the account's first one to write again.
    ReSaveUpdate();
}

void TMainForm::AHBCIExecute()
{
    if (fExporting || !ValidateAccountForExport(false) || !EnsureOnlineBankingEnabled())
        return;
    ExportDTA(true);
}

void TMainForm::ExportDTA(bool pSendOnline)
{
    SetExporting(true);
    const TExportScope exporting([this] { SetExporting(false); });
    CheckIfOwnAccountIsUsedInBookings();
    const auto cardsPaused = fCards->PauseCardListeners();

    TOffeneBuchungenForm dialog(TDatamod::GetInstance().Connection(), this);
    EnableGrid(false);
    const TExportScope restore([this] { RestoreAfterExport(); });
    if (pSendOnline)
    {
        dialog.setWindowTitle(QStringLiteral("DTA Buchungen übertragen"));
        dialog.HidePathGroup();
    }
    else
    {
        dialog.setWindowTitle(QStringLiteral("DTAUS-Datei erstellen"));
        if (!EnsureExportPath())
            return;
        // Read after the folder check, which may have stored a new folder.
        const auto account = TCurrentAccount::GetInstance();
        dialog.SetPathText(WithDelimiter(account->GetExportPath()) +
                           account->GetExportFileNameDTA());
    }
    const auto account = TCurrentAccount::GetInstance();
    TGlobalOptions& options = *TGlobalOptions::GetInstance();
    dialog.SetShowAllBuchungen(options.ShowAllBuchungen());
    dialog.SetShowDebits(BookingTypeBox().currentIndex() == 1);

    if (dialog.ShowDebits() && account->GetConvertToIBAN())
    {
        dialog.ShowAccountMisconfiguredMessage(true);
        return;
    }
    const bool debitsOff = static_cast<qint8>(account->GetDebitType()) == -1;
    if (dialog.ShowDebits() && debitsOff && !dialog.ShowAccountMisconfiguredMessage(true))
        return;
    const int answer = OnShowExportDialog ? OnShowExportDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return;

    options.SetShowAllBuchungen(dialog.ShowAllBuchungen());
    TRecordSet& bookings = dialog.DataSet();
    if (!bookings.Active())
        bookings.Open();
    if (pSendOnline)
    {
        const bool sent = TSendDTAOnline(TDatamod::GetInstance().Connection(), fDatamod, account)
                              .Run(dialog.AsLastschriften(), false, QString(), &bookings);
        SetStatusText(0, sent ? QStringLiteral("Buchungen erfolgreich über HBCI übertragen")
                              : QStringLiteral("Fehler bei HBCI-Übertragung"));
        return;
    }
    const bool written = WriteDTAFile(bookings, dialog.AsLastschriften(),
                                      TPath::GetValidFilePath(dialog.PathText()));
    SetStatusText(0, written ? QStringLiteral("Buchungen erfolgreich als DTAUS-Datei gespeichert")
                             : QStringLiteral("Die DTAUS-Datei wurde nicht geschrieben"));
}

bool TMainForm::WriteDTAFile(TRecordSet& pBookings, bool pDebit, const QString& pPath)
{
    const bool wasExporting = fExporting;
    SetExporting(true);
    const TExportScope exporting([this, wasExporting] {
        SetExporting(wasExporting);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });

    TProgressDialog progress(this, QStringLiteral("DTA-Datei erstellen..."),
                             QStringLiteral("Verbleibende Buchungen"),
                             QStringLiteral("Erledigte Buchungen"), 1000);
    progress.SetCaptionFrame(QStringLiteral("Fortschritt"));
    progress.SetCaptionCancel(QStringLiteral("Abbrechen"));
    TExportDTAManager manager(&progress, QStringLiteral("DTA-Datei erstellen..."));
    // The path as the user chose it, which the account keeps; a network path is written below
    // its share's mount point, where the archive of a mail export and the mail program find it.
    const QString chosen = TSystem::ExpandEnvironmentStrings(pPath);
    manager.SetPath(ApiPath(chosen));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QHash<QString, TExportClaim::TSeenFile> seen;
    if (!AskOverwrite(manager.Path(), false, seen))
        return false;
    manager.SetReplaceable(seen);

    const auto account = TCurrentAccount::GetInstance();
    // Files that go by mail move their bookings to the history only once the mail program has
    // them; otherwise as soon as the file is complete in its place, the refused ones staying
    // open, also when some were refused for being SEPA-only.
    const bool mail = account->GetEMailSend();
    TRecordSet& accounts = fDatamod.BetterADODataSetEinst();
    if (!accounts.Active())
        accounts.Open();
    accounts.Locate(QStringLiteral("Konto"), account->GetAccountName(),
                    TRecordSet::loCaseInsensitive);
    manager.SetAccount(account);
    manager.SetADOOwnerDataset(&accounts);
    manager.SetADODataset(&pBookings);
    manager.SetAsDebit(pDebit);
    manager.SetDeleteHistory(false);
    manager.SetDatamod(&fDatamod);
    manager.SetMarkAsProcessed(!mail);
    manager.SetCustomAccompanyingNote(true);
    // Files that go by mail are marked after the mail program has them: until then the claim is
    // held, so that no other export writes the same bookings into a file of its own.
    std::optional<TLentClaim> claim;
    try
    {
        if (mail)
            claim.emplace(fDatamod.Connection(), manager);
        manager.DateFromBookings();
        if (!manager.SaveFile())
            return false;
    }
    catch (const EExportCancelledException&)
    {
        // The user ended the wait for another export: nothing was written or marked.
        QApplication::restoreOverrideCursor();
        return false;
    }
    catch (const EExportPredictableException& e)
    {
        QApplication::restoreOverrideCursor();
        TRemitraDialog::ShowError(e.Message());
        TExitCode::Set(TExportSEPAManager::ExitCodeOfMessage(e.Message()));
        return false;
    }
    QApplication::restoreOverrideCursor();
    PrintDTAAccompanyingNote(manager);

    const QString path = manager.FullPath();
    const QString kept = TPath::GetValidFilePath(chosen);
    UpdateExportPathForAccount(TPath::GetParentFolder(kept), TPath::ExtractFileName(kept), true);
    if (!mail)
    {
        TRemitraDialog::ShowOpenCreatedFileDialog(path);
        return true;
    }
    if (!ZipAndMail({path}, TPath::ReplaceFileExtension(path, QStringLiteral(".zip")), false))
        return false;
    return MarkMailed(pBookings, teDTAFile, manager.NotWrittenIDList());
}

void TMainForm::PrintDTAAccompanyingNote(const TExportDTAManager& pManager)
{
    // The note comes from its template like every other sheet; a refused job is said there and
    // leaves the written file as it is.
    for (int copy = 0; copy < TGlobalOptions::GetInstance()->AnzZettel(); ++copy)
        fPrinting->PrintDTAAccompanyingNote(pManager);
}
