// The command "settings" opens the settings dialog of the program window, which the program hands
// to the command executor; without a window it fails as a command.
#include "app/commands/ECommandException.h"
#include "app/commands/TCommandExecutor.h"
#include "app/commands/TSettingsCommand.h"
#include "app/startup/TProgramSession.h"
#include "payments/records/TCurrentAccount.h"
#include "payments/records/TGlobalOptions.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// The fixture seeds a fresh database folder and writes its options before each test, so every
// session starts from the same settings.
class SettingsCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fFolder = TTestEnvironment::Home() + QStringLiteral("/settingscommand");
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->WriteOptions();
    }
    // The static OnShowSettings hook is cleared first, because the test's handler captures a local
    // counter that must not outlive the test; the account and option singletons go before the
    // database they were read from.
    void TearDown() override
    {
        TCommandExecutor::OnShowSettings = nullptr;
        TCurrentAccount::DestroyInstance();
        TGlobalOptions::DestroyInstance();
        fDatabase.reset();
        TTestEnvironment::RemoveTree(fFolder);
    }

    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
};

TEST_F(SettingsCommandTest, OpensTheSettingsOfTheProgramWindow)
{
    TProgramSession session;
    ASSERT_TRUE(session.Start());
    const auto command = std::make_shared<TSettingsCommand>();
    // With no settings handler in place, the command finds no window and throws ECommandException.
    EXPECT_THROW(session.Executor().Settings(command), ECommandException);
    int shown = 0;
    // The handler counts its calls, so one Settings call must show the dialog exactly once.
    TCommandExecutor::OnShowSettings = [&shown] { ++shown; };
    session.Executor().Settings(command);
    EXPECT_EQ(shown, 1);
    session.DisconnectDatabase();
}
} // namespace
