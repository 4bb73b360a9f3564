#include "payments/rules/IBankingBridge.h"

#include <atomic>
#include <mutex>

namespace
{
// Stands in while no bridge is installed.
class TNoBankingBridge : public IBankingBridge
{
public:
    QString GenerateBLZ(const QString&) override { return {}; }
    QString GenerateKTO(const QString&) override { return {}; }
    bool EnsureBICforIBAN(const QString&, QString&) override { return false; }
    QString getBankName(const QString&) override { return {}; }
    bool IsKnownBIC(const QString&) override { return false; }
};

struct TBridgeHolder
{
    std::mutex fLock;
    std::shared_ptr<IBankingBridge> fBridge;
    // Counts the installations, so that a thread knows whether the bridge it took last is still
    // the installed one without taking the lock: workers making bookings ask for every account.
    std::atomic<quint64> fGeneration = 1;
};

struct TTakenBridge
{
    quint64 Generation = 0;
    std::shared_ptr<IBankingBridge> Bridge;
};
thread_local TTakenBridge tTaken;

TBridgeHolder& Holder()
{
    static TBridgeHolder holder;
    return holder;
}
} // namespace

const std::shared_ptr<IBankingBridge>& GetBankingBridge()
{
    TBridgeHolder& holder = Holder();
    const quint64 generation = holder.fGeneration.load(std::memory_order_acquire);
    if (tTaken.Generation == generation)
        return tTaken.Bridge;
    const std::lock_guard lock(holder.fLock);
    if (!holder.fBridge)
        holder.fBridge = std::make_shared<TNoBankingBridge>();
    tTaken = {holder.fGeneration.load(std::memory_order_relaxed), holder.fBridge};
    return tTaken.Bridge;
}

void SetBankingBridge(std::shared_ptr<IBankingBridge> pBridge)
{
    TBridgeHolder& holder = Holder();
    const std::lock_guard lock(holder.fLock);
    holder.fBridge = std::move(pBridge);
    holder.fGeneration.fetch_add(1, std::memory_order_release);
    tTaken = {};
}
