#include "core/utils/TThread.h"

#include "core/errors/Exceptions.h"
#include "core/utils/TMethodThread.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace
{
// A thread that runs until told to stop, or, with pEndAfter set, ends after that many
// milliseconds on its own.
class TLoopThread : public TThread
{
public:
    TLoopThread(int pEndAfter, std::shared_ptr<std::atomic<bool>> pEnd)
        : TThread(true), fEndAfter(pEndAfter), fEnd(std::move(pEnd))
    {}

protected:
    void Execute() override
    {
        if (fEndAfter >= 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(fEndAfter));
            return;
        }
        while (!fEnd->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    int fEndAfter;
    // Shared, as an abandoned thread outlives the test that started it.
    std::shared_ptr<std::atomic<bool>> fEnd;
};

TEST(ThreadUtilsTest, TerminateWithTimeoutOfNoThreadDoesNothing)
{
    std::atomic<TThread*> none{nullptr};
    TThread::TerminateThreadWithTimeout(none, 3000);
    EXPECT_EQ(none.load(), nullptr);
}

TEST(ThreadUtilsTest, TerminateWithTimeoutReturnsWhenTheOwnerClearsTheVariable)
{
    std::atomic<TThread*> variable{nullptr};
    auto* thread = new TLoopThread(20, nullptr);
    thread->SetFreeOnTerminate(true);
    // The owner clears its variable when the thread ends; that runs on the main thread while
    // the wait below services it.
    thread->SetOnTerminate([&](TThread*) { variable = nullptr; });
    variable = thread;
    thread->Start();
    QElapsedTimer timer;
    timer.start();
    TThread::TerminateThreadWithTimeout(variable, 30000);
    EXPECT_EQ(variable.load(), nullptr);
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST(ThreadUtilsTest, AThreadThatDoesNotEndInTimeIsGivenUpAndTheVariableCleared)
{
    std::atomic<TThread*> variable{nullptr};
    auto end = std::make_shared<std::atomic<bool>>(false);
    auto* thread = new TLoopThread(-1, end);
    variable = thread;
    thread->Start();
    TThread::TerminateThreadWithTimeout(variable, 20);
    EXPECT_EQ(variable.load(), nullptr);
    // The abandoned thread frees itself once it ends.
    *end = true;
}

// Sleeps for ten minutes unless the terminate flag stops it; with pTerminateFirst it tells itself
// to end before it sleeps.
class TSleeper : public TThread
{
public:
    explicit TSleeper(bool pTerminateFirst) : TThread(true), fTerminateFirst(pTerminateFirst) {}

    std::atomic<bool> Sleeping{false};
    std::atomic<bool> Done{false};

protected:
    void Execute() override
    {
        if (fTerminateFirst)
            Terminate();
        Sleeping = true;
        SleepUnlessTerminated(600000);
        Done = true;
    }

private:
    bool fTerminateFirst;
};

TEST(ThreadUtilsTest, SleepUnlessTerminatedEndsWhenTheThreadIsToldToEnd)
{
    TSleeper sleeper(false);
    sleeper.Start();
    ASSERT_TRUE(WaitUntil([&] { return sleeper.Sleeping.load(); }));
    sleeper.Terminate();
    sleeper.WaitFor();
    EXPECT_TRUE(sleeper.Done);
}

TEST(ThreadUtilsTest, SleepUnlessTerminatedOnATerminatedThreadDoesNotSleep)
{
    TSleeper sleeper(true);
    sleeper.Start();
    ASSERT_TRUE(WaitUntil([&] { return sleeper.Done.load(); }));
    sleeper.WaitFor();
}

TEST(ThreadUtilsTest, MainThreadIsTerminatedOnceTheApplicationWasToldToEnd)
{
    EXPECT_FALSE(TThread::IsCurrentThreadTerminated());
    TThread::TerminateApplication();
    EXPECT_TRUE(TThread::IsCurrentThreadTerminated());
    TThread::ResetApplicationTerminated();
}

TEST(ThreadUtilsTest, MethodThreadRunsItsProcedureOnAnotherThread)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{true};
    TThread::StartMethodThread([&] {
        onMain = TThread::IsMainThread();
        ran = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
    EXPECT_FALSE(onMain);

    std::atomic<int> received{0};
    int argument = 42;
    TMethodThread<int*>::Start([&](int* pValue) { received = *pValue; }, &argument);
    ASSERT_TRUE(WaitUntil([&] { return received.load() == 42; }));
}

TEST(ThreadUtilsTest, AnExceptionEndsAMethodThreadButNotTheProcess)
{
    std::atomic<bool> after{false};
    TThread::StartMethodThread([] { throw EQuorException(QStringLiteral("thread failure")); });
    TThread::StartMethodThread([&] { after = true; });
    ASSERT_TRUE(WaitUntil([&] { return after.load(); }));
}

struct PriorityCase
{
    const char* name;
    TThreadPriority priority;
    quint32 priorityClass;
    const char* text;
};

class ThreadPriorityTest : public ::testing::TestWithParam<PriorityCase>
{
};

TEST_P(ThreadPriorityTest, ClassAndText)
{
    EXPECT_EQ(TThread::ThreadPriorityToPriorityClass(GetParam().priority),
              GetParam().priorityClass);
    EXPECT_EQ(TThread::ThreadPriorityToText(GetParam().priority),
              QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Priorities, ThreadPriorityTest,
                         ::testing::Values(PriorityCase{"Idle", tpIdle, 0x40, "Idle"},
                                           PriorityCase{"Lowest", tpLowest, 0x4000, "Low"},
                                           PriorityCase{"Lower", tpLower, 0x4000, "Below normal"},
                                           PriorityCase{"Normal", tpNormal, 0x20, "Normal"},
                                           PriorityCase{"Higher", tpHigher, 0x8000, "Above normal"},
                                           PriorityCase{"Highest", tpHighest, 0x80, "High"},
                                           PriorityCase{"TimeCritical", tpTimeCritical, 0x100,
                                                        "Realtime"}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(ThreadPriorityRangeTest, AValueOutsideTheEnumerationRaisesOrGivesNoText)
{
    const auto outside = static_cast<TThreadPriority>(7);
    EXPECT_THROW(TThread::ThreadPriorityToPriorityClass(outside), EUnknownEnumException);
    EXPECT_TRUE(TThread::ThreadPriorityToText(outside).isEmpty());
}
} // namespace
