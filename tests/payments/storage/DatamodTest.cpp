/*
 * Exercises the data module singleton against a real database file in each test's folder. It
 * covers automatic backups on closing, the booking datasets that follow every connection, repair
 * and prompting while connecting, moving a file that cannot be opened, refusing a newer schema,
 * backup and restore by the user, locating the file among candidate folders, and taking over a
 * legacy .mdb file through the converter. A recording host takes the main window's calls, so tests
 * can count splash hides, prompts and restore offers, and can script what the prompt answers. The
 * helpers set write times and overwrite headers, so rotation and damage happen in a known order.
 * Each test state is one account row, whose name is read back to tell which file was restored.
 */
#include "tests/payments/storage/StorageTestSupport.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/utils/TDialog.h"
#include "payments/storage/EDatabaseError.h"
#include "payments/storage/ENewerDBVersionException.h"
#include "payments/storage/IDatamodHost.h"
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TDatabaseHelper.h"
#include "payments/storage/TDatamod.h"
#include "payments/storage/TDatamodBookings.h"
#include "payments/storage/TMdbConverter.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "payments/storage/TStorageOptions.h"
#include "tests/payments/storage/DatabaseTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

namespace
{
// Casts the installed options singleton to the concrete storage options, so tests can read and set
// the database path and read the write count. The dynamic cast gives null if the installed options
// are of another type.
std::shared_ptr<TStorageOptions> PlainOptions()
{
    return std::dynamic_pointer_cast<TStorageOptions>(TStorageOptions::Get());
}

// Hashes the whole file with SHA-256. It returns an empty array when the file cannot be opened,
// and that never equals a real 32-byte hash, so a missing file never matches a readable one.
QByteArray Checksum(const QString& pPath)
{
    QFile file(pPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Sets both the last-write and last-access times. ASSERT_TRUE only returns from this void helper,
// so a failure marks the test as failed but the caller keeps running.
void SetWriteTime(const QString& pPath, const QDateTime& pTime)
{
    ASSERT_TRUE(SetFileTimes(pPath, TQuorFileTime::FromDateTime(pTime),
                             TFileTimeKinds{ftLastWrite, ftLastAccess}, false, false));
}

// Reduces the write time to a local calendar date, so the day-backup test compares days whatever
// the hour of each closing.
QDate WriteDate(const QString& pPath)
{
    return GetFileLastWriteDateTime(pPath).toLocalTime().date();
}

// Overwrites the file's header, keeping its write time, so that it is no database any more.
void Damage(const QString& pPath)
{
    // The time is read before writing, because the write changes it. Putting it back afterwards
    // means the damaged file still looks as old as before to anything that orders files by write
    // time.
    const QDateTime time = GetFileLastWriteDateTime(pPath);
    QFile file(pPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(100, 'x'));
    file.close();
    SetWriteTime(pPath, time);
}

// The name of the single account row: each test state is one account.
QString AccountName(TDatamod& pDatamod)
{
    // group_concat joins all names with commas, so a stray second row shows up as a changed name
    // instead of being ignored. An empty table yields NULL, which reads back as an empty string.
    return TQuorSqlQuery::SelectValue(pDatamod.Connection(),
                                      QStringLiteral("SELECT group_concat(Konto) FROM Kontos"))
        .toString();
}

void SetState(TDatamod& pDatamod, const QString& pName)
{
    // Deleting every row first keeps the one-row rule that AccountName relies on. The new row
    // always has Nr 1 and ZentralBank 0.
    TQuorSqlQuery::Execute(pDatamod.Connection(), QStringLiteral("DELETE FROM Kontos"));
    TQuorSqlQuery::Execute(
        pDatamod.Connection(),
        QStringLiteral("INSERT INTO Kontos(Konto, Nr, ZentralBank) VALUES (:Konto, 1, 0)"),
        {{QStringLiteral(":Konto"), pName}});
}

// Records the main-window calls; the prompt can be told to answer yes and what to do.
class TRecordingHost : public IDatamodHost
{
public:
    void HideSplash() override { ++fHidden; }
    // Counts the call, then runs the optional hook before answering, so a test can make the
    // missing file appear as a side effect of the prompt. Then it returns the preset answer.
    bool PromptForDBOnStartup() override
    {
        ++fPrompts;
        if (fOnPrompt)
            fOnPrompt();
        return fPromptAnswer;
    }
    void RestoreAccessDB() override { ++fRestores; }
    // Terminate only raises the flag that IsTerminating reports; nothing else is stopped.
    bool IsTerminating() const override { return fTerminated; }
    void Terminate() override { fTerminated = true; }

    int fHidden = 0;
    int fPrompts = 0;
    int fRestores = 0;
    bool fTerminated = false;
    // False by default, so a prompt the test has not scripted declines.
    bool fPromptAnswer = false;
    // Empty by default, in which case the prompt skips it.
    std::function<void()> fOnPrompt;
};

// A data module whose file cannot be opened in the folders named.
class TRefusingDatamod : public TDatamod
{
public:
    explicit TRefusingDatamod(QStringList pRefusedFolders) : fRefused(std::move(pRefusedFolders)) {}
    // Counts every call to OpenDatabaseFile, including the refused ones.
    int fAttempts = 0;

protected:
    // Throws the error that an unopenable file would raise for any path inside a refused folder,
    // and passes every other path to the base class. The appended slash keeps a sibling with the
    // same prefix out: with "/a/db" refused, "/a/db2/legaro.db" still opens.
    std::unique_ptr<TDatabaseConnection> OpenDatabaseFile(const QString& pFilePath) override
    {
        ++fAttempts;
        for (const QString& folder : fRefused)
        {
            if (pFilePath.startsWith(folder + u'/'))
                throw EDatabaseError(QStringLiteral("test"), pFilePath,
                                     QStringLiteral("unable to open database file"));
        }
        return TDatamod::OpenDatabaseFile(pFilePath);
    }

private:
    QStringList fRefused;
};
} // namespace

class DatamodTest : public TStorageTest
{
protected:
    // The base setup runs first. Then a fresh host is installed for every test, so all counters
    // start at zero and no scripted answer carries over.
    void SetUp() override
    {
        TStorageTest::SetUp();
        fHost = std::make_shared<TRecordingHost>();
        TDatamodHost::Install(fHost);
    }
    void TearDown() override
    {
        // A move test copies the file into the public database folder, so that folder is removed
        // here before the base teardown runs.
        TTestEnvironment::RemoveTree(TDatabaseHelper::PublicDatabaseFolder());
        TStorageTest::TearDown();
    }

    // Returns the process-wide instance, so a connection or dataset left open by one step is what
    // the next step sees.
    TDatamod& Datamod() { return TDatamod::GetInstance(); }

    // Closes the program: disconnect, then the automatic backup, with the file last written at
    // pTime.
    void CloseAt(const QDateTime& pTime)
    {
        // The connection is closed before the write time is set. The backup then copies a file
        // whose write time is exactly pTime, and the rotation is ordered by that time.
        Datamod().CloseConnection();
        SetWriteTime(DatabaseFile(), pTime);
        EXPECT_TRUE(Datamod().CreateBackup());
    }

    std::shared_ptr<TRecordingHost> fHost;
};

// --- automatic backups ---

TEST_F(DatamodTest, FiveClosesOnOneDayKeepFourNumberedBackupsAndOneDayBackup)
{
    const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0));
    // Five closings a minute apart, from noon to noon plus 240 s. There are four numbered slots,
    // so the fifth closing pushes the first one out, and that one is kept as the day's backup.
    for (int close = 0; close < 5; ++close)
        CloseAt(noon.addSecs(60 * close));

    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(FileExists(Datamod().NumberedBackupFile(n))) << n;
    EXPECT_FALSE(FileExists(Datamod().NumberedBackupFile(4)));
    EXPECT_TRUE(FileExists(Datamod().DayBackupFile(0)));
    EXPECT_FALSE(FileExists(Datamod().DayBackupFile(1)));
    // The newest numbered backup is the last closing, the day backup the first one.
    EXPECT_EQ(GetFileLastWriteDateTime(Datamod().NumberedBackupFile(0)), noon.addSecs(240));
    EXPECT_EQ(GetFileLastWriteDateTime(Datamod().DayBackupFile(0)), noon);
}

TEST_F(DatamodTest, DayBackupsKeepTheFiveNewestDays)
{
    const QDate first(2026, 3, 2);
    // Seven days with four closings each, at 9, 10, 11 and 12 o'clock: 28 closings in all.
    for (int day = 0; day < 7; ++day)
    {
        for (int close = 0; close < 4; ++close)
            CloseAt(QDateTime(first.addDays(day), QTime(9 + close, 0)));
    }
    // Each day's oldest closing aged out of the numbered backups on the next day; the first day
    // was dropped by the seventh.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(WriteDate(Datamod().DayBackupFile(n)), first.addDays(5 - n)) << n;
    EXPECT_FALSE(FileExists(Datamod().DayBackupFile(5)));
    EXPECT_FALSE(FileExists(Datamod().NumberedBackupFile(4)));
}

TEST_F(DatamodTest, BackupOfAMissingDatabaseRaises)
{
    // The connection is closed and the file deleted, so the backup has nothing to copy.
    // CreateBackup reports this by throwing rather than by returning false.
    Datamod().CloseConnection();
    // DeleteFile, MoveFile and CopyFile return zero on success, which is why their results are
    // compared with 0u throughout.
    ASSERT_EQ(DeleteFile(DatabaseFile(), true), 0u);
    EXPECT_THROW(Datamod().CreateBackup(), EQUORRequiredFileNotFoundException);
}

// --- datasets ---

TEST_F(DatamodTest, BookingDatasetsFollowTheConnection)
{
    // A second account row lets Locate show later that the reopened settings dataset reads the
    // current file.
    InsertAccountRow(QStringLiteral("Zweitkonto"), 7);
    // The reference is taken once and kept across the reconnect. The checks therefore show that
    // this same object is reopened, not that a new one is made.
    TDatamodBookings& datasets = Datamod().Bookings();
    Datamod().CloseConnection();
    EXPECT_FALSE(datasets.BetterADODataSetEinst().Active());
    EXPECT_FALSE(datasets.BetterADODataSetBuchungen().Active());

    // Every new connection gets the datasets, opened on it, which the old one could not do: its
    // connection is gone.
    ASSERT_TRUE(Datamod().ConnectToDatabase());
    EXPECT_TRUE(datasets.BetterADODataSetBuchungen().Active());
    EXPECT_TRUE(datasets.BetterADODataSetVorlagen().Active());
    ASSERT_TRUE(datasets.BetterADODataSetEinst().Active());
    EXPECT_TRUE(datasets.BetterADODataSetEinst().Locate(QStringLiteral("Konto"),
                                                        QStringLiteral("Zweitkonto")));
}

// --- repair on connecting ---

TEST_F(DatamodTest, DamagedFileRecoversFromTheNewestIntactBackup)
{
    // Three sessions write states 1 to 3 and close an hour apart, so numbered backup 0 holds state
    // 3 and backup 1 holds state 2.
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
    for (int state = 1; state <= 3; ++state)
    {
        Datamod().OpenConnection();
        SetState(Datamod(), QStringLiteral("Stand %1").arg(state));
        CloseAt(start.addSecs(3600 * state));
    }
    Damage(Datamod().NumberedBackupFile(0)); // state 3
    Damage(DatabaseFile());

    // The repair runs inside ConnectToDatabase. It skips the damaged backup 0, uses backup 1, and
    // needs no manual restore, so the host's restore counter stays at zero.
    ASSERT_TRUE(Datamod().ConnectToDatabase());
    EXPECT_EQ(AccountName(Datamod()), QStringLiteral("Stand 2"));
    EXPECT_GE(fHost->fHidden, 1);
    EXPECT_EQ(fHost->fRestores, 0);
}

TEST_F(DatamodTest, DamagedFileWithoutIntactBackupOffersTheManualRestoreOnce)
{
    // The backup made by this closing is damaged together with the file, so the repair has no
    // intact copy to fall back on.
    Datamod().CloseConnection();
    CloseAt(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    Damage(Datamod().NumberedBackupFile(0));
    Damage(DatabaseFile());

    // The host's restore offer is made once. The recording host does nothing on it, so connecting
    // fails and no connection remains.
    EXPECT_FALSE(Datamod().ConnectToDatabase());
    EXPECT_EQ(fHost->fRestores, 1);
    EXPECT_FALSE(Datamod().IsConnected());
}

TEST_F(DatamodTest, MissingFileAsksTheMainWindowOnce)
{
    Datamod().CloseConnection();
    const QString file = DatabaseFile();
    const QString kept = Folder() + QStringLiteral("/kept.db");
    // The file is moved rather than deleted, so the prompt hook can put it back later.
    ASSERT_EQ(MoveFile(file, kept), 0u);

    // A prompt that claims success without leaving a file does not make the loop ask again.
    fHost->fPromptAnswer = true;
    EXPECT_FALSE(Datamod().ConnectToDatabase());
    EXPECT_EQ(fHost->fPrompts, 1);

    // In the second round the hook moves the file back while the prompt is shown, so the retry
    // finds it and connects. The prompt count reaches 2 in total.
    fHost->fOnPrompt = [&]() { MoveFile(kept, file); };
    EXPECT_TRUE(Datamod().ConnectToDatabase());
    EXPECT_EQ(fHost->fPrompts, 2);
}

// Name becomes the test-name suffix. RefusedInPublicFolder adds the public folder to the refused
// folders, and Connects is the result that connecting must return.
struct TRefusalCase
{
    const char* Name;
    bool RefusedInPublicFolder;
    bool Connects;
};

class DatamodMoveTest : public DatamodTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(DatamodMoveTest, AnIntactFileThatCannotBeOpenedIsMovedOnce)
{
    // The singleton is destroyed first, so only the local data module below connects.
    TDatamod::DestroyInstance();
    const QString publicFolder = TDatabaseHelper::PublicDatabaseFolder();
    QStringList refused{Folder()};
    if (GetParam().RefusedInPublicFolder)
        refused.append(publicFolder);
    TRefusingDatamod datamod(refused);

    // In both cases the open in the test folder is refused. The file is then copied to the public
    // folder and tried once more there, which gives two attempts, one options write and the path
    // switched to the public folder, whether or not the second open succeeds.
    EXPECT_EQ(datamod.ConnectToDatabase(), GetParam().Connects);
    EXPECT_EQ(datamod.fAttempts, 2);
    EXPECT_EQ(PlainOptions()->GetDBPath(), publicFolder);
    EXPECT_EQ(PlainOptions()->WriteCount(), 1);
    EXPECT_TRUE(FileExists(publicFolder + QStringLiteral("/legaro.db")));
    EXPECT_TRUE(FileExists(DatabaseFile()));
}

INSTANTIATE_TEST_SUITE_P(Refusals, DatamodMoveTest,
                         ::testing::Values(TRefusalCase{"OnlyWhereItLay", false, true},
                                           TRefusalCase{"Everywhere", true, false}),
                         [](const ::testing::TestParamInfo<TRefusalCase>& pInfo) {
                             // The name returned as const char* converts to the std::string that
                             // gtest expects for the test-name suffix.
                             return pInfo.param.Name;
                         });

// --- version ---

TEST_F(DatamodTest, NewerDatabaseIsRefusedAndLeftUntouched)
{
    // Raising DBVersion to 10 puts it above the 9 that the take-over tests expect of the current
    // schema, which makes the file newer than the program.
    TQuorSqlQuery::Execute(Datamod().Connection(),
                           QStringLiteral("UPDATE MetaInformation SET DBVersion = 10"));
    Datamod().CloseConnection();
    // The hash is taken after closing, so every write is on disk. Comparing it afterwards shows
    // that the refused connect wrote nothing, not even an upgrade.
    const QByteArray before = Checksum(DatabaseFile());

    EXPECT_THROW(Datamod().ConnectToDatabase(), ENewerDBVersionException);
    EXPECT_FALSE(Datamod().IsConnected());
    EXPECT_EQ(Checksum(DatabaseFile()), before);
}

// --- backup and restore by the user ---

TEST_F(DatamodTest, RestoreBringsBackTheCopyAndKeepsNothingBehind)
{
    SetState(Datamod(), QStringLiteral("gesichert"));
    const QString copy = Folder() + QStringLiteral("/Sicherung/kopie.db");
    ASSERT_TRUE(Datamod().BackUpDatabase(copy));
    EXPECT_TRUE(Datamod().IsConnected());
    SetState(Datamod(), QStringLiteral("später"));

    // Restoring swaps the copy in and reconnects. The replaced file it set aside must be gone
    // afterwards.
    ASSERT_TRUE(Datamod().RestoreDatabase(copy));
    EXPECT_TRUE(Datamod().IsConnected());
    EXPECT_EQ(AccountName(Datamod()), QStringLiteral("gesichert"));
    EXPECT_FALSE(FileExists(Datamod().ReplacedFile()));
}

TEST_F(DatamodTest, RestoreRefusesADamagedOrMissingCopy)
{
    SetState(Datamod(), QStringLiteral("aktuell"));
    const QString copy = Folder() + QStringLiteral("/kopie.db");
    ASSERT_TRUE(Datamod().BackUpDatabase(copy));
    // Damaging the copy's header makes it fail the check, and a path that doesn't exist fails too.
    // In both cases the current file and its connection stay as they were.
    Damage(copy);

    EXPECT_FALSE(Datamod().RestoreDatabase(copy));
    EXPECT_FALSE(Datamod().RestoreDatabase(Folder() + QStringLiteral("/fehlt.db")));
    EXPECT_TRUE(Datamod().IsConnected());
    EXPECT_EQ(AccountName(Datamod()), QStringLiteral("aktuell"));
}

TEST_F(DatamodTest, RestoreOfANewerCopyPutsThePreviousFileBack)
{
    SetState(Datamod(), QStringLiteral("neuer"));
    // The copy is taken while the version is 10, and the live file then goes back to 9, so only
    // the copy is newer.
    TQuorSqlQuery::Execute(Datamod().Connection(),
                           QStringLiteral("UPDATE MetaInformation SET DBVersion = 10"));
    const QString copy = Folder() + QStringLiteral("/neuer.db");
    ASSERT_TRUE(Datamod().BackUpDatabase(copy));
    TQuorSqlQuery::Execute(Datamod().Connection(),
                           QStringLiteral("UPDATE MetaInformation SET DBVersion = 9"));
    SetState(Datamod(), QStringLiteral("bisher"));

    // Restoring throws because the copy is newer. The previous file is put back and reconnected,
    // and no replaced file is left behind.
    EXPECT_THROW(Datamod().RestoreDatabase(copy), ENewerDBVersionException);
    EXPECT_TRUE(Datamod().IsConnected());
    EXPECT_EQ(AccountName(Datamod()), QStringLiteral("bisher"));
    EXPECT_FALSE(FileExists(Datamod().ReplacedFile()));
}

// --- location ---

TEST_F(DatamodTest, LocateFindsTheDatabaseInTheFormerProductsFolder)
{
    Datamod().CloseConnection();
    // Six candidate folders are expected, and the second one is the former product's folder, where
    // the copy is placed.
    const QStringList candidates = TDatabaseHelper::CandidateFolders();
    ASSERT_EQ(candidates.size(), 6);
    const QString former = candidates.at(1);
    ASSERT_TRUE(former.endsWith(QStringLiteral("/QUOR Software/Legaro")));
    ASSERT_EQ(CopyFile(DatabaseFile(), former + QStringLiteral("/legaro.db"), false), 0u);
    // The configured path points at a folder without the file, so LocateDBFile has to search the
    // candidates and store the folder it finds.
    PlainOptions()->SetDBPath(Folder() + QStringLiteral("/anderswo"));

    EXPECT_TRUE(TDatabaseHelper::LocateDBFile());
    EXPECT_EQ(PlainOptions()->GetDBPath(), former);
    // The connection opened by locating is closed before the folder is removed.
    Datamod().CloseConnection();
    TTestEnvironment::RemoveTree(former);
}

// --- taking over an Access database ---

// The SQL fixtures of the schema tests, reached without a database of their own.
struct TSqlFixtures : TDatabaseTest
{
    using TDatabaseTest::DataPath;
    using TDatabaseTest::RunSqlFile;
};

// Puts .mdb fixtures from the test data in place of the test database.
class DatamodTakeOverTest : public DatamodTest
{
protected:
    static QString AccessFile(const QString& pName)
    {
        return TTestEnvironment::TestDataDir() + QStringLiteral("/access/") + pName;
    }
    // Replaces the test's database by the Access file as "legaro.mdb" in its folder.
    QString PutAccessFile(const QString& pName)
    {
        Datamod().CloseConnection();
        // EXPECT is used rather than ASSERT because ASSERT_* cannot be used in a function that
        // returns a value. A failure is recorded and the path is still returned.
        EXPECT_EQ(DeleteFile(DatabaseFile(), false), 0u);
        const QString mdb = Folder() + QStringLiteral("/legaro.mdb");
        EXPECT_EQ(CopyFile(AccessFile(pName), mdb, false), 0u);
        return mdb;
    }
    QVariant Value(const QString& pStatement)
    {
        // Reads the first column of the first row through the data module's current connection, so
        // it only works while connected.
        return TQuorSqlQuery::SelectValue(Datamod().Connection(), pStatement);
    }
};

// The Windows program's file is converted at connection and brought to the current schema; the
// Access file itself stays as it was.
TEST_F(DatamodTakeOverTest, AccessDatabaseOfTheFormerProductIsTakenOverAtConnection)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    const QString mdb = PutAccessFile(QStringLiteral("DateTestDatabase.mdb"));
    const QByteArray before = Checksum(mdb);
    // The hook runs the legacy schema fixture on the freshly converted database. The upgrade that
    // follows then has to bring it from the old schema to version 9.
    TMdbConverter::SetAfterConversion([](const QSqlDatabase& pDatabase) {
        TSqlFixtures::RunSqlFile(pDatabase,
                                 TSqlFixtures::DataPath(QStringLiteral("database-legacy.sql")));
    });
    // The scope guard clears the hook on every exit, including a failed ASSERT, so later tests
    // convert without it.
    const auto removeSeam = qScopeGuard([] { TMdbConverter::SetAfterConversion({}); });

    ASSERT_TRUE(Datamod().ConnectToDatabase());
    EXPECT_TRUE(FileExists(DatabaseFile()));
    // The unchanged hash shows that the .mdb file was only read.
    EXPECT_EQ(Checksum(mdb), before);
    EXPECT_EQ(Value(QStringLiteral("SELECT DBVersion FROM MetaInformation")).toInt(), 9);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM DateTest")).toInt(), 6);
    // An account without IBAN got one from its account number and bank code.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Kontos WHERE IBAN IS NULL OR IBAN = ''"))
                  .toInt(),
              0);
    // The converted file was found without asking the host, so no prompt is counted.
    EXPECT_EQ(fHost->fPrompts, 0);
}

TEST_F(DatamodTakeOverTest, LocateTakesOverAnAccessDatabaseInAFormerFolder)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    Datamod().CloseConnection();
    // The second candidate folder gets only an .mdb file. Locating has to convert it into a .db
    // file next to it and select that folder.
    const QString former = TDatabaseHelper::CandidateFolders().at(1);
    QDir().mkpath(former);
    // The guard removes the folder even when an assertion ends the test early.
    const auto removeFormer = qScopeGuard([&former] { TTestEnvironment::RemoveTree(former); });
    ASSERT_EQ(CopyFile(AccessFile(QStringLiteral("DateTestDatabase.mdb")),
                       former + QStringLiteral("/legaro.mdb"), false),
              0u);
    PlainOptions()->SetDBPath(Folder() + QStringLiteral("/anderswo"));

    EXPECT_TRUE(TDatabaseHelper::LocateDBFile());
    EXPECT_EQ(PlainOptions()->GetDBPath(), former);
    EXPECT_TRUE(FileExists(former + QStringLiteral("/legaro.db")));
    Datamod().CloseConnection();
}

TEST_F(DatamodTakeOverTest, UnreadableAccessFileIsLeftAndNothingAppears)
{
    const QString mdb = Folder() + QStringLiteral("/legaro.mdb");
    Datamod().CloseConnection();
    ASSERT_EQ(DeleteFile(DatabaseFile(), false), 0u);
    {
        QFile file(mdb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 8192 bytes of a fixed filler give a file with no valid header. Closing the inner scope
        // flushes and closes it before the take-over reads it.
        file.write(QByteArray(8192, '\x01'));
    }
    // The take-over fails, creates no .db file and leaves the source file where it was.
    EXPECT_FALSE(TDatabaseHelper::TakeOverAccessDatabase(Folder()));
    EXPECT_FALSE(FileExists(DatabaseFile()));
    EXPECT_TRUE(FileExists(mdb));
}

// A backup copy made by the Windows program is restored through the converter.
TEST_F(DatamodTakeOverTest, RestoreOfAnAccessCopyConvertsIt)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    SetState(Datamod(), QStringLiteral("bisher"));
    const QString copy = Folder() + QStringLiteral("/Sicherung.mdb");
    ASSERT_EQ(CopyFile(AccessFile(QStringLiteral("DateTestDatabase.mdb")), copy, false), 0u);

    // The .mdb copy is converted during the restore, and the temporary ".restoring" file must be
    // gone afterwards.
    ASSERT_TRUE(Datamod().RestoreDatabase(copy));
    EXPECT_TRUE(Datamod().IsConnected());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM DateTest")).toInt(), 6);
    EXPECT_EQ(Value(QStringLiteral("SELECT DBVersion FROM MetaInformation")).toInt(), 9);
    EXPECT_FALSE(FileExists(DatabaseFile() + QStringLiteral(".restoring")));
}

TEST_F(DatamodTest, TryToConnectRestoresThePathOnFailure)
{
    const QString empty = Folder() + QStringLiteral("/leer");
    QDir().mkpath(empty);
    // With true, a failed try in an empty folder puts the previous path back. With false the empty
    // folder stays as the path, and trying the original folder with true connects again.
    EXPECT_FALSE(TDatabaseHelper::TryToConnect(empty, true));
    EXPECT_EQ(PlainOptions()->GetDBPath(), Folder());
    EXPECT_FALSE(TDatabaseHelper::TryToConnect(empty, false));
    EXPECT_EQ(PlainOptions()->GetDBPath(), empty);
    EXPECT_TRUE(TDatabaseHelper::TryToConnect(Folder(), true));
}
