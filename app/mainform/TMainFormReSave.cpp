// The main window's road that writes an executed DTAUS batch again.
#include "app/mainform/TMainForm.h"

#include "app/commands/TCommandExecutor.h"
#include "app/mainform/TExportScope.h"
#include "app/printing/TListeDruckAuswahlDlg.h"
#include "core/utils/TDialog.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TAccountBookings.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TRecordSet.h"

#include <QAction>
#include <QDialog>

// Enables ReSave only when the current account has at least one batch written as a DTA file; a
// count of 0 disables it.
void TMainForm::ReSaveUpdate()
{
    const int count = TAccountBookings(TDatamod::GetInstance().Connection(),
                                       TGlobalOptions::GetInstance()->KontoAktuell())
                          .DTAFileCount();
    ReSave->setEnabled(count > 0);
}

void TMainForm::ReSaveExecute()
{
    if (fExporting)
        return;
    SetExporting(true);
    // The scope clears the exporting flag on every return below, so a failed validation never
    // leaves the window locked.
    const TExportScope exporting([this] { SetExporting(false); });
    if (!ValidateAccountForExport(false) || !EnsureExportPath())
        return;

    TListeDruckAuswahlDlg dialog(TDatamod::GetInstance().Connection(), false, this);
    dialog.SetWriteAgainMode(true);
    EnableGrid(false);
    // The scope is created after EnableGrid(false), so the grid is restored on every later return.
    // Scopes end in reverse order, so RestoreAfterExport runs before SetExporting(false).
    const TExportScope restore([this] { RestoreAfterExport(); });
    if (!dialog.HasTransactions())
    {
        TDialog::Show(QStringLiteral("Es sind keine Buchungen vorhanden, die von diesem Konto aus "
                                     "als Datei exportiert wurden."),
                      dtInformation, {dbOk}, drOk);
        return;
    }
    const int answer = OnShowListDialog ? OnShowListDialog(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return;
    TRecordSet& batch = dialog.ListeAuswahl_ADODataSet();
    // An inactive or empty selection after OK writes nothing.
    if (!batch.Active() || batch.IsEmpty())
        return;
    // A DTAUS file holds either transfers or debits, so the batch's own kind decides: written
    // with the other kind, debits would go out as transfers.
    const bool debit =
        batch.RowValue(0, batch.FieldIndex(QStringLiteral("Lastschrift"))).toLongLong() == 1;
    TCommandExecutor(TDatamod::GetInstance().Connection(), fDatamod)
        .RewriteDTAFile(false, QString(), debit ? btDebit : btTransfer, false, &batch);
}
