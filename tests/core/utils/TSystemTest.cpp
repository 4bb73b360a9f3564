/*
 * Pins the results callers rely on from assorted TSystem helpers and from the TConvert, VarTo…Def
 * and TConsole utilities on this non-Windows build.
 */
#include "core/utils/TSystem.h"

#include "core/errors/Exceptions.h"
#include "core/utils/TThread.h"

#include <QDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
TEST(TSystemTest, IsTimeElapsedIsTrueWhileTheSpanRuns)
{
    const quint64 start = TSystem::TickCount();
    // Right after start, a 60-second span reports true, while a start 2000 ms back with a 1000 ms
    // span reports false.
    EXPECT_TRUE(TSystem::IsTimeElapsed(start, 60000));
    EXPECT_FALSE(TSystem::IsTimeElapsed(start - 2000, 1000));
}

TEST(TSystemTest, DelayServesHandOversToTheMainThreadExceptForZero)
{
    bool ran = false;
    // The worker queues work for the main thread and is joined before any Delay, so the queued
    // lambda waits until the main thread serves it.
    std::thread([&] { TThread::Queue([&] { ran = true; }); }).join();
    // A zero delay must not serve the queue, even with every message allowed, whereas the 200 ms
    // delay does so even with pmNoMessages.
    TSystem::Delay(0, TSystem::pmAllMessages);
    EXPECT_FALSE(ran);
    TSystem::Delay(200, TSystem::pmNoMessages);
    EXPECT_TRUE(ran);
}

TEST(TSystemTest, WindowsOnlyQuestionsAnswerFalseAndTheDomainIsTheComputer)
{
    EXPECT_FALSE(TSystem::IsWindowsServer());
    EXPECT_FALSE(TSystem::IsWindowsCoreServer());
    EXPECT_FALSE(TSystem::IsUACActivated());
    // With no domain on this platform, the user's domain falls back to the computer name.
    EXPECT_EQ(TSystem::GetUserDomainName(), TSystem::GetComputerName());
}

struct ErrorCase
{
    quint32 code;
    bool accessDenied;
};

class AccessDeniedTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(AccessDeniedTest, Classifies)
{
    EXPECT_EQ(TSystem::IsAccessDeniedError(GetParam().code), GetParam().accessDenied);
}

// Only the listed codes count as access denied; 2 and 0 do not.
INSTANTIATE_TEST_SUITE_P(Codes, AccessDeniedTest,
                         ::testing::Values(ErrorCase{5, true}, ErrorCase{53, true},
                                           ErrorCase{64, true}, ErrorCase{65, true},
                                           ErrorCase{2, false}, ErrorCase{0, false}));

TEST(TSystemTest, ResolveErrorMessageAppendsTheTextOfTheNumber)
{
    // The number 5 in the text is looked up, and its system message is appended after CRLF and
    // "--> ". Text with no number comes back unchanged.
    EXPECT_EQ(TSystem::ResolveErrorMessage("Error 5 while copying"),
              "Error 5 while copying\r\n--> " + SysErrorMessage(5));
    EXPECT_EQ(TSystem::ResolveErrorMessage("copy failed"), "copy failed");
}

TEST(TSystemTest, PageUnitsConvertFromLowMetric)
{
    // Low-metric units are tenths of a millimetre: 254 make 25.4 mm, one inch, and 1 mm is 10.
    EXPECT_DOUBLE_EQ(TSystem::LoMetricToUnit(254.0, pmInches), 1.0);
    EXPECT_DOUBLE_EQ(TSystem::UnitToLoMetric(1.0, pmMillimeters), 10.0);
    // The pinned German locale is metric.
    EXPECT_DOUBLE_EQ(TSystem::UnitToLoMetric(2.0, pmDefault), 20.0);
    // A value outside the enum raises EUnknownEnumException instead of returning a number.
    EXPECT_THROW(TSystem::LoMetricToUnit(1.0, static_cast<TPageMeasureUnits>(9)),
                 EUnknownEnumException);
}

TEST(TSystemTest, ProcessFacts)
{
    EXPECT_TRUE(QDir(TSystem::GetExecutableDir()).exists(QStringLiteral("test_base")));
    EXPECT_FALSE(TSystem::GetComputerName().isEmpty());
    EXPECT_GT(TSystem::GetWorkingSetSize(), 0);
    EXPECT_GT(TSystem::GetMemoryAllocationGranularity(), 0u);
    EXPECT_TRUE(TSystem::ContainsOnlyAsciiCharacters("abc"));
    EXPECT_FALSE(TSystem::ContainsOnlyAsciiCharacters(QStringLiteral("äbc")));
}

TEST(TConvertTest, SplitsAndJoinsHalves)
{
    quint32 low = 0;
    quint32 high = 0;
    // -2 in 64-bit two's complement is FFFFFFFF FFFFFFFE, so the high half is all ones and the low
    // half is FFFFFFFE. Joining them gives -2 again, and halves 1 and 1 give 2^32 + 1 unsigned.
    TConvert::Int64ToDoubleDWord(-2, low, high);
    EXPECT_EQ(low, 0xFFFFFFFEu);
    EXPECT_EQ(high, 0xFFFFFFFFu);
    EXPECT_EQ(TConvert::DoubleDWORDToInt64(low, high), -2);
    EXPECT_EQ(TConvert::DoubleDWORDToUInt64(1, 1), 0x100000001ull);
}

TEST(VarToDefTest, NullAndUnconvertibleGiveTheDefault)
{
    EXPECT_EQ(VarToIntDef(QVariant(), 7), 7);
    EXPECT_EQ(VarToIntDef(QVariant("x"), 7), 7);
    EXPECT_EQ(VarToIntDef(QVariant(12), 7), 12);
    // 12345678901 exceeds 32 bits, so this checks the 64-bit conversion of a numeric string.
    EXPECT_EQ(VarToInt64Def(QVariant("12345678901"), 0), 12345678901ll);
    EXPECT_DOUBLE_EQ(VarToFloatDef(QVariant("abc"), 1.5), 1.5);
}
TEST(TConsoleTest, WriteErrorOfACodeIsOneLineEndingInTheCode)
{
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    // stderr is flushed before fd 2 is swapped and again before it is restored, so buffered text
    // lands in the right file. The saved duplicate puts the real stderr back afterwards.
    std::fflush(stderr);
    const int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    ::dup2(capture.handle(), 2);
    TConsole::WriteError(2, QStringLiteral("/x"));
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    capture.seek(0);
    const QByteArray line = capture.readAll();
    // The output must be exactly one CRLF-terminated line ending in the quoted argument and the
    // code.
    EXPECT_TRUE(line.endsWith(": \"/x\"  (Error Code 2)\r\n")) << line.toStdString();
    EXPECT_EQ(line.count('\n'), 1);
}
} // namespace
