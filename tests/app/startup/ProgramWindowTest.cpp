// The real program on an X server of the test's own, driven by keys as a user would: Ctrl+Q ends
// it at once, and a faulty booking makes it ask before it ends.
#include "core/paths/TPath.h"
#include "tests/app/commands/ProgramTestSupport.h"
#include "tests/app/startup/TXvfbDisplay.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace
{
class ProgramWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fDisplay = std::make_unique<TXvfbDisplay>();
        if (!fDisplay->IsRunning())
            GTEST_SKIP() << fDisplay->Error().toStdString();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fFolder = TTestEnvironment::Home() + QStringLiteral("/window/") +
                  QString::fromLatin1(info->name());
        TTestEnvironment::RemoveTree(fFolder);
        fDatabase = std::make_unique<TSeededDatabase>(fFolder);
        fDatabase->AddStandardBookings();
        fDatabase->WriteOptions();
    }
    void TearDown() override
    {
        if (fProgram.state() != QProcess::NotRunning)
        {
            fProgram.kill();
            fProgram.waitForFinished(5000);
        }
        fDatabase.reset();
        fDisplay.reset();
        TTestEnvironment::RemoveTree(fFolder);
    }

    // Starts the program and waits for its main window.
    void StartProgram()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay->Name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The user ends this run, not the scripted start of the other program tests.
        environment.remove(QStringLiteral("REMITRA_CLOSE_AFTER_START"));
        environment.insert(QStringLiteral("REMITRA_BUGREPORT_SERVER"),
                           QStringLiteral("127.0.0.1:9"));
        fProgram.setProcessEnvironment(environment);
        fProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProgram.start(QStringLiteral(REMITRA_BINARY_DIR "/bin/remitra"), {});
        ASSERT_TRUE(fProgram.waitForStarted(10000));
        ASSERT_TRUE(fDisplay->WaitForWindow(QStringLiteral("Remitra"), 60000))
            << fDisplay->WindowTitles().join(u',').toStdString();
        // The window finishes its first showing (grid, editor) and the splash screen goes
        // before it takes keys.
        QThread::msleep(3000);
        fMainWindow = fDisplay->LargestWindow();
        ASSERT_NE(fMainWindow, 0u);
    }

    std::unique_ptr<TXvfbDisplay> fDisplay;
    QString fFolder;
    std::unique_ptr<TSeededDatabase> fDatabase;
    QProcess fProgram;
    unsigned long fMainWindow = 0;
};

TEST_F(ProgramWindowTest, ControlQEndsTheProgramWithinASecond)
{
    StartProgram();
    ASSERT_TRUE(fDisplay->PressKeyIn(fMainWindow, "q", true));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(fProgram.waitForFinished(1000)) << "still running after " << timer.elapsed()
                                                << " ms";
    EXPECT_EQ(fProgram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fProgram.exitCode(), 0);
    // The window's place and size are kept for the next start.
    QFile options(TPath::GetAppDataPath() + QStringLiteral("Remitra.config"));
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    EXPECT_TRUE(options.readAll().contains("rcNormalPosition"));
}

TEST_F(ProgramWindowTest, FaultyBookingAsksBeforeTheProgramEnds)
{
    // The first open booking, the one the editor shows, has an IBAN that cannot be.
    fDatabase->Execute(QStringLiteral("UPDATE Buchungen SET EmpfaengerKtoNr = 'DE00123' WHERE Offen = 1"));
    StartProgram();
    const QList<unsigned long> before = fDisplay->Windows();
    ASSERT_TRUE(fDisplay->PressKeyIn(fMainWindow, "q", true));

    EXPECT_FALSE(fProgram.waitForFinished(1500));
    unsigned long question = 0;
    for (const unsigned long window : fDisplay->Windows())
        if (!before.contains(window))
            question = window;
    ASSERT_NE(question, 0u) << fDisplay->WindowTitles().join(u',').toStdString();
    // No is the default answer: the program stays.
    ASSERT_TRUE(fDisplay->PressKeyIn(question, "Return"));
    EXPECT_FALSE(fProgram.waitForFinished(1500));
    EXPECT_EQ(fProgram.state(), QProcess::Running);
}
} // namespace
