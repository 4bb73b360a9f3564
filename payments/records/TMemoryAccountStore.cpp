/*
 * Keeps accounts in a QMap keyed by the name each account returned when it was added; all lookups
 * go by that key.
 */
#include "payments/records/TMemoryAccountStore.h"

#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/ISettingsAccountData.h"

void TMemoryAccountStore::Add(const std::shared_ptr<ISettingsAccountData>& pAccount)
{
    // QMap::insert replaces an entry that already has this name.
    fAccounts.insert(pAccount->GetAccountName(), pAccount);
}

void TMemoryAccountStore::Remove(const QString& pName)
{
    // Removing a name that is not there does nothing.
    fAccounts.remove(pName);
}

std::shared_ptr<ISettingsAccountData> TMemoryAccountStore::SelectAccountByName(const QString& pName)
{
    const auto it = fAccounts.constFind(pName);
    if (it == fAccounts.constEnd())
        throw ESelectAccountDBException(
            QStringLiteral("TMemoryAccountStore.SelectAccountByName: no account named \"%1\"")
                .arg(pName));
    return it.value();
}

QList<std::shared_ptr<ISettingsAccountData>> TMemoryAccountStore::SelectAccounts()
{
    // Returned in key order, that is, sorted by name.
    return fAccounts.values();
}
