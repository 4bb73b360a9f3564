#include "core/crash/TCrashHandler.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TExceptionLogUtils.h"
#include "tests/support/WaitUntil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace
{
// A bug-report server on 127.0.0.1 that answers every request with 200 and keeps what it got.
class TUploadServer
{
public:
    TUploadServer()
    {
        fServer.listen(QHostAddress::LocalHost);
        QObject::connect(&fServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = fServer.nextPendingConnection();
            ++connections;
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                requests += socket->readAll();
                const qsizetype headerEnd = requests.indexOf("\r\n\r\n");
                const qsizetype lengthAt = requests.toLower().indexOf("content-length:");
                if (headerEnd < 0 || lengthAt < 0)
                    return;
                const qsizetype length =
                    requests.mid(lengthAt + 15, requests.indexOf("\r\n", lengthAt) - lengthAt - 15)
                        .trimmed()
                        .toLongLong();
                if (requests.size() - headerEnd - 4 < length)
                    return;
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(fServer.serverPort()); }

    int connections = 0;
    QByteArray requests;

private:
    QTcpServer fServer;
};

struct CrashRun
{
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    bool ended = false;
    QString report;
    QString eventLog;
    QString standardOutput;
    QString standardError;
    // The copy of the report a crash leaves for the next start.
    bool pending = false;
};

QString CrashProgramPath()
{
    return QStringLiteral(REMITRA_BINARY_DIR "/bin/crash_program");
}

// Each thread of process pId with the kernel function it waits in, so that a hang that shows
// once in many runs leaves a clue.
QString ThreadsWaiting(qint64 pId)
{
    const auto read = [](const QString& pPath) {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QStringLiteral("?");
    };
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pId));
    QString text;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        text += QStringLiteral("%1 %2: %3\n")
                    .arg(task, read(tasks.filePath(task + QStringLiteral("/comm"))),
                         read(tasks.filePath(task + QStringLiteral("/wchan"))));
    return text;
}

// Runs the crash program (or pProgram with pArguments) in pHome, a home of its own when empty,
// and collects what it left there.
CrashRun RunCrashProgram(const QString& pMode, TUploadServer& pServer,
                         const QString& pProgram = CrashProgramPath(), const QString& pHome = {},
                         const QStringList& pArguments = {})
{
    QTemporaryDir ownHome;
    const QString home = pHome.isEmpty() ? ownHome.path() : pHome;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), pServer.Address());
    QProcess process;
    process.setProcessEnvironment(environment);
    // Forty crashes leave no core files behind.
    process.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    process.start(pProgram, pArguments.isEmpty() ? QStringList{pMode} : pArguments);
    // The server answers while the program runs, in case it tries to send. A crash handler that
    // hangs must fail the case, not stall the whole test program until its time limit.
    QElapsedTimer running;
    running.start();
    while (!process.waitForFinished(50))
    {
        // The end may be taken in by processEvents below rather than by the wait, and a wait for
        // a process no longer running fails at once: without this the loop ran its whole minute
        // and reported a hang. A program that could not be started is said so now.
        if (process.state() == QProcess::NotRunning)
        {
            if (process.error() == QProcess::FailedToStart)
                ADD_FAILURE() << "the crash program did not start in mode " << pMode.toStdString()
                              << ": " << process.errorString().toStdString();
            break;
        }
        QCoreApplication::processEvents();
        if (running.elapsed() > cHangLimitMs)
        {
            ADD_FAILURE() << "the crash program hangs in mode " << pMode.toStdString()
                          << "; where its threads wait:\n"
                          << ThreadsWaiting(process.processId()).toStdString();
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    QCoreApplication::processEvents();

    CrashRun run;
    run.ended = process.state() == QProcess::NotRunning;
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    const QString folder = home + QStringLiteral("/.config/QUOR Software/Remitra/");
    QFile report(folder + QStringLiteral("bugreport.jer"));
    if (report.open(QIODevice::ReadOnly))
        run.report = QString::fromUtf8(report.readAll());
    run.pending = QFile::exists(folder + QStringLiteral("bugreport.jer.pending"));
    QFile eventLog(home + QStringLiteral("/eventlog.txt"));
    if (eventLog.open(QIODevice::ReadOnly))
        run.eventLog = QString::fromUtf8(eventLog.readAll());
    return run;
}

QString Field(const QString& pReport, const QString& pName)
{
    for (const QString& line : pReport.split(u'\n'))
        if (line.startsWith(pName + u' '))
            return line.section(QStringLiteral(" : "), 1);
    return QStringLiteral("<missing>");
}

struct CrashCase
{
    const char* name;
    const char* mode;
    bool crashes;
    const char* exceptionClass;
    const char* message;
};

class CrashReport : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(CrashReport, LeavesABugReportAndUploadsNothing)
{
    const CrashCase& tc = GetParam();
    TUploadServer server;
    QTemporaryDir home;
    CrashRun run =
        RunCrashProgram(QString::fromUtf8(tc.mode), server, CrashProgramPath(), home.path());
    // A signal's handler can write no system log; the next start writes its entry and offers
    // the report.
    if (tc.exceptionClass == std::string("Signal"))
    {
        EXPECT_TRUE(run.pending);
        EXPECT_TRUE(run.eventLog.isEmpty()) << run.eventLog.toStdString();
        const CrashRun next =
            RunCrashProgram(QStringLiteral("next"), server, CrashProgramPath(), home.path());
        EXPECT_EQ(0, next.exitCode);
        EXPECT_EQ(tc.message, next.standardOutput.toStdString());
        EXPECT_FALSE(next.pending);
        run.eventLog = next.eventLog;
    }

    EXPECT_EQ(run.status == QProcess::CrashExit, tc.crashes);
    ASSERT_FALSE(run.report.isEmpty());
    EXPECT_EQ(Field(run.report, QStringLiteral("exception class")).toStdString(),
              tc.exceptionClass);
    EXPECT_EQ(Field(run.report, QStringLiteral("exception message")).toStdString(), tc.message);
    EXPECT_EQ(Field(run.report, QStringLiteral("Bitness")), TApplicationHelper::GetEditionText());
    EXPECT_TRUE(Field(run.report, QStringLiteral("CrashedThreadID"))
                    .contains(QRegularExpression(QStringLiteral("^\\$[0-9A-F]{4,}$"))));
    EXPECT_EQ(Field(run.report, QStringLiteral(".NET Version (4.x)")),
              QStringLiteral(".NET 4.x not found!"));
    for (const char* emptied : {"computer name", "user name", "registered owner"})
        EXPECT_EQ(Field(run.report, QString::fromLatin1(emptied)), QString()) << emptied;
    EXPECT_TRUE(run.eventLog.startsWith(QStringLiteral("Remitra|1|Exception Class : ")))
        << run.eventLog.toStdString();
    // Sending is not automatic and there is no dialog to send from.
    EXPECT_EQ(server.connections, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashReport,
                         ::testing::Values(CrashCase{"Segfault", "segv", true, "Signal",
                                                     "Access violation (SIGSEGV)"},
                                           CrashCase{"ExceptionLeavesMain", "throw", true,
                                                     "EQuorException", "uncaught failure"},
                                           CrashCase{"ExceptionAtThreadEntry", "thread", false,
                                                     "EQuorException", "worker failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The signal strikes a thread that allocates in a loop, most often inside the allocator with its
// lock held, where a handler that allocated would wait for itself. Every run must end by its
// signal with one whole report and its copy for the next start.
TEST(CrashReportUnderAllocation, FortyCrashesLeaveFortyReports)
{
    TUploadServer server;
    for (int run = 1; run <= 40; ++run)
    {
        const CrashRun crash = RunCrashProgram(QStringLiteral("allocating"), server);
        ASSERT_TRUE(crash.ended) << "run " << run;
        EXPECT_EQ(QProcess::CrashExit, crash.status) << "run " << run;
        EXPECT_EQ(QStringLiteral("Access violation (SIGSEGV)"),
                  Field(crash.report, QStringLiteral("exception message")))
            << "run " << run << ":\n"
            << crash.report.toStdString();
        EXPECT_TRUE(Field(crash.report, QStringLiteral("CrashedThreadID"))
                        .contains(QRegularExpression(QStringLiteral("^\\$[0-9A-F]{4,}$"))));
        EXPECT_TRUE(crash.report.contains(QStringLiteral("\nmain thread:\n")));
        EXPECT_EQ(1, crash.report.count(QStringLiteral("exception message")));
        EXPECT_TRUE(crash.pending) << "run " << run;
    }
}

TEST(CrashReportOff, DisabledExceptionLogLeavesNothing)
{
    TUploadServer server;
    const CrashRun run = RunCrashProgram(QStringLiteral("disabled"), server);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.report.isEmpty());
    EXPECT_TRUE(run.eventLog.isEmpty());
}

TEST(CrashReportAge, BuildOlderThanAYearOnlyApologises)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("crash_program"));
    ASSERT_TRUE(QFile::copy(CrashProgramPath(), program));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-400),
                                 QFileDevice::FileModificationTime));
    file.close();

    TUploadServer server;
    const CrashRun run = RunCrashProgram(QStringLiteral("thread"), server, program);
    EXPECT_TRUE(run.standardError.contains(QStringLiteral("Please accept our apologies")))
        << run.standardError.toStdString();
    // The apology replaces the report, not the entry in the system log.
    EXPECT_TRUE(run.report.isEmpty());
    EXPECT_TRUE(run.eventLog.startsWith(QStringLiteral("Remitra|1|Exception Class : ")));
    EXPECT_EQ(server.connections, 0);
}

TEST(CrashReportUpload, SendsTheFormFieldsToTheConfiguredScript)
{
    TUploadServer server;
    TExceptionLogUtils::SetBugReportServer(server.Address());
    QTemporaryDir folder;
    TBugReport report;
    report.BugReportFile = folder.filePath(QStringLiteral("bugreport.jer"));
    QFile earlier(report.BugReportFile);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier report of this installation");
    earlier.close();
    report.ExceptionClass = QStringLiteral("EQuorException");
    report.MailSubject = QStringLiteral("Remitra Error Log V1");
    TCrashHandler::Settings().AdditionalFields = {
        {QStringLiteral("quor_subject"), report.MailSubject},
        {QStringLiteral("quor_support_email"), TCrashHandler::Settings().MailAddr}};

    EXPECT_TRUE(TCrashHandler::SendBugReport(report));
    EXPECT_EQ(server.connections, 1);
    EXPECT_TRUE(server.requests.startsWith("POST /bugrepmailer.php HTTP/1.1"));
    for (const char* field : {"name=\"MailFrom\"", "name=\"MailAddr\"", "name=\"quor_subject\"",
                              "name=\"quor_support_email\"", "filename=\"bugreport.txt\"",
                              "filename=\"bugreport.jer\"", "earlier report of this installation"})
        EXPECT_TRUE(server.requests.contains(field)) << field;
    EXPECT_TRUE(server.requests.contains("Remitra@quor.invalid"));
    TExceptionLogUtils::SetBugReportServer(QStringLiteral("bugreport.quor.invalid"));
}
} // namespace
