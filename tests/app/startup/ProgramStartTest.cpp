// Start-up roads of the real program that end without a window: the bank data update of
// "updateblz", the take-over of a Windows database, and a crash of the running window.
#include "payments/storage/TDatabaseConnection.h"
#include "payments/storage/TQuorSqlQuery.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

namespace
{
class ProgramStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/start/") +
                  QString::fromLatin1(info->name());
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
    }
    void TearDown() override
    {
        fDatabase.reset();
        TTestEnvironment::RemoveTree(fFolder);
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_F(ProgramStartTest, UpdateOfAMissingBankFileSaysSoAndTheStartGoesOn)
{
    const QString missing = fFolder + QStringLiteral("/blz_20991231.txt");
    const TProgramRun run = RunProgram({QStringLiteral("/updateblz"), missing,
                                        QStringLiteral("/NOGUI")});
    // A silent run ends after its start; its code tells that a message was given.
    EXPECT_GE(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Aktualisierung fehlgeschlagen. Datei ") +
                                           missing + QStringLiteral(" wurde nicht gefunden.")))
        << run.standardError.toStdString();
}

// Users moving over from Windows bring "legaro.mdb"; the program converts it at its start and
// leaves the Access file as it was.
TEST_F(ProgramStartTest, WindowsDatabaseIsTakenOverAtStart)
{
    REMITRA_REQUIRE_TESTDATA("access/DateTestDatabase.mdb");
    ASSERT_TRUE(QFile::remove(fDatabase->DatabaseFile()));
    const QString mdb = fDatabase->DatabaseFolder() + QStringLiteral("/legaro.mdb");
    ASSERT_TRUE(QFile::copy(TTestEnvironment::TestDataDir() +
                                QStringLiteral("/access/DateTestDatabase.mdb"),
                            mdb));
    const auto checksum = [&mdb] {
        QFile file(mdb);
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    };
    const QByteArray before = checksum();

    const TProgramRun run = RunProgram({QStringLiteral("/NOGUI"), QStringLiteral("/command"),
                                        QStringLiteral("account"), QStringLiteral("/name"),
                                        QStringLiteral("Remitra")});
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_TRUE(QFile::exists(fDatabase->DatabaseFile()));
    EXPECT_EQ(checksum(), before);
    TDatabaseConnection connection(fDatabase->DatabaseFile(), TDatabaseConnection::omReadOnly);
    const auto value = [&connection](const char* pStatement) {
        return TQuorSqlQuery::SelectValue(connection.Database(), QLatin1String(pStatement));
    };
    EXPECT_EQ(value("SELECT DBVersion FROM MetaInformation").toInt(), 9);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DateTest").toInt(), 6);
    EXPECT_EQ(value("SELECT ExportFileName FROM Kontos").toString(), QStringLiteral("sepa.xml"));
}

// Whether process pId has a handler for signal pSignal (its SigCgt mask in /proc).
bool Catches(qint64 pId, int pSignal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pId));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (pSignal - 1)) & 1;
    return false;
}

TEST_F(ProgramStartTest, ACrashOfTheRunningProgramEndsItWithItsReport)
{
    // A home of its own: the report and its copy for the next start are this run's alone.
    const QString home = fFolder + QStringLiteral("/home");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), QStringLiteral("127.0.0.1:9"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    process.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), {});
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    // The crash comes once the handler is in place, wherever the start is then.
    QElapsedTimer waited;
    waited.start();
    while (!Catches(process.processId(), SIGSEGV) && process.state() == QProcess::Running &&
           waited.elapsed() < 60000)
        process.waitForFinished(20);
    ASSERT_TRUE(Catches(process.processId(), SIGSEGV)) << "the program installed no handler";
    ::kill(pid_t(process.processId()), SIGSEGV);
    // Only a detector of a hang: the handler ends the process within seconds.
    const bool ended = process.waitForFinished(60000);
    if (!ended)
        process.kill();
    ASSERT_TRUE(ended) << "the crashed program did not end";
    EXPECT_EQ(QProcess::CrashExit, process.exitStatus());
    const QString folder = home + QStringLiteral("/.config/QUOR Software/Remitra/");
    QFile report(folder + QStringLiteral("bugreport.jer"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Access violation (SIGSEGV)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nmain thread:\n")));
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              report.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("bugreport.jer.pending")));
}
} // namespace
