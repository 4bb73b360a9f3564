#include "platform/bac/bankinfo/TBankDataUpdate.h"

#include "core/errors/Exceptions.h"
#include "platform/bac/bankinfo/TBankDataFile.h"
#include "platform/bac/bankinfo/TBankDirectory.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
const QString cData = QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/bankinfo/");

// The small directory of the test data as the file in use, and candidates made from it.
class BankDataUpdate : public ::testing::Test
{
protected:
    QString Installed() const { return cData + "directory.tsv"; }

    // The installed banks with their sources dated pDate, minus pDropBanks banks.
    QString Candidate(const QDate& pDate, int pDropBanks = 0)
    {
        const auto installed = TBankDirectory::LoadFromFile(Installed());
        QList<TBankDataSource> sources = installed->Sources();
        for (TBankDataSource& source : sources)
            source.Date = pDate;
        QList<TBankRecord> banks = installed->Banks();
        banks.remove(0, pDropBanks);
        const QString path = fDir.filePath(QStringLiteral("candidate-%1.tsv").arg(++fCount));
        TBankDataFile::Write(path, sources, banks);
        return path;
    }

    QByteArray Read(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString WriteBytes(const QByteArray& pBytes)
    {
        const QString path = fDir.filePath(QStringLiteral("bytes-%1.tsv").arg(++fCount));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pBytes);
        return path;
    }

    QTemporaryDir fDir;
    int fCount = 0;
};

TEST_F(BankDataUpdate, OnlyNewerDataPasses)
{
    QString detail;
    // The file in use is dated by its newest source, 2022-08-11.
    EXPECT_EQ(TBankDataUpdate::Check(Candidate(QDate(2022, 8, 11)), Installed(), detail),
              bdcNotNewer);
    EXPECT_EQ(TBankDataUpdate::Check(Candidate(QDate(2021, 1, 1)), Installed(), detail),
              bdcNotNewer);
    EXPECT_EQ(TBankDataUpdate::Check(Candidate(QDate(2022, 8, 12)), Installed(), detail), bdcNewer);
    // Without a file in use any readable file will do.
    EXPECT_EQ(TBankDataUpdate::Check(Candidate(QDate(2000, 1, 1)), QString(), detail), bdcNewer);
}

TEST_F(BankDataUpdate, DamagedOrCutFilesAreRefused)
{
    const QByteArray good = Read(Candidate(QDate(2030, 1, 1)));
    QString detail;
    // Cut inside a record.
    EXPECT_EQ(TBankDataUpdate::Check(WriteBytes(good.left(good.size() - 7)), Installed(), detail),
              bdcDamaged);
    EXPECT_FALSE(detail.isEmpty());
    // Cut after the head: no bank at all, and half the banks lost at a line end.
    const qsizetype head = good.indexOf("#columns");
    EXPECT_EQ(TBankDataUpdate::Check(WriteBytes(good.left(good.indexOf('\n', head) + 1)),
                                     Installed(), detail),
              bdcDamaged);
    EXPECT_EQ(TBankDataUpdate::Check(Candidate(QDate(2030, 1, 1), 5), Installed(), detail),
              bdcDamaged);
    EXPECT_EQ(TBankDataUpdate::Check(WriteBytes("<html>Not Found</html>"), Installed(), detail),
              bdcDamaged);
    // A later format is not damage: a newer program reads it.
    EXPECT_EQ(
        TBankDataUpdate::Check(WriteBytes("REMITRA-BANKDATA\t2\nwhatever\n"), Installed(), detail),
        bdcIncompatible);
}

TEST_F(BankDataUpdate, CentralBankFileKeepsTheFinTSAddressesInUse)
{
    const QString target = fDir.filePath("converted.tsv");
    TBankDataUpdate::ConvertCentralBankFile(cData + "blz_20200420.txt", Installed(), target);
    const auto converted = TBankDirectory::LoadFromFile(target);
    // The file's own bank, with the central bank's values.
    const TBankRecord* fromFile = converted->FindByBLZ("30000000");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->PAN, "30000");
    // A bank with FinTS addresses that the file does not list stays, with them.
    const TBankRecord* kept = converted->FindByBLZ("37050198");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->PTAN_URL, "https://banking.sparkasse.example/fints");
    // A bank the file does not list and that has no FinTS addresses is gone.
    EXPECT_EQ(converted->FindByBLZ("80000000"), nullptr);
    // The central-bank source is the file's, the aqbanking source is kept.
    ASSERT_EQ(converted->Sources().size(), 2);
    EXPECT_EQ(converted->Sources().at(0).FileName, "blz_20200420.txt");
    EXPECT_EQ(converted->Sources().at(0).Date, QDate(2020, 4, 20));
    EXPECT_EQ(converted->Sources().at(1).Kind, "aqbanking");
}

TEST_F(BankDataUpdate, CutCentralBankFileIsRefused)
{
    const QByteArray file = Read(cData + "blz_20200420.txt");
    const QString cut = fDir.filePath("blz_20300101.txt");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file.left(file.size() / 2));
    out.close();
    EXPECT_THROW(
        TBankDataUpdate::ConvertCentralBankFile(cut, Installed(), fDir.filePath("out.tsv")),
        Exception);
    EXPECT_FALSE(QFile::exists(fDir.filePath("out.tsv")));
}
} // namespace
