#pragma once

#include <QString>

#include <memory>

class IBACDialog;
class TBACAccount;
class TBACContact;

// Where a contact's dialogues go: a bank's FinTS server, or the simulated bank. Tests and the
// offline test bank use the simulation; a backend for real FinTS servers plugs in here.
class IBACBackend
{
public:
    virtual ~IBACBackend() = default;

    // Whether a dialogue needs the user's PIN.
    virtual bool NeedsPIN() const = 0;
    // Fetches bank parameter data, user parameter data and accounts into the contact; raises
    // EOleException when the bank refuses.
    virtual void Synchronize(TBACContact& pContact) = 0;
    // None when the bank opens no dialogue; raises EOleException when it cannot be reached.
    virtual std::shared_ptr<IBACDialog> OpenDialog(const std::shared_ptr<TBACContact>& pContact,
                                                   const QString& pPIN) = 0;
    // The account of the contact with these bank data, for a bank that holds whichever account
    // its customer names; none from a bank that has only the accounts its synchronisation
    // reported.
    virtual std::shared_ptr<TBACAccount> AccountOnRequest(const TBACContact& /*pContact*/,
                                                          const QString& /*pIBAN*/,
                                                          const QString& /*pBIC*/,
                                                          const QString& /*pAccountNo*/,
                                                          const QString& /*pBankCode*/)
    {
        return {};
    }
};

// The backend a contact names in its property "Backend".
std::shared_ptr<IBACBackend> BackendForContact(const TBACContact& pContact);
