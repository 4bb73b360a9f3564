/*
 * Keeps one process-wide account store in a function-local static, which SetAccountStore replaces
 * and GetAccountStore hands out as shared pointers.
 */
#include "payments/records/IAccountStore.h"

#include "core/errors/Exceptions.h"

namespace
{
std::shared_ptr<IAccountStore>& InstalledStore()
{
    // Empty until SetAccountStore runs, so GetAccountStore throws before then.
    static std::shared_ptr<IAccountStore> store;
    return store;
}
} // namespace

std::shared_ptr<IAccountStore> GetAccountStore()
{
    if (!InstalledStore())
        throw EQuorException(QStringLiteral("GetAccountStore: no account store is installed"));
    return InstalledStore();
}

void SetAccountStore(std::shared_ptr<IAccountStore> pStore)
{
    // Callers already holding the previous store keep it alive through their own shared pointers.
    InstalledStore() = std::move(pStore);
}
