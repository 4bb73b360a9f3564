// A damaged bank directory is found when the program starts, not at the first booking that needs
// it, and the start fails instead of running on without bank data.

#include "core/cmdline/TExitCode.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace
{
class BankDataAtStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/bankdata-at-start");
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
        // A bank-data update in the user's folder wins over the installed file when it is newer.
        const QString folder =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QUOR Software/Remitra");
        QDir().mkpath(folder);
        fUpdate = folder + QStringLiteral("/bankdata.tsv");
    }
    void TearDown() override
    {
        QFile::remove(fUpdate);
        TTestEnvironment::RemoveTree(fFolder);
    }

    void WriteUpdate(const QByteArray& pBanks) const
    {
        QFile file(fUpdate);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("REMITRA-BANKDATA\t1\n"
                   "#source\tcentral-bank\tblz_20991231.txt\t2099-12-31\t9.99-1\n"
                   "#source\taqbanking\tbanks.data\t2099-12-31\t9.9.9-1\n"
                   "#columns\tBLZ\tBIC\tNAME\tCITY\tPAN\tCHECKMETHOD\tSUCCESSOR\tHBCI_IP\tHBCI_VER"
                   "\tPTAN_URL\tPTAN_VER\n");
        file.write(pBanks);
    }

    QString fFolder;
    QString fUpdate;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_F(BankDataAtStartTest, ADamagedDirectoryEndsTheStartWithItsMessage)
{
    // The head is sound; the damage lies in a bank's row further down.
    WriteUpdate("10000000\tMARKDEF1100\tBundesbank\tBerlin\t20100\t09\t\t\t\t\t\n"
                "10010010\tPBNKDEFFXXX\n");
    const TProgramRun run = RunProgram({QStringLiteral("/nogui"), QStringLiteral("/command"),
                                        QStringLiteral("write"), QStringLiteral("/sepa"),
                                        fDatabase->OutputFolder() + QStringLiteral("/pay.xml")});
    EXPECT_NE(0, run.exitCode);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Homebanking Kontakte")))
        << run.standardError.toStdString();
    EXPECT_FALSE(QFile::exists(fDatabase->OutputFolder() + QStringLiteral("/pay.xml")));
}
} // namespace
