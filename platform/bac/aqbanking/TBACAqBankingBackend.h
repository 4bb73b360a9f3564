#pragma once

#include "platform/bac/IBACBackend.h"

#include <QString>

class TAqBankingSession;

// The backend for real banks: FinTS 3.0 with PIN/TAN through AqBanking. Every contact has its
// own AqBanking folder below the user's data folder, holding one AqBanking user (bank code, user
// ID, customer ID, server address) with the bank's parameter data. PIN and TAN questions come
// from AqBanking's GUI callbacks and go to the component's user interface; a PIN is only held
// in memory for the one operation.
class TBACAqBankingBackend : public IBACBackend
{
public:
    bool NeedsPIN() const override { return true; }
    void Synchronize(TBACContact& pContact) override;
    std::shared_ptr<IBACDialog> OpenDialog(const std::shared_ptr<TBACContact>& pContact,
                                           const QString& pPIN) override;

    // The contact's AqBanking user made ready for a dialogue and its unique id: brought up to
    // the contact's access data, with the bank's system id and accounts fetched when the user is
    // new or pFetch asks for it, and set to the TAN procedure the contact uses.
    static QString PrepareUser(TAqBankingSession& pSession, TBACContact& pContact, bool pFetch);
    // Removes the contact's AqBanking folder, which only ever lies right below
    // "banking/aqbanking" in the data folder: a path that would lead anywhere else is refused
    // and logged, a link is removed as a link. True when no folder is left.
    static bool RemoveConfigFolder(const TBACContact& pContact);

    // The property value of "Backend" that selects this backend.
    static QString BackendName() { return QStringLiteral("AqBanking"); }
    // The AqBanking folder of a contact.
    static QString ConfigFolder(const TBACContact& pContact);
    // The FinTS address: the contact's "ServerURL", else the PIN/TAN address the bank data
    // give for the bank code; raises the component's error when there is none.
    static QString ServerUrl(const TBACContact& pContact);
};
