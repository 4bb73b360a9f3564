// A bank file written by the real program's command line to a network path "//server/share/...":
// it lies below the share's mount point, never in "/server/share" on the local disk, and a share
// that is not mounted is refused with the path as the user wrote it.
#include "core/cmdline/TExitCode.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestShare.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{
struct TShareCase
{
    const char* name;
    const char* account;
    // "/sepa" or "/dta".
    const char* kind;
    // Whether the mount table names the share.
    bool mounted;
    // Open bookings and history of the account afterwards.
    int open;
    int history;
};

void PrintTo(const TShareCase& pCase, std::ostream* pOut)
{
    *pOut << pCase.name;
}

// The test folder T is the share "//S/H/R" of TTestShare: reached through the mount table, the
// file lies in T/mnt/R/bank; read as a plain path, it would land in T/bank.
class NetworkShareProgram : public ::testing::Test, public ::testing::WithParamInterface<TShareCase>
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/share/") +
                  QString::fromLatin1(info->name()).replace(u'/', u'_');
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->AddStandardBookings();
        fDatabase->AddNationalBookings();
        fDatabase->WriteOptions();
        ASSERT_TRUE(QDir().mkpath(fFolder + QStringLiteral("/mnt")));
    }
    void TearDown() override { TTestEnvironment::RemoveTree(fFolder); }

    // The files below the mount point.
    QStringList FilesOnShare() const
    {
        QStringList files;
        QDirIterator it(fFolder + QStringLiteral("/mnt"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_P(NetworkShareProgram, WritesBelowTheMountPointOrRefusesAnUnmountedShare)
{
    const TShareCase& tc = GetParam();
    const TTestShare share(fFolder);
    ASSERT_TRUE(share.Error().isEmpty()) << share.Error().toStdString();
    QProcessEnvironment environment = ProgramEnvironment();
    QString table = share.TableFile();
    if (!tc.mounted)
    {
        // A table without the share: only the local disk is mounted.
        table = fFolder + QStringLiteral("/no-share");
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/dev/sdz9 / ext4 rw 0 0\n");
    }
    environment.insert(QStringLiteral("REMITRA_MOUNT_TABLE"), table);
    const QString file = QString::fromLatin1(
        QByteArrayView(tc.kind) == "/sepa" ? "bank/pay.xml" : "bank/DTAUS0.txt");
    const QString account = QString::fromLatin1(tc.account);

    const TProgramRun run =
        RunProgram({"/nogui", "/command", "account", "/name", account, "/command", "write",
                    QString::fromLatin1(tc.kind), share.Network(file)},
                   environment);

    EXPECT_FALSE(QFileInfo::exists(fFolder + QStringLiteral("/bank")));
    if (tc.mounted)
    {
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        EXPECT_EQ(FilesOnShare(), QStringList{share.Local(file)});
        EXPECT_GT(QFileInfo(share.Local(file)).size(), 0);
    }
    else
    {
        EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(501));
        EXPECT_TRUE(run.standardError.contains(QStringLiteral("Das Zielverzeichnis \"") +
                                               share.Network(QStringLiteral("bank"))))
            << run.standardError.toStdString();
        EXPECT_EQ(FilesOnShare(), QStringList{});
    }
    EXPECT_EQ(fDatabase->OpenCount(account), tc.open);
    EXPECT_EQ(fDatabase->HistoryCount(account), tc.history);
}

INSTANTIATE_TEST_SUITE_P(
    Exports, NetworkShareProgram,
    ::testing::Values(TShareCase{"SEPATransfers", "Verein", "/sepa", true, 2, 3},
                      TShareCase{"DTAUS", "National", "/dta", true, 1, 3},
                      TShareCase{"SEPAOnUnmountedShare", "Verein", "/sepa", false, 5, 0},
                      TShareCase{"DTAUSOnUnmountedShare", "National", "/dta", false, 4, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
