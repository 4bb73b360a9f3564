#include "core/paths/TMountTable.h"
#include "shell/list/TQuorShellList.h"
#include "shell/list/TQuorShellListModel.h"
#include "shell/view/TQuorFolderView.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/TNodewalk.h"
#include "system/shell/TNodewalkListingProbe.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

namespace
{
// A folder on a network mount (so the mount table says) whose listing hangs until the test lets
// it go, as a share does whose server stopped answering.
class SlowFolderTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        fShare = Work() + "/share";
        WriteFile(fShare + "/a.txt", "a");
        WriteFile(fShare + "/b.txt", "bb");
        QDir(fShare).mkpath("c");
        WriteFile(Work() + "/mounts", ("server:/export " + fShare + " nfs4 rw 0 0\n").toUtf8());
        TMountTable::SetSourceFile(Work() + "/mounts");
        TNodewalkListingProbe::Set([this](const QString& pFolder) {
            if (!pFolder.startsWith(fShare))
                return;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
            {
                fListedOnMainThread = true;
                return;
            }
            fGate.tryAcquire(1, 10000);
        });
    }
    void TearDown() override
    {
        fGate.release(100);
        TNodewalkListingProbe::Set(nullptr);
        ShellTestHome::TearDown();
    }

    static bool WaitUntil(const std::function<bool()>& pDone) { return RunEventsUntil(pDone); }
    // The event loop goes on while the folder is being read: a timer set now fires.
    static bool WindowAnswers()
    {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        return WaitUntil([&fired] { return fired; });
    }
    static QStringList Names(const TQuorShellListModel& pModel)
    {
        QStringList names;
        for (int row = 0; row < pModel.rowCount(); ++row)
            names << pModel.index(row, 0).data().toString();
        return names;
    }

    QString fShare;
    QSemaphore fGate;
    std::atomic<bool> fListedOnMainThread{false};
};

struct TSlowView
{
    const char* fName;
    // Opens the folder in a new view and gives its model; the view lives in pOwner.
    std::function<TQuorShellListModel*(const QString& pFolder, std::unique_ptr<QWidget>& pOwner)>
        fOpen;
};

class SlowFolderViews : public SlowFolderTest, public ::testing::WithParamInterface<TSlowView>
{
};

TEST_P(SlowFolderViews, AHangingListingLeavesTheWindowAnsweringAndTheObjectsArriveAfterwards)
{
    std::unique_ptr<QWidget> view;
    TQuorShellListModel* model = GetParam().fOpen(fShare, view);
    ASSERT_NE(model, nullptr);

    EXPECT_TRUE(model->IsReading());
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(WindowAnswers());
    EXPECT_EQ(model->rowCount(), 0);

    fGate.release();
    EXPECT_TRUE(WaitUntil([model] { return model->rowCount() == 3; }));
    EXPECT_FALSE(model->IsReading());
    EXPECT_EQ(Names(*model), QStringList({"c", "a.txt", "b.txt"}));
    // The type column is read on a worker too, and arrives.
    const int type = model->ColumnOf(TShellColumns::ElementType());
    ASSERT_GT(type, 0);
    const int row = model->RowOfName("a.txt");
    EXPECT_TRUE(WaitUntil([&] { return !model->index(row, type).data().toString().isEmpty(); }));
    EXPECT_FALSE(fListedOnMainThread);
}

INSTANTIATE_TEST_SUITE_P(
    , SlowFolderViews,
    ::testing::Values(TSlowView{"FileList",
                                [](const QString& pFolder, std::unique_ptr<QWidget>& pOwner) {
                                    auto list = std::make_unique<TQuorShellList>();
                                    list->SetPath(pFolder);
                                    TQuorShellListModel* model = list->Model();
                                    pOwner = std::move(list);
                                    return model;
                                }},
                      TSlowView{"FolderView",
                                [](const QString& pFolder, std::unique_ptr<QWidget>& pOwner) {
                                    auto view = std::make_unique<TQuorFolderView>();
                                    view->Browse(TQuorItemIdList::Parse(pFolder, false), {});
                                    TQuorShellListModel* model = view->Model();
                                    pOwner = std::move(view);
                                    return model;
                                }}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(SlowFolderTest, TheListTellsItIsFilledOnlyWhenTheObjectsAreThereAndKeepsTheSelection)
{
    fGate.release();
    TQuorShellList list;
    list.SetPath(fShare);
    ASSERT_TRUE(WaitUntil([&list] { return list.Count() == 3; }));
    list.SetSelectedFiles({"b.txt"});

    int populated = 0;
    QObject::connect(&list, &TQuorShellList::Populated, [&populated] { ++populated; });
    list.FullRefresh();
    EXPECT_EQ(populated, 0);
    fGate.release();
    ASSERT_TRUE(WaitUntil([&populated] { return populated == 1; }));
    EXPECT_EQ(list.SelectedFiles(), QStringList({"b.txt"}));

    // The worker that reads a row's columns also tells whether its object is still there.
    QList<std::pair<int, bool>> checked;
    list.OnListItemEvent = [&checked](int pRow, bool pFound) { checked.append({pRow, pFound}); };
    const int row = list.RowOfName("b.txt");
    list.Model()->index(row, list.Model()->ColumnOf(TShellColumns::ElementType())).data();
    // Other rows' columns may be on their way already: those may be told as well.
    EXPECT_TRUE(WaitUntil([&checked, row] { return checked.contains(std::pair{row, true}); }));
    for (const auto& [checkedRow, found] : checked)
        EXPECT_TRUE(found) << checkedRow;

    // A file gone meanwhile goes from the list with the next comparison on the worker.
    list.SetAutomaticRefresh(false);
    ASSERT_TRUE(QFile::remove(fShare + "/a.txt"));
    fGate.release();
    list.SmartRefresh();
    EXPECT_TRUE(WaitUntil([&list] { return list.RowOfName("a.txt") < 0; }));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(fListedOnMainThread);
}
} // namespace
