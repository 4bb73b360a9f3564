#include "system/enum/TQuorSelectionList.h"

#include "core/errors/Exceptions.h"
#include "core/errors/SysUtilsExceptions.h"
#include "core/paths/TQuorPathList.h"
#include "system/pool/TWorkerThreadPool.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A small tree: T/other.txt and T/D with a.txt (3 bytes), b.txt (5 bytes) and sub/y.txt (7 bytes).
// T has an unselected sibling, so that consolidation stops at T.
class SelectionListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(QDir(T()).mkpath("D/sub"));
        // sibling.txt keeps the temporary root from ever being fully selected, so consolidation
        // stops at T.
        Write(fRoot.path() + "/sibling.txt", 1);
        Write(T() + "/other.txt", 1);
        Write(D() + "/a.txt", 3);
        Write(D() + "/b.txt", 5);
        Write(D() + "/sub/y.txt", 7);
        // Background totals are switched off for the fixture's list; the tests that check totals
        // use a separate list.
        fList.SetCalculateSelectedFiles(false);
    }

    static void Write(const QString& pPath, int pBytes)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(pBytes, 'x'));
    }
    QString T() const { return fRoot.path() + "/T"; }
    QString D() const { return T() + "/D"; }
    // Paths in sorted order, for results whose order the list does not fix.
    QStringList Sorted() const
    {
        QStringList paths = fList.Paths();
        paths.sort();
        return paths;
    }

    QTemporaryDir fRoot;
    TQuorSelectionList fList;
};

TEST_F(SelectionListTest, SelectingEveryChildLeavesOneFolderEntryAndClimbs)
{
    fList.AddPathToSelection(D() + "/a.txt");
    fList.AddPathToSelection(D() + "/b.txt");
    EXPECT_EQ(Sorted(), QStringList({D() + "/a.txt", D() + "/b.txt"}));
    fList.AddPathToSelection(D() + "/sub");
    EXPECT_EQ(fList.Paths(), QStringList({D() + "/*"}));
    fList.AddPathToSelection(T() + "/other.txt");
    EXPECT_EQ(fList.Paths(), QStringList({T() + "/*"}));
}

TEST_F(SelectionListTest, RemovingBelowAFolderEntryExpandsIt)
{
    fList.AddPathToSelection(D());
    ASSERT_EQ(fList.Paths(), QStringList({D() + "/*"}));
    fList.RemovePathFromSelection(D() + "/a.txt");
    EXPECT_EQ(Sorted(), QStringList({D() + "/b.txt", D() + "/sub/*"}));
    fList.RemovePathFromSelection(D() + "/b.txt");
    EXPECT_EQ(fList.Paths(), QStringList({D() + "/sub/*"}));
    // Removing D drops every entry beneath it.
    fList.RemovePathFromSelection(D());
    EXPECT_TRUE(fList.IsEmpty());
}

TEST_F(SelectionListTest, TriStateQueries)
{
    fList.AddPathToSelection(D());
    bool below = false;
    // A path inside a folder entry is checked, and below reports that the match came from an
    // ancestor; for D itself below is false.
    EXPECT_EQ(fList.IsPathSelected(D() + "/sub/y.txt", below), ssChecked);
    EXPECT_TRUE(below);
    EXPECT_EQ(fList.IsPathSelected(D(), below), ssChecked);
    EXPECT_FALSE(below);
    // T has some but not all of its content selected, so it is grayed; empty and missing paths are
    // disabled.
    EXPECT_EQ(fList.IsPathSelected(T(), below), ssGrayed);
    EXPECT_EQ(fList.IsPathSelected(T() + "/other.txt", below), ssUnChecked);
    EXPECT_EQ(fList.IsPathSelected(QString(), below), ssDisabled);
    EXPECT_EQ(fList.IsPathSelected(T() + "/missing", below), ssDisabled);
}

TEST_F(SelectionListTest, InvalidAndCoveredPathsChangeNothing)
{
    QStringList invalid;
    int changes = 0;
    fList.SetOnInvalidPath([&](TQuorBaseSelectionList*, const QString& p) { invalid.append(p); });
    fList.AddPathToSelection(D());
    // The change handler is set only after D is added, so only the later calls can count.
    fList.SetOnChange([&]() { ++changes; });
    fList.AddPathToSelection(T() + "/missing.txt");
    EXPECT_EQ(invalid, QStringList({T() + "/missing.txt"}));
    fList.AddPathToSelection(D() + "/a.txt");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(fList.Paths(), QStringList({D() + "/*"}));
}

TEST_F(SelectionListTest, IniSectionRoundTripReportsVanishedEntries)
{
    const QString ini = T() + "/selection.ini";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An unrelated section is written first, to check that saving one section keeps the rest
        // of the file.
        file.write("[Other]\nkey=value\n");
    }
    fList.AddPathToSelection(D() + "/sub");
    fList.AddPathToSelection(T() + "/other.txt");
    fList.SaveToIniFile(ini, "Selection");

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[Other]\nkey=value\n"));
    EXPECT_TRUE(text.contains("[Selection]\n" + D() + "/sub/*=\n" + T() + "/other.txt=\n"));

    TQuorSelectionList loaded;
    loaded.SetCalculateSelectedFiles(false);
    loaded.LoadFromIniFile(ini, "Selection");
    EXPECT_EQ(loaded.Paths(), fList.Paths());

    // Deleting other.txt before a second load makes that entry vanish: it is reported through
    // OnInvalidPath and left out.
    QFile::remove(T() + "/other.txt");
    QStringList invalid;
    loaded.SetOnInvalidPath([&](TQuorBaseSelectionList*, const QString& p) { invalid.append(p); });
    loaded.LoadFromIniFile(ini, "Selection");
    EXPECT_EQ(invalid, QStringList({T() + "/other.txt"}));
    EXPECT_EQ(loaded.Paths(), QStringList({D() + "/sub/*"}));
}

TEST_F(SelectionListTest, RenamesMoveEntries)
{
    fList.AddPathToSelection(D() + "/sub");
    fList.AddPathToSelection(D() + "/a.txt");
    fList.PathWasRenamed(D(), T() + "/New");
    EXPECT_EQ(Sorted(), QStringList({T() + "/New/a.txt", T() + "/New/sub/*"}));
}

TEST_F(SelectionListTest, WalkListsFileEntriesFirstThenFolderContents)
{
    fList.AddPathToSelection(D() + "/sub");
    fList.AddPathToSelection(T() + "/other.txt");
    // FindNext gives the file entries before the contents of folder entries, returns an empty
    // string once done, and then starts again.
    EXPECT_EQ(fList.FindNext(), T() + "/other.txt");
    EXPECT_EQ(fList.FindNext(), D() + "/sub/y.txt");
    EXPECT_EQ(fList.FindNext(), "");
    EXPECT_EQ(fList.FindNext(), T() + "/other.txt"); // rewound

    fList.AddPathToSelection(D() + "/a.txt");
    const std::unique_ptr<TQuorPathList> all = fList.GetListOfAllFiles();
    // The list of all files includes the content of folder entries, here in the order a.txt,
    // sub/y.txt, other.txt.
    EXPECT_EQ(all->ToStringList(),
              QStringList({D() + "/a.txt", D() + "/sub/y.txt", T() + "/other.txt"}));
    EXPECT_TRUE(fList.IsLocalPathSelected());
    EXPECT_FALSE(fList.IsUNCPathSelected());
}

TEST_F(SelectionListTest, TotalsAreComputedInTheBackground)
{
    // This list keeps background totals on; each calculation ends with one
    // OnCompletedCalculateFiles call, which waitFor counts while running the event loop.
    TQuorSelectionList list;
    int completions = 0;
    list.SetOnCompletedCalculateFiles([&]() { ++completions; });
    const auto waitFor = [&](int pCount) { RunEventsUntil([&] { return completions >= pCount; }); };
    list.AddPathToSelection(D());
    waitFor(1);
    // D holds 3 + 5 + 7 = 15 bytes in three files, and two folders, D and sub.
    EXPECT_EQ(list.Size(), 15);
    EXPECT_EQ(list.FileCount(), 3);
    EXPECT_EQ(list.FolderCount(), 2);

    completions = 0;
    list.RemovePathFromSelection(D() + "/a.txt");
    EXPECT_EQ(list.FolderCount(), 1);
    waitFor(1);
    EXPECT_EQ(list.Size(), 12);
    EXPECT_EQ(list.FileCount(), 2);

    list.AddPathToSelection(T() + "/other.txt"); // a single file counts at once
    // A single file goes straight into the totals: 12 + 1 = 13 bytes and three files.
    EXPECT_EQ(list.Size(), 13);
    EXPECT_EQ(list.FileCount(), 3);
}

TEST_F(SelectionListTest, FollowedLinkLoopsEndAndResetsDropPendingResults)
{
    // A link back to the folder itself: followed, it would be walked for ever.
    ASSERT_TRUE(QFile::link(D(), D() + "/sub/loop"));
    auto list = std::make_unique<TQuorSelectionList>();
    list->SetFollowReparsePoint(true);
    int completions = 0;
    list->SetOnCompletedCalculateFiles([&]() { ++completions; });
    // settle waits until the pool holds no work item keyed by the list's address, then processes
    // events once more so that completions posted by finished work are delivered.
    const auto settle = [&](const TQuorSelectionList* pList) {
        RunEventsUntil([pList] {
            return !TWorkerThreadPool::Instance()->ContainsWorkItem(0, qintptr(pList), {});
        });
        QCoreApplication::processEvents();
    };
    list->AddPathToSelection(D());
    settle(list.get());
    // With the loop link followed, the totals still come to 15 bytes and 3 files, so the walk
    // ended and counted no file twice.
    EXPECT_EQ(list->Size(), 15);
    EXPECT_EQ(list->FileCount(), 3);

    // Whether the calculation ended before the reset or is cancelled by it, nothing is counted
    // afterwards.
    list->AddPathToSelection(T() + "/other.txt");
    list->Clear();
    list->AddPathToSelection(D());
    list->Clear();
    settle(list.get());
    EXPECT_EQ(list->Size(), 0);
    EXPECT_EQ(list->FolderCount(), 0);

    // A list destroyed while its calculation runs is never called back.
    list->AddPathToSelection(D());
    // Only the address is kept, as the key for the pool query; it is never dereferenced after
    // reset.
    const TQuorSelectionList* gone = list.get();
    completions = 0;
    list.reset();
    settle(gone);
    EXPECT_EQ(completions, 0);
}

TEST(TQuorSelectionListStatics, FoldersAndFiles)
{
    QTemporaryDir root;
    // An empty path throws EInvalidOperation; an existing folder and a path with a trailing slash
    // are both accepted.
    EXPECT_THROW(TQuorSelectionList::ForceDirectories(QString()), EInvalidOperation);
    EXPECT_TRUE(TQuorSelectionList::ForceDirectories(root.path()));
    EXPECT_TRUE(TQuorSelectionList::ForceDirectories(root.path() + "/a/b/c/"));
    EXPECT_TRUE(TQuorSelectionList::IsFolder(root.path() + "/a/b/c"));
    EXPECT_TRUE(TQuorSelectionList::CreateFile(root.path() + "/a/f.txt"));
    EXPECT_TRUE(TQuorSelectionList::IsFile(root.path() + "/a/f.txt"));
    EXPECT_FALSE(TQuorSelectionList::IsFile(root.path() + "/a"));
    EXPECT_TRUE(TQuorSelectionList::IsFolder("/"));
    EXPECT_FALSE(TQuorSelectionList::IsFolder(QString()));
    // The parent path keeps its trailing slash.
    EXPECT_EQ(TQuorSelectionList::GetParentPathFromPath("/a/b/"), "/a/");
    EXPECT_EQ(TQuorSelectionList::BoolToSelectionState(true), ssChecked);
    EXPECT_TRUE(TQuorSelectionList::IsFolderToIgnore(".."));
}

// To the kernel "//server/share" is "/server/share": a share that is not mounted must not turn
// into folders and files on the local disk.
TEST(TQuorSelectionListStatics, UnmountedShareIsNeitherCreatedNorFoundLocally)
{
    const QString server = QStringLiteral("remitra-unmounted-server");
    ASSERT_FALSE(QFileInfo::exists("/" + server));
    // Both calls must fail and leave no folder of the server's name on the local disk.
    EXPECT_FALSE(TQuorSelectionList::ForceDirectories("//" + server + "/share/a/b"));
    EXPECT_FALSE(TQuorSelectionList::CreateFile("//" + server + "/share/f.txt"));
    EXPECT_FALSE(QFileInfo::exists("/" + server));

    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.path() + "/srv/share"));
    // "//<tmp>/srv/share" names a server, not the local folder of that name.
    const QString lookalike = "/" + root.path() + "/srv/share";
    // A folder of this path does exist locally, so false here shows that the // form is not looked
    // up on the local disk.
    EXPECT_FALSE(TQuorSelectionList::IsFolder(lookalike + "/"));
    EXPECT_FALSE(TQuorSelectionList::IsFile(lookalike));
}
} // namespace
