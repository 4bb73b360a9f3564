/*
 * Each call creates a new TBACAccount, handed out through the IBACAccount1 interface.
 */
#include "platform/bac/CoBACAccount.h"

#include "platform/bac/TBACAccount.h"

std::shared_ptr<IBACAccount1> CoBACAccount::Create()
{
    return std::make_shared<TBACAccount>();
}
