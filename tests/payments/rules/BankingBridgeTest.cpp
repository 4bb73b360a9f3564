/*
 * Checks the process-wide bridge set by SetBankingBridge and read by GetBankingBridge. With none
 * installed, or after null is set, GetBankingBridge still returns an object whose answers are
 * empty or false; an installed bridge comes back as the same object until it is replaced. Each
 * test sets the bridge before reading it, since the state is shared.
 */
#include "payments/rules/IBankingBridge.h"

#include <gtest/gtest.h>

namespace
{
class TFixedBridge : public IBankingBridge
{
public:
    QString GenerateBLZ(const QString&) override { return "37040044"; }
    QString GenerateKTO(const QString&) override { return "532013000"; }
    bool EnsureBICforIBAN(const QString&, QString&) override { return true; }
    QString getBankName(const QString&) override { return "Commerzbank"; }
    bool IsKnownBIC(const QString&) override { return true; }
};

TEST(BankingBridge, WithoutAnInstalledBridgeThereAreNoAnswers)
{
    SetBankingBridge(nullptr);
    const std::shared_ptr<IBankingBridge> bridge = GetBankingBridge();
    ASSERT_TRUE(bridge);
    QString bic = "COBADEFFXXX";
    EXPECT_EQ(bridge->GenerateBLZ("DE89370400440532013000").toStdString(), "");
    EXPECT_EQ(bridge->GenerateKTO("DE89370400440532013000").toStdString(), "");
    // The failed call leaves the BIC passed by reference as it was.
    EXPECT_FALSE(bridge->EnsureBICforIBAN("DE89370400440532013000", bic));
    EXPECT_EQ(bic.toStdString(), "COBADEFFXXX");
    EXPECT_EQ(bridge->getBankName("37040044").toStdString(), "");
    EXPECT_FALSE(bridge->IsKnownBIC("COBADEFFXXX"));
}

TEST(BankingBridge, InstalledBridgeAnswersUntilRemoved)
{
    const auto installed = std::make_shared<TFixedBridge>();
    SetBankingBridge(installed);
    EXPECT_EQ(GetBankingBridge(), installed);
    SetBankingBridge(nullptr);
    // After removal the fallback answers again, not the removed bridge.
    EXPECT_NE(GetBankingBridge(), installed);
    EXPECT_EQ(GetBankingBridge()->getBankName("37040044").toStdString(), "");
}
} // namespace
