/*
 * Checks that the bar's search edit runs a shell search below the current folder, shows the
 * results folder in the linked view and in the bar, and stops that search on a new query, on going
 * up, on leaving and on clearing. The fixture joins the bar and a stub view through one
 * TQuorShellLink, so a path change from either side reaches the other. TearDown unregisters the
 * view and detaches the link before the bar is destroyed, and then stops every search. Running
 * finds the live search by the item id list of the current results folder. A screenshot fixture
 * reuses the same setup to grab the bar showing results.
 */
#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"
#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/breadcrumb/TQuorShellSearchEdit.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TShellSearch.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/system/pool/PoolTestSupport.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QApplication>

#include <cstdlib>

namespace
{
// A linked view in its simplest form: it remembers what it was told to show and refresh.
class TViewStub : public IQuorShellControl
{
public:
    void SetShellLink(TQuorShellLink*) override {}
    TQuorShellLink* GetShellLink() override { return nullptr; }
    void PathChanged(const IItemIdListPtr& pPIDL) override { fFolder = pPIDL; }
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr&) override {}
    void SelectAll() override {}
    void Refresh(TRefreshLevel pLevel, const IItemIdListPtr&) override { fRefreshes << pLevel; }
    // Goes to the parent as a folder view does, telling the others.
    bool GoUp() override
    {
        // Going up fails without a link, before any folder has been received, or at depth 0, which
        // has no parent.
        if (!fLink || !fFolder || fFolder->Depth() == 0)
            return false;
        fFolder = fFolder->GetParent();
        // The parent is reported through the link, so the bar and the search edit react as they
        // would to a real view.
        fLink->PathChanged(this, fFolder);
        return true;
    }

    // Set by the fixture; while it is null, GoUp always returns false.
    TQuorShellLink* fLink = nullptr;
    IItemIdListPtr fFolder;
    // Tests wait until rfFull appears here before they read the listing.
    QList<TRefreshLevel> fRefreshes;
};

class SearchResultsTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        QDir(Work()).mkpath("Buchhaltung/2026/Januar");
        // With the tree above, "januar" hits the Januar folder and Miete-Januar.pdf, and "strom"
        // hits only 2026/Strom.pdf.
        WriteFile(Work() + "/Buchhaltung/Miete-Januar.pdf", "x");
        WriteFile(Work() + "/Buchhaltung/2026/Strom.pdf", "x");
        fBar = std::make_unique<TQuorShellBreadCrumbBar>();
        fBar->resize(900, fBar->height());
        fBar->SetShellLink(&fLink);
        // Without bpSearchEdit the bar has no search edit and SetUp fails at the assertion below.
        fBar->SetVisiblePanes(bpHistory | bpSearchEdit);
        fView.fLink = &fLink;
        fLink.RegisterShellControl(&fView);
        // The path is set after the link and the view are joined, so the view also starts at
        // Buchhaltung, and that folder becomes the scope of the first search.
        fBar->SetPath(Work() + "/Buchhaltung");
        fEdit = fBar->SearchEdit();
        ASSERT_NE(fEdit, nullptr);
    }
    void TearDown() override
    {
        fLink.UnregisterShellControl(&fView);
        // The link is detached before the bar is reset, while both still exist.
        fBar->SetShellLink(nullptr);
        fBar.reset();
        // Stops any search a test left running so it does not outlive the fixture's folders.
        TShellSearch::StopAll();
        ShellTestHome::TearDown();
    }
    std::shared_ptr<TShellSearch> Running() const
    {
        // Dereferences SearchFolder, so it must be called only after a search has produced a
        // results folder.
        return TShellSearch::Find(*fEdit->SearchFolder()->WindowsPointer());
    }

    TQuorShellLink fLink;
    TViewStub fView;
    std::unique_ptr<TQuorShellBreadCrumbBar> fBar;
    TQuorShellSearchEdit* fEdit = nullptr;
};

TEST_F(SearchResultsTest, ASearchShowsTheHitsBelowTheScope)
{
    fEdit->Search("januar");
    ASSERT_NE(fEdit->SearchFolder(), nullptr);
    EXPECT_TRUE(fView.fFolder->Equals(fEdit->SearchFolder(), ilcExact));
    // The results folder sits directly below its scope, the folder shown when the search started.
    EXPECT_TRUE(fView.fFolder->GetParent()->Equals(fEdit->SearchScope(), ilcExact));
    EXPECT_EQ(fBar->Items().Last()->Caption(), "Suchergebnisse in Buchhaltung");
    // The view is told to show the complete result once the walk is over.
    ASSERT_TRUE(WaitUntil([&] { return fView.fRefreshes.contains(rfFull); }));
    EXPECT_EQ(ListedPaths(fView.fFolder), (QStringList{Work() + "/Buchhaltung/2026/Januar",
                                                       Work() + "/Buchhaltung/Miete-Januar.pdf"}));
}

TEST_F(SearchResultsTest, ANewSearchStopsTheOldOne)
{
    fEdit->Search("januar");
    const std::shared_ptr<TShellSearch> first = Running();
    ASSERT_NE(first, nullptr);
    fEdit->Search("strom");
    // The replaced search is stopped and is also gone from the lookup, so Find on its folder
    // returns null.
    EXPECT_TRUE(first->IsStopped());
    EXPECT_EQ(TShellSearch::Find(first->Folder()), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return fView.fRefreshes.contains(rfFull); }));
    EXPECT_EQ(ListedPaths(fView.fFolder), QStringList{Work() + "/Buchhaltung/2026/Strom.pdf"});
}

TEST_F(SearchResultsTest, GoingUpFromTheResultsEndsTheSearchAtTheScope)
{
    fEdit->Search("januar");
    const std::shared_ptr<TShellSearch> search = Running();
    // Going up from the results lands on the scope, Buchhaltung, not on the scope's parent.
    fBar->HistoryPane()->MoveUp();
    EXPECT_TRUE(search->IsStopped());
    EXPECT_TRUE(fEdit->text().isEmpty());
    EXPECT_EQ(fView.fFolder->Path(), Work() + "/Buchhaltung");
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
}

TEST_F(SearchResultsTest, LeavingOrClearingStopsTheSearch)
{
    fEdit->Search("januar");
    const std::shared_ptr<TShellSearch> left = Running();
    // Moving the bar elsewhere ends the search and empties the search text.
    fBar->SetPath(Work() + "/Buchhaltung/2026");
    EXPECT_TRUE(left->IsStopped());
    EXPECT_TRUE(fEdit->text().isEmpty());

    fEdit->Search("strom");
    const std::shared_ptr<TShellSearch> cleared = Running();
    // This search started in 2026, so clearing it returns the view to 2026.
    fEdit->Clear();
    EXPECT_TRUE(cleared->IsStopped());
    EXPECT_EQ(fView.fFolder->Path(), Work() + "/Buchhaltung/2026");
}
} // namespace

namespace
{
// Same setup as SearchResultsTest, with the screenshot base around it.
class SearchResultsScreenshots : public TScreenshotTest<SearchResultsTest>
{
};

TEST_F(SearchResultsScreenshots, BarShowsTheResultsFolder)
{
    fBar->resize(760, fBar->height());
    fBar->show();
    fEdit->setText("Januar");
    // Search is called directly with the typed text, and the grab waits for the full refresh
    // below.
    fEdit->Search(fEdit->text());
    ASSERT_TRUE(WaitUntil([&] { return fView.fRefreshes.contains(rfFull); }));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Recomputes item bounds after the results caption replaces the last crumb.
    fBar->UpdateMetrics();
    EXPECT_TRUE(fBar->grab().save(fFolder + "/ShellBreadCrumbBarResults.png"));
}
} // namespace
