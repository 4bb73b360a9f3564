// The temporary HOME of a test program must be gone once the program has ended, also when it
// never reaches its own clean-up: killed by a parent test, ended by _exit, or written into again
// by a destructor after the tests.
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{
constexpr const char* cChildEnd = "REMITRA_TEST_CHILD_END";

void WriteAfterTheEnd()
{
    const QString folder = TTestEnvironment::Home() + QStringLiteral("/.config/spaet");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/geschrieben.txt"));
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
}
} // namespace

// The child's side; skipped in an ordinary run.
TEST(TestEnvironmentChild, EndsWithoutCleaningUp)
{
    const char* end = std::getenv(cChildEnd);
    if (!end)
        GTEST_SKIP() << "runs only as the child of the test environment test";
    const std::string how(end);
    QDir().mkpath(TTestEnvironment::Home() + QStringLiteral("/Dokumente/Zahlungen"));
    std::printf("HOME=%s\n", qPrintable(TTestEnvironment::Home()));
    std::fflush(stdout);
    if (how == "exit")
        ::_exit(0);
    if (how == "late")
        std::atexit(WriteAfterTheEnd);
    if (how == "kill")
        for (;;)
            ::pause();
}

struct TEndCase
{
    const char* Name;
    const char* End;
};

class TestEnvironmentEnd : public ::testing::TestWithParam<TEndCase>
{
};

TEST_P(TestEnvironmentEnd, LeavesNoFolderBehind)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(cChildEnd), QString::fromLatin1(GetParam().End));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestEnvironmentChild.EndsWithoutCleaningUp")});
    ASSERT_TRUE(child.waitForStarted(-1));
    // GoogleTest writes its own lines first.
    QByteArray output;
    qsizetype start = -1;
    while ((start = output.indexOf("HOME=")) < 0 || output.indexOf('\n', start) < 0)
    {
        ASSERT_TRUE(child.waitForReadyRead(-1)) << output.toStdString();
        output += child.readAllStandardOutput();
    }
    start += 5;
    const QString home =
        QString::fromLocal8Bit(output.mid(start, output.indexOf('\n', start) - start));
    ASSERT_TRUE(home.contains(QLatin1String("remitra-test-"))) << home.toStdString();
    if (qstrcmp(GetParam().End, "kill") == 0)
        child.kill();
    ASSERT_TRUE(child.waitForFinished(-1));

    // The removal follows the end of the child, so it is waited for.
    const QDeadlineTimer deadline(cHangLimitMs);
    while (QFileInfo::exists(home) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_FALSE(QFileInfo::exists(home)) << home.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, TestEnvironmentEnd,
                         ::testing::Values(TEndCase{"Normal", "normal"},
                                           TEndCase{"ExitWithoutDestructors", "exit"},
                                           TEndCase{"KilledByTheParent", "kill"},
                                           TEndCase{"WrittenIntoAfterTheTests", "late"}),
                         [](const auto& info) { return std::string(info.param.Name); });
