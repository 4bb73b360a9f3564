/*
 * Tests work items that run on the worker thread pool. The item id list and check box items hand
 * their result to a viewer, and TListViewer records what arrives. Its call count is atomic because
 * the tests poll it while items run. The folder enumerator item is given a replaced Sleep and
 * Ticks, so its passes and timing are counted without real waiting. The tests that use the fake
 * network browser wait until the pool is empty before removing the browser.
 */
#include "system/shell/TShellWorkItems.h"

#include "ShellTestHome.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TQuorShellChangeNotifier.h"
#include "system/shell/TShellFolderEnumeratorWorkItem.h"
#include "tests/system/network/FakeNetworkBrowser.h"
#include "tests/system/pool/PoolTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// One viewer serves both item kinds, and each delivery adds one to fCalls.
class TListViewer : public IItemIDListViewer, public ICheckBoxViewer
{
public:
    void SetItemIdList(TQuorItemIdListWorkItem* pWorkItem) override
    {
        fList = pWorkItem->ItemIdList();
        ++fCalls;
    }
    void SetCheckState(TCheckBoxWorkItem* pWorkItem) override
    {
        fState = pWorkItem->CheckState();
        fSubItem = pWorkItem->IsSubItemOf();
        ++fCalls;
    }
    IItemIdListPtr fList;
    TQuorSelectionState fState = ssUnused;
    bool fSubItem = false;
    std::atomic<int> fCalls{0};
};

class ShellWorkItemsTest : public ShellTestHome
{
};

TEST_F(ShellWorkItemsTest, AMissingPathBecomesTheInvalidListWhenChecked)
{
    WriteFile(Work() + "/da.txt", "x");
    TListViewer viewer;
    // With SetCheckIfReady(true), an existing path is delivered as its list.
    auto present = std::make_shared<TQuorItemIdListWorkItem>(Work() + "/da.txt", &viewer, 1, 0);
    present->SetCheckIfReady(true);
    TWorkerThreadPool::Instance()->AddWorkItem(present);
    ASSERT_TRUE(WaitUntil([&] { return viewer.fCalls == 1; }));
    EXPECT_EQ(viewer.fList->Path(), Work() + "/da.txt");

    auto missing = std::make_shared<TQuorItemIdListWorkItem>(Work() + "/weg.txt", &viewer, 1, 0);
    missing->SetCheckIfReady(true);
    TWorkerThreadPool::Instance()->AddWorkItem(missing);
    ASSERT_TRUE(WaitUntil([&] { return viewer.fCalls == 2; }));
    // A missing path is still delivered, as the invalid list rather than as no call.
    EXPECT_TRUE(viewer.fList->IsInvalid());
}

TEST_F(ShellWorkItemsTest, CheckStateOfASelectedFolder)
{
    QDir(Work()).mkpath("Ablage");
    WriteFile(Work() + "/Ablage/x.txt", "x");
    TQuorSelectionList selection;
    // Once the folder is selected, a file inside it reads as checked and is marked as a sub item.
    selection.AddPathToSelection(Work() + "/Ablage");
    TListViewer viewer;
    auto item = std::make_shared<TCheckBoxWorkItem>(
        TQuorItemIdList::Parse(Work() + "/Ablage/x.txt"), &selection, &viewer, 0, 0);
    TWorkerThreadPool::Instance()->AddWorkItem(item);
    ASSERT_TRUE(WaitUntil([&] { return viewer.fCalls == 1; }));
    EXPECT_EQ(viewer.fState, ssChecked);
    EXPECT_TRUE(viewer.fSubItem);
}

TEST_F(ShellWorkItemsTest, AGrowingSlowFolderIsWalkedTenTimesAtMost)
{
    WriteFile(Work() + "/0.txt", "");
    TQuorShellChangeNotifier notifier;
    int reports = 0;
    notifier.OnChangePIDL = [&](TQuorShellChangeNotifier*, TNotificationEvent pEvent,
                                const IItemIdListPtr&, const IItemIdListPtr&) {
        EXPECT_EQ(pEvent, neFileCreate);
        ++reports;
    };
    TNodewalk cursor;
    cursor.SetFolder(Work());
    TShellFolderEnumeratorWorkItem item(&notifier, cursor);
    int sleeps = 0;
    // Each 3000 ms sleep writes one more file, so the folder grows between passes.
    item.Sleep = [&](int pMilliseconds) {
        EXPECT_EQ(pMilliseconds, 3000);
        WriteFile(Work() + QString("/%1.txt").arg(++sleeps), "");
    };
    item.Ticks = [] { return qint64(0); };
    item.DoWork();
    // Ticks always returns 0, so every pass is fast and the walk stops only at ten passes, with
    // nine sleeps between them. Pass n finds n files and reports each as neFileCreate, which gives
    // 55.
    EXPECT_EQ(sleeps, 9);
    EXPECT_EQ(reports, 55); // 1 + 2 + ... + 10

    // A pass that takes longer than 1.5 s is the last.
    qint64 now = 0;
    TShellFolderEnumeratorWorkItem slow(&notifier, cursor);
    slow.Sleep = [&](int) { ++sleeps; };
    // Each Ticks call adds 1600 ms, so the first pass already goes over 1.5 s and no sleep
    // follows.
    slow.Ticks = [&] { return now += 1600; };
    sleeps = 0;
    slow.DoWork();
    EXPECT_EQ(sleeps, 0);
}

TEST_F(ShellWorkItemsTest, SlowFoldersAreWalkedInTheBackground)
{
    // The walk in the background asks the network: a stand-in answers.
    SetNetworkBrowser(std::make_shared<TFakeBrowser>());
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_NETWORK);
    TQuorShellChangeNotifier notifier;
    // The network folder is handed to the background and returns sbnAsync. A plain folder is
    // walked directly.
    EXPECT_EQ(cursor.Next(&notifier), sbnAsync);
    cursor.SetFolder(Work());
    EXPECT_EQ(cursor.Next(&notifier), sbnNoMoreItems);
    TWorkerThreadPool::Instance()->TerminateWorkItems();
    // Only once the walk has ended: it would make the real browsers otherwise.
    EXPECT_TRUE(WaitUntil([] { return TWorkerThreadPool::Instance()->WorkItemsCount() == 0; }));
    SetNetworkBrowser(nullptr);
}

TEST_F(ShellWorkItemsTest, AWindowClosedWhileItsSlowFolderIsWalkedGetsNothingMore)
{
    SetNetworkBrowser(TFakeBrowser::WithServers({"nas.local"}));
    UseMountTable("");
    TNodewalk cursor;
    cursor.SetSpecialFolder(SF_NETWORK);
    auto notifier = std::make_unique<TQuorShellChangeNotifier>();
    int reports = 0;
    notifier->OnChangePIDL = [&](TQuorShellChangeNotifier*, TNotificationEvent,
                                 const IItemIdListPtr&, const IItemIdListPtr&) { ++reports; };
    auto walk = std::make_shared<TShellFolderEnumeratorWorkItem>(notifier.get(), cursor);
    walk->Sleep = [](int) {};
    // One pass: it takes longer than 1.5 s by this clock.
    walk->Ticks = [now = qint64(0)]() mutable { return now += 1600; };
    // Starting from an empty pool with no queued main-thread calls means the count checked below
    // belongs to this walk alone.
    ASSERT_TRUE(WaitUntil([] { return TWorkerThreadPool::Instance()->WorkItemsCount() == 0; }));
    TThread::CheckSynchronize(0);
    TWorkerThreadPool::Instance()->AddWorkItem(walk);

    // The worker has found the server and waits for the main thread to take it, which closes the
    // window first.
    const QDeadlineTimer hangLimit(cHangLimitMs);
    // Spins until the worker has queued its call to the main thread, but never longer than
    // cHangLimitMs.
    while (TThread::PendingCalls() == 0 && !hangLimit.hasExpired())
        std::this_thread::yield();
    ASSERT_EQ(TThread::PendingCalls(), 1);
    // The notifier is destroyed before the queued call runs. Running the call afterwards then
    // delivers no report.
    notifier.reset();
    TThread::CheckSynchronize(0);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(WaitUntil([] { return TWorkerThreadPool::Instance()->WorkItemsCount() == 0; }));
    SetNetworkBrowser(nullptr);
}
} // namespace
