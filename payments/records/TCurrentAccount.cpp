/*
 * Loads the current own account for the singleton, either by the name in the option KontoAktuell
 * or else as the store's first account. It then hands out per-thread references to that account.
 */
#include "payments/records/TCurrentAccount.h"

#include "core/system/SharedOfThisThread.h"
#include "payments/records/ESelectAccountDBException.h"
#include "payments/records/IAccountStore.h"
#include "payments/records/TGlobalOptions.h"

std::shared_ptr<ISettingsAccountData> TCurrentAccount::CreateInstance()
{
    const auto store = GetAccountStore();
    TGlobalOptions* options = TGlobalOptions::GetInstance();
    try
    {
        return store->SelectAccountByName(options->KontoAktuell());
    }
    catch (const ESelectAccountDBException&)
    {
        // The account was renamed or deleted: work with the first one and remember it.
    }
    // Reached only after the lookup by name raised. Rewriting the option below lets the next load
    // find this account by name.
    const QList<std::shared_ptr<ISettingsAccountData>> accounts = store->SelectAccounts();
    if (accounts.isEmpty())
        throw ESelectAccountDBException(
            QStringLiteral("TCurrentAccount.CreateInstance: the database holds no account"));
    const std::shared_ptr<ISettingsAccountData> first = accounts.first();
    options->SetKontoAktuell(first->GetAccountName());
    return first;
}

const std::shared_ptr<ISettingsAccountData>& TCurrentAccount::GetInstanceOfThread()
{
    // A type local to this function gives it a per-thread slot that no other caller shares.
    struct TCurrentAccountTag;
    return SharedOfThisThread<TCurrentAccountTag>(GetInstance());
}
