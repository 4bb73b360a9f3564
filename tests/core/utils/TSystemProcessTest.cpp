// Installed programs, PowerShell, the sleep inhibitor and the starts of the program itself, each
// against stand-in programs on a search path of the test's own, which note how they were called.
#include "core/utils/TSystem.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TVersion.h"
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
class SystemPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fBin = fDir.path() + QStringLiteral("/bin");
        ASSERT_TRUE(QDir().mkpath(fBin));
        UsePath(fBin + u':' + QString::fromLocal8Bit(qgetenv("PATH")));
    }
    void TearDown() override
    {
        TProcessParameters::Reset();
        TApplicationHelper::ResetState();
    }
    void UsePath(const QString& pPath)
    {
        fPath.reset();
        fPath = std::make_unique<TEnvironmentVariable>("PATH", pPath.toLocal8Bit().constData());
    }
    // A stand-in program that writes its arguments into "<name>.args" and then runs pBody.
    QString Script(const QString& pName, const QString& pBody = {})
    {
        const QString path = fBin + u'/' + pName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args.tmp'\n/bin/mv '%1.args.tmp' "
                                  "'%1.args'\n%2\n")
                       .arg(ArgsFile(pName), pBody)
                       .toLocal8Bit());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString ArgsFile(const QString& pName) const { return fDir.path() + u'/' + pName; }
    // The arguments the stand-in was called with; "<not run>" when it did not run within pWaitMs,
    // which is short only where the stand-in must not run at all.
    QString Called(const QString& pName, int pWaitMs = cHangLimitMs) const
    {
        QFile file(ArgsFile(pName) + QStringLiteral(".args"));
        for (int waited = 0; !file.exists() && waited < pWaitMs; waited += 20)
            QThread::msleep(20);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<not run>");
        return QString::fromLocal8Bit(file.readAll()).trimmed();
    }

    QTemporaryDir fDir;
    QString fBin;
    std::unique_ptr<TEnvironmentVariable> fPath;
};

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
    UsePath(fBin);
    EXPECT_TRUE(TSystem::GetPowerShellVersion().Equal(TVersion()));
    Script(QStringLiteral("pwsh"), QStringLiteral("echo 'PowerShell 7.4.1'"));
    EXPECT_EQ(TSystem::GetPowerShellVersion().ToString(), QStringLiteral("7.4.1"));
    EXPECT_EQ(Called(QStringLiteral("pwsh")), QStringLiteral("--version"));
}

TEST_F(SystemPrograms, PowerSaveIsHeldByAnInhibitorThatEndsWithTheProgram)
{
    Script(QStringLiteral("systemd-inhibit"));
    EXPECT_TRUE(TSystem::DisablePowerSave());
    const QString called = Called(QStringLiteral("systemd-inhibit"));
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
    EXPECT_EQ(log->lines.size(), 1);
}

TEST_F(SystemPrograms, ElevatedStartGoesThroughPkexecWithTheOwnCommandLine)
{
    Script(QStringLiteral("pkexec"));
    const QString self = Script(QStringLiteral("remitra"));
    TProcessParameters::Set({self, QStringLiteral("/NOGUI"), QStringLiteral("/command")});
    EXPECT_TRUE(RunElevated(QString(), QString(), false, true));
    EXPECT_EQ(Called(QStringLiteral("pkexec")), self + QStringLiteral(" /NOGUI /command"));

    QFile::remove(ArgsFile(QStringLiteral("pkexec")) + QStringLiteral(".args"));
    EXPECT_TRUE(RunElevated(self, QStringLiteral("/install"), false, false));
    EXPECT_EQ(Called(QStringLiteral("pkexec")), self + QStringLiteral(" /install"));
}

TEST_F(SystemPrograms, OwnExecutableStartsWithTheParameters)
{
    const QString self = Script(QStringLiteral("remitra"));
    TProcessParameters::Set({self, QStringLiteral("/old")});
    EXPECT_TRUE(StartOwnExecutable(QStringLiteral("/restart now")));
    EXPECT_EQ(Called(QStringLiteral("remitra")), QStringLiteral("/restart now"));
}

TEST_F(SystemPrograms, ShellStartsOnlyWithAUserInterface)
{
    const QString tool = Script(QStringLiteral("tool"));
    TProcessParameters::Set({QStringLiteral("/usr/bin/remitra"), QStringLiteral("/NOGUI")});
    EXPECT_EQ(ShellExecuteIfGUI(QStringLiteral("open"), tool, QStringLiteral("a"), fDir.path(), 1),
              -1);
    TProcessParameters::Set({QStringLiteral("/usr/bin/remitra")});
    TApplicationHelper::SetShowMainForm(false);
    EXPECT_EQ(ShellExecuteIfGUI(QStringLiteral("open"), tool, QStringLiteral("a"), fDir.path(), 1),
              -1);
    EXPECT_EQ(Called(QStringLiteral("tool"), 300), QStringLiteral("<not run>"));

    TApplicationHelper::SetShowMainForm(true);
    EXPECT_GT(ShellExecuteIfGUI(QStringLiteral("open"), tool, QStringLiteral("b"), fDir.path(), 1),
              32);
    EXPECT_EQ(Called(QStringLiteral("tool")), QStringLiteral("b"));
    EXPECT_LE(ShellExecuteIfGUI(QStringLiteral("open"), fDir.path() + QStringLiteral("/none.txt"),
                                QString(), fDir.path(), 1),
              32);
}
} // namespace
