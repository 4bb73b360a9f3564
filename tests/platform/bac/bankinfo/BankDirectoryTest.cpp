/*
 * Checks reading the tab-separated bank directory file with TBankDirectory::LoadFromFile, lookups
 * by bank code, and the indexes by BIC, eight-character BIC prefix and card number. A small test
 * file fixes exact values. A set of broken files must each raise an Exception whose message names
 * both the fault and the file. A second fixture loads the directory produced by the build once per
 * suite. It checks that directory's size, the uniqueness of its codes and a few known banks, and
 * fails each of its tests when the file was not built.
 */
#include "core/errors/Exceptions.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{
// Turns a test-data file name into its path in the source tree.
QString DataFile(const char* pName)
{
    return QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/") + QLatin1String(pName);
}

// Path of the directory file written into the build tree; the generated-directory tests need the
// build to have produced it.
QString GeneratedFile()
{
    return QStringLiteral(REMITRA_BINARY_DIR "/share/remitra/bankdata.tsv");
}

TEST(BankDirectory, LoadsEveryBankWithItsFields)
{
    const auto directory = TBankDirectory::LoadFromFile(DataFile("directory.tsv"));
    // The test file holds eight banks. A code missing from it gives a null pointer, not an
    // exception.
    ASSERT_EQ(directory->Banks().size(), 8);
    const TBankRecord* bank = directory->FindByBLZ("37050198");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->BIC, "COLSDE33XXX");
    EXPECT_EQ(bank->Name, QString::fromUtf8("Sparkasse KölnBonn"));
    EXPECT_EQ(bank->City, QString::fromUtf8("Köln"));
    EXPECT_EQ(bank->PAN, "37050");
    EXPECT_EQ(bank->CheckMethod, "00");
    EXPECT_EQ(bank->HBCI_IP, "hbci.sparkasse.example");
    EXPECT_EQ(bank->HBCI_Ver, "300");
    EXPECT_EQ(bank->PTAN_URL, "https://banking.sparkasse.example/fints");
    EXPECT_EQ(bank->PTAN_Ver, "300");
    EXPECT_EQ(directory->FindByBLZ("70000000")->Successor, "76000000");
    EXPECT_EQ(directory->FindByBLZ("99999999"), nullptr);

    ASSERT_EQ(directory->Sources().size(), 2);
    EXPECT_EQ(directory->Sources()[0].Kind, "central-bank");
    EXPECT_EQ(directory->Sources()[0].Date, QDate(2020, 4, 20));
    EXPECT_EQ(directory->Sources()[1].Version, "6.5.3-1");
}

TEST(BankDirectory, IndexesKeepBankCodeOrder)
{
    const auto directory = TBankDirectory::LoadFromFile(DataFile("directory.tsv"));
    // Maps indexes into Banks() to their bank codes joined by commas, so a result compares as one
    // string, empty when nothing matched.
    const auto blzOf = [&](const QList<int>& pIndexes) {
        QStringList codes;
        for (const int i : pIndexes)
            codes << directory->Banks().at(i).BLZ;
        return codes.join(u',').toStdString();
    };
    // Indexes come back in bank-code order. The exact BIC index does not match an eight-character
    // BIC, while the prefix index does. Empty keys give no indexes, even though the test data has
    // a bank with an empty BIC.
    EXPECT_EQ(blzOf(directory->IndexesByBIC("BFSWDE33BER")), "10020500,10020510");
    EXPECT_EQ(blzOf(directory->IndexesByBIC("BFSWDE33")), "");
    EXPECT_EQ(blzOf(directory->IndexesByBICPrefix8("BFSWDE33")), "10020500,10020510");
    EXPECT_EQ(blzOf(directory->IndexesByPAN("20100")), "60000000,70000000");
    EXPECT_EQ(blzOf(directory->IndexesByPAN("")), "");
    EXPECT_EQ(blzOf(directory->IndexesByBIC("")), "");
}

// One broken test file, the text its error message must contain, and the name of the generated
// case.
struct BrokenCase
{
    const char* name;
    const char* file;
    const char* messagePart;
};

class BankDirectoryRefuses : public ::testing::TestWithParam<BrokenCase>
{
};

TEST_P(BankDirectoryRefuses, BrokenFile)
{
    // A load that returns counts as a failure, and the Exception it throws must name both the
    // fault and the file.
    try
    {
        TBankDirectory::LoadFromFile(DataFile(GetParam().file));
        FAIL() << "loaded a broken file";
    }
    catch (const Exception& e)
    {
        EXPECT_TRUE(e.Message().contains(QLatin1String(GetParam().messagePart)))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QLatin1String(GetParam().file)))
            << e.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BankDirectoryRefuses,
    ::testing::Values(BrokenCase{"WrongMagic", "bad-magic.tsv", "not a bank data file"},
                      BrokenCase{"NewerFormat", "bad-version.tsv", "unsupported format version 9"},
                      BrokenCase{"OtherColumns", "bad-columns.tsv", "unexpected columns"},
                      BrokenCase{"ShortRow", "short-row.tsv", "3 fields instead of 11"},
                      BrokenCase{"NoColumnLine", "no-columns.tsv", "before the column line"},
                      BrokenCase{"Empty", "empty.tsv", "file is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is signalled by its own exception type, not just by a message.
TEST(BankDirectory, MissingFileRaisesFileNotFound)
{
    EXPECT_THROW(TBankDirectory::LoadFromFile(DataFile("no-such-file.tsv")),
                 EFileNotFoundException);
}

// The directory built at build time from the Debian packages' data.
class GeneratedDirectory : public ::testing::Test
{
protected:
    // Loads once for the whole suite and only if the file exists; otherwise sDirectory stays empty
    // and SetUp fails each test, naming the path.
    static void SetUpTestSuite()
    {
        if (QFileInfo::exists(GeneratedFile()))
            sDirectory = TBankDirectory::LoadFromFile(GeneratedFile());
    }
    // Releases the directory after the last test of the suite.
    static void TearDownTestSuite() { sDirectory.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(sDirectory) << "not generated: " << GeneratedFile().toStdString();
    }

    // Inline static so it can be defined in the class. It is shared by every test of this fixture
    // and of GeneratedDirectoryBanks.
    static inline std::shared_ptr<const TBankDirectory> sDirectory;
};

TEST_F(GeneratedDirectory, KnowsEveryGermanBankOnce)
{
    // More than 3000 banks, each code of 8 characters. The set of codes is as large as the list,
    // so no code appears twice.
    EXPECT_GT(sDirectory->Banks().size(), 3000);
    QSet<QString> codes;
    for (const TBankRecord& bank : sDirectory->Banks())
    {
        EXPECT_EQ(bank.BLZ.size(), 8) << bank.BLZ.toStdString();
        codes.insert(bank.BLZ);
    }
    EXPECT_EQ(codes.size(), sDirectory->Banks().size());
}

TEST_F(GeneratedDirectory, RecordsItsSourcesWithDates)
{
    ASSERT_EQ(sDirectory->Sources().size(), 2);
    for (const TBankDataSource& source : sDirectory->Sources())
    {
        // Each of the two sources must carry a valid date and a file name.
        EXPECT_TRUE(source.Date.isValid()) << source.Kind.toStdString();
        EXPECT_FALSE(source.FileName.isEmpty());
    }
}

struct KnownBank
{
    const char* name;
    const char* blz;
    const char* bic;
    const char* pan;
};

class GeneratedDirectoryBanks : public GeneratedDirectory,
                                public ::testing::WithParamInterface<KnownBank>
{
};

TEST_P(GeneratedDirectoryBanks, ByBankCodeBICAndCardNumber)
{
    const KnownBank& known = GetParam();
    // The pointer difference below yields the record's index only because FindByBLZ points into
    // the list Banks() returns. The BIC and card-number indexes must both contain that index.
    const TBankRecord* bank = sDirectory->FindByBLZ(known.blz);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->BIC.toStdString(), known.bic);
    EXPECT_EQ(bank->PAN.toStdString(), known.pan);
    EXPECT_FALSE(bank->Name.isEmpty());
    EXPECT_TRUE(
        sDirectory->IndexesByBIC(known.bic).contains(int(bank - sDirectory->Banks().data())));
    EXPECT_TRUE(
        sDirectory->IndexesByPAN(known.pan).contains(int(bank - sDirectory->Banks().data())));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratedDirectoryBanks,
    ::testing::Values(KnownBank{"Bundesbank", "10000000", "MARKDEF1100", "20100"},
                      KnownBank{"Postbank", "10010010", "PBNKDEFFXXX", "10010"},
                      KnownBank{"Commerzbank", "37040044", "COBADEFFXXX", "24370"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratedDirectory, CarriesPinTanAddresses)
{
    // The generated data carries PIN/TAN addresses, so at least this well-known bank must have its
    // address.
    const TBankRecord* postbank = sDirectory->FindByBLZ("10010010");
    ASSERT_NE(postbank, nullptr);
    EXPECT_EQ(postbank->PTAN_URL, "https://hbci.postbank.de/banking/hbci.do");
}
} // namespace
