#pragma once

#include "payments/records/IAccountStore.h"

// The own accounts of the application database for the current-account holder: the program
// installs it (SetAccountStore) once the data module has connected.
class TStorageAccountStore : public IAccountStore
{
public:
    std::shared_ptr<ISettingsAccountData> SelectAccountByName(const QString& pName) override;
    QList<std::shared_ptr<ISettingsAccountData>> SelectAccounts() override;
};
