#include "system/pool/TDelayedProcedure.h"

#include "system/pool/TWorkerThreadPool.h"
#include "tests/system/pool/PoolTestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace
{
struct DelayCase
{
    const char* name;
    int delay;
    qint64 atLeast; // ms: whole 50 ms steps plus the remainder
};

class DelayedProcedureTest : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(DelayedProcedureTest, RunsOnTheMainThreadAfterItsDelay)
{
    bool ran = false;
    bool onMain = false;
    QElapsedTimer timer;
    timer.start();
    qint64 elapsed = -1;
    TDelayedProcedure::Create(
        [&] {
            ran = true;
            onMain = TThread::IsMainThread();
            elapsed = timer.elapsed();
        },
        GetParam().delay);
    ASSERT_TRUE(WaitUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
    EXPECT_GE(elapsed, GetParam().atLeast);
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedProcedureTest,
                         ::testing::Values(DelayCase{"Zero", 0, 50},
                                           DelayCase{"NotAMultipleOfTheStep", 120, 170},
                                           DelayCase{"Negative", -10, 50}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(DelayedProcedureCancelTest, CancelledDuringTheWaitItNeverRuns)
{
    bool ran = false;
    auto procedure = TDelayedProcedure::Create([&] { ran = true; }, 200);
    procedure->Terminate();
    ASSERT_TRUE(WaitUntil([&] {
        return procedure->GetStatus() == TTaskStatus::Canceled &&
               !TWorkerThreadPool::Instance()->ContainsWorkItem(
                   0, 0, TWorkItemClass::Of<TDelayedProcedure>());
    }));
    // Anything it might still have queued has had its chance.
    TThread::CheckSynchronize(0);
    EXPECT_FALSE(ran);
}

TEST(DelayedProcedureCancelTest, AsynchronousProcedureRunsOnTheWorker)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{true};
    TDelayedProcedure::Create(
        [&] {
            onMain = TThread::IsMainThread();
            ran = true;
        },
        0, true);
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
    EXPECT_FALSE(onMain);
}

TEST(DelayedProcedureCancelTest, QueueWorkItemRunsTheProcedureOnAWorker)
{
    std::atomic<bool> onMain{true};
    std::atomic<bool> ran{false};
    const IWorkItemPtr item = TWorkerThreadPool::QueueWorkItem([&] {
        onMain = TThread::IsMainThread();
        ran = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }));
    EXPECT_FALSE(onMain);
    EXPECT_EQ(item->GetTag(), 0);
}
} // namespace
