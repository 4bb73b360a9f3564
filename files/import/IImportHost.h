#pragma once

#include <QString>

#include <memory>

class ICreditorAccountData;

// The calls an import makes into the main window: it posts the booking being edited, switches to
// the account the import goes into, keeps the window's bookings out of use while rows are stored
// and shows them again afterwards. The program installs its main window's implementation
// (TImportHost::Install); without one, as in a command-line run, the default leaves windows alone
// and only switches the current own account, so that the bookings still go where the settings
// say.
class IImportHost
{
public:
    virtual ~IImportHost() = default;

    // Validates and posts the booking being edited, without questions.
    virtual void PostTransaction() = 0;
    // Makes the stored own account of that name the current one.
    virtual void SwitchAccount(const QString& pAccountName) = 0;
    // Binds or unbinds the open-bookings grid, the window's bookings source and its tool bar.
    virtual void EnableGrid(bool pEnable) = 0;
    // Posts the data module's bookings dataset when it is being edited and binds or unbinds its
    // data source; raises EMultiUserDatabaseException when posting fails.
    virtual void PostAndDisableBookings() = 0;
    virtual void EnableBookings() = 0;
    // Reopens the open bookings and moves the grid to the first one.
    virtual void BuchungenReopen() = 0;
    virtual void UpdatemandateUI() = 0;
    virtual void UpdateRecentlyUsedMenuEntries() = 0;
    // Makes the own account that a DTA or SEPA file names the current one, storing it first when
    // no own account matches. Raises
    // EImportOfDTADebitsIntoSEPAAccountWithDebitsDisabledException for DTA debits into an IBAN
    // account whose debits are off.
    virtual void SetImportAccount(const std::shared_ptr<ICreditorAccountData>& pAccount) = 0;
};

// The installed main-window calls, or the default without windows.
class TImportHost
{
public:
    TImportHost() = delete;

    static std::shared_ptr<IImportHost> Get();
    static void Install(std::shared_ptr<IImportHost> pHost);
    static void Reset();
};
