/*
 * Keeps the installed banking bridge in a thread-taken holder and hands out a bridge without
 * answers while none is installed.
 */
#include "payments/rules/IBankingBridge.h"

#include "core/system/TThreadTakenValue.h"

namespace
{
// Stands in while no bridge is installed.
class TNoBankingBridge : public IBankingBridge
{
public:
    QString GenerateBLZ(const QString&) override { return {}; }
    QString GenerateKTO(const QString&) override { return {}; }
    // Gives false and leaves pBIC unchanged, as the directory knows no other BIC.
    bool EnsureBICforIBAN(const QString&, QString&) override { return false; }
    QString getBankName(const QString&) override { return {}; }
    bool IsKnownBIC(const QString&) override { return false; }
};

// Workers making bookings ask for the bridge for every account.
struct TBridgeTag;
using TBridgeHolder = TThreadTakenValue<IBankingBridge, TBridgeTag>;

TBridgeHolder& Holder()
{
    // A function-local static, made on first call.
    static TBridgeHolder holder;
    return holder;
}
} // namespace

const std::shared_ptr<IBankingBridge>& GetBankingBridge()
{
    // An empty held pointer is replaced with the bridge without answers, so an empty install falls
    // back to it.
    return Holder().Get([](std::shared_ptr<IBankingBridge>& pBridge) {
        if (!pBridge)
            pBridge = std::make_shared<TNoBankingBridge>();
    });
}

void SetBankingBridge(std::shared_ptr<IBankingBridge> pBridge)
{
    Holder().Set(std::move(pBridge));
}
