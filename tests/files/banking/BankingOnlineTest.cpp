/*
 * Tests TBankingOnline's bank lookups: cutting a German IBAN into bank code and account number,
 * confirming or correcting a BIC, naming a bank and recognising BICs, and the shared bridge
 * instance. The lookup suites share a fixture that shuts TBankData down and installs a bank-info
 * factory reading a small directory file, then shuts it down again and clears the factory
 * afterwards. No bank data therefore passes between tests. Each parameterised suite names its
 * cases by their name field, so a failing case is reported by that name.
 */
#include "files/banking/TBankingOnline.h"

#include "payments/rules/TBankData.h"
#include "platform/bac/bankinfo/CoBlzInfo.h"
#include "platform/bac/bankinfo/IBACBankInfo.h"
#include "platform/bac/bankinfo/TBankDirectory.h"
#include "platform/bac/bankinfo/TIbanRules.h"

#include <gtest/gtest.h>

namespace
{
// One IBAN and the bank code and account number expected from it; an empty string where nothing
// should come out.
struct SplitCase
{
    const char* name;
    const char* iban;
    const char* blz;
    const char* kto;
};

class IBANSplit : public ::testing::TestWithParam<SplitCase>
{
};

// For "DE89370400440532013000" the expected bank code is the eight characters after the check
// digits, "37040044". The rest, "0532013000", loses its leading zero and gives "532013000". An
// all-zero account gives an empty number, a lower-case country code still counts as German, and an
// Austrian or empty IBAN gives neither part.
TEST_P(IBANSplit, BankCodeAndAccountNumberOfAGermanIBAN)
{
    TBankingOnline bridge;
    EXPECT_EQ(bridge.GenerateBLZ(GetParam().iban).toStdString(), GetParam().blz);
    EXPECT_EQ(bridge.GenerateKTO(GetParam().iban).toStdString(), GetParam().kto);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IBANSplit,
    ::testing::Values(
        SplitCase{"OneLeadingZero", "DE89370400440532013000", "37040044", "532013000"},
        SplitCase{"SeveralLeadingZeros", "DE02120300000000202051", "12030000", "202051"},
        SplitCase{"NoLeadingZero", "DE12500105170648489890", "50010517", "648489890"},
        SplitCase{"LowerCaseCountry", "de89370400440532013000", "37040044", "532013000"},
        SplitCase{"OnlyZeros", "DE45370400440000000000", "37040044", ""},
        SplitCase{"Austrian", "AT611904300234573201", "", ""}, SplitCase{"Empty", "", "", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// The bridge's bank lookups over a small directory of Commerzbank and Postbank offices.
class BankingOnlineDirectory : public ::testing::Test
{
protected:
    // Shutting down first ends any bank data an earlier test built; the factory captures the
    // loaded directory by copy, so each CoBlzInfo it creates is made from that same directory.
    void SetUp() override
    {
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(
            QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/banking/directory.tsv"));
        TBankData::SetBankInfoFactory([directory] { return CoBlzInfo::Create(directory); });
    }

    void TearDown() override
    {
        // Shutdown and an empty factory leave no directory behind for tests outside this fixture.
        TBankData::Shutdown();
        TBankData::SetBankInfoFactory({});
    }

    TBankingOnline fBridge;
};

struct BICCase
{
    const char* name;
    // Eight characters mean a bank code from which the test builds a German IBAN with account
    // 1234567890; anything else is used as the IBAN unchanged.
    const char* blz; // the IBAN's bank code, or a whole foreign IBAN
    const char* bic;
    // The return value of EnsureBICforIBAN expected for this case, and below it the BIC the
    // variable should hold after the call.
    bool confirmed;
    const char* bicAfter;
};

class EnsureBIC : public BankingOnlineDirectory, public ::testing::WithParamInterface<BICCase>
{
};

TEST_P(EnsureBIC, ConfirmsOrCorrectsTheBIC)
{
    const QString blz = QString::fromLatin1(GetParam().blz);
    // "12030000" has eight characters and becomes a generated IBAN, while "AT611904300234573201"
    // has twenty and is passed as it stands.
    const QString iban =
        blz.size() == 8 ? TIbanRules::GenerateGermanIBAN(blz, QStringLiteral("1234567890")) : blz;
    QString bic = QString::fromLatin1(GetParam().bic);
    EXPECT_EQ(fBridge.EnsureBICforIBAN(iban, bic), GetParam().confirmed);
    EXPECT_EQ(bic.toStdString(), GetParam().bicAfter);
}

// The cases expect a BIC that matches the directory's, ignoring case, to be confirmed and left as
// typed, as is an eight-character head-office BIC. A short branch BIC, a wrong one or an empty one
// is replaced by the directory's and returns false. Some branches accept their head office's BIC,
// while the HD, 380 and DSL branch BICs are still corrected. Unknown banks, banks without a BIC
// and foreign IBANs keep the given BIC and return false.
INSTANTIATE_TEST_SUITE_P(
    Values, EnsureBIC,
    ::testing::Values(
        BICCase{"Same", "12030000", "BYLADEM1001", true, "BYLADEM1001"},
        BICCase{"OtherCase", "12030000", "byladem1001", true, "byladem1001"},
        BICCase{"EightCharactersOfAHeadOffice", "37040044", "COBADEFF", true, "COBADEFF"},
        BICCase{"EightCharactersOfABranch", "12030000", "BYLADEM1", false, "BYLADEM1001"},
        BICCase{"Wrong", "12030000", "COBADEFFXXX", false, "BYLADEM1001"},
        BICCase{"Empty", "12030000", "", false, "BYLADEM1001"},
        BICCase{"CommerzbankBranchWithHeadOfficeBIC", "10040000", "COBADEFFXXX", true,
                "COBADEFFXXX"},
        BICCase{"CommerzbankBranchWithShortHeadOfficeBIC", "10040000", "COBADEFF", true,
                "COBADEFF"},
        BICCase{"CommerzbankHDIsNotCorrected", "20041111", "COBADEFFXXX", false, "COBADEHDXXX"},
        BICCase{"PostbankBranchWithHeadOfficeBIC", "10010010", "PBNKDEFFXXX", true, "PBNKDEFFXXX"},
        BICCase{"Postbank380IsNotCorrected", "38010111", "PBNKDEFFXXX", false, "PBNKDEFF380"},
        BICCase{"PostbankDSLIsNotCorrected", "76010085", "PBNKDEFF", false, "PBNKDEFFDSL"},
        BICCase{"OtherBranchBICIsNotCorrected", "10040000", "COBADEHDXXX", false, "COBADEBBXXX"},
        BICCase{"BankWithoutBICKeepsTheGivenOne", "80000000", "ABCDEFGHXXX", false, "ABCDEFGHXXX"},
        BICCase{"UnknownBankKeepsTheGivenOne", "99999999", "ABCDEFGHXXX", false, "ABCDEFGHXXX"},
        BICCase{"ForeignIBANKeepsTheGivenOne", "AT611904300234573201", "OPSKATWWXXX", false,
                "OPSKATWWXXX"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

struct NameCase
{
    const char* name;
    const char* bicOrBlz;
    const char* bankName;
};

class BankName : public BankingOnlineDirectory, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(BankName, ByBankCodeElseByBIC)
{
    // The argument is either a bank code or a full or eight-character BIC; unknown, empty or blank
    // input is expected to give an empty name.
    EXPECT_EQ(fBridge.getBankName(GetParam().bicOrBlz).toStdString(), GetParam().bankName);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BankName,
    ::testing::Values(NameCase{"BankCode", "12030000", "Deutsche Kreditbank Berlin"},
                      NameCase{"BIC", "BYLADEM1001", "Deutsche Kreditbank Berlin"},
                      NameCase{"ShortBIC", "COBADEHD", "Commerzbank - GF comdirect"},
                      NameCase{"Unknown", "99999999", ""}, NameCase{"Empty", "", ""},
                      NameCase{"Blanks", "   ", ""}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

struct KnownCase
{
    const char* name;
    const char* bic;
    bool known;
};

class KnownBIC : public BankingOnlineDirectory, public ::testing::WithParamInterface<KnownCase>
{
};

TEST_P(KnownBIC, WhenADirectoryBICIsItOrStartsWithIt)
{
    // A BIC counts as known when it equals a directory BIC or, as with "COBADEFF", matches the
    // first eight characters of one; empty and blank strings are not known.
    EXPECT_EQ(fBridge.IsKnownBIC(GetParam().bic), GetParam().known);
}

INSTANTIATE_TEST_SUITE_P(Values, KnownBIC,
                         ::testing::Values(KnownCase{"Full", "BYLADEM1001", true},
                                           KnownCase{"HeadOfficeWithoutBranch", "COBADEFF", true},
                                           KnownCase{"Unknown", "ABCDEFGHXXX", false},
                                           KnownCase{"Empty", "", false},
                                           KnownCase{"Blanks", "  ", false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(BankingOnlineInstance, IsSharedAndServesAsTheBankingBridge)
{
    // GetBankingOnline is expected to return the same shared instance on every call.
    const std::shared_ptr<IBankingBridge> bridge = GetBankingOnline();
    EXPECT_EQ(GetBankingOnline(), bridge);
    SetBankingBridge(bridge);
    EXPECT_EQ(GetBankingBridge(), bridge);
    // Resetting to nullptr leaves no bridge registered for the tests that follow.
    SetBankingBridge(nullptr);
}
} // namespace
