#pragma once

#include <QList>
#include <QString>

#include <memory>

class ISettingsAccountData;

// The own accounts as the database keeps them: what the current account needs of the storage
// layer. The program installs the storage layer's implementation at start-up.
class IAccountStore
{
public:
    virtual ~IAccountStore() = default;

    // The account of that name; raises ESelectAccountDBException when there is none.
    virtual std::shared_ptr<ISettingsAccountData> SelectAccountByName(const QString& pName) = 0;
    // All accounts, ordered by name.
    virtual QList<std::shared_ptr<ISettingsAccountData>> SelectAccounts() = 0;
};

// The installed store; raises EQuorException when none is installed, since no account can be
// had without one.
std::shared_ptr<IAccountStore> GetAccountStore();
// Installs the store; an empty pointer removes it.
void SetAccountStore(std::shared_ptr<IAccountStore> pStore);
