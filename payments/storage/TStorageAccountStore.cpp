/*
 * Forwards both account lookups to the TStorageDB singleton, so its results and exceptions pass
 * through unchanged.
 */
#include "payments/storage/TStorageAccountStore.h"

#include "payments/storage/TStorageDB.h"

std::shared_ptr<ISettingsAccountData>
TStorageAccountStore::SelectAccountByName(const QString& pName)
{
    return TStorageDB::GetInstance()->SelectAccountByName(pName);
}

QList<std::shared_ptr<ISettingsAccountData>> TStorageAccountStore::SelectAccounts()
{
    return TStorageDB::GetInstance()->SelectAccounts();
}
