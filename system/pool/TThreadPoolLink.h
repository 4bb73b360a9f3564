#pragma once

#include <atomic>

class TCustomThreadPool;

// The way from a pool's threads to their pool. A pool that is destroyed while a thread it gave up
// on still runs cuts the link, and the thread then finds no pool instead of a freed one: every use
// holds a TAccess, and Cut waits until the uses in progress are over.
class TThreadPoolLink
{
public:
    explicit TThreadPoolLink(TCustomThreadPool* pPool) : fPool(pPool) {}

    class TAccess
    {
    public:
        explicit TAccess(TThreadPoolLink* pLink);
        ~TAccess();
        TAccess(const TAccess&) = delete;
        TAccess& operator=(const TAccess&) = delete;

        TCustomThreadPool* Get() const { return fPool; }
        TCustomThreadPool* operator->() const { return fPool; }
        explicit operator bool() const { return fPool != nullptr; }

    private:
        TThreadPoolLink* fLink;
        TCustomThreadPool* fPool = nullptr;
    };

    // Afterwards every new access finds no pool; returns when the accesses in progress ended. On
    // the main thread pending synchronisations run meanwhile, as a thread may wait for them.
    void Cut();

private:
    std::atomic<TCustomThreadPool*> fPool;
    std::atomic<int> fUsers{0};
};
