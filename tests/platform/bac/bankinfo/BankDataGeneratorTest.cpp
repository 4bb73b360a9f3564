/*
 * Checks the command-line tool that merges the central bank's bank-code file and the aqbanking
 * bank list into one directory file. Each test runs the tool through the fixture's Generate.
 * Generate passes both source paths, each with a date and a version, writes into a temporary
 * directory and loads the result with TBankDirectory::LoadFromFile. Only the two dates differ
 * between tests, and they decide which source wins where the two disagree. The merge rules checked
 * are these: the later source wins, the central bank wins a tie, an empty value overrides nothing,
 * and banks from one source alone are kept.
 */
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Runs the build-time generator on the two small source files of tests/data/bankinfo.
class BankDataGenerator : public ::testing::Test
{
protected:
    // Blocks until the tool ends. A failed wait or a nonzero exit is recorded as a failure with
    // the tool's error output, but loading still runs, so a missing output then also raises from
    // LoadFromFile.
    std::shared_ptr<const TBankDirectory> Generate(const QString& pCentralDate,
                                                   const QString& pAqDate)
    {
        // The trailing slash is needed because the source file names are appended with plain +.
        const QString data = QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/");
        const QString output = fDir.filePath("bankdata.tsv");
        QProcess tool;
        // The versions are fixed, so only the two dates steer the merge; both dates and versions
        // must reappear in the output's source list.
        tool.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra-bankdata"),
                   {"--blz", data + "blz_20200420.txt", "--blz-date", pCentralDate, "--blz-version",
                    "1.0-1", "--aqbanking", data + "banks.data", "--aqbanking-date", pAqDate,
                    "--aqbanking-version", "2.0-1", "--output", output});
        // -1 waits without a time limit, where Qt's default of 30 seconds could cut a slow run
        // short.
        EXPECT_TRUE(tool.waitForFinished(-1));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return TBankDirectory::LoadFromFile(output);
    }

    // Each test gets its own temporary directory, removed with the fixture, so outputs of
    // different tests never meet.
    QTemporaryDir fDir;
};

TEST_F(BankDataGenerator, NewerAqbankingListWinsDisagreements)
{
    // The aqbanking date 2022-08-11 is later than the central 2020-04-20, so for this shared code
    // its BIC, name and city replace the central bank's.
    const auto directory = Generate("2020-04-20", "2022-08-11");
    const TBankRecord* bank = directory->FindByBLZ("30000000");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->BIC, "BBBBDEFFXXX");
    EXPECT_EQ(bank->Name, "Neue Bank");
    EXPECT_EQ(bank->City, "Frankfurt");
    // Card number and check method exist in the central bank's file only.
    EXPECT_EQ(bank->PAN, "30000");
    EXPECT_EQ(bank->CheckMethod, "13");
}

TEST_F(BankDataGenerator, NewerCentralBankFileWinsDisagreements)
{
    // Here the aqbanking date 2019-01-01 is the older one, so the same bank keeps the central
    // bank's values.
    const auto directory = Generate("2020-04-20", "2019-01-01");
    const TBankRecord* bank = directory->FindByBLZ("30000000");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->BIC, "AAAADEFFXXX");
    EXPECT_EQ(bank->Name, "Alte Bank");
    EXPECT_EQ(bank->City, "Frankfurt am Main");
}

TEST_F(BankDataGenerator, EqualDatesKeepTheCentralBank)
{
    // With equal dates the tie goes to the central bank, giving the same BIC as when the central
    // file is newer.
    const auto directory = Generate("2020-04-20", "2020-04-20");
    EXPECT_EQ(directory->FindByBLZ("30000000")->BIC, "AAAADEFFXXX");
}

TEST_F(BankDataGenerator, EmptyValueIsNoDisagreement)
{
    // Aqbanking is newer here. By the test's name, its empty value for this bank does not count as
    // disagreement, so the other source's non-empty BIC stays.
    const auto directory = Generate("2020-04-20", "2022-08-11");
    EXPECT_EQ(directory->FindByBLZ("40000000")->BIC, "DDDDDEFFXXX");
}

TEST_F(BankDataGenerator, TakesBanksKnownToOneSourceOnly)
{
    const auto directory = Generate("2020-04-20", "2022-08-11");
    // Five codes across both sources; a code present in both yields one record.
    ASSERT_EQ(directory->Banks().size(), 5);

    // A bank found only in the central file keeps its name, city, successor code and BIC.
    const TBankRecord* deleted = directory->FindByBLZ("20000000");
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->Name, QString::fromUtf8("Zentralbank Süd"));
    EXPECT_EQ(deleted->City, QString::fromUtf8("München"));
    EXPECT_EQ(deleted->Successor, "21000000");
    EXPECT_EQ(deleted->BIC, "MARKDEF1200");

    // A bank found only in aqbanking has an empty card number, since card numbers come from the
    // central file alone.
    const TBankRecord* aqOnly = directory->FindByBLZ("50000000");
    ASSERT_NE(aqOnly, nullptr);
    EXPECT_EQ(aqOnly->Name, QString::fromUtf8("Kölner Bank & Co"));
    EXPECT_EQ(aqOnly->BIC, "CCCCDE33XXX");
    EXPECT_EQ(aqOnly->PAN, "");
    // The PIN/TAN address of a later branch block counts for the bank code.
    EXPECT_EQ(aqOnly->PTAN_URL, "https://fints.koelner.example");
}

TEST_F(BankDataGenerator, MainRecordOnlyAndFinTSAddresses)
{
    const auto directory = Generate("2020-04-20", "2022-08-11");
    // By the test's name, only the main record of a code supplies its city and name, and the
    // successor stays empty.
    const TBankRecord* postbank = directory->FindByBLZ("10010010");
    ASSERT_NE(postbank, nullptr);
    EXPECT_EQ(postbank->City, "Berlin");
    EXPECT_EQ(postbank->Name, "Postbank Ndl der Deutsche Bank");
    EXPECT_EQ(postbank->Successor, "");
    // Fields the sources give no value for stay empty rather than being filled from elsewhere.
    EXPECT_EQ(postbank->PTAN_URL, "https://hbci.postbank.de/banking/hbci.do");
    EXPECT_EQ(postbank->PTAN_Ver, "");
    EXPECT_EQ(postbank->HBCI_IP, "");

    const TBankRecord* neue = directory->FindByBLZ("30000000");
    EXPECT_EQ(neue->HBCI_IP, "hbci.neue.example");
    EXPECT_EQ(neue->HBCI_Ver, "220");
    EXPECT_EQ(neue->PTAN_URL, "https://fints.neue.example/pintan");
    EXPECT_EQ(neue->PTAN_Ver, "300");
}

TEST_F(BankDataGenerator, RecordsSourcesWithDatesAndVersions)
{
    const auto directory = Generate("2020-04-20", "2022-08-11");
    // Sources keep a fixed order, central bank first and aqbanking second, each with its bare file
    // name, its date and its version.
    ASSERT_EQ(directory->Sources().size(), 2);
    EXPECT_EQ(directory->Sources()[0].FileName, "blz_20200420.txt");
    EXPECT_EQ(directory->Sources()[0].Date, QDate(2020, 4, 20));
    EXPECT_EQ(directory->Sources()[0].Version, "1.0-1");
    EXPECT_EQ(directory->Sources()[1].FileName, "banks.data");
    EXPECT_EQ(directory->Sources()[1].Date, QDate(2022, 8, 11));
    EXPECT_EQ(directory->Sources()[1].Version, "2.0-1");
}
} // namespace
