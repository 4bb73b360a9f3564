/*
 * Checks the work item built from two procedures. One made through Create runs its work procedure
 * on the global pool and its done procedure on the main thread, and keeps the tag and group tag it
 * was given. A terminated item skips its work procedure entirely.
 */
#include "system/pool/TProcedureWorkItem.h"

#include "system/pool/TWorkerThreadPool.h"
#include "tests/system/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProcedureWorkItemTest, RunsOnTheGlobalPoolAndReportsOnTheMainThread)
{
    std::atomic<bool> worked{false};
    bool doneOnMain = false;
    auto item = TProcedureWorkItem::Create([&] { worked = true; },
                                           [&] { doneOnMain = TThread::IsMainThread(); }, 3, 4);
    EXPECT_EQ(item->GetTag(), 3);
    EXPECT_EQ(item->GetGroupTag(), 4);
    ASSERT_TRUE(WaitUntil([&] { return doneOnMain; }));
    EXPECT_TRUE(worked);
}

TEST(ProcedureWorkItemTest, ACancelledItemNeverCallsItsProcedure)
{
    bool called = false;
    TProcedureWorkItem item([&] { called = true; }, nullptr, 0, 0);
    // A null done procedure leaves GetOnWorkDone empty.
    EXPECT_FALSE(item.GetOnWorkDone());
    item.Terminate();
    item.DoWork();
    EXPECT_FALSE(called);
}
} // namespace
