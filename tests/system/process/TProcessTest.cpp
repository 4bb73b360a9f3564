/*
 * Tests the process wrapper on a Unix system: direct starts with captured output and exit codes,
 * starts through the shell, the rewriting of file names and PowerShell scripts, waits with
 * timeouts, process lookup by name or id, account and elevation queries, argument joining, and the
 * drop to the invoking user for non-elevated starts. Each test gets its own temporary folder,
 * where Script writes executable shell scripts. Those scripts leave a mark of what they received.
 * Tests that need the superuser, or must avoid it, check the effective user id and skip otherwise.
 */
#include "system/process/TProcess.h"

#include "core/errors/Exceptions.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
class TProcessTest : public ::testing::Test
{
protected:
    // An executable shell script in the test folder.
    QString Script(const QString& pName, const QByteArray& pBody)
    {
        const QString path = fFolder.filePath(pName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The shebang line lets the system run the file directly once it is executable.
        file.write("#!/bin/sh\n" + pBody + "\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir fFolder;
};

TEST_F(TProcessTest, DirectStartCapturesBothStreamsAndTheExitCode)
{
    // The quotes keep the shell command in one argument after -c, although Arguments is a single
    // string.
    TProcess process(QStringLiteral("/bin/sh"),
                     QStringLiteral("-c \"echo first; echo second; echo oops >&2; exit 3\""));
    process.SetUseShellExecute(false);
    process.SetWait(true);
    process.SetRedirectStandardOutput(true);
    process.SetRedirectStandardError(true);
    ASSERT_TRUE(process.Start());
    EXPECT_EQ(process.ExitCode(), 3u);
    // Output comes back as one entry per line, without line ends.
    EXPECT_EQ(process.StandardOutput(), (QStringList{"first", "second"}));
    EXPECT_EQ(process.StandardError(), QStringList{"oops"});
    // A direct start with waiting leaves neither handle nor id behind.
    EXPECT_EQ(process.Handle(), TProcess::cNoHandle);
    EXPECT_EQ(process.ProcessID(), 0u);
}

TEST_F(TProcessTest, ChildFillingTheErrorStreamBeforeItsOutputDoesNotBlock)
{
    // Ten megabytes to standard error first: a reader that waited for the end of standard output
    // before reading errors would wait for ever on the full error pipe.
    const QString script =
        Script(QStringLiteral("heavy.sh"),
               "line=0123456789012345678901234567890123456789012345678901234567890123456789\n"
               "yes $line | head -c 10485760 >&2\n"
               "yes $line | head -c 10485760\n"
               "exit 0");
    TProcess process(script);
    process.SetUseShellExecute(false);
    process.SetWait(true);
    process.SetRedirectStandardOutput(true);
    process.SetRedirectStandardError(true);
    ASSERT_TRUE(process.Start());
    EXPECT_EQ(process.ExitCode(), 0u);
    // Each line is 70 characters plus a newline, 71 bytes, so 10485760 bytes hold at least 147686
    // whole lines.
    const qsizetype lines = 10485760 / 71;
    EXPECT_GE(process.StandardOutput().size(), lines);
    EXPECT_GE(process.StandardError().size(), lines);
}

TEST_F(TProcessTest, DirectStartOfAMissingProgramRaisesWithItsName)
{
    TProcess process(QStringLiteral("no-such-program-here"));
    process.SetUseShellExecute(false);
    try
    {
        process.Start();
        FAIL() << "no exception";
    }
    catch (const EFileNotFoundException& e)
    {
        // The message is exactly the name given, with no path or other text around it.
        EXPECT_EQ(e.Message(), QStringLiteral("no-such-program-here"));
    }
}

TEST_F(TProcessTest, EmptyFileNameRaises)
{
    // An empty file name throws at construction.
    EXPECT_THROW(TProcess{QString()}, EArgumentNilException);
}

TEST_F(TProcessTest, FileNameWithBlankIsQuotedAndGivesNoWorkingFolderAfterConstruction)
{
    TProcess process(QStringLiteral("/opt/my tools/run"));
    // A name with a blank is stored wrapped in quotes.
    EXPECT_EQ(process.FileName(), QStringLiteral("\"/opt/my tools/run\""));
    EXPECT_TRUE(process.WorkingDirectory().isEmpty());
    process.SetFileName(QStringLiteral("/opt/my tools/other"));
    // Only SetFileName fills the working folder: the folder part of the path with its trailing
    // slash.
    EXPECT_EQ(process.WorkingDirectory(), QStringLiteral("/opt/my tools/"));
}

TEST_F(TProcessTest, FolderGetsTrailingDelimiter)
{
    TProcess process(fFolder.path());
    // An existing folder is stored with a trailing slash.
    EXPECT_EQ(process.FileName(), fFolder.path() + u'/');
}

TEST_F(TProcessTest, PowerShellScriptIsStartedThroughPowerShell)
{
    const QString script = fFolder.filePath(QStringLiteral("job.ps1"));
    TProcess process(script, QStringLiteral("-Verbose"));
    process.Start(); // PowerShell need not be installed; the rewrite happens before the start
    // The .ps1 file becomes a quoted argument after -File for pwsh, followed by the original
    // arguments.
    EXPECT_EQ(process.FileName(), QStringLiteral("pwsh"));
    EXPECT_EQ(process.Arguments(),
              QStringLiteral("-ExecutionPolicy Bypass -NonInteractive -NoProfile -File \"") +
                  script + QStringLiteral("\" -Verbose"));
}

TEST_F(TProcessTest, UpperCaseScriptExtensionIsNoPowerShellScript)
{
    // Only a lowercase .ps1 is rewritten, so .PS1 keeps its file name and arguments.
    const QString script = fFolder.filePath(QStringLiteral("missing.PS1"));
    TProcess process(script, QStringLiteral("-Verbose"));
    EXPECT_FALSE(process.Start()); // a document that does not exist goes to no handler
    EXPECT_EQ(process.FileName(), script);
    EXPECT_EQ(process.Arguments(), QStringLiteral("-Verbose"));
}

TEST_F(TProcessTest, ShellStartOfAProgramWaitsAndReadsTheExitCode)
{
    const QString marker = fFolder.filePath(QStringLiteral("ran"));
    const QString script = Script(QStringLiteral("job.sh"), "touch \"$1\"\nexit 4");
    // The marker path is quoted so that the script's $1 receives it whole.
    TProcess process(script, u'"' + marker + u'"');
    process.SetWait(true);
    ASSERT_TRUE(process.Start());
    // A shell start that waits still yields the exit code.
    EXPECT_EQ(process.ExitCode(), 4u);
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(process.Handle(), TProcess::cNoHandle);
}

TEST_F(TProcessTest, UnknownVerbFails)
{
    TProcess process(Script(QStringLiteral("job.sh"), "exit 0"));
    process.SetVerb(QStringLiteral("properties"));
    // A verb with no handler makes Start return false instead of throwing.
    EXPECT_FALSE(process.Start());
}

TEST_F(TProcessTest, RunningProcessReportsStillActiveUntilTerminated)
{
    TProcess process(QStringLiteral("/bin/sleep"), QStringLiteral("30"));
    process.SetUseShellExecute(false);
    ASSERT_TRUE(process.Start());
    ASSERT_NE(process.Handle(), TProcess::cNoHandle);
    EXPECT_GT(process.ProcessID(), 0u);
    // Without waiting, the exit code reads cStillActive while the child runs.
    EXPECT_EQ(process.ExitCode(), TProcess::cStillActive);
    EXPECT_TRUE(TProcess::IsRunning(process.Handle()));
    EXPECT_TRUE(TProcess::IsRunning(process.ProcessID()));
    // Terminate returns 0 here, and afterwards the id no longer shows as running.
    EXPECT_EQ(process.Terminate(), 0u);
    EXPECT_FALSE(TProcess::IsRunning(process.ProcessID()));
}

TEST_F(TProcessTest, StartAndWaitForGivesTimeoutThenSignaled)
{
    TProcess slow(QStringLiteral("/bin/sleep"), QStringLiteral("30"));
    slow.SetUseShellExecute(false);
    // A limit of 20 is far shorter than the sleep, so the wait times out; the child is then ended
    // so it does not outlive the test.
    EXPECT_EQ(slow.StartAndWaitFor(20), wrTimeout);
    slow.Terminate();

    TProcess quick(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 7\""));
    quick.SetUseShellExecute(false);
    // A child that finishes within the limit gives wrSignaled, and its exit code 7 can be read.
    EXPECT_EQ(quick.StartAndWaitFor(10000), wrSignaled);
    EXPECT_EQ(quick.ExitCode(), 7u);
}

TEST_F(TProcessTest, HandlesThatAreNoneAreNotRunning)
{
    EXPECT_FALSE(TProcess::IsRunning(TProcessHandle(-1)));
    EXPECT_FALSE(TProcess::IsRunning(TProcessHandle(0)));
}

TEST_F(TProcessTest, ProcessListFindsThisProcessByNameInAnyCase)
{
    const QString own = TProcess::GetFileName(quint32(::getpid()));
    ASSERT_FALSE(own.isEmpty());
    QList<QPair<QString, quint32>> list;
    // The name is passed in upper case, and every entry returned must equal it apart from case, so
    // the match ignores case.
    ASSERT_TRUE(TProcess::GetNameAndPIDList(list, own.toUpper()));
    bool found = false;
    for (const auto& item : list)
    {
        EXPECT_EQ(item.first.compare(own, Qt::CaseInsensitive), 0);
        found = found || item.second == quint32(::getpid());
    }
    EXPECT_TRUE(found);
    QList<QPair<QString, quint32>> all;
    ASSERT_TRUE(TProcess::GetNameAndPIDList(all, QStringLiteral("*")));
    // The asterisk lists every process, so the list is at least as long as the one for a single
    // name.
    EXPECT_GE(all.size(), list.size());
}

TEST_F(TProcessTest, UnknownProcessNames)
{
    const QString name = QStringLiteral("no-process-has-this-name");
    EXPECT_EQ(TProcess::GetPID(name), 0xFFFFFFFFu);
    QString user = QStringLiteral("x");
    QString domain = QStringLiteral("y");
    // User and domain are cleared on failure; they held text beforehand to show that.
    EXPECT_EQ(TProcess::GetUserAndDomain(name, user, domain), 126u);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(domain.isEmpty());
}

TEST_F(TProcessTest, OwnAccountAndElevation)
{
    QString user;
    QString domain;
    const TProcessHandle own = TProcess::GetHandle(quint32(::getpid()), TProcess::cAllAccess);
    ASSERT_GT(own, 0);
    EXPECT_EQ(TProcess::GetUserAndDomain(own, user, domain), 0u);
    EXPECT_FALSE(user.isEmpty());
    // Elevated exactly when the effective user id is 0.
    EXPECT_EQ(TProcess::IsElevated(own, true), ::geteuid() == 0);
    EXPECT_EQ(TProcess::IsElevated(), ::geteuid() == 0);
    EXPECT_GT(TProcess::GetMemoryUsage(), 0);
}

TEST_F(TProcessTest, OutputOfAProgramJoinedWithCrLf)
{
    EXPECT_EQ(TProcess::StartAndReturnOutput(QStringLiteral("/bin/sh"),
                                             QStringLiteral("-c \"echo a; echo b\"")),
              QStringLiteral("a\r\nb"));
    EXPECT_TRUE(
        TProcess::StartAndReturnOutput(QStringLiteral("no-such-program-here"), {}).isEmpty());
}

struct TInvokingUserCase
{
    const char* Name;
    const char* SudoUid;
    const char* PkexecUid;
    uid_t Expected; // uid_t(-1): none
};

class TInvokingUserTest : public ::testing::TestWithParam<TInvokingUserCase>
{
};

// SUDO_UID is tried first. A value of 0 counts as no invoking user, so the superuser row falls
// through to PKEXEC_UID. A value that is no number, or that names no account, gives uid_t(-1).
TEST_P(TInvokingUserTest, ComesFromSudoThenPkexec)
{
    const TInvokingUserCase& row = GetParam();
    const TEnvironmentVariable sudo("SUDO_UID", row.SudoUid);
    const TEnvironmentVariable pkexec("PKEXEC_UID", row.PkexecUid);
    const TUserToken user = TProcess::InvokingUser();
    EXPECT_EQ(user.Uid, row.Expected);
    if (row.Expected != uid_t(-1))
    {
        EXPECT_EQ(user.Gid, gid_t(65534)); // nobody's group
    }
}

// Each row's Name becomes the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(
    Environment, TInvokingUserTest,
    ::testing::Values(TInvokingUserCase{"Sudo", "65534", nullptr, 65534},
                      TInvokingUserCase{"Pkexec", nullptr, "65534", 65534},
                      TInvokingUserCase{"SuperuserIsNoInvokingUser", "0", "65534", 65534},
                      TInvokingUserCase{"NotANumber", "nobody", nullptr, uid_t(-1)},
                      TInvokingUserCase{"UnknownAccount", "3999999999", nullptr, uid_t(-1)},
                      TInvokingUserCase{"Neither", nullptr, nullptr, uid_t(-1)}),
    [](const ::testing::TestParamInfo<TInvokingUserCase>& pInfo) { return pInfo.param.Name; });

TEST_F(TProcessTest, JoinedArgumentsReachTheProgramUnchanged)
{
    // Blanks, embedded quotes, a lone quote, doubled quotes, a non-ASCII letter and a tab must all
    // survive joining and the later split into arguments.
    const QStringList arguments{QStringLiteral("a b"), QStringLiteral("say \"hi\""),
                                QStringLiteral("\""), QStringLiteral("\"\"x\""),
                                QStringLiteral("Grüße\tTab")};
    // With sh as $0, printf writes each remaining argument followed by a bar, so the output shows
    // exactly the arguments received.
    TProcess process(QStringLiteral("/bin/sh"),
                     TProcess::JoinArguments(QStringList{QStringLiteral("-c"),
                                                         QStringLiteral("printf '%s|' \"$@\""),
                                                         QStringLiteral("sh")} +
                                             arguments));
    process.SetUseShellExecute(false);
    process.SetWait(true);
    process.SetRedirectStandardOutput(true);
    ASSERT_TRUE(process.Start());
    EXPECT_EQ(process.StandardOutput(), QStringList{arguments.join(u'|') + u'|'});
}

TEST_F(TProcessTest, NonElevatedStartFromTheSuperuserDropsToTheInvokingUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser";
    // The child inherits standard output; a pipe in its place brings its answer back without
    // giving the unprivileged account any way into the test's folders.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fflush(stdout);
    // Keeps the real standard output so it can be put back after the start.
    const int savedOutput = ::dup(1);
    ::dup2(fds[1], 1);
    ::close(fds[1]);
    {
        // SUDO_UID 65534 names nobody as the invoking user, so the start drops to that account.
        const TEnvironmentVariable sudo("SUDO_UID", "65534");
        // The elevation is not handed on: the child sees no variable of sudo.
        TProcess::StartNonElevated(QStringLiteral("/bin/sh"),
                                   QStringLiteral("-c \"id -u; echo ${SUDO_UID-none}\""), {});
    }
    ::dup2(savedOutput, 1);
    ::close(savedOutput);
    QByteArray answer;
    char buffer[64];
    // Reads until end of file, which comes only when the child has ended, because the test's own
    // write ends are closed and standard output is restored.
    for (ssize_t read; (read = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, read);
    ::close(fds[0]);
    // id -u prints 65534, and the unset variable prints none.
    EXPECT_EQ(answer.trimmed(), QByteArray("65534\nnone"));
}

TEST_F(TProcessTest, NonElevatedStartOfAnOrdinaryUserRunsTheProgram)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as the superuser: the start would drop to the invoking user";
    const QString marker = fFolder.filePath(QStringLiteral("started"));
    const QString script = Script(QStringLiteral("receiver.sh"), "pwd > \"$1\"");
    // The third argument sets the working folder, which pwd writes into the marker.
    TProcess::StartNonElevated(script, u'"' + marker + u'"', fFolder.path());
    // Polls because the start does not wait, with cHangLimitMs as the bound.
    const QDeadlineTimer deadline(cHangLimitMs);
    while (!QFileInfo(marker).size() && !deadline.hasExpired())
        QThread::msleep(10);
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(written.readAll().trimmed()),
              QFileInfo(fFolder.path()).canonicalFilePath());
}
} // namespace
