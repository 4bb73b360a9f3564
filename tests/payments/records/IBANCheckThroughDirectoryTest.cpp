// The records' IBAN check is the bank directory's: the records judge no IBAN themselves, so a
// component that cannot check makes every IBAN unusable instead of letting a second rule decide.
#include "payments/records/TBaseData.h"

#include "core/errors/Exceptions.h"
#include "core/rtl/EConvertError.h"
#include "tests/payments/rules/BankDataTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class IBANCheckThroughDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBankData::Shutdown();
        const auto directory = TBankDirectory::LoadFromFile(
            QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/directory.tsv"));
        fComponent = std::make_shared<TCountingBankInfo>(CoBlzInfo::Create(directory));
        TBankData::SetBankInfoFactory([this] { return fComponent; });
        TBankData::SetReinstallErrorHandler([this] { ++fReinstallDialogs; });
    }

    void TearDown() override
    {
        TBankData::Shutdown();
        TBankData::SetBankInfoFactory({});
        TBankData::SetReinstallErrorHandler({});
    }

    std::shared_ptr<TCountingBankInfo> fComponent;
    int fReinstallDialogs = 0;
};

TEST_F(IBANCheckThroughDirectory, EveryNonEmptyIBANIsAskedOfTheComponent)
{
    TBankData::GetInstance(); // the first use fetches the bank list; that is no IBAN check
    const int before = fComponent->Calls();
    EXPECT_TRUE(TBaseData::IsValidIBAN("DE89370400440532013000"));
    EXPECT_FALSE(TBaseData::IsValidIBAN("DE88370400440532013000"));
    EXPECT_TRUE(TBaseData::IsForeignIBAN("AT611904300234573201"));
    EXPECT_EQ(fComponent->Calls(), before + 3);

    EXPECT_FALSE(TBaseData::IsValidIBAN(""));
    EXPECT_EQ(fComponent->Calls(), before + 3);
    EXPECT_EQ(fReinstallDialogs, 0);
}

TEST_F(IBANCheckThroughDirectory, BrokenComponentMakesIBANsUnusableWithoutRaising)
{
    TBankData::SetBankInfoFactory([]() -> std::shared_ptr<IBACBankInfo> {
        throw EOleSysError("class not registered", qint32(0x80040154));
    });
    QString result = "x";
    EXPECT_FALSE(TBaseData::IsValidIBAN("DE89370400440532013000"));
    EXPECT_FALSE(TBaseData::NormalizeIBAN("DE89 3704 0044 0532 0130 00", result));
    EXPECT_EQ(result.toStdString(), "");
    EXPECT_GE(fReinstallDialogs, 1);
    // Only the converter raises, with its own message.
    try
    {
        TBaseData::ConvertIBAN("DE89370400440532013000");
        ADD_FAILURE() << "ConvertIBAN accepted an IBAN the directory could not check";
    }
    catch (const EConvertError& e)
    {
        EXPECT_EQ(e.Message().toStdString(), "Could not convert IBAN DE89370400440532013000");
    }
}
} // namespace
