/*
 * Tests three shell helpers: the navigation history TPidlHistory, the selection set TMultiObjects,
 * and TQuorShellLink, which relays notifications between controls. History entries are item id
 * lists. Add appends an entry and cuts off any forward entries, and moves a re-added current entry
 * to the end. MoveBack, MoveForward and IsMovePossible all work from Position. TMultiObjects keeps
 * only paths that exist, optionally relative to a base folder, and reports their common ancestor
 * and volumes. The link forwards each notification to every control but the sender, and clears
 * each control's link when it is destroyed.
 */
#include "system/shell/TPidlHistory.h"

#include "ShellTestHome.h"
#include "system/shell/TMultiObjects.h"
#include "system/shell/TNamespaceProvider.h"
#include "system/shell/TQuorShellLink.h"

#include <gtest/gtest.h>

namespace
{
// The paths need not exist; the history tests only compare them.
IItemIdListPtr ListOf(const QString& pPath)
{
    return std::make_shared<TQuorItemIdList>(TNamespaceProvider::ChainOfPath(pPath));
}

// Collects GetPaths of each entry in order, oldest first.
QStringList Paths(const TPidlHistory& pHistory)
{
    QStringList result;
    for (int i = 0; i < pHistory.Count(); ++i)
        result << pHistory.GetPaths(i);
    return result;
}

class PidlHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* path : {"/A", "/B", "/C"})
            fHistory.Add(ListOf(path));
    }
    TPidlHistory fHistory;
};

TEST_F(PidlHistoryTest, BackBackForward)
{
    // Three adds leave the position at index 2, the last entry.
    EXPECT_EQ(fHistory.Position(), 2);
    fHistory.MoveBack(1);
    EXPECT_EQ(fHistory.CurrentItemIDList()->Path(), "/B");
    fHistory.MoveBack(1);
    EXPECT_EQ(fHistory.CurrentItemIDList()->Path(), "/A");
    EXPECT_FALSE(fHistory.IsMovePossible(-1));
    // A move back from the first entry leaves the position at 0.
    fHistory.MoveBack(1);
    EXPECT_EQ(fHistory.Position(), 0);
    // IsMovePossible takes a signed step from the current position. From 0, +2 reaches the last
    // entry; from 1, +1 is possible but +2 is past the end.
    EXPECT_TRUE(fHistory.IsMovePossible(2));
    fHistory.MoveForward(1);
    EXPECT_EQ(fHistory.CurrentItemIDList()->Path(), "/B");
    EXPECT_TRUE(fHistory.IsMovePossible(1));
    EXPECT_FALSE(fHistory.IsMovePossible(2));
    EXPECT_EQ(Paths(fHistory), QStringList({"/A", "/B", "/C"}));
}

TEST_F(PidlHistoryTest, AddingCutsTheForwardEntries)
{
    fHistory.MoveBack(1);
    // From /B, adding /D drops /C.
    fHistory.Add(ListOf("/D"));
    EXPECT_EQ(Paths(fHistory), QStringList({"/A", "/B", "/D"}));
    EXPECT_EQ(fHistory.Position(), 2);
    EXPECT_FALSE(fHistory.IsMovePossible(1));
}

TEST_F(PidlHistoryTest, ReAddingTheCurrentEntryMovesItToTheEnd)
{
    fHistory.MoveBack(1);
    // Re-adding the current /B takes it from its place and appends it, and the position follows it
    // to the end.
    fHistory.Add(ListOf("/B"));
    EXPECT_EQ(Paths(fHistory), QStringList({"/A", "/C", "/B"}));
    EXPECT_EQ(fHistory.Position(), 2);
    // Null and invalid lists are ignored, which leaves 3 entries.
    fHistory.Add(nullptr);
    fHistory.Add(TQuorItemIdList::InvalidList());
    EXPECT_EQ(fHistory.Count(), 3);
    fHistory.Clear();
    // After Clear the position is -1, and no move is possible, not even by 0.
    EXPECT_EQ(fHistory.Position(), -1);
    EXPECT_EQ(fHistory.CurrentItemIDList(), nullptr);
    EXPECT_FALSE(fHistory.IsMovePossible(0));
}

TEST(PidlHistoryNames, VirtualFoldersGoByTheirNames)
{
    TPidlHistory history;
    history.Add(TQuorItemIdList::CreateForSpecialFolder(SF_BITBUCKET));
    // A virtual folder is listed by its shown name instead of a path.
    EXPECT_EQ(history.GetPaths(0), "Papierkorb");
}

class MultiObjectsTest : public ShellTestHome
{
};

TEST_F(MultiObjectsTest, CommonAncestorAndVolumes)
{
    QDir(Work()).mkpath("a/b");
    WriteFile(Work() + "/a/x.txt", "");
    WriteFile(Work() + "/a/b/y.txt", "");
    TMultiObjects objects;
    // The missing path is skipped, so 2 of the 3 strings are added.
    objects.AddStrings({Work() + "/a/x.txt", Work() + "/a/b/y.txt", Work() + "/fehlt"});
    EXPECT_EQ(objects.Count(), 2);
    // The ancestor of a/x.txt and a/b/y.txt is a, even though their parents differ.
    EXPECT_EQ(objects.GetLongestCommonAncestor()->Path(), Work() + "/a");
    EXPECT_FALSE(objects.HaveSameParent());
    EXPECT_FALSE(objects.MultipleVolumes());

    QDir(Work()).mkpath("usb");
    WriteFile(Work() + "/usb/z.txt", "");
    // Mounting usb as its own device puts the added file on a second volume.
    UseMountTable("/dev/sdb1 " + Work().toUtf8() + "/usb vfat rw 0 0\n");
    objects.Add(Work() + "/usb/z.txt");
    EXPECT_TRUE(objects.MultipleVolumes());
    // An empty set has no ancestor.
    EXPECT_EQ(TMultiObjects().GetLongestCommonAncestor(), nullptr);
}

TEST_F(MultiObjectsTest, RelativeEntriesLieInTheBaseFolder)
{
    WriteFile(Work() + "/x.txt", "");
    WriteFile(Work() + "/y.txt", "");
    TMultiObjects objects(TQuorItemIdList::Parse(Work()));
    // Relative names are resolved in the base folder, and missing ones are skipped.
    objects.AddStrings({"x.txt", "y.txt", "fehlt.txt"});
    EXPECT_EQ(objects.Count(), 2);
    EXPECT_TRUE(objects.HaveSameParent());
    EXPECT_FALSE(objects.MultipleVolumes());
    QStringList paths;
    objects.CopyTo(paths);
    EXPECT_EQ(paths, QStringList({Work() + "/x.txt", Work() + "/y.txt"}));
}

// A control that records what the link told it.
class TRecordingControl : public IQuorShellControl
{
public:
    // fCanGoUp decides what GoUp answers, and every call is counted.
    explicit TRecordingControl(bool pCanGoUp = false) : fCanGoUp(pCanGoUp) {}
    void SetShellLink(TQuorShellLink* pLink) override { fLink = pLink; }
    TQuorShellLink* GetShellLink() override { return fLink; }
    void PathChanged(const IItemIdListPtr& pPIDL) override
    {
        ++fPathChanges;
        // With fEcho set, the control calls the link again from inside its own notification.
        if (fEcho && fLink)
            fLink->PathChanged(this, ListOf("/anders"));
        fLastPath = pPIDL->Path();
    }
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr&) override { ++fFileChanges; }
    void SelectAll() override { ++fSelectAlls; }
    void Refresh(TRefreshLevel, const IItemIdListPtr&) override {}
    bool GoUp() override
    {
        ++fGoUps;
        return fCanGoUp;
    }

    TQuorShellLink* fLink = nullptr;
    bool fCanGoUp;
    bool fEcho = false;
    int fPathChanges = 0;
    int fFileChanges = 0;
    int fSelectAlls = 0;
    int fGoUps = 0;
    QString fLastPath;
};

TEST(QuorShellLink, BroadcastsToTheOthersOnce)
{
    TRecordingControl tree;
    TRecordingControl list;
    list.fEcho = true; // calls the link back from inside its notification
    int changes = 0;
    {
        TQuorShellLink link;
        link.OnChange = [&](TQuorShellLink*) { ++changes; };
        // The list is registered twice, but the link keeps it only once.
        for (TRecordingControl* control : {&tree, &list, &list})
        {
            link.RegisterShellControl(control);
            control->SetShellLink(&link);
        }
        EXPECT_EQ(link.ControlCount(), 2);
        link.PathChanged(&tree, ListOf("/A"));
        // The sender is not told, and the other control is told once even though it called back.
        EXPECT_EQ(tree.fPathChanges, 0);
        EXPECT_EQ(list.fPathChanges, 1);
        EXPECT_EQ(link.CurrentFolderItemidList()->Path(), "/A");
        EXPECT_TRUE(link.GetEnabled());
        link.PathChanged(&tree, ListOf("/A")); // already current: nobody, but OnChange
        EXPECT_EQ(list.fPathChanges, 1);
        // OnChange fired for both calls, including the one no control heard.
        EXPECT_EQ(changes, 2);

        link.FileChanged(
            &list, ListOf("/A"),
            std::make_shared<TQuorItemIdList>(TItemIdChain{{TNamespaceItemKind::Entry, "x.txt"}}));
        EXPECT_EQ(tree.fFileChanges, 1);
        // The file's relative list is joined to the folder, giving /A/x.txt.
        EXPECT_EQ(link.CurrentFileItemIdList()->Path(), "/A/x.txt");
        link.SelectAll();
        // SelectAll without a sender reaches both controls.
        EXPECT_EQ(tree.fSelectAlls + list.fSelectAlls, 2);
        link.GoUp(); // nobody can: everyone was asked, nothing else
        EXPECT_EQ(tree.fGoUps + list.fGoUps, 2);
        EXPECT_EQ(link.GetVersion(), "TQuorShellLink V10.3.0.812");
    }
    // Leaving the scope destroys the link, which clears the link pointer of each registered
    // control.
    EXPECT_EQ(tree.fLink, nullptr);
    EXPECT_EQ(list.fLink, nullptr);
}

TEST(QuorShellLink, GoUpStopsAtTheFirstControlThatWent)
{
    TRecordingControl first(true);
    TRecordingControl second(true);
    TRecordingControl sender(false);
    TQuorShellLink link;
    for (TRecordingControl* control : {&sender, &first, &second})
        link.RegisterShellControl(control);
    // The sender is skipped, and the first control that returns true ends the loop, so the second
    // is never asked.
    link.GoUp(&sender);
    EXPECT_EQ(first.fGoUps, 1);
    EXPECT_EQ(second.fGoUps, 0);
    EXPECT_EQ(sender.fGoUps, 0);
}
} // namespace
