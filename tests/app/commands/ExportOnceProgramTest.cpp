// A payment leaves once: the real program writing SEPA files while a second process writes, the
// database is locked or full, or the run is killed; and targets that are no plain files.
#include "core/cmdline/TExitCode.h"
#include "core/paths/Nodewalk.h"
#include "files/export/TExportClaim.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/HeldExportLock.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
// How long the test waits for a run to get to a point where it holds the run (a lock the run
// waits for): far longer than getting there takes on a loaded machine, so that it matters only
// when something hangs.
constexpr qint64 cHangMilliseconds = 300000;

// pHome, when given, is the HOME of another user of the program, with its own options. A run the
// test holds at a lock waits for it longer than the test ever holds it.
void StartProgram(QProcess& pProcess, const QStringList& pArguments, const QString& pHome = {})
{
    QProcessEnvironment environment = ProgramEnvironment(pHome);
    environment.insert(QStringLiteral("REMITRA_EXPORT_WAIT_SECONDS"),
                       QString::number(2 * cHangMilliseconds / 1000));
    pProcess.setProcessEnvironment(environment);
    pProcess.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), pArguments);
    ASSERT_TRUE(pProcess.waitForStarted(-1));
}

// Waits until pReached() holds; false when the process ended before, or hung.
bool WaitUntil(QProcess& pProcess, const std::function<bool()>& pReached)
{
    QElapsedTimer limit;
    limit.start();
    while (!pReached())
        if (pProcess.state() == QProcess::NotRunning || pProcess.waitForFinished(10) ||
            limit.elapsed() > cHangMilliseconds)
            return pReached();
    return true;
}

// pArguments with the run's log written at the level of information.
QStringList Logged(QStringList pArguments)
{
    pArguments.insert(1, QStringLiteral("/loglevel"));
    pArguments.insert(2, QStringLiteral("3"));
    return pArguments;
}

QString LogFile()
{
    return GetSpecialFolderPath(SF_PERSONAL) + QStringLiteral("/Remitra.log");
}

// Whether the log of a Logged run says that its marking waits for another program's write.
bool MarkingWaits()
{
    QFile log(LogFile());
    return log.open(QIODevice::ReadOnly) &&
           log.readAll().contains("TDatamod.MarkAsProcessed: another connection is writing");
}

TProgramRun Finish(QProcess& pProcess)
{
    EXPECT_TRUE(pProcess.waitForFinished(120000));
    TProgramRun run;
    run.exitCode = pProcess.exitStatus() == QProcess::NormalExit ? pProcess.exitCode() : -1;
    run.standardError = QString::fromUtf8(pProcess.readAllStandardError());
    return run;
}

QString OptionsFileIn(const QString& pHome)
{
    return pHome + QStringLiteral("/.config/QUOR Software/Remitra/Remitra.config");
}

// A HOME of its own for a second user of the program, whose options name pDatabaseFolder:
// the test HOME's options with the database folder exchanged.
QString MakeHome(const QString& pHome, const QString& pDatabaseFolder,
                 const QString& pOwnDatabaseFolder)
{
    QFile own(OptionsFileIn(TTestEnvironment::Home()));
    EXPECT_TRUE(own.open(QIODevice::ReadOnly)) << own.fileName().toStdString();
    QByteArray options = own.readAll();
    options.replace(pOwnDatabaseFolder.toUtf8(), pDatabaseFolder.toUtf8());
    QDir().mkpath(QFileInfo(OptionsFileIn(pHome)).path());
    for (const char* sub : {".local/share", ".cache", "tmp"})
        QDir(pHome).mkpath(QString::fromLatin1(sub));
    QFile other(OptionsFileIn(pHome));
    EXPECT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(options);
    return pHome;
}

// Waits until pProcess has opened the lock file of pLock: it is past its question and waits for
// the lock. False when it ended before.
bool WaitsFor(const THeldExportLock& pLock, QProcess& pProcess)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pProcess.processId());
    return WaitUntil(pProcess, [&] {
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
            if (QFileInfo(fds + u'/' + fd).symLinkTarget() == pLock.LockFile())
                return true;
        return false;
    });
}

// Another program's connection to the database, holding its write lock (as an import does while
// it writes) or a read lock (as a long read does) until End.
class TOtherProgramsLock
{
public:
    enum TKind
    {
        WriteLock,
        ReadLock
    };
    TOtherProgramsLock(const QString& pDatabaseFile, TKind pKind)
        : fName(QStringLiteral("other program %1").arg(++Count()))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fName);
        database.setDatabaseName(pDatabaseFile);
        EXPECT_TRUE(database.open()) << database.lastError().text().toStdString();
        QSqlQuery query(database);
        if (pKind == WriteLock)
        {
            EXPECT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")))
                << query.lastError().text().toStdString();
            return;
        }
        // A read within a transaction keeps its lock until the transaction ends.
        EXPECT_TRUE(query.exec(QStringLiteral("BEGIN")));
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) &&
                    query.next())
            << query.lastError().text().toStdString();
    }
    ~TOtherProgramsLock() { End(); }
    TOtherProgramsLock(const TOtherProgramsLock&) = delete;
    TOtherProgramsLock& operator=(const TOtherProgramsLock&) = delete;

    void End()
    {
        if (fName.isEmpty())
            return;
        {
            QSqlDatabase database = QSqlDatabase::database(fName, false);
            QSqlQuery query(database);
            EXPECT_TRUE(query.exec(QStringLiteral("COMMIT")))
                << query.lastError().text().toStdString();
            query.finish();
            database.close();
        }
        QSqlDatabase::removeDatabase(fName);
        fName.clear();
    }

private:
    static int& Count()
    {
        static int count = 0;
        return count;
    }

    QString fName;
};

// How many payments each file in pFolder holds, by file name; hidden ones are listed too, so a
// file left under its hidden name shows.
QMap<QString, int> PaymentsPerFile(const QString& pFolder)
{
    QMap<QString, int> payments;
    for (const QString& name : QDir(pFolder).entryList(QDir::Files | QDir::Hidden))
    {
        QFile file(pFolder + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        payments[name] = int(file.readAll().count("<CdtTrfTxInf>"));
    }
    return payments;
}

QStringList WriteTo(const QString& pTarget)
{
    return {QStringLiteral("/nogui"), QStringLiteral("/command"), QStringLiteral("write"),
            QStringLiteral("/sepa"), pTarget};
}

// A seeded database of "Verein" with pCount transfers, each to a recipient of its own name, in a
// folder of the test's own.
class TExportOnceTest : public ::testing::Test
{
protected:
    void CreateDatabase(int pTransfers)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/once/") +
                  QString::fromLatin1(info->name()).replace(u'/', u'_');
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->AddTransfers(pTransfers);
        fDatabase->WriteOptions();
        fTransfers = pTransfers;
    }
    void TearDown() override
    {
        if (!fFolder.isEmpty())
            TTestEnvironment::RemoveTree(fFolder);
    }

    QString Out(const QString& pName = {}) const
    {
        return pName.isEmpty() ? fDatabase->OutputFolder()
                               : fDatabase->OutputFolder() + u'/' + pName;
    }
    // Every file below the output folder, hidden ones included, relative to it.
    QStringList FilesInOut() const
    {
        QStringList files;
        QDirIterator it(Out(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(Out()).relativeFilePath(it.next());
        files.sort();
        return files;
    }
    int Open() const { return fDatabase->OpenCount(QStringLiteral("Verein")); }
    int Executed() const { return fDatabase->HistoryCount(QStringLiteral("Verein")); }

    // The invariant: every booking marked executed is in exactly one visible bank file, and no
    // payment is in two. Returns the recipients found in the files.
    int ExpectEachPaymentOnce(const std::string& pWhen) const
    {
        // Names go to the bank in capitals.
        static const QRegularExpression recipient(QStringLiteral("<Nm>(MITGLIED \\d+)</Nm>"));
        QSet<QString> seen;
        int payments = 0;
        for (const QString& name : FilesInOut())
        {
            if (name.startsWith(u'.') || !name.endsWith(QLatin1String(".xml")))
                continue;
            QFile file(Out(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << pWhen;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = recipient.globalMatch(text); it.hasNext();)
            {
                const QString who = it.next().captured(1);
                EXPECT_FALSE(seen.contains(who))
                    << pWhen << ": " << who.toStdString() << " paid twice";
                seen.insert(who);
                ++payments;
            }
        }
        EXPECT_EQ(payments, Executed()) << pWhen;
        EXPECT_EQ(Open() + Executed(), fTransfers) << pWhen;
        return payments;
    }
    // Back to every booking open and nothing written.
    void Reset()
    {
        fDatabase->Execute(QStringLiteral("UPDATE Buchungen SET Offen = 1"));
        fDatabase->Execute(QStringLiteral("DELETE FROM ExportedFiles"));
        for (const QString& name : FilesInOut())
            QFile::remove(Out(name));
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
    int fTransfers = 0;
};

TEST_F(TExportOnceTest, TwoProcessesWritingAtOncePayOnce)
{
    CreateDatabase(3000);
    // Both runs are held at the export lock, however the machine schedules their start, and
    // then let go at once.
    THeldExportLock lock(fDatabase->DatabaseFile());
    QProcess first;
    QProcess second;
    StartProgram(first, WriteTo(Out(QStringLiteral("a.xml"))));
    StartProgram(second, WriteTo(Out(QStringLiteral("b.xml"))));
    ASSERT_TRUE(WaitsFor(lock, first)) << first.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitsFor(lock, second)) << second.readAllStandardError().toStdString();
    lock.Release();
    ASSERT_TRUE(first.waitForFinished(-1));
    ASSERT_TRUE(second.waitForFinished(-1));

    // One run writes everything; the other waited for it and found nothing open.
    const QList<int> codes{first.exitCode(), second.exitCode()};
    EXPECT_TRUE(codes.contains(0)) << codes.at(0) << ' ' << codes.at(1);
    EXPECT_TRUE(codes.contains(TExitCode::ToProcessStatus(401)))
        << codes.at(0) << ' ' << codes.at(1) << second.readAllStandardError().toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("two processes"), 3000);
    EXPECT_EQ(FilesInOut().size(), 1) << FilesInOut().join(u' ').toStdString();
}

// A run that has to wait for another export says so once on standard error, where the calling
// script sees that it is not hung, and goes on when the other export ends. A run that finds the
// lock free says nothing of a wait, nor does one that may not wait, which is refused with 1.
TEST_F(TExportOnceTest, WaitForAnotherExportIsToldOnStandardError)
{
    CreateDatabase(20);
    const QString told = QStringLiteral("Ein anderer Export aus dieser Datenbank läuft gerade; es "
                                        "wird bis zu %1 Sekunden gewartet …")
                             .arg(2 * cHangMilliseconds / 1000);
    QString waited;
    {
        THeldExportLock lock(fDatabase->DatabaseFile());
        QProcess run;
        StartProgram(run, WriteTo(Out(QStringLiteral("pay.xml"))));
        ASSERT_TRUE(WaitUntil(run, [&] {
            waited += QString::fromUtf8(run.readAllStandardError());
            return waited.contains(told);
        })) << waited.toStdString();
        lock.Release();
        const TProgramRun written = Finish(run);
        waited += written.standardError;
        EXPECT_EQ(written.exitCode, 0) << waited.toStdString();
    }
    EXPECT_EQ(waited.count(told), 1) << waited.toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("after the wait"), 20);

    const QString anyWait = QStringLiteral("läuft gerade; es wird bis zu");
    const TProgramRun free = RunProgram(WriteTo(Out(QStringLiteral("again.xml"))));
    EXPECT_EQ(free.exitCode, TExitCode::ToProcessStatus(401)) << free.standardError.toStdString();
    EXPECT_FALSE(free.standardError.contains(anyWait)) << free.standardError.toStdString();

    Reset();
    THeldExportLock lock(fDatabase->DatabaseFile());
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert(QStringLiteral("REMITRA_EXPORT_WAIT_SECONDS"), QStringLiteral("0"));
    const TProgramRun refused = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))), environment);
    EXPECT_EQ(refused.exitCode, 1) << refused.standardError.toStdString();
    EXPECT_TRUE(refused.standardError.contains(
        QStringLiteral("Ein anderer Export aus dieser Datenbank läuft gerade. Bitte warten Sie")))
        << refused.standardError.toStdString();
    EXPECT_FALSE(refused.standardError.contains(anyWait)) << refused.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), QStringList());
    EXPECT_EQ(Open(), 20);
}

TEST_F(TExportOnceTest, HeldWriteLockFailsTheRunAndLeavesEverythingOpen)
{
    CreateDatabase(20);
    {
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(fDatabase->DatabaseFile());
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        // A lock that is not given up: the run waits a little, not the minute it gives an
        // import.
        qputenv("REMITRA_EXPORT_WAIT_SECONDS", "1");
        const TProgramRun refused = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))));
        qunsetenv("REMITRA_EXPORT_WAIT_SECONDS");
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.standardError.contains(QStringLiteral("Markieren")))
            << refused.standardError.toStdString();
        EXPECT_TRUE(refused.standardError.contains(QStringLiteral("weiterhin offen")))
            << refused.standardError.toStdString();
        EXPECT_EQ(FilesInOut(), QStringList());

        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        lock.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_EQ(Open(), 20);

    const TProgramRun written = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))));
    EXPECT_EQ(written.exitCode, 0) << written.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), QStringList{QStringLiteral("pay.xml")});
    EXPECT_EQ(ExpectEachPaymentOnce("after the lock"), 20);
}

TEST_F(TExportOnceTest, FullDatabaseDiskFailsTheRunAndLeavesEverythingOpen)
{
    CreateDatabase(400);
    // The database folder becomes a small file system of its own, filled up to the last bytes.
    const QString db = fDatabase->DatabaseFolder();
    const QString saved = fFolder + QStringLiteral("/saved");
    QDir().mkpath(saved);
    for (const QString& name : QDir(db).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(db + u'/' + name, saved + u'/' + name));
    if (::mount("tmpfs", QFile::encodeName(db).constData(), "tmpfs", 0, "size=2m,mode=0700") != 0)
        GTEST_SKIP() << "a small tmpfs needs root (CAP_SYS_ADMIN): " << std::strerror(errno);
    struct TUnmount
    {
        QByteArray Path;
        ~TUnmount() { ::umount2(Path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(db)};
    for (const QString& name : QDir(saved).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(saved + u'/' + name, db + u'/' + name));
    QFile filler(db + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size())
    {}
    filler.close();

    const TProgramRun refused = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))));
    EXPECT_NE(refused.exitCode, 0) << refused.standardError.toStdString();
    EXPECT_TRUE(refused.standardError.contains(QStringLiteral("weiterhin offen")))
        << refused.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), QStringList());
    EXPECT_EQ(Open(), 400);

    ASSERT_TRUE(QFile::remove(filler.fileName()));
    const TProgramRun written = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))));
    EXPECT_EQ(written.exitCode, 0) << written.standardError.toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("after space was freed"), 400);
}

// A small file system of its own at pFolder with pFree bytes left free, for as long as the
// object lives; Mounted() is false where the test may not mount one (no root).
class TFullFileSystem
{
public:
    TFullFileSystem(const QString& pFolder, qint64 pFree) : fPath(QFile::encodeName(pFolder))
    {
        QDir().mkpath(pFolder);
        if (::mount("tmpfs", fPath.constData(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        {
            fError = std::strerror(errno);
            return;
        }
        fMounted = true;
        QFile filler(pFolder + QStringLiteral("/filler"));
        EXPECT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        for (qint64 left = 256 * 1024 - pFree; left > 0; left -= block.size())
            if (filler.write(block) != block.size())
                break;
    }
    ~TFullFileSystem()
    {
        if (fMounted)
            ::umount2(fPath.constData(), MNT_DETACH);
    }
    TFullFileSystem(const TFullFileSystem&) = delete;
    TFullFileSystem& operator=(const TFullFileSystem&) = delete;

    bool Mounted() const { return fMounted; }
    std::string Error() const { return fError; }

private:
    QByteArray fPath;
    bool fMounted = false;
    std::string fError;
};

struct TFullDiskCase
{
    const char* name;
    // Whether the temporary folder is full rather than the output folder.
    bool temporary;
    // Room left: none fails the first write, some cuts a later one short.
    qint64 free;
};

class FullDisk : public TExportOnceTest, public ::testing::WithParamInterface<TFullDiskCase>
{
};

// A full disk names the file and the system's reason in German under an English locale, ends
// with a code that is not 0 and marks nothing, whether the bank file or the program's temporary
// copy of the transactions found no space.
TEST_P(FullDisk, NamesTheFileAndTheReasonAndMarksNothing)
{
    const TFullDiskCase& tc = GetParam();
    CreateDatabase(400);
    const QString temporary = fFolder + QStringLiteral("/tmp");
    const TFullFileSystem full(tc.temporary ? temporary : Out(), tc.free);
    if (!full.Mounted())
        GTEST_SKIP() << "a small tmpfs needs root (CAP_SYS_ADMIN): " << full.Error();
    QProcessEnvironment environment = LocaleEnvironment(QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    const TProgramRun refused = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))), environment);
    const std::string output = refused.standardError.toStdString();
    EXPECT_NE(refused.exitCode, 0) << output;
    EXPECT_TRUE(refused.standardError.contains(
        QStringLiteral("Pfad: ") + (tc.temporary ? temporary : Out(QStringLiteral("pay.xml")))))
        << output;
    EXPECT_TRUE(refused.standardError.contains(
        QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.")))
        << output;
    EXPECT_EQ(Open(), 400);
    EXPECT_EQ(FilesInOut(), tc.temporary ? QStringList() : QStringList{"filler"});
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FullDisk,
    ::testing::Values(TFullDiskCase{"OutputFolderFull", false, 0},
                      TFullDiskCase{"OutputFolderNearlyFull", false, 64 * 1024},
                      TFullDiskCase{"TemporaryFolderFull", true, 0},
                      TFullDiskCase{"TemporaryFolderNearlyFull", true, 64 * 1024}),
    [](const ::testing::TestParamInfo<TFullDiskCase>& pInfo) {
        return std::string(pInfo.param.name);
    });

// The points at which the kill test stops a run: the run is held there by a lock the test takes
// as another program would, or the test sees it got there. A run killed after its commit and
// before its file is put in place leaves a state that no lock holds it in; ExportClaimTest makes
// that state and shows the next export putting the file in place.
enum class TKillPoint
{
    // Just started, before it has read anything.
    Started,
    // Waiting for another export of the database to end.
    WaitingForTheClaim,
    // Its bookings read and written to its temporary file, its marking waiting for another
    // program's write.
    WaitingToMark,
    // Marking, its file completed beside the target, its commit waiting for another program's
    // read: for as long as its connection waits, seconds, far longer than the test takes to see
    // it there. Should a stalled machine let that wait end first, the run fails and marks
    // nothing, which the test checks instead.
    Marking,
    // Its file in place.
    FileInPlace
};

TEST_F(TExportOnceTest, KillAtAnyMomentNeverPaysTwice)
{
    CreateDatabase(1500);
    const QString journal = fDatabase->DatabaseFile() + QStringLiteral("-journal");
    for (const auto& [point, when] :
         {std::pair{TKillPoint::Started, "started"},
          std::pair{TKillPoint::WaitingForTheClaim, "waiting for the claim"},
          std::pair{TKillPoint::WaitingToMark, "waiting to mark"},
          std::pair{TKillPoint::Marking, "marking"},
          std::pair{TKillPoint::FileInPlace, "file in place"}})
    {
        SCOPED_TRACE(when);
        Reset();
        QFile::remove(LogFile());
        std::optional<THeldExportLock> claim;
        std::optional<TOtherProgramsLock> other;
        if (point == TKillPoint::WaitingForTheClaim)
            claim.emplace(fDatabase->DatabaseFile());
        if (point == TKillPoint::WaitingToMark)
            other.emplace(fDatabase->DatabaseFile(), TOtherProgramsLock::WriteLock);
        if (point == TKillPoint::Marking)
            other.emplace(fDatabase->DatabaseFile(), TOtherProgramsLock::ReadLock);
        // Only a marking makes the journal.
        ASSERT_FALSE(QFileInfo::exists(journal));
        QProcess run;
        StartProgram(run, Logged(WriteTo(Out(QStringLiteral("k.xml")))));
        switch (point)
        {
        case TKillPoint::Started:
            break;
        case TKillPoint::WaitingForTheClaim:
            ASSERT_TRUE(WaitsFor(*claim, run)) << run.readAllStandardError().toStdString();
            break;
        case TKillPoint::WaitingToMark:
            ASSERT_TRUE(WaitUntil(run, &MarkingWaits)) << run.readAllStandardError().toStdString();
            EXPECT_EQ(Open(), 1500);
            break;
        case TKillPoint::Marking:
            // The file is completed beside its target while the bookings are marked.
            if (!WaitUntil(run, [&] {
                    const QStringList files = FilesInOut();
                    return QFileInfo::exists(journal) &&
                           std::any_of(files.begin(), files.end(),
                                       [](const QString& pName) { return pName.startsWith(u'.'); });
                }))
            {
                const TProgramRun failed = Finish(run);
                EXPECT_NE(failed.exitCode, 0) << failed.standardError.toStdString();
            }
            break;
        case TKillPoint::FileInPlace:
            ASSERT_TRUE(WaitUntil(run, [&] {
                return QFileInfo::exists(Out(QStringLiteral("k.xml")));
            })) << run.readAllStandardError().toStdString();
            break;
        }
        // A run that ended is not killed: its process id may be another's by now.
        if (run.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
        run.waitForFinished(-1);
        ASSERT_EQ(run.state(), QProcess::NotRunning);
        // Held where it could not end by itself.
        if (point == TKillPoint::WaitingForTheClaim || point == TKillPoint::WaitingToMark)
        {
            EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
        }
        // Killed, or failed waiting for the read, before its commit.
        if (point != TKillPoint::Started && point != TKillPoint::FileInPlace)
        {
            EXPECT_EQ(Open(), 1500);
        }
        other.reset();
        claim.reset();
        // Whatever the killed run left is settled, or the rest is written, by the next one.
        const TProgramRun next = RunProgram(WriteTo(Out(QStringLiteral("n.xml"))));
        EXPECT_TRUE(next.exitCode == 0 || next.exitCode == TExitCode::ToProcessStatus(401))
            << next.standardError.toStdString();
        EXPECT_EQ(Open(), 0) << next.standardError.toStdString();
        EXPECT_EQ(ExpectEachPaymentOnce(when), 1500);
        for (const QString& name : FilesInOut())
            EXPECT_FALSE(name.startsWith(u'.')) << "left " << name.toStdString();
    }
}

// Another program's write (an import, here a held write lock) is waited for while the bookings
// are marked, instead of failing the export at once.
TEST_F(TExportOnceTest, MarkingWaitsForAnotherProgramsWrite)
{
    CreateDatabase(3000);
    QFile::remove(LogFile());
    TOtherProgramsLock import(fDatabase->DatabaseFile(), TOtherProgramsLock::WriteLock);
    QProcess run;
    StartProgram(run, Logged(WriteTo(Out(QStringLiteral("pay.xml")))));
    // The write ends only once the run waits for it to mark.
    ASSERT_TRUE(WaitUntil(run, &MarkingWaits)) << run.readAllStandardError().toStdString();
    EXPECT_EQ(Open(), 3000) << "marked while another program wrote";
    import.End();
    const TProgramRun written = Finish(run);
    EXPECT_EQ(written.exitCode, 0) << written.standardError.toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("after the write lock"), 3000);
    // Only messages for the user reach standard error, no log lines.
    EXPECT_FALSE(written.standardError.contains(QStringLiteral("TExportClaim")))
        << written.standardError.toStdString();
    EXPECT_FALSE(written.standardError.contains(QStringLiteral("TDatamod")))
        << written.standardError.toStdString();
}

// Two databases of two users write one name at the same time, both past their question before
// either has written: each file keeps its payments, the later one under a free name.
TEST_F(TExportOnceTest, TwoHomesWritingOneTargetKeepBothFiles)
{
    CreateDatabase(5);
    TSeededDatabase other(fFolder + QStringLiteral("/zweite"));
    other.AddTransfers(300);
    const QString home = MakeHome(fFolder + QStringLiteral("/home2"), other.DatabaseFolder(),
                                  fDatabase->DatabaseFolder());
    const QString share = fFolder + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(share));
    const QString target = share + QStringLiteral("/sepa.xml");

    THeldExportLock mine(fDatabase->DatabaseFile());
    THeldExportLock theirs(other.DatabaseFile());
    QProcess first;
    QProcess second;
    StartProgram(first, WriteTo(target));
    StartProgram(second, WriteTo(target), home);
    ASSERT_TRUE(WaitsFor(mine, first)) << first.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitsFor(theirs, second)) << second.readAllStandardError().toStdString();
    mine.Release();
    theirs.Release();
    const TProgramRun a = Finish(first);
    const TProgramRun b = Finish(second);

    EXPECT_EQ(fDatabase->HistoryCount(QStringLiteral("Verein")), 5);
    EXPECT_EQ(other.HistoryCount(QStringLiteral("Verein")), 300);
    const QMap<QString, int> files = PaymentsPerFile(share);
    EXPECT_EQ(files.keys(), (QStringList{QStringLiteral("sepa (2).xml"), QStringLiteral("sepa.xml")}));
    QList<int> counts = files.values();
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (QList<int>{5, 300}));
    // The run whose file lies beside says so and does not end as a success.
    const TProgramRun& later = a.exitCode != 0 ? a : b;
    EXPECT_EQ(QList<int>({a.exitCode, b.exitCode}).count(0), 1)
        << a.standardError.toStdString() << b.standardError.toStdString();
    EXPECT_TRUE(later.standardError.contains(share + QStringLiteral("/sepa (2).xml")))
        << later.standardError.toStdString();
}

// Two accounts of one database write into one folder at the same time: the second, which never
// saw the first's file, puts its own beside it.
TEST_F(TExportOnceTest, TwoAccountsOfOneDatabaseWritingOneFolderKeepBothFiles)
{
    CreateDatabase(40);
    for (int i = 0; i < 3; ++i)
        fDatabase->AddBooking(QStringLiteral("Kasse/2"), false, 1500 + i,
                              QStringLiteral("DE02120300000000202051"),
                              QStringLiteral("Kasse %1").arg(i));
    const QString target = Out(QStringLiteral("sepa.xml"));
    THeldExportLock lock(fDatabase->DatabaseFile());
    QProcess verein;
    QProcess kasse;
    StartProgram(verein, WriteTo(target));
    StartProgram(kasse, QStringList{QStringLiteral("/nogui"), QStringLiteral("/command"),
                                    QStringLiteral("account"), QStringLiteral("/name"),
                                    QStringLiteral("Kasse/2"), QStringLiteral("/command")} +
                            WriteTo(target).mid(2));
    ASSERT_TRUE(WaitsFor(lock, verein)) << verein.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitsFor(lock, kasse)) << kasse.readAllStandardError().toStdString();
    lock.Release();
    const TProgramRun a = Finish(verein);
    const TProgramRun b = Finish(kasse);

    EXPECT_EQ(Open(), 0) << a.standardError.toStdString();
    EXPECT_EQ(fDatabase->OpenCount(QStringLiteral("Kasse/2")), 0) << b.standardError.toStdString();
    QList<int> counts = PaymentsPerFile(Out()).values();
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (QList<int>{3, 40}));
    EXPECT_EQ(FilesInOut(),
              (QStringList{QStringLiteral("sepa (2).xml"), QStringLiteral("sepa.xml")}));
}

// A file name near the longest a folder takes is written: the hidden name it is written under
// first never makes it too long.
TEST_F(TExportOnceTest, LongFileNameIsWritten)
{
    CreateDatabase(3);
    const QString name = QString(230, u'z') + QStringLiteral(".xml");
    const TProgramRun run = RunProgram(WriteTo(Out(name)));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), QStringList{name});
    EXPECT_EQ(ExpectEachPaymentOnce("long name"), 3);
}

// A second run writing the name of a file that is already there, where nobody can answer the
// overwrite question (a silent run), never replaces it: the first run's payments are marked and
// would be in no file. Its file goes beside under a free name; the run names both and does not
// end as a success.
struct TSecondRunCase
{
    const char* name;
    // Who writes the second file: the same account after new bookings, another account of the
    // database, or another user's database.
    enum TWriter
    {
        SameAccount,
        OtherAccount,
        OtherDatabase
    } writer;
    // The file is a DTAUS file rather than a SEPA one.
    bool dta;
};

void PrintTo(const TSecondRunCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class SecondSilentRun : public TExportOnceTest,
                        public ::testing::WithParamInterface<TSecondRunCase>
{
};

TEST_P(SecondSilentRun, PutsItsFileBesideTheFirst)
{
    const TSecondRunCase& tc = GetParam();
    CreateDatabase(5);
    const QString name = tc.dta ? QStringLiteral("pay.txt") : QStringLiteral("pay.xml");
    const QString besideName = tc.dta ? QStringLiteral("pay (2).txt") : QStringLiteral("pay (2).xml");
    const QStringList write{QStringLiteral("/nogui"), QStringLiteral("/command"),
                            QStringLiteral("write"),
                            tc.dta ? QStringLiteral("/dta") : QStringLiteral("/sepa"), Out(name)};
    const TProgramRun first = RunProgram(write);
    ASSERT_EQ(first.exitCode, 0) << first.standardError.toStdString();
    QFile firstFile(Out(name));
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = firstFile.readAll();
    firstFile.close();

    std::unique_ptr<TSeededDatabase> other;
    TProgramRun second;
    switch (tc.writer)
    {
    case TSecondRunCase::SameAccount:
        for (int i = 0; i < 3; ++i)
            fDatabase->AddBooking(QStringLiteral("Verein"), false, 700 + i,
                                  QStringLiteral("DE02120300000000202051"),
                                  QStringLiteral("Mitglied %1").arg(100 + i));
        second = RunProgram(write);
        EXPECT_EQ(Executed(), 8);
        break;
    case TSecondRunCase::OtherAccount:
        for (int i = 0; i < 3; ++i)
            fDatabase->AddBooking(QStringLiteral("Kasse/2"), false, 1500 + i,
                                  QStringLiteral("DE02120300000000202051"),
                                  QStringLiteral("Mitglied %1").arg(100 + i));
        second = RunProgram(QStringList{QStringLiteral("/nogui"), QStringLiteral("/command"),
                                        QStringLiteral("account"), QStringLiteral("/name"),
                                        QStringLiteral("Kasse/2"), QStringLiteral("/command")} +
                            write.mid(2));
        EXPECT_EQ(fDatabase->HistoryCount(QStringLiteral("Kasse/2")), 3);
        break;
    case TSecondRunCase::OtherDatabase:
        other = std::make_unique<TSeededDatabase>(fFolder + QStringLiteral("/zweite"));
        other->AddTransfers(3);
        QProcess process;
        StartProgram(process, write,
                     MakeHome(fFolder + QStringLiteral("/home2"), other->DatabaseFolder(),
                              fDatabase->DatabaseFolder()));
        second = Finish(process);
        EXPECT_EQ(other->HistoryCount(QStringLiteral("Verein")), 3);
        break;
    }

    EXPECT_EQ(second.exitCode, 1) << second.standardError.toStdString();
    EXPECT_TRUE(second.standardError.contains(QStringLiteral("\"%1\" liegt unter \"%2\"")
                                                  .arg(Out(name), Out(besideName))))
        << second.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), (QStringList{besideName, name}));
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstFile.readAll(), firstBytes) << "the first run's file was replaced";
    if (!tc.dta)
    {
        EXPECT_EQ(PaymentsPerFile(Out()), (QMap<QString, int>{{besideName, 3}, {name, 5}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, SecondSilentRun,
    ::testing::Values(
        TSecondRunCase{"SameAccountAfterNewBookings", TSecondRunCase::SameAccount, false},
        TSecondRunCase{"OtherAccountOfTheDatabase", TSecondRunCase::OtherAccount, false},
        TSecondRunCase{"OtherDatabase", TSecondRunCase::OtherDatabase, false},
        TSecondRunCase{"DTAFileOfTheSameAccount", TSecondRunCase::SameAccount, true}),
    [](const ::testing::TestParamInfo<TSecondRunCase>& pInfo) {
        return std::string(pInfo.param.name);
    });

// A name longer than the folder's file system takes is refused before anything is written or
// marked, whatever the characters take in bytes; one at the limit is written, and a second file
// of that name goes beside it under a name shortened to fit.
struct TNameCase
{
    const char* name;
    QString fileName;
    bool dta;
};

void PrintTo(const TNameCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class TooLongName : public TExportOnceTest, public ::testing::WithParamInterface<TNameCase>
{
};

TEST_P(TooLongName, IsRefusedBeforeAnythingIsMarked)
{
    const TNameCase& tc = GetParam();
    CreateDatabase(4);
    ASSERT_GT(QFile::encodeName(tc.fileName).size(), NAME_MAX);
    const TProgramRun run =
        RunProgram({QStringLiteral("/nogui"), QStringLiteral("/command"), QStringLiteral("write"),
                    tc.dta ? QStringLiteral("/dta") : QStringLiteral("/sepa"), Out(tc.fileName)});
    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(501)) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("ist zu lang")))
        << run.standardError.toStdString();
    EXPECT_EQ(Open(), 4);
    EXPECT_EQ(FilesInOut(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Names, TooLongName,
    ::testing::Values(TNameCase{"AsciiSEPA", QString(252, u'z') + QStringLiteral(".xml"), false},
                      // 130 characters, 256 bytes.
                      TNameCase{"UmlautsSEPA", QString(126, u'\u00e4') + QStringLiteral(".xml"),
                                false},
                      TNameCase{"AsciiDTA", QString(252, u'z') + QStringLiteral(".txt"), true}),
    [](const ::testing::TestParamInfo<TNameCase>& pInfo) {
        return std::string(pInfo.param.name);
    });

TEST_F(TExportOnceTest, NameAtTheLimitGoesBesideUnderAShortenedName)
{
    CreateDatabase(2);
    const QString name = QString(NAME_MAX - 4, u'z') + QStringLiteral(".xml");
    const TProgramRun first = RunProgram(WriteTo(Out(name)));
    ASSERT_EQ(first.exitCode, 0) << first.standardError.toStdString();
    fDatabase->AddBooking(QStringLiteral("Verein"), false, 700,
                          QStringLiteral("DE02120300000000202051"), QStringLiteral("Mitglied 77"));
    ++fTransfers;

    const TProgramRun second = RunProgram(WriteTo(Out(name)));
    EXPECT_EQ(second.exitCode, 1) << second.standardError.toStdString();
    const QString beside = QString(NAME_MAX - 8, u'z') + QStringLiteral(" (2).xml");
    EXPECT_EQ(PaymentsPerFile(Out()), (QMap<QString, int>{{beside, 1}, {name, 2}}));
    EXPECT_TRUE(second.standardError.contains(Out(beside))) << second.standardError.toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("beside at the limit"), 3);
}

// Runs as another user ("nobody") need root to be started; the folders they use are theirs, and
// they start a copy of the program that they may reach, wherever the build lies.
class TOtherUserTest : public TExportOnceTest
{
protected:
    static constexpr uid_t cNobody = 65534;

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a run as another user needs root";
        // The test HOME is the test's alone; the other user must only pass through it, and
        // through the folders above it.
        for (QString folder = QFileInfo(TTestEnvironment::Home()).path();;
             folder = QFileInfo(folder).path())
        {
            struct stat info;
            ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
            ASSERT_TRUE(info.st_mode & S_IXOTH)
                << "other users cannot enter " << folder.toStdString()
                << ", which holds the test's HOME: give TMPDIR a folder they may enter";
            if (folder == u'/')
                break;
        }
        fHomeMode = QFileInfo(TTestEnvironment::Home()).permissions();
        ::chmod(QFile::encodeName(TTestEnvironment::Home()).constData(), 0711);
    }
    void TearDown() override
    {
        if (::geteuid() == 0)
            QFile::setPermissions(TTestEnvironment::Home(), fHomeMode);
        TExportOnceTest::TearDown();
    }
    // Hands the database, the output folder and a HOME of its own to the other user, and a copy
    // of the program that stays root's.
    QString HandOver()
    {
        const QString home = MakeHome(fFolder + QStringLiteral("/nobody"),
                                      fDatabase->DatabaseFolder(), fDatabase->DatabaseFolder());
        QDirIterator it(fFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        ::chown(QFile::encodeName(fFolder).constData(), cNobody, cNobody);
        while (it.hasNext())
            ::lchown(QFile::encodeName(it.next()).constData(), cNobody, cNobody);
        for (QString folder = fFolder; folder.size() > TTestEnvironment::Home().size();
             folder = QFileInfo(folder).path())
            ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (fProgram.isEmpty())
            fProgram = CopyProgramForEveryone(fFolder + QStringLiteral("/program"));
        EXPECT_FALSE(fProgram.isEmpty());
        return home;
    }
    TProgramRun RunAsOther(const QStringList& pArguments, const QString& pHome)
    {
        QProcess process;
        process.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(cNobody) != 0 || ::setuid(cNobody) != 0)
                ::_exit(126);
        });
        process.setProcessEnvironment(ProgramEnvironment(pHome));
        // Nor does the run start in a folder that the other user cannot enter.
        process.setWorkingDirectory(pHome);
        process.start(fProgram, pArguments);
        EXPECT_TRUE(process.waitForStarted(-1)) << process.errorString().toStdString();
        return Finish(process);
    }

    QFileDevice::Permissions fHomeMode;
    QString fProgram;
};

// Another user's bank file in a shared folder with the sticky bit cannot be replaced: the run
// that was allowed to replace it puts its file beside it, and later exports go on.
TEST_F(TOtherUserTest, ForeignFileInAStickyFolderStaysAndTheFileGoesBeside)
{
    CreateDatabase(5);
    const QString home = HandOver();
    const QString share = fFolder + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(share));
    ::chmod(QFile::encodeName(share).constData(), 01777);
    QFile foreign(share + QStringLiteral("/pay.xml"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("foreign");
    foreign.close();

    const TProgramRun run = RunAsOther(WriteTo(share + QStringLiteral("/pay.xml")), home);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(share + QStringLiteral("/pay (2).xml")))
        << run.standardError.toStdString();
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), QByteArray("foreign"));
    foreign.close();
    EXPECT_EQ(PaymentsPerFile(share),
              (QMap<QString, int>{{QStringLiteral("pay (2).xml"), 5}, {QStringLiteral("pay.xml"), 0}}));
    EXPECT_EQ(Executed(), 5);

    fDatabase->AddBooking(QStringLiteral("Verein"), false, 700,
                          QStringLiteral("DE02120300000000202051"), QStringLiteral("Neu"));
    HandOver();
    const TProgramRun next = RunAsOther(WriteTo(Out(QStringLiteral("neu.xml"))), home);
    EXPECT_EQ(next.exitCode, 0) << next.standardError.toStdString();
    EXPECT_EQ(PaymentsPerFile(Out()), (QMap<QString, int>{{QStringLiteral("neu.xml"), 1}}));
}

// The user's own folder that the user may not write is refused as it is, never opened up.
TEST_F(TOtherUserTest, ReadOnlyFolderOfTheUserIsRefusedAndStaysReadOnly)
{
    CreateDatabase(5);
    const QString home = HandOver();
    const QString own = fFolder + QStringLiteral("/own");
    ASSERT_TRUE(QDir().mkpath(own));
    ::chown(QFile::encodeName(own).constData(), cNobody, cNobody);
    ::chmod(QFile::encodeName(own).constData(), 0555);

    const TProgramRun run = RunAsOther(WriteTo(own + QStringLiteral("/sub/pay.xml")), home);
    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(501)) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Schreibrechte")))
        << run.standardError.toStdString();
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("/sub")));
    EXPECT_EQ(Open(), 5);
}

struct TTargetCase
{
    const char* name;
    // Makes the thing at pPath; false when it cannot be made here (and the case is skipped).
    bool (*make)(const QString& pPath);
    const char* message;
};

void PrintTo(const TTargetCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class NonRegularTarget : public TExportOnceTest, public ::testing::WithParamInterface<TTargetCase>
{
};

TEST_P(NonRegularTarget, IsRefusedAndLeftAsItIs)
{
    const TTargetCase& tc = GetParam();
    CreateDatabase(3);
    QFile victim(Out(QStringLiteral("victim.txt")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    const QString target = Out(QStringLiteral("pay.xml"));
    if (!tc.make(target))
        GTEST_SKIP() << tc.name << " cannot be made here: " << std::strerror(errno);
    struct stat before;
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &before), 0);

    const TProgramRun run = RunProgram(WriteTo(target));
    EXPECT_EQ(run.exitCode, TExitCode::ToProcessStatus(501)) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QString::fromUtf8(tc.message)))
        << run.standardError.toStdString();
    struct stat after;
    ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep"));
    EXPECT_EQ(Open(), 3);
    EXPECT_EQ(FilesInOut(), (QStringList{QStringLiteral("pay.xml"), QStringLiteral("victim.txt")}));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, NonRegularTarget,
    ::testing::Values(
        TTargetCase{"SymbolicLink",
                    [](const QString& pPath) {
                        return QFile::link(
                            QFileInfo(pPath).dir().filePath(QStringLiteral("victim.txt")), pPath);
                    },
                    "ist eine symbolische Verknüpfung"},
        TTargetCase{"Fifo",
                    [](const QString& pPath) {
                        return ::mkfifo(QFile::encodeName(pPath).constData(), 0600) == 0;
                    },
                    "ist eine Pipe (FIFO)"},
        // The null device's numbers, made inside the test's folder: only root may make one.
        TTargetCase{"DeviceNode",
                    [](const QString& pPath) {
                        return ::mknod(QFile::encodeName(pPath).constData(), S_IFCHR | 0600,
                                       makedev(1, 3)) == 0;
                    },
                    "ist ein Gerät"}),
    [](const ::testing::TestParamInfo<TTargetCase>& pInfo) {
        return std::string(pInfo.param.name);
    });

struct TFolderCase
{
    const char* name;
    QStringList arguments;
    QStringList files;
};

void PrintTo(const TFolderCase& pCase, std::ostream* pStream)
{
    *pStream << pCase.name;
}

class FolderTarget : public TExportOnceTest, public ::testing::WithParamInterface<TFolderCase>
{
};

// A new account has no export file names: a folder still gets a file with a default name.
TEST_P(FolderTarget, GetsTheAccountsFileOrADefaultName)
{
    const TFolderCase& tc = GetParam();
    CreateDatabase(2);
    fDatabase->AddBooking(QStringLiteral("Kasse/2"), false, 1500,
                          QStringLiteral("DE02120300000000202051"), QStringLiteral("Mitglied 99"));
    fDatabase->Execute(QStringLiteral("UPDATE Kontos SET ExportFileName = '', "
                                      "ExportFileNameDTA = ''"));
    QStringList arguments;
    for (QString argument : tc.arguments)
        arguments << argument.replace(QStringLiteral("%OUT%"), Out());
    const TProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), tc.files);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderTarget,
    ::testing::Values(
        TFolderCase{
            "ExistingFolder", {"/nogui", "/command", "write", "/sepa", "%OUT%"}, {"sepa.xml"}},
        TFolderCase{"TrailingSlashMakesTheFolder",
                    {"/nogui", "/command", "write", "/sepa", "%OUT%/neu/"},
                    {"neu/sepa.xml"}},
        TFolderCase{"AllAccountsIntoAFolder",
                    {"/nogui", "/command", "write", "/sepa", "%OUT%/", "/allaccounts"},
                    {"sepa_Kasse_2.xml", "sepa_Verein.xml"}}),
    [](const ::testing::TestParamInfo<TFolderCase>& pInfo) {
        return std::string(pInfo.param.name);
    });
// A run killed while it writes its file leaves the file under its hidden name. The next start of
// the program removes it, whatever the program is started for, but not while another export of
// the database holds its lock, not while the database still needs it as a committed file, and
// never a hidden file no run of the database named.
TEST_F(TExportOnceTest, StartRemovesTheFileOfARunKilledWhileWriting)
{
    CreateDatabase(200);
    const QString database = fDatabase->DatabaseFile();
    // Bears the database's mark, but no run of it named it.
    const QString foreign =
        QStringLiteral(".fremd.xml.4712-x") +
        TExportClaim::StagingMarkOf(TExportClaim::LockFileOf(database));
    const auto hidden = [&] {
        QStringList names = FilesInOut();
        names.removeAll(foreign);
        return names;
    };
    {
        // Another program's read keeps the run from committing its marking: it has written its
        // file under the hidden name and waits there, where it is killed. The read begins once
        // the run is past its start, waiting for the export lock.
        THeldExportLock before(database);
        qputenv("REMITRA_EXPORT_WAIT_SECONDS", "600");
        QProcess run;
        StartProgram(run, WriteTo(Out(QStringLiteral("pay.xml"))));
        qunsetenv("REMITRA_EXPORT_WAIT_SECONDS");
        ASSERT_TRUE(WaitsFor(before, run)) << run.readAllStandardError().toStdString();
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(database);
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(lock.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
            << lock.lastError().text().toStdString();
        ASSERT_TRUE(lock.next());
        before.Release();
        ASSERT_TRUE(WaitUntil(run, [&] { return !hidden().isEmpty(); }))
            << run.readAllStandardError().toStdString();
        ASSERT_EQ(run.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
        ASSERT_TRUE(run.waitForFinished(-1));
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        lock.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    {
        QFile file(Out(foreign));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList left = hidden();
    ASSERT_EQ(left.size(), 1) << FilesInOut().join(u' ').toStdString();
    ASSERT_TRUE(left.first().startsWith(QStringLiteral(".pay.xml."))) << left.first().toStdString();
    const QStringList account{QStringLiteral("/nogui"), QStringLiteral("/command"),
                              QStringLiteral("account"), QStringLiteral("/name"),
                              QStringLiteral("Verein")};
    {
        // Another export of the database is running: what it named may be its own.
        THeldExportLock running(database);
        const TProgramRun meanwhile = RunProgram(account);
        EXPECT_EQ(meanwhile.exitCode, 0) << meanwhile.standardError.toStdString();
        EXPECT_EQ(hidden(), left);
    }
    // A file the database records as committed is the next export's to put in place.
    fDatabase->Execute(
        QStringLiteral("INSERT INTO ExportedFiles (FileName, StagingName, Created, State) VALUES "
                       "('%1', '%2', '2026-01-02 03:04:05', 0)")
            .arg(Out(QStringLiteral("pay.xml")), Out(left.first())));
    const TProgramRun committed = RunProgram(account);
    EXPECT_EQ(committed.exitCode, 0) << committed.standardError.toStdString();
    EXPECT_EQ(hidden(), left);
    fDatabase->Execute(QStringLiteral("DELETE FROM ExportedFiles"));

    const TProgramRun start = RunProgram(account);
    EXPECT_EQ(start.exitCode, 0) << start.standardError.toStdString();
    EXPECT_EQ(FilesInOut(), QStringList{foreign});
    EXPECT_EQ(QFileInfo(TExportClaim::LockFileOf(database)).size(), 0);
    EXPECT_EQ(Open(), 200);
    QFile::remove(Out(foreign));
    const TProgramRun written = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))));
    EXPECT_EQ(written.exitCode, 0) << written.standardError.toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("after the start"), 200);
    EXPECT_EQ(FilesInOut(), QStringList{QStringLiteral("pay.xml")});
}

} // namespace
