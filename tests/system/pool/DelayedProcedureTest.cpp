/*
 * Tests TDelayedProcedure's wait schedule, cancellation and the thread each procedure runs on.
 * Parameterised cases queue a recording procedure on a private TWorkerThreadPool, wait until it
 * has run, and compare the recorded pauses with the expected schedule. The cancel tests stop a
 * procedure during its wait, or before a worker takes it, and check that its method never runs and
 * that its status is Canceled. The last tests check that Create queues on the global pool, running
 * the method on the main thread unless it is asked for asynchronous running, and that
 * QueueWorkItem runs its function on a worker.
 */
#include "system/pool/TDelayedProcedure.h"

#include "system/pool/TWorkerThreadPool.h"
#include "tests/system/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
// Records the pauses of the wait instead of sleeping, and can cancel itself at a given pause, so
// the schedule is checked without a clock.
class TRecordingDelayedProcedure : public TDelayedProcedure
{
public:
    // The default of -1 never equals a pause count, so such a procedure is never cancelled by
    // Sleep.
    TRecordingDelayedProcedure(std::function<void()> pMethod, int pDelay, int pCancelAtPause = -1)
        : TDelayedProcedure(std::move(pMethod), pDelay, false), fCancelAtPause(pCancelAtPause)
    {}

    std::vector<int> Pauses() const
    {
        // Sleep appends on the worker thread while the test reads from its own thread, so both
        // sides take the lock.
        std::lock_guard guard(fLock);
        return fPauses;
    }

protected:
    void Sleep(int pMilliseconds) override
    {
        std::lock_guard guard(fLock);
        fPauses.push_back(pMilliseconds);
        // The count is 1-based: with 2, Terminate is called inside the second Sleep, which leaves
        // the record at {50, 50}.
        if (int(fPauses.size()) == fCancelAtPause)
            Terminate();
    }

private:
    mutable std::mutex fLock;
    std::vector<int> fPauses;
    int fCancelAtPause;
};

struct DelayCase
{
    const char* name;
    int delay;
    std::vector<int> pauses; // ms: whole 50 ms steps, each followed by a look, then the remainder
};

class DelayedProcedureScheduleTest : public ::testing::TestWithParam<DelayCase>
{
protected:
    ~DelayedProcedureScheduleTest() override { fPool.reset(); }

    // Each case gets its own pool, which the destructor releases before the test object goes.
    std::unique_ptr<TWorkerThreadPool> fPool = std::make_unique<TWorkerThreadPool>();
};

TEST_P(DelayedProcedureScheduleTest, WaitsItsDelayOnAWorkerThenRunsOnTheMainThread)
{
    bool ran = false;
    bool onMain = false;
    auto procedure = std::make_shared<TRecordingDelayedProcedure>(
        [&] {
            ran = true;
            onMain = TThread::IsMainThread();
        },
        GetParam().delay);
    fPool->AddWorkItem(procedure);
    ASSERT_TRUE(WaitUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
    // The expected schedules are traced in the cases below: 120 ms gives three 50 ms pauses and
    // then 20, while 300 ms gives seven pauses of 50 and then 0.
    EXPECT_EQ(procedure->Pauses(), GetParam().pauses);
}

INSTANTIATE_TEST_SUITE_P(
    Delays, DelayedProcedureScheduleTest,
    ::testing::Values(DelayCase{"Zero", 0, {50, 0}},
                      DelayCase{"NotAMultipleOfTheStep", 120, {50, 50, 50, 20}},
                      DelayCase{"AMultipleOfTheStep", 300, {50, 50, 50, 50, 50, 50, 50, 0}},
                      DelayCase{"Negative", -10, {50, 0}}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(DelayedProcedureCancelTest, CancelledDuringTheWaitItStopsAndNeverRuns)
{
    TWorkerThreadPool pool;
    bool ran = false;
    // Has a 200 ms delay and cancels itself at the second pause.
    auto procedure = std::make_shared<TRecordingDelayedProcedure>([&] { ran = true; }, 200, 2);
    pool.AddWorkItem(procedure);
    // WorkActive turns false once the worker has finished with the cancelled item.
    ASSERT_TRUE(WaitUntil([&] { return !pool.WorkActive(); }));
    // Anything it might still have handed to the main thread has had its chance.
    TThread::CheckSynchronize(0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(procedure->Pauses(), (std::vector<int>{50, 50}));
    EXPECT_EQ(procedure->GetStatus(), TTaskStatus::Canceled);
}

TEST(DelayedProcedureCancelTest, CancelledBeforeItsWorkerTookItItNeverRuns)
{
    bool ran = false;
    // Terminate follows Create at once, so a worker may not yet have picked the item up.
    auto procedure = TDelayedProcedure::Create([&] { ran = true; }, 200);
    procedure->Terminate();
    ASSERT_TRUE(WaitUntil([&] {
        // Waits for both the Canceled status and the global pool holding no TDelayedProcedure item
        // any more.
        return procedure->GetStatus() == TTaskStatus::Canceled &&
               !TWorkerThreadPool::Instance()->ContainsWorkItem(
                   0, 0, TWorkItemClass::Of<TDelayedProcedure>());
    }));
    TThread::CheckSynchronize(0);
    EXPECT_FALSE(ran);
}

TEST(DelayedProcedureCancelTest, CreateQueuesOnTheGlobalPoolAndRunsOnTheMainThread)
{
    bool ran = false;
    bool onMain = false;
    TDelayedProcedure::Create(
        [&] {
            ran = true;
            onMain = TThread::IsMainThread();
        },
        0);
    ASSERT_TRUE(WaitUntil([&] { return ran; }));
    EXPECT_TRUE(onMain);
}

TEST(DelayedProcedureCancelTest, AsynchronousProcedureRunsOnTheWorker)
{
    // These are atomics because the worker writes them while the test thread reads them. onMain
    // starts as true, so a function that never runs cannot pass as having run off the main thread.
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
    // An item queued through QueueWorkItem carries tag 0.
    EXPECT_EQ(item->GetTag(), 0);
}
} // namespace
