// The command line of the real program: arguments in, exit code and log line out.
#include "core/cmdline/TExitCode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
struct ProgramRun
{
    int exitCode = -1;
    QString standardError;
    QString log;
    QStringList desktopFiles;
    QString debugLog;
};

QString ReadAll(const QString& pPath)
{
    QFile file(pPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the program in a home of its own, so that its logs and registry stay there.
ProgramRun RunProgram(const QStringList& pArguments)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Desktop"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"), QStringLiteral("127.0.0.1:9"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), pArguments);
    process.waitForFinished(60000);

    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = QString::fromLocal8Bit(process.readAllStandardError());
    QDirIterator logs(home.path() + QStringLiteral("/.local/share"), {QStringLiteral("*.txt")},
                      QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext())
        run.log += ReadAll(logs.next());
    run.desktopFiles = QDir(home.path() + QStringLiteral("/Desktop")).entryList(QDir::Files);
    if (!run.desktopFiles.isEmpty())
        run.debugLog =
            ReadAll(home.path() + QStringLiteral("/Desktop/") + run.desktopFiles.first());
    return run;
}

struct ProgramCase
{
    const char* name;
    QStringList arguments;
    int exitCode;
    // A line of the program's log that must be there; empty when no error may be logged.
    const char* logLine;
};

class ProgramCommandLine : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(ProgramCommandLine, ExitCodeAndLogLine)
{
    const ProgramCase& tc = GetParam();
    // The debug log is the program's one log file; the switch makes it catch the start.
    ProgramRun run = RunProgram(QStringList{QStringLiteral("/DEBUGLOG")} + tc.arguments);
    run.log = run.debugLog;
    EXPECT_EQ(run.exitCode, tc.exitCode) << run.standardError.toStdString();
    if (*tc.logLine)
    {
        EXPECT_TRUE(run.log.contains(QString::fromUtf8(tc.logLine))) << run.log.toStdString();
    }
    else
    {
        EXPECT_FALSE(run.log.contains(QStringLiteral(" -- ERRR "))) << run.log.toStdString();
    }
    if (tc.exitCode != 0)
    {
        EXPECT_TRUE(run.standardError.contains(TExitCode::ReportLine(tc.exitCode)))
            << run.standardError.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramCommandLine,
    ::testing::Values(
        ProgramCase{"NoArguments", {}, 0, ""},
        ProgramCase{"UnknownParametersAreNoError", {"/nothing", "file.xml"}, 0, ""},
        ProgramCase{"DateFormatWithValue", {"/SHORTDATEFORMAT", "dd.MM.yyyy"}, 0, ""},
        ProgramCase{"DateFormatWithoutValue",
                    {"-shortdateformat"},
                    160,
                    " -- ERRR [] Mandatory value missing"},
        ProgramCase{"PasswordWithoutUser",
                    {"/PASSWORD", "x"},
                    0,
                    " -- ERRR [] You must not call command line parameter /PASSWORD without "
                    "defining a user name via /USERNAME parameter before"},
        ProgramCase{"EmptyUserName",
                    {"/USERNAME", ""},
                    0,
                    " -- ERRR [] You must not pass an empty string as value of /USERNAME "
                    "parameter."},
        ProgramCase{"ExitCodeIsLogged",
                    {"/SHORTDATEFORMAT"},
                    160,
                    " -- ERRR [] Exit code 160 (process status 160)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramDebugLog, WrittenToTheDesktopOnlyWithTheSwitch)
{
    const ProgramRun quiet = RunProgram({});
    EXPECT_TRUE(quiet.desktopFiles.isEmpty());

    const ProgramRun debug = RunProgram({"/DEBUGLOG"});
    ASSERT_EQ(debug.desktopFiles.size(), 1);
    EXPECT_TRUE(debug.desktopFiles.first().endsWith(QStringLiteral("-DebugLog.txt")));
    const QStringList lines = debug.debugLog.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(
        lines.at(0).endsWith(QStringLiteral("Quor.Debug.TDebug.Create: ACTIVE via CmdLineSwitch")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("Application title: Remitra")));
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral("Application version: ")));
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("Command line: ")));
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral(" /DEBUGLOG")));
}

struct StatusCase
{
    const char* name;
    int code;
    int status;
};

class ExitStatus : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(ExitStatus, KeepsEightBits)
{
    EXPECT_EQ(TExitCode::ToProcessStatus(GetParam().code), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitStatus,
                         ::testing::Values(StatusCase{"Zero", 0, 0}, StatusCase{"Parser87", 87, 87},
                                           StatusCase{"Parser160", 160, 160},
                                           StatusCase{"Code301", 301, 45},
                                           StatusCase{"Code801", 801, 33},
                                           StatusCase{"Negative", -1, 255}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
