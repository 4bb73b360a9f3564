// A payment leaves once: the real program writing SEPA files while a second process writes, the
// database is locked or full, or the run is killed; and targets that are no plain files.
#include "core/cmdline/TExitCode.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
QString DatabaseFileOf(const TSeededDatabase& pDatabase)
{
    return pDatabase.DatabaseFolder() + QStringLiteral("/legaro.db");
}

void StartProgram(QProcess& pProcess, const QStringList& pArguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), QStringLiteral("127.0.0.1:9"));
    pProcess.setProcessEnvironment(environment);
    pProcess.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), pArguments);
    ASSERT_TRUE(pProcess.waitForStarted(10000));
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
    QProcess first;
    QProcess second;
    StartProgram(first, WriteTo(Out(QStringLiteral("a.xml"))));
    StartProgram(second, WriteTo(Out(QStringLiteral("b.xml"))));
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));

    // One run writes everything; the other waited for it and found nothing open.
    const QList<int> codes{first.exitCode(), second.exitCode()};
    EXPECT_TRUE(codes.contains(0)) << codes.at(0) << ' ' << codes.at(1);
    EXPECT_TRUE(codes.contains(TExitCode::ToProcessStatus(401)))
        << codes.at(0) << ' ' << codes.at(1) << second.readAllStandardError().toStdString();
    EXPECT_EQ(ExpectEachPaymentOnce("two processes"), 3000);
    EXPECT_EQ(FilesInOut().size(), 1) << FilesInOut().join(u' ').toStdString();
}

TEST_F(TExportOnceTest, HeldWriteLockFailsTheRunAndLeavesEverythingOpen)
{
    CreateDatabase(20);
    {
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(DatabaseFileOf(*fDatabase));
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

        const TProgramRun refused = RunProgram(WriteTo(Out(QStringLiteral("pay.xml"))));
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

TEST_F(TExportOnceTest, KillAtAnyMomentNeverPaysTwice)
{
    CreateDatabase(1500);
    QElapsedTimer timer;
    timer.start();
    const TProgramRun full = RunProgram(WriteTo(Out(QStringLiteral("warm.xml"))));
    const qint64 duration = timer.elapsed();
    ASSERT_EQ(full.exitCode, 0) << full.standardError.toStdString();

    constexpr int cKills = 14;
    for (int kill = 0; kill < cKills; ++kill)
    {
        Reset();
        const std::string when = "kill " + std::to_string(kill);
        QProcess run;
        StartProgram(run, WriteTo(Out(QStringLiteral("k.xml"))));
        // Spread over the whole run, the last ones after its end as a check of the sequence.
        QThread::msleep(static_cast<unsigned long>(duration * (kill + 1) / (cKills - 2)));
        ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
        ASSERT_TRUE(run.waitForFinished(30000)) << when;
        // Whatever the killed run left is settled, or the rest is written, by the next one.
        const TProgramRun next = RunProgram(WriteTo(Out(QStringLiteral("n.xml"))));
        EXPECT_TRUE(next.exitCode == 0 || next.exitCode == TExitCode::ToProcessStatus(401))
            << when << ": " << next.standardError.toStdString();
        EXPECT_EQ(Open(), 0) << when << ": " << next.standardError.toStdString();
        EXPECT_EQ(ExpectEachPaymentOnce(when), 1500);
        for (const QString& name : FilesInOut())
            EXPECT_FALSE(name.startsWith(u'.')) << when << ": left " << name.toStdString();
    }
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
} // namespace
