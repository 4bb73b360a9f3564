#include "BankDataTestSupport.h"

#include "payments/rules/IBankInfoOnline.h"
#include "payments/rules/TBankData.h"

#include <gtest/gtest.h>

namespace
{
// The bank directory over the bank-data file the build generates, with the component the program
// uses. Every bank must get the same answers from the component and from the loaded list.
class BankDataGenerated : public ::testing::Test
{
protected:
    void SetUp() override { TBankData::Shutdown(); }
    void TearDown() override { TBankData::Shutdown(); }
};

struct TAnswers
{
    QStringList byBLZ;
    QStringList findBIC;
    QStringList byBIC;
    QStringList byPAN;
};

TAnswers Ask(IBankData& pData, const QList<TBankRecord>& pBanks)
{
    TAnswers answers;
    for (const TBankRecord& bank : pBanks)
    {
        answers.byBLZ << pData.GetInfomationForBLZ(bank.BLZ)->ToString();
        answers.findBIC << pData.FindBIC(bank.BLZ);
        // An eight-character BIC is a prefix search before loading and an exact one after.
        if (bank.BIC.size() == 11)
            answers.byBIC << pData.GetInfomationForBIC(bank.BIC)->ToString();
        if (!bank.PAN.isEmpty())
        {
            QString blz, bic, name;
            pData.GetBankDataForPAN(bank.PAN, blz, bic, name);
            answers.byPAN << blz + u'|' + bic + u'|' + name;
        }
    }
    return answers;
}

TEST_F(BankDataGenerated, EveryBankAnswersTheSameBeforeAndAfterLoading)
{
    const QString path = TBankDirectory::FindDataFile();
    ASSERT_FALSE(path.isEmpty()) << "the build generates the bank-data file";
    const QList<TBankRecord> banks = TBankDirectory::LoadFromFile(path)->Banks();
    ASSERT_GT(banks.size(), 3000);

    TBankData component;
    const TAnswers before = Ask(component, banks);
    const std::shared_ptr<IBankData> loaded = WaitForLoadedInstance();
    ASSERT_TRUE(loaded);
    const TAnswers after = Ask(*loaded, banks);

    // Compared one by one, so that a failure names the bank instead of printing every answer.
    for (qsizetype i = 0; i < banks.size(); ++i)
    {
        ASSERT_EQ(before.byBLZ.at(i).toStdString(), after.byBLZ.at(i).toStdString());
        ASSERT_EQ(before.findBIC.at(i).toStdString(), after.findBIC.at(i).toStdString());
    }
    ASSERT_EQ(before.byBIC.size(), after.byBIC.size());
    for (qsizetype i = 0; i < before.byBIC.size(); ++i)
        ASSERT_EQ(before.byBIC.at(i).toStdString(), after.byBIC.at(i).toStdString());
    ASSERT_EQ(before.byPAN.size(), after.byPAN.size());
    for (qsizetype i = 0; i < before.byPAN.size(); ++i)
        ASSERT_EQ(before.byPAN.at(i).toStdString(), after.byPAN.at(i).toStdString());
}

TEST_F(BankDataGenerated, KnownBanks)
{
    const std::shared_ptr<IBankData> loaded = WaitForLoadedInstance();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetInfomationForBLZ("10000000")->BIC().toStdString(), "MARKDEF1100");
    EXPECT_EQ(loaded->FindBIC("DE89 3704 0044 0532 0130 00").toStdString(), "COBADEFFXXX");
    EXPECT_EQ(loaded->GenerateIBAN("DE", "37040044", "532013000", "", "").toStdString(),
              "DE89370400440532013000");
}
} // namespace
