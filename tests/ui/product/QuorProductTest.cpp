/*
 * Checks the product id helpers. The id comes from the build's REMITRA_PRODUCT_ID text until
 * SetProductId overrides it, and ResetProductId restores it. ProductIdFromText accepts a whole
 * number with surrounding blanks and gives 0 otherwise. The install-certificate switch always ends
 * the application without a main window. The tests change global state and reset it before they
 * end.
 */
#include "ui/product/QuorProduct.h"

#include "RemitraBuild.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProductId, ComesFromTheVersionRecordUntilSet)
{
    ResetProductId();
    // The build constant is text, so it is converted with toInt for the comparison.
    EXPECT_EQ(GetProductId(), QString(REMITRA_PRODUCT_ID).toInt());
    SetProductId(7);
    EXPECT_EQ(GetProductId(), 7);
    // Reset so later tests see the default again.
    ResetProductId();
}

struct TProductIdCase
{
    const char* Name;
    const char* InternalName;
    int Expected;
};

class ProductIdTextTest : public ::testing::TestWithParam<TProductIdCase>
{
};

TEST_P(ProductIdTextTest, IsAWholeNumberOrZero)
{
    EXPECT_EQ(ProductIdFromText(GetParam().InternalName), GetParam().Expected);
}

// Blanks around a number are accepted; a name or an empty string gives 0.
INSTANTIATE_TEST_SUITE_P(Product, ProductIdTextTest,
                         ::testing::Values(TProductIdCase{"Number", "102", 102},
                                           TProductIdCase{"Blanks", " 57 ", 57},
                                           TProductIdCase{"Name", "Remitra", 0},
                                           TProductIdCase{"Empty", "", 0}),
                         [](const auto& pInfo) { return std::string(pInfo.param.Name); });

TEST(ProductId, InstallCertificateInAnyCaseEndsWithoutMainWindow)
{
    TProcessParameters::Set({QStringLiteral("remitra"), QStringLiteral("/installcertificate")});
    EXPECT_TRUE(HandleInstallCertificateSwitch());
    EXPECT_FALSE(TApplicationHelper::ShowMainForm());
    EXPECT_TRUE(TApplicationHelper::Terminated());
    // After both resets no switch is present, so the handler returns false and the application is
    // not marked terminated.
    TApplicationHelper::ResetState();
    TProcessParameters::Reset();
    EXPECT_FALSE(HandleInstallCertificateSwitch());
    EXPECT_FALSE(TApplicationHelper::Terminated());
}
} // namespace
