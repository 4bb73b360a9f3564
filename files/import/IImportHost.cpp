#include "files/import/IImportHost.h"

#include "files/import/TImportAccountSwitch.h"

namespace
{
// Without windows there is nothing to post, bind or refresh; the account switches still happen,
// as the storage layer files the bookings under the current own account.
class TWindowlessImportHost : public IImportHost
{
public:
    void PostTransaction() override {}
    void SwitchAccount(const QString& pAccountName) override
    {
        TImportAccountSwitch::SwitchAccount(pAccountName);
    }
    void EnableGrid(bool) override {}
    void PostAndDisableBookings() override {}
    void EnableBookings() override {}
    void BuchungenReopen() override {}
    void UpdatemandateUI() override {}
    void UpdateRecentlyUsedMenuEntries() override {}
    void SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount) override
    {
        TImportAccountSwitch::SetImportAccount(pAccount);
    }
};

std::shared_ptr<IImportHost>& Current()
{
    static std::shared_ptr<IImportHost> host = std::make_shared<TWindowlessImportHost>();
    return host;
}
} // namespace

std::shared_ptr<IImportHost> TImportHost::Get()
{
    return Current();
}

void TImportHost::Install(std::shared_ptr<IImportHost> pHost)
{
    Current() = pHost ? std::move(pHost) : std::make_shared<TWindowlessImportHost>();
}

void TImportHost::Reset()
{
    Current() = std::make_shared<TWindowlessImportHost>();
}
