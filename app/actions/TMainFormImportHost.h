#pragma once

#include "files/import/IImportHost.h"

class TDatamodBookings;
class TMainForm;
class TMainFormActions;

// The main window as the import engine calls it: the window's bookings are taken out of use
// around an import, the account switches show in the account box, and the recent lists follow
// every import.
class TMainFormImportHost : public IImportHost
{
public:
    TMainFormImportHost(TMainForm& pForm, TDatamodBookings& pDatamod, TMainFormActions& pActions);

    void PostTransaction() override;
    void SwitchAccount(const QString& pAccountName) override;
    void EnableGrid(bool pEnable) override;
    void PostAndDisableBookings() override;
    void EnableBookings() override;
    void BuchungenReopen() override;
    void UpdatemandateUI() override;
    void UpdateRecentlyUsedMenuEntries() override;
    void SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount) override;

private:
    TMainForm& fForm;
    TDatamodBookings& fDatamod;
    TMainFormActions& fActions;
};
