#include "system/pool/TThreadPoolLink.h"

#include "core/utils/TThread.h"

#include <thread>

TThreadPoolLink::TAccess::TAccess(TThreadPoolLink* pLink) : fLink(pLink)
{
    if (!fLink)
        return;
    // Counting first and reading second pairs with Cut, which clears first and counts second:
    // either Cut sees this use, or this use sees no pool.
    fLink->fUsers.fetch_add(1);
    fPool = fLink->fPool.load();
}

TThreadPoolLink::TAccess::~TAccess()
{
    if (fLink)
        fLink->fUsers.fetch_sub(1);
}

void TThreadPoolLink::Cut()
{
    fPool.store(nullptr);
    const bool onMain = TThread::IsMainThread();
    while (fUsers.load() > 0)
    {
        if (onMain)
            TThread::CheckSynchronize(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
