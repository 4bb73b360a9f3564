/*
 * Sets up an export manager on the open bookings of one account and kind, or on a caller's batch,
 * with the owner's row beside them.
 */
#include "files/export/TDTAExportRun.h"

#include "payments/records/ISettingsAccountData.h"

TDTAExportRun::TDTAExportRun(const QSqlDatabase& pConnection, TDatamodBookings& pDatamod,
                             const std::shared_ptr<ISettingsAccountData>& pAccount, bool pDebit,
                             const QString& pPath, const QString& pTitle, TRecordSet* pBookings,
                             bool pForwardOnly)
    : fOpenBookings(pConnection), fOwner(pConnection),
      fBookings(pBookings ? pBookings : &fOpenBookings), fManager(nullptr, pTitle)
{
    // Set before the selection runs, so that the query reads rows as the export reaches them.
    fOpenBookings.SetForwardOnly(pForwardOnly);
    // Runs even when a batch replaces the open bookings, since it also fills fOwner.
    TExportDTAManager::SelectOpenBookings(fOpenBookings, fOwner, pAccount->GetAccountName(),
                                          pDebit);
    fManager.SetAccount(pAccount);
    fManager.SetDatamod(&pDatamod);
    fManager.SetADOOwnerDataset(&fOwner);
    fManager.SetADODataset(fBookings);
    fManager.SetAsDebit(pDebit);
    fManager.SetPath(pPath);
}

void TDTAExportRun::OpenAndDate()
{
    if (!fBookings->Active())
        fBookings->Open();
    // Comes after the open, because the date is taken from the bookings.
    fManager.DateFromBookings();
}
