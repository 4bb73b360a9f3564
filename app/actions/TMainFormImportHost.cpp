#include "app/actions/TMainFormImportHost.h"

#include "app/actions/TMainFormActions.h"
#include "app/editor/TBookingEditor.h"
#include "app/grid/TXDBGrid.h"
#include "app/mainform/TMainForm.h"
#include "files/import/TImportAccountSwitch.h"
#include "payments/records/TGlobalOptions.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TRecordSet.h"

#include <QToolBar>

TMainFormImportHost::TMainFormImportHost(TMainForm& pForm, TDatamodBookings& pDatamod,
                                         TMainFormActions& pActions)
    : fForm(pForm), fDatamod(pDatamod), fActions(pActions)
{}

void TMainFormImportHost::PostTransaction()
{
    // The booking in the editor is saved as the user's own save does it (checked, its mandate
    // stored, the checked values written back), silently and without a template.
    fForm.Editor().PostTransaction(true, false);
}

void TMainFormImportHost::SwitchAccount(const QString& pAccountName)
{
    // The mandates follow the account's creditor as well as the window.
    TImportAccountSwitch::SwitchAccount(pAccountName);
    fForm.SwitchAccount(pAccountName);
    fForm.SelectCurrentAccount();
}

void TMainFormImportHost::EnableGrid(bool pEnable)
{
    fForm.EnableGrid(pEnable);
    if (auto* toolBar = fForm.findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        toolBar->setEnabled(pEnable);
}

void TMainFormImportHost::PostAndDisableBookings()
{
    // The editor's booking was saved before the import began; a row still in edit (the account
    // switch reopened the bookings) is only written, so that the import sees it.
    TRecordSet& bookings = fDatamod.BetterADODataSetBuchungen();
    if (bookings.State() == TRecordSet::dsEdit || bookings.State() == TRecordSet::dsInsert)
        bookings.Post();
    bookings.DisableControls();
}

void TMainFormImportHost::EnableBookings()
{
    if (TRecordSet* bookings = &fDatamod.BetterADODataSetBuchungen(); bookings && bookings->ControlsDisabled())
        bookings->EnableControls();
}

void TMainFormImportHost::BuchungenReopen()
{
    fForm.SwitchAccount(TGlobalOptions::GetInstance()->KontoAktuell());
    fForm.SelectCurrentAccount();
    if (TRecordSet* bookings = &fDatamod.BetterADODataSetBuchungen(); bookings && bookings->Active())
        bookings->First();
}

void TMainFormImportHost::UpdatemandateUI()
{
    // The imported bookings may bring mandates the editor's current debit refers to.
    fForm.Editor().UpdatemandateUI();
}

void TMainFormImportHost::UpdateRecentlyUsedMenuEntries()
{
    fActions.UpdateRecentlyUsedMenuEntries();
}

void TMainFormImportHost::SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount)
{
    fActions.SetImportAccount(pAccount);
}
