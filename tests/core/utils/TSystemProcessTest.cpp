// Installed programs, PowerShell and the sleep inhibitor, each against stand-in programs on a
// search path of the test's own, which note how they were called.
#include "core/utils/TSystem.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TVersion.h"
#include "tests/core/utils/SystemProgramsFixture.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The desktop entry's file name matches regardless of case, and so does its Name. "Other" is the
// Name of a desktop action group, not of the entry, so it does not match.
TEST_F(SystemPrograms, InstalledProgramsAreFoundByDesktopEntryOrOnThePath)
{
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/remitra-test-tool.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Zahlungsprogramm\nExec=true\n"
                "[Desktop Action x]\nName=Other\n");
    entry.close();
    // Creates a program reachable only through the search path, with no desktop entry.
    Script(QStringLiteral("only-on-the-path"));

    EXPECT_TRUE(TSystem::CheckIfProgramIsInstalled(QStringLiteral("REMITRA-test-tool")));
    EXPECT_TRUE(TSystem::CheckIfProgramIsInstalled(QStringLiteral("zahlungsprogramm")));
    EXPECT_TRUE(TSystem::CheckIfProgramIsInstalled(QStringLiteral("only-on-the-path")));
    EXPECT_FALSE(TSystem::CheckIfProgramIsInstalled(QStringLiteral("Other")));
    EXPECT_FALSE(TSystem::CheckIfProgramIsInstalled(QStringLiteral("no-such-program-here")));
    EXPECT_FALSE(TSystem::CheckIfProgramIsInstalled(QString()));
    entry.remove();
}

TEST_F(SystemPrograms, PowerShellVersionOnlyWhenPwshIsThere)
{
    // With the search path limited to fBin and no pwsh in it, the result is the empty TVersion.
    UsePath(fBin);
    EXPECT_TRUE(TSystem::GetPowerShellVersion().Equal(TVersion()));
    Script(QStringLiteral("pwsh"), QStringLiteral("echo 'PowerShell 7.4.1'"));
    EXPECT_EQ(TSystem::GetPowerShellVersion().ToString(), QStringLiteral("7.4.1"));
    // The version comes from running pwsh with --version and taking the number that follows
    // "PowerShell ".
    EXPECT_EQ(Called(QStringLiteral("pwsh")), QStringLiteral("--version"));
}

TEST_F(SystemPrograms, PowerSaveIsHeldByAnInhibitorThatEndsWithTheProgram)
{
    Script(QStringLiteral("systemd-inhibit"));
    EXPECT_TRUE(TSystem::DisablePowerSave());
    const QString called = Called(QStringLiteral("systemd-inhibit"));
    // Only the start and end of the arguments are checked. The inhibitor is tied to this process's
    // pid, so it ends when the program ends.
    EXPECT_TRUE(called.startsWith(QStringLiteral("--what=sleep --who=Remitra ")))
        << qPrintable(called);
    EXPECT_TRUE(called.endsWith(
        QStringLiteral("--pid=%1 -f /dev/null").arg(QCoreApplication::applicationPid())))
        << qPrintable(called);

    // Without an inhibitor the answer says so.
    QFile::remove(fBin + QStringLiteral("/systemd-inhibit"));
    UsePath(fBin);
    auto log = std::make_shared<TRecordingMessageHandler>();
    TMessageManager::Enregister(log);
    EXPECT_FALSE(TSystem::DisablePowerSave());
    TMessageManager::Deregister(log);
    // The failure is reported as exactly one message through TMessageManager.
    EXPECT_EQ(log->lines.size(), 1);
}
} // namespace
