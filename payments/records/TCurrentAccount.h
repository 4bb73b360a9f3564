#pragma once

#include "payments/records/ISettingsAccountData.h"
#include "payments/records/TSingletonIntf.h"

// The own account the user works with: the account named by the option KontoAktuell, loaded from
// the account store on first request and kept until DestroyInstance. Callers drop it after they
// changed accounts in the database, so that the next request loads it again.
class TCurrentAccount : public TSingletonIntf<ISettingsAccountData, TCurrentAccount>
{
public:
    // The account named by the option; when there is none of that name, the first account by
    // name, which the option then names. Raises when the store holds no account at all.
    static std::shared_ptr<ISettingsAccountData> CreateInstance();
    // The held account under a reference count of this thread's own, which keeps the account as
    // the held reference does: bookings made on several threads at once hold the account without
    // all counting on one count.
    static const std::shared_ptr<ISettingsAccountData>& GetInstanceOfThread();
};
