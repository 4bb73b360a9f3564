#pragma once

#include "payments/records/IAccountStore.h"

#include <QMap>

// Own accounts kept in memory under their names: the account store of tests, and of runs
// without a database.
class TMemoryAccountStore : public IAccountStore
{
public:
    // Keeps the account under its name; one of the same name is replaced.
    void Add(const std::shared_ptr<ISettingsAccountData>& pAccount);
    void Remove(const QString& pName);

    std::shared_ptr<ISettingsAccountData> SelectAccountByName(const QString& pName) override;
    QList<std::shared_ptr<ISettingsAccountData>> SelectAccounts() override;

private:
    // Ordered by name, as the database orders them.
    QMap<QString, std::shared_ptr<ISettingsAccountData>> fAccounts;
};
