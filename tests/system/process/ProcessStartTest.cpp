// The starts of documents, of programs as administrator and of the program itself, against
// stand-in programs that note how they were called.
#include "system/process/ProcessStart.h"

#include "core/cmdline/TProcessParameters.h"
#include "core/log/TApplicationHelper.h"
#include "tests/core/utils/SystemProgramsFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace
{
TEST_F(SystemPrograms, ElevatedStartGoesThroughPkexecWithTheOwnCommandLine)
{
    Script(QStringLiteral("pkexec"));
    const QString self = Script(QStringLiteral("remitra"));
    TProcessParameters::Set({self, QStringLiteral("/NOGUI"), QStringLiteral("/command")});
    // With no program and no parameters, the own command line from TProcessParameters is passed
    // after pkexec.
    EXPECT_TRUE(RunElevated(QString(), QString(), false, true));
    EXPECT_EQ(Called(QStringLiteral("pkexec")), self + QStringLiteral(" /NOGUI /command"));

    // Removes the record of the first call, so the next check sees only the new one.
    QFile::remove(ArgsFile(QStringLiteral("pkexec")) + QStringLiteral(".args"));
    EXPECT_TRUE(RunElevated(self, QStringLiteral("/install"), false, false));
    EXPECT_EQ(Called(QStringLiteral("pkexec")), self + QStringLiteral(" /install"));
}

TEST_F(SystemPrograms, OwnExecutableStartsWithTheParameters)
{
    const QString self = Script(QStringLiteral("remitra"));
    TProcessParameters::Set({self, QStringLiteral("/old")});
    // Only the given parameters reach the program; the stored /old is not passed on.
    EXPECT_TRUE(StartOwnExecutable(QStringLiteral("/restart now")));
    EXPECT_EQ(Called(QStringLiteral("remitra")), QStringLiteral("/restart now"));
}

TEST_F(SystemPrograms, ShellStartsOnlyWithAUserInterface)
{
    const QString tool = Script(QStringLiteral("tool"));
    TProcessParameters::Set({QStringLiteral("/usr/bin/remitra"), QStringLiteral("/NOGUI")});
    // /NOGUI means there is no user interface, so nothing starts and -1 is returned.
    EXPECT_EQ(ShellExecuteIfGUI(QStringLiteral("open"), tool, QStringLiteral("a"), fDir.path(), 1),
              -1);
    TProcessParameters::Set({QStringLiteral("/usr/bin/remitra")});
    // Without /NOGUI but with the main form hidden, there is still no user interface to start
    // from.
    TApplicationHelper::SetShowMainForm(false);
    EXPECT_EQ(ShellExecuteIfGUI(QStringLiteral("open"), tool, QStringLiteral("a"), fDir.path(), 1),
              -1);
    // With a limit of 300, Called reports that the tool never wrote its record.
    EXPECT_EQ(Called(QStringLiteral("tool"), 300), QStringLiteral("<not run>"));

    TApplicationHelper::SetShowMainForm(true);
    // A result above 32 means the start succeeded; a missing document gives 32 or less.
    EXPECT_GT(ShellExecuteIfGUI(QStringLiteral("open"), tool, QStringLiteral("b"), fDir.path(), 1),
              32);
    EXPECT_EQ(Called(QStringLiteral("tool")), QStringLiteral("b"));
    EXPECT_LE(ShellExecuteIfGUI(QStringLiteral("open"), fDir.path() + QStringLiteral("/none.txt"),
                                QString(), fDir.path(), 1),
              32);
}
} // namespace
