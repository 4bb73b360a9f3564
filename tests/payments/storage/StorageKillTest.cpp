#include "tests/payments/storage/StorageTestSupport.h"

#include "core/files/Files.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageDB.h"
#include "payments/storage/TStorageOptions.h"
#include "payments/storage/TTransactionGuard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

// A save of 10,000 bookings in one transaction, killed with SIGKILL by the parent test: before
// the commit, after it, or whenever the child has got that far. The database must open, pass
// the integrity check and hold the old or the new state, never a part.

namespace
{
constexpr int cOldBookings = 3;
constexpr int cSavedBookings = 10000;
const char* const cChildFolder = "REMITRA_KILL_CHILD_FOLDER";
const char* const cChildStop = "REMITRA_KILL_CHILD_STOP";

std::shared_ptr<IBookingData> Booking(int pNumber)
{
    return std::make_shared<TTestBooking>(
        btTransfer, bkBooking, Currency::FromCents(100 + pNumber),
        std::make_shared<TTestOwnAccount>(cNoDebitType),
        std::make_shared<TTestAccount>(QStringLiteral("Empfänger %1").arg(pNumber),
                                       QStringLiteral("DE02120300000000202051"),
                                       QStringLiteral("BYLADEM1001"), QString(), QString(),
                                       QStringLiteral("Bank"), true, true),
        nullptr, QStringList{QStringLiteral("Rechnung %1").arg(pNumber)});
}

void Tell(const char* pLine)
{
    std::fputs(pLine, stdout);
    std::fflush(stdout);
}

// Waits for the kill.
void Hang()
{
    for (;;)
        std::getchar();
}

int CountBookings(const QSqlDatabase& pDatabase)
{
    return TQuorSqlQuery::SelectValue(pDatabase, QStringLiteral("SELECT COUNT(*) FROM Buchungen"))
        .toInt();
}
} // namespace

// The child's side; skipped in an ordinary run.
TEST(StorageKillChild, SaveBookings)
{
    const char* folder = std::getenv(cChildFolder);
    if (!folder)
        GTEST_SKIP() << "runs only as the child of the kill test";
    const QString stop = QString::fromLocal8Bit(std::getenv(cChildStop));
    TStorageOptions::Install(std::make_shared<TStorageOptions>());
    TStorageOptions::Get()->SetDBPath(QString::fromLocal8Bit(folder));
    ASSERT_TRUE(TDatamod::GetInstance().ConnectToDatabase());

    // A small page cache makes SQLite write changed pages into the file before the commit, so a
    // kill leaves a journal that the next opening has to play back.
    TQuorSqlQuery::Execute(TDatamod::GetInstance().Connection(),
                           QStringLiteral("PRAGMA cache_size = 16"));
    TTransactionGuard transaction(TDatamod::GetInstance().Connection(),
                                  QStringLiteral("StorageKillChild"));
    for (int i = 0; i < cSavedBookings; ++i)
    {
        TStorageDB::GetInstance()->InsertBooking(Booking(i));
        if (i == cSavedBookings / 2)
        {
            Tell("halfway\n");
            if (stop == QLatin1String("halfway"))
                Hang();
        }
    }
    transaction.Commit();
    Tell("committed\n");
    Hang();
}

struct TKillCase
{
    const char* Name;
    // The child's line after which it waits to be killed; empty: it goes on to the commit.
    const char* Stop;
    // The child's line after which it is killed.
    const char* KillAfter;
    // The number of saved bookings expected, or -1 for either state.
    int Expected;
};

class StorageKillTest : public TStorageTest, public ::testing::WithParamInterface<TKillCase>
{
};

TEST_P(StorageKillTest, KilledSaveLeavesTheOldOrTheNewState)
{
    const TKillCase& row = GetParam();
    InsertAccountRow(TStorageOptions::Get()->GetKontoAktuell(), 2);
    for (int i = 0; i < cOldBookings; ++i)
        TStorageDB::GetInstance()->InsertBooking(
            std::make_shared<TTestBooking>(btTransfer, bkBooking, Currency::FromCents(1), nullptr,
                                           nullptr, nullptr, QStringList{}));
    TStorageDB::DestroyInstance();
    TDatamod::DestroyInstance();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(cChildFolder), Folder());
    environment.insert(QString::fromLatin1(cChildStop), QString::fromLatin1(row.Stop));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StorageKillChild.SaveBookings")});
    ASSERT_TRUE(child.waitForStarted(-1));
    const QByteArray wanted = QByteArray(row.KillAfter) + '\n';
    QByteArray output;
    while (!output.contains(wanted))
    {
        ASSERT_TRUE(child.waitForReadyRead(-1)) << output.toStdString();
        output += child.readAllStandardOutput();
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished(-1));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    if (row.Expected == 0)
    {
        EXPECT_TRUE(FileExists(DatabaseFile() + QStringLiteral("-journal")));
    }
    TDatabaseConnection connection(DatabaseFile());
    EXPECT_EQ(
        TQuorSqlQuery::SelectValue(connection.Database(), QStringLiteral("PRAGMA quick_check"))
            .toString(),
        QStringLiteral("ok"));
    const int count = CountBookings(connection.Database()) - cOldBookings;
    if (row.Expected >= 0)
    {
        EXPECT_EQ(count, row.Expected);
    }
    else
    {
        EXPECT_TRUE(count == 0 || count == cSavedBookings) << count;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StorageKillTest,
    ::testing::Values(TKillCase{"BeforeTheCommit", "halfway", "halfway", 0},
                      TKillCase{"AfterTheCommit", "", "committed", cSavedBookings},
                      TKillCase{"WhileSaving", "", "halfway", -1}),
    [](const ::testing::TestParamInfo<TKillCase>& pInfo) { return pInfo.param.Name; });
