/*
 * Tests the worker thread pool: how adding items starts workers, how cancellation by tag, group or
 * class treats queued and running items, last-in-first-out order, pausing, items that throw, idle
 * workers ending, and a hard terminate that gives a thread up. A fixture builds a fresh pool for
 * each test and records every blocking item it makes. Its destructor releases all of them before
 * resetting the pool, so no recorded item is still blocked while the pool shuts down. Most tests
 * pause the pool or cap it at one running thread, so the queue is in a fixed state when they check
 * it.
 */
#include "system/pool/TWorkerThreadPool.h"

#include "system/pool/TWorkerThread.h"
#include "tests/system/pool/PoolTestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace
{
class WorkerThreadPoolTest : public ::testing::Test
{
protected:
    WorkerThreadPoolTest()
    {
        fPool = std::make_unique<TWorkerThreadPool>();
        // Gives teardown a generous bound before a thread is given up; the hard-terminate test
        // lowers it.
        fPool->SetMaxTimeUntilHardTerminate(5000);
    }

    ~WorkerThreadPoolTest() override
    {
        // Releases every recorded item before the reset, so blocked work can return while the pool
        // shuts down.
        for (const auto& item : fItems)
            item->Released = true;
        fPool.reset();
    }

    // Makes an item that blocks in its work until Released is set, and records it so the
    // destructor can release it.
    std::shared_ptr<TTestWorkItem> Blocking(qintptr pTag = 0, qintptr pGroupTag = 0)
    {
        auto item = std::make_shared<TTestWorkItem>(
            [](TTestWorkItem& pItem) { pItem.BlockUntilReleased(); });
        item->SetTag(pTag);
        item->SetGroupTag(pGroupTag);
        fItems.push_back(item);
        return item;
    }

    std::unique_ptr<TWorkerThreadPool> fPool;
    std::vector<std::shared_ptr<TTestWorkItem>> fItems;
};

TEST_F(WorkerThreadPoolTest, RunsWorkOnAWorkerAndTheCallbackOnTheMainThread)
{
    auto item = std::make_shared<TTestWorkItem>(nullptr, true);
    fPool->AddWorkItem(item);
    // Waits for both the callback and the pool going idle, so WorkItemsCount is read only after
    // the item has left the pool.
    ASSERT_TRUE(WaitUntil([&] { return item->CallbackRan.load() && !fPool->WorkActive(); }));
    EXPECT_FALSE(item->RanOnMainThread);
    EXPECT_TRUE(item->CallbackOnMainThread);
    EXPECT_EQ(item->GetStatus(), TTaskStatus::Completed);
    EXPECT_EQ(fPool->WorkItemsCount(), 0);
}

TEST_F(WorkerThreadPoolTest, BelowTheMinimumEveryItemStartsAWorker)
{
    // No growth beyond the minimum, so the count shows what the adds did.
    fPool->SetMaxCpuUsage(0);
    fPool->SetMinWorkerThreads(3);
    for (int i = 1; i <= 3; ++i)
    {
        fPool->AddWorkItem(Blocking());
        // A worker that takes an item checks for growth too, so the pool may be ahead.
        EXPECT_GE(fPool->Count(), i);
    }
    // Exactly three after the loop, because a maximum CPU usage of 0 allows no growth beyond the
    // minimum.
    EXPECT_EQ(fPool->Count(), 3);
    // Each blocking item holds its worker, so all three workers become active.
    ASSERT_TRUE(WaitUntil([&] { return fPool->ActiveThreadCount() == 3; }));
    // All three items are still counted because none of them has returned.
    EXPECT_EQ(fPool->WorkItemsCount(), 3);
}

TEST_F(WorkerThreadPoolTest, AtTheMinimumAFullLoadStartsNoFurtherWorker)
{
    fPool->SetMinWorkerThreads(1);
    fPool->SetMaxCpuUsage(0);
    // With one worker and no growth allowed, the second item waits in the queue instead of
    // starting a worker.
    fPool->AddWorkItem(Blocking());
    fPool->AddWorkItem(Blocking());
    EXPECT_EQ(fPool->Count(), 1);
    EXPECT_EQ(fPool->MaxCpuUsage(), 0);
    fPool->SetMaxCpuUsage(150);
    // Values above 100 are clamped: 150 reads back as 100.
    EXPECT_EQ(fPool->MaxCpuUsage(), 100);
}

TEST_F(WorkerThreadPoolTest, TerminateWorkItemsWithNothingCountedReturnsZero)
{
    // A pool with no items has nothing to cancel.
    EXPECT_EQ(fPool->TerminateWorkItems(), 0);
}

TEST_F(WorkerThreadPoolTest, CancellingOnlyQueuedItemsNotifiesAndLeavesWorkersAlone)
{
    int notifications = 0;
    fPool->SetOnAllWorkItemsDone([&](TCustomThreadPool*) { ++notifications; });
    // One running thread and a paused pool keep both items queued, so the cancellation finds them
    // before any worker starts them.
    fPool->SetMaxRunningThreads(1);
    fPool->SetPaused(true);
    auto first = Blocking();
    auto second = Blocking();
    fPool->AddWorkItem(first);
    fPool->AddWorkItem(second);
    ASSERT_EQ(fPool->QueueLength(), 2);

    // The result counts the cancelled items, here the two queued ones.
    EXPECT_EQ(fPool->TerminateWorkItems(), 2);
    EXPECT_EQ(fPool->WorkItemsCount(), 0);
    EXPECT_EQ(fPool->QueueLength(), 0);
    // Waits instead of checking at once, since the notification may arrive later.
    ASSERT_TRUE(WaitUntil([&] { return notifications == 1; }));
    // Removed from the queue, not told anything.
    EXPECT_EQ(first->GetStatus(), TTaskStatus::WaitingToRun);
    EXPECT_FALSE(first->Started);
    fPool->SetPaused(false);
}

TEST_F(WorkerThreadPoolTest, CancellingARunningItemAsksItToStop)
{
    auto item = Blocking();
    fPool->AddWorkItem(item);
    // Waits until the item runs, so TerminateWorkItems finds it on a worker and not in the queue.
    ASSERT_TRUE(WaitUntil([&] { return item->Started.load(); }));
    EXPECT_EQ(fPool->TerminateWorkItems(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !fPool->WorkActive(); }));
    // A running item that was asked to stop ends as Canceled rather than Completed.
    EXPECT_EQ(item->GetStatus(), TTaskStatus::Canceled);
}

TEST_F(WorkerThreadPoolTest, FiltersSelectItemsByTagGroupAndClass)
{
    fPool->SetMaxRunningThreads(1);
    fPool->SetPaused(true);
    auto tagged = Blocking(5, 0);
    auto grouped = Blocking(0, 7);
    auto other = std::make_shared<TOtherTestWorkItem>();
    fPool->AddWorkItem(tagged);
    fPool->AddWorkItem(grouped);
    fPool->AddWorkItem(other);

    // A zero tag or group and an empty class match anything, so only tag 5 is compared here.
    EXPECT_TRUE(fPool->ContainsWorkItem(5, 0, {}));
    EXPECT_FALSE(fPool->ContainsWorkItem(6, 0, {}));
    EXPECT_TRUE(fPool->ContainsWorkItem(0, 0, TWorkItemClass::Of<TOtherTestWorkItem>()));

    // Only the tagged item matches tag 5; grouped and other stay queued.
    EXPECT_EQ(fPool->TerminateWorkItems(5, 0, {}), 1);
    EXPECT_FALSE(fPool->ContainsWorkItem(5, 0, {}));
    EXPECT_EQ(fPool->TerminateWorkItems(0, 7, {}), 1);
    // Every test item is a TTestWorkItem; only the derived one is left.
    EXPECT_EQ(fPool->TerminateWorkItems(0, 0, TWorkItemClass::Of<TTestWorkItem>()), 1);
    // Of the three items, one went by tag, one by group and one by class.
    EXPECT_EQ(fPool->WorkItemsCount(), 0);
    fPool->SetPaused(false);
}

TEST_F(WorkerThreadPoolTest, LastInFirstOutRunsTheNewestItemFirst)
{
    std::mutex lock;
    std::vector<int> order;
    fPool->SetMaxRunningThreads(1);
    fPool->SetUseLIFO(true);
    // Pausing before the adds makes all three queue first, so the single worker takes them newest
    // first: 3, 2, 1.
    fPool->SetPaused(true);
    for (int i = 1; i <= 3; ++i)
        fPool->AddWorkItem(std::make_shared<TTestWorkItem>([&, i](TTestWorkItem&) {
            std::lock_guard guard(lock);
            order.push_back(i);
        }));
    fPool->SetPaused(false);
    ASSERT_TRUE(WaitUntil([&] { return !fPool->WorkActive(); }));
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(WorkerThreadPoolTest, AnItemThatRaisesIsLoggedAndEndsOnlyItsWorker)
{
    TLogRecording log;
    std::atomic<int> newThreads{0};
    fPool->SetOnNewThread([&](TWorkerThreadPool*, TQuorThread*) { ++newThreads; });
    fPool->SetMaxRunningThreads(1);
    fPool->SetPaused(true);
    auto failing = std::make_shared<TTestWorkItem>(
        [](TTestWorkItem&) { throw std::runtime_error("work item failure"); });
    // Throwing an int, which is no std::exception, reaches the log line for an unknown exception
    // type.
    auto odd = std::make_shared<TTestWorkItem>([](TTestWorkItem&) { throw 42; });
    auto next = std::make_shared<TTestWorkItem>();
    fPool->AddWorkItem(failing);
    fPool->AddWorkItem(odd);
    fPool->AddWorkItem(next);
    fPool->SetPaused(false);
    ASSERT_TRUE(WaitUntil([&] { return next->Ran.load() && !fPool->WorkActive(); }));
    // An item that throws still ends as Completed.
    EXPECT_EQ(failing->GetStatus(), TTaskStatus::Completed);
    EXPECT_EQ(odd->GetStatus(), TTaskStatus::Completed);
    EXPECT_EQ(fPool->WorkItemsCount(), 0);
    // Each failure ended its worker; a new one took the next item.
    EXPECT_EQ(newThreads.load(), 3);
    EXPECT_TRUE(log.Contains(
        {QStringLiteral("ended by an exception"), QStringLiteral("work item failure")}));
    EXPECT_TRUE(log.Contains({QStringLiteral("ended by an exception of unknown type")}));
}

TEST_F(WorkerThreadPoolTest, AnIdleWorkerEndsAndANewItemStartsAnother)
{
    std::atomic<int> newThreads{0};
    fPool->SetOnNewThread([&](TWorkerThreadPool*, TQuorThread*) { ++newThreads; });
    // With a maximum idle time of 50, the worker ends soon after its only item and Count drops to
    // 0.
    fPool->SetMaxIdleTime(50);
    auto first = std::make_shared<TTestWorkItem>();
    fPool->AddWorkItem(first);
    ASSERT_TRUE(WaitUntil([&] { return first->Ran.load() && fPool->Count() == 0; }));
    EXPECT_EQ(newThreads.load(), 1);

    auto second = std::make_shared<TTestWorkItem>();
    fPool->AddWorkItem(second);
    ASSERT_TRUE(WaitUntil([&] { return second->Ran.load(); }));
    // A second worker was started; the ended one was not reused.
    EXPECT_EQ(newThreads.load(), 2);
}

TEST_F(WorkerThreadPoolTest, AThreadThatDoesNotEndInTimeIsGivenUpNotKilled)
{
    TLogRecording log;
    // Ignores cancellation: only the release ends it.
    auto stubborn = std::make_shared<TTestWorkItem>([](TTestWorkItem& pItem) {
        pItem.Started = true;
        while (!pItem.Released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    fItems.push_back(stubborn);
    fPool->AddWorkItem(stubborn);
    ASSERT_TRUE(WaitUntil([&] { return stubborn->Started.load(); }));

    // The bound is lowered only now, so TerminateThreads(true) gives up the stubborn thread
    // quickly.
    fPool->SetMaxTimeUntilHardTerminate(20);
    fPool->TerminateThreads(true);
    // Count is 0 at once, although the given-up thread is still running its item.
    EXPECT_EQ(fPool->Count(), 0);
    EXPECT_TRUE(log.Contains({QStringLiteral("giving up worker thread with work item"),
                              QStringLiteral("TTestWorkItem")}));
    // The thread still runs its item to the end.
    stubborn->Released = true;
    ASSERT_TRUE(WaitUntil([&] { return stubborn->Ran.load(); }));
    // The status stays Canceled after the item returns, since a cancellation outlasts later status
    // changes.
    EXPECT_EQ(stubborn->GetStatus(), TTaskStatus::Canceled);
}

TEST_F(WorkerThreadPoolTest, PausingHoldsRunningItemsAndResumingReleasesThem)
{
    auto item = std::make_shared<TTestWorkItem>([](TTestWorkItem& pItem) {
        pItem.Started = true;
        while (!pItem.Released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Blocks while paused.
        pItem.CheckCanceled();
    });
    fItems.push_back(item);
    fPool->AddWorkItem(item);
    ASSERT_TRUE(WaitUntil([&] { return item->Started.load(); }));
    // Pausing marks the running item Paused at once, while the work itself waits only in
    // CheckCanceled.
    fPool->SetPaused(true);
    EXPECT_EQ(item->GetStatus(), TTaskStatus::Paused);
    // Released is set while the pool is paused, so the item may reach CheckCanceled and wait there
    // until the pool resumes.
    item->Released = true;
    fPool->SetPaused(false);
    // Resuming sets the item back to Running.
    EXPECT_EQ(item->GetStatus(), TTaskStatus::Running);
    ASSERT_TRUE(WaitUntil([&] { return item->Ran.load(); }));
}

// A cancelled item that queues new work while the cancellation runs.
class TRequeueOnTerminate : public TTestWorkItem
{
public:
    TRequeueOnTerminate(TWorkerThreadPool* pPool, IWorkItemPtr pLate)
        : fPool(pPool), fLate(std::move(pLate))
    {}
    // Adds the late item from inside Terminate, that is while the pool is cancelling.
    void Terminate() override
    {
        TTestWorkItem::Terminate();
        fPool->AddWorkItem(fLate);
    }
    void DoWork() override { BlockUntilReleased(); }

private:
    TWorkerThreadPool* fPool;
    IWorkItemPtr fLate;
};

TEST_F(WorkerThreadPoolTest, ItemsAddedDuringACancellationAreDropped)
{
    auto late = std::make_shared<TTestWorkItem>();
    auto requeuing = std::make_shared<TRequeueOnTerminate>(fPool.get(), late);
    fPool->AddWorkItem(requeuing);
    ASSERT_TRUE(WaitUntil([&] { return requeuing->Started.load(); }));
    EXPECT_EQ(fPool->TerminateWorkItems(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !fPool->WorkActive(); }));
    // The late item was never queued: its status is still Created, not WaitingToRun.
    EXPECT_EQ(late->GetStatus(), TTaskStatus::Created);
    EXPECT_FALSE(late->Ran);
}

TEST(BasicWorkItemTest, ACancellationOutlastsTheWorkersBookkeeping)
{
    TTestWorkItem item;
    item.SetStatus(TTaskStatus::Running);
    // After Terminate, setting Running, Paused or Completed still reads Canceled.
    item.Terminate();
    for (TTaskStatus later : {TTaskStatus::Running, TTaskStatus::Paused, TTaskStatus::Completed})
    {
        item.SetStatus(later);
        EXPECT_EQ(item.GetStatus(), TTaskStatus::Canceled);
    }
    // Queuing it again is a new start.
    item.SetStatus(TTaskStatus::WaitingToRun);
    EXPECT_EQ(item.GetStatus(), TTaskStatus::WaitingToRun);
}

TEST(WorkerThreadPoolInstanceTest, TheGlobalPoolDoublesItsMinimumAsAnExecutable)
{
    TWorkerThreadPool* pool = TWorkerThreadPool::Instance();
    // For example, an ideal thread count of 8 gives a minimum of 16 and a running cap of 32; a
    // count of 1 is raised to 2, giving 4 and 8.
    const int minimum = std::max(QThread::idealThreadCount(), 2) * 2;
    EXPECT_EQ(pool->MinWorkerThreads(), minimum);
    EXPECT_EQ(pool->MaxRunningThreads(), 2 * minimum);
    // Instance returns the same pool on every call.
    EXPECT_EQ(pool, TWorkerThreadPool::Instance());
}

TEST(WorkerThreadPoolLoadTest, ProcessorLoadIsAPercentage)
{
    // The load is read without any pool instance.
    const int load = TWorkerThreadPool::GetCPUUsage();
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
}
} // namespace
