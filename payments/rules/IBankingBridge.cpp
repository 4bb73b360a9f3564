#include "payments/rules/IBankingBridge.h"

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
};

TBridgeHolder& Holder()
{
    static TBridgeHolder holder;
    return holder;
}
} // namespace

std::shared_ptr<IBankingBridge> GetBankingBridge()
{
    TBridgeHolder& holder = Holder();
    const std::lock_guard lock(holder.fLock);
    if (!holder.fBridge)
        holder.fBridge = std::make_shared<TNoBankingBridge>();
    return holder.fBridge;
}

void SetBankingBridge(std::shared_ptr<IBankingBridge> pBridge)
{
    TBridgeHolder& holder = Holder();
    const std::lock_guard lock(holder.fLock);
    holder.fBridge = std::move(pBridge);
}
