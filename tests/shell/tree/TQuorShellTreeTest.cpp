/*
 * Tests how the shell tree fills, selects, refreshes and navigates folders, both with its
 * automatic roots (quick access, computer, network) and rooted at the fixture's work folder
 * holding Archiv, Export and Import. TBranchSpyStyle and PaintsExpandMark check painting: the
 * style records each branch indicator drawn for an item row, and the helper repaints the tree and
 * looks for a mark at the node's row. Tests that change the disk after the tree is filled use
 * WaitFor, because the tree learns of outside changes only through its file-system watch. The
 * network test swaps in a fake browser and drains the worker pool before restoring the real one.
 */
#include "tests/shell/tree/ShellTreeFixture.h"

#include "shell/combo/TQuorShellCombo.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TPidlHistory.h"
#include "tests/system/network/FakeNetworkBrowser.h"

#include <QProxyStyle>
#include <QStyleOption>

namespace
{
// Notes for every row the view paints whether it drew the row's expand mark.
class TBranchSpyStyle : public QProxyStyle
{
public:
    // Only branch indicators for item rows count. Each is stored as the row's top y with whether
    // State_Children asked for an expand mark.
    void drawPrimitive(PrimitiveElement pElement, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget) const override
    {
        if (pElement == PE_IndicatorBranch && (pOption->state & State_Item))
            fMarks.append({pOption->rect.top(), (pOption->state & State_Children) != 0});
        // The spy still hands drawing on to the proxied style, so the tree paints normally.
        QProxyStyle::drawPrimitive(pElement, pOption, pPainter, pWidget);
    }
    // Mutable because drawPrimitive is const. PaintsExpandMark clears it before each repaint.
    mutable QList<QPair<int, bool>> fMarks;
};
TEST_F(ShellTreeTest, AutoRootsAreQuickAccessComputerAndNetworkWithComputerSelected)
{
    TQuorShellTree tree;
    // Without a root folder, five top-level items appear: quick access, computer and network, with
    // dummy separator rows at indexes 1 and 3.
    tree.FillRoots();
    QStringList texts;
    QList<bool> separators;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
    {
        auto* node = static_cast<TQuorShellTreeNode*>(tree.topLevelItem(i));
        separators.append(node->HasFlag(sitDummy));
        texts.append(node->Text());
    }
    EXPECT_EQ(separators, (QList<bool>{false, true, false, true, false}));
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[0], "Schnellzugriff");
    EXPECT_EQ(texts[2], "Computer");
    EXPECT_EQ(texts[4], "Netzwerk");
    auto* computer = static_cast<TQuorShellTreeNode*>(tree.topLevelItem(2));
    auto* network = static_cast<TQuorShellTreeNode*>(tree.topLevelItem(4));
    // By default the computer is selected and expanded, the network stays closed, separators
    // cannot be selected, and SpecialFolder reports SF_DRIVES.
    EXPECT_EQ(tree.Selected(), computer);
    EXPECT_TRUE(computer->isExpanded());
    EXPECT_FALSE(network->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(1)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(tree.SpecialFolder(), SF_DRIVES);
}

// Whether the view painted the expand mark of the row the node stands in.
TEST_F(ShellTreeTest, TheNetworkIsReadOnAWorkerWhenOpenedAndWhenRefreshed)
{
    // The fake browser knows one server, so opening the network should list exactly nas.local.
    const auto browser = TFakeBrowser::WithServers({"nas.local"});
    SetNetworkBrowser(browser);
    TQuorShellTree tree;
    tree.FillRoots();
    auto* network = static_cast<TQuorShellTreeNode*>(tree.topLevelItem(4));
    ASSERT_EQ(network->Text(), "Netzwerk");
    const auto count = [network](const QString& pName) {
        int found = 0;
        for (int i = 0; i < network->childCount(); ++i)
            found += network->Child(i)->Text() == pName ? 1 : 0;
        return found;
    };
    // Opening the network starts a read on a worker, so the test pumps events until the server
    // node appears.
    network->setExpanded(true);
    EXPECT_TRUE(RunEventsUntil([&] { return count("nas.local") == 1; }));
    // A second server is added to the fake before the refresh. The merge must add srv2 without
    // duplicating nas.local.
    browser->tree["local"].append({"//srv2", rdtServer});
    tree.RefreshNode(network, true, false);
    EXPECT_TRUE(RunEventsUntil([&] { return count("srv2") == 1; }));
    EXPECT_EQ(count("nas.local"), 1);
    // The browser was never queried on the window thread, so both reads ran on workers.
    EXPECT_EQ(browser->askedOnWindowThread, 0);
    // The walks end while the tree they report to is there, and before the stand-in goes: they
    // would make the real browsers otherwise.
    TWorkerThreadPool::Instance()->TerminateWorkItems();
    EXPECT_TRUE(
        RunEventsUntil([] { return TWorkerThreadPool::Instance()->WorkItemsCount() == 0; }));
    SetNetworkBrowser(nullptr);
}

// grab() paints the tree off screen, which fills fMarks. A match needs both the node's row top and
// the children flag, so this is false when the row drew no mark.
bool PaintsExpandMark(TQuorShellTree& pTree, TBranchSpyStyle& pSpy, QTreeWidgetItem* pNode)
{
    pSpy.fMarks.clear();
    pTree.grab();
    const int top = pTree.visualItemRect(pNode).top();
    for (const auto& [y, children] : pSpy.fMarks)
        if (y == top && children)
            return true;
    return false;
}

TEST_F(ShellTreeTest, AFirstRootOpenAndAwaitingItsFoldersShowsItsExpandMark)
{
    // An empty mount table keeps machine mounts out of the computer, and one bookmark gives quick
    // access a folder to hold.
    UseMountTable("");
    WriteFile(Config() + "/gtk-3.0/bookmarks", "file://" + QFile::encodeName(Work()) + "/Export\n");
    TBranchSpyStyle spy; // outlives the tree, which does not own it
    TQuorShellTree tree;
    tree.setStyle(&spy);
    tree.resize(260, 300);
    tree.FillRoots();
    tree.show();
    QApplication::processEvents();
    auto* quickAccess = static_cast<TQuorShellTreeNode*>(tree.topLevelItem(0));
    ASSERT_EQ(quickAccess->Text(), "Schnellzugriff");
    ASSERT_TRUE(quickAccess->isExpanded());
    EXPECT_TRUE(PaintsExpandMark(tree, spy, quickAccess));
    quickAccess->setExpanded(false);
    // A collapsed root that has folders still paints its mark.
    EXPECT_TRUE(PaintsExpandMark(tree, spy, quickAccess));

    // Open while its folders are still being read (a slow folder reads them in the background):
    // the view judges an open row by the rows below it, of which there are none yet.
    quickAccess->setExpanded(true);
    quickAccess->DeleteChildren();
    quickAccess->SetHasChildren(true);
    ASSERT_TRUE(quickAccess->isExpanded());
    // SetHasChildren makes the model report children even though no child rows exist, and the mark
    // must follow that.
    ASSERT_TRUE(tree.model()->hasChildren(tree.indexFromItem(quickAccess)));
    EXPECT_TRUE(PaintsExpandMark(tree, spy, quickAccess));
}

TEST_F(ShellTreeTest, SelectingAPathOpensTheFoldersOnItsWay)
{
    auto tree = RootedTree();
    TQuorShellTreeNode* root = tree->RootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildTexts(root), (QStringList{"Archiv", "Export", "Import"}));
    // The deeper folders are read only when their folder opens.
    EXPECT_EQ(ChildNamed(root, "Archiv")->childCount(), 0);
    // Whether a folder has subfolders is known before it is read: Archiv has some, Export has
    // none.
    EXPECT_TRUE(ChildNamed(root, "Archiv")->HasChildren());
    EXPECT_FALSE(ChildNamed(root, "Export")->HasChildren());

    QStringList changed;
    QObject::connect(tree.get(), &TQuorShellTree::SelectedFolderChanged,
                     [&](const QString& pPath) { changed.append(pPath); });
    tree->SetSelectedFolder(Work() + "/Archiv/2026/Januar");
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "Januar");
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Archiv/2026/Januar");
    // Selecting a deep path emits a single change for the final folder, not one for each folder
    // opened on the way.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(ChildNamed(root, "Archiv")->isExpanded());
}

TEST_F(ShellTreeTest, RootingAtAFileOrAMissingFolderIsRefused)
{
    WriteFile(Work() + "/brief.txt", "x");
    TQuorShellTree tree;
    for (const QString& path : {Work() + "/brief.txt", Work() + "/fehlt"})
    {
        try
        {
            // Both a file and a missing path must throw ENodewalkError whose message ends with
            // that path. ADD_FAILURE is reached only if nothing was thrown.
            tree.SetRootedAtFileSystemFolder(path);
            ADD_FAILURE() << "accepted " << path.toStdString();
        }
        catch (const ENodewalkError& error)
        {
            EXPECT_EQ(error.Message(), "TQuorShellTree cannot be rooted at a file or non "
                                       "existing folder. Path: " +
                                           path);
        }
    }
}

TEST_F(ShellTreeTest, AnEmptySelectedFolderSelectsTheComputerOnADesktopTree)
{
    TQuorShellTree tree;
    tree.SetRootedAt(SF_DESKTOP);
    tree.FillRoots();
    tree.SetSelectedFolder(Work() + "/Export");
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected()->Text(), "Export");
    // On a tree rooted at the desktop, an empty path selects the computer.
    tree.SetSelectedFolder(QString());
    EXPECT_EQ(tree.SpecialFolder(), SF_DRIVES);
}

TEST_F(ShellTreeTest, FoldersCreatedDeletedAndRenamedOutsideShowInTheTree)
{
    auto tree = RootedTree();
    TQuorShellTreeNode* root = tree->RootNode();
    TQuorShellTreeNode* archive = ChildNamed(root, "Archiv");
    // Archiv is read so that its children exist when 2026 is renamed below.
    archive->Expand(false);
    TQuorShellTreeNode* year = ChildNamed(archive, "2026");
    ASSERT_NE(year, nullptr);

    ASSERT_TRUE(QDir(Work()).mkdir("Belege"));
    EXPECT_TRUE(WaitFor([&] { return ChildTexts(root).contains("Belege"); }));
    // The new folder takes its sorted place.
    EXPECT_EQ(ChildTexts(root), (QStringList{"Archiv", "Belege", "Export", "Import"}));

    tree->SetSelectedFolder(Work() + "/Import");
    // The folder removed here is the selected one.
    ASSERT_TRUE(QDir(Work()).rmdir("Import"));
    EXPECT_TRUE(WaitFor([&] { return !ChildTexts(root).contains("Import"); }));
    // The folder above takes over the selection of a folder that went.
    EXPECT_EQ(tree->Selected(), root);

    // A rename on disk keeps the same node and updates its caption and path.
    ASSERT_TRUE(QDir(Work() + "/Archiv").rename("2026", "Laufend"));
    EXPECT_TRUE(WaitFor([&] { return ChildTexts(archive).contains("Laufend"); }));
    EXPECT_EQ(ChildTexts(archive), (QStringList{"2025", "Laufend"}));
    // The node stays; it now stands for the new folder.
    EXPECT_EQ(ChildNamed(archive, "Laufend"), year);
    EXPECT_EQ(year->FullPath(), Work() + "/Archiv/Laufend");
}

TEST_F(ShellTreeTest, AFolderCreatedInACollapsedFolderOnlyMakesItFillable)
{
    auto tree = RootedTree();
    TQuorShellTreeNode* root = tree->RootNode();
    TQuorShellTreeNode* exportNode = ChildNamed(root, "Export");
    ASSERT_FALSE(exportNode->HasChildren());
    ASSERT_TRUE(QDir(Work() + "/Export").mkdir("2026"));
    // A new subfolder in the collapsed Export only turns on HasChildren; the folder is read when
    // it is expanded.
    EXPECT_TRUE(WaitFor([&] { return exportNode->HasChildren(); }));
    EXPECT_FALSE(exportNode->isExpanded());
    exportNode->Expand(false);
    EXPECT_EQ(ChildTexts(exportNode), QStringList{"2026"});
}

TEST_F(ShellTreeTest, ANodeWithMoreThan500ChildrenIsRebuiltKeepingTheSelection)
{
    // Three-digit zero padding gives names from "Ordner 000" to "Ordner 500", for example i = 7
    // gives "Ordner 007", so the sort order is numeric. 501 is one more than the 500 in the test's
    // name.
    for (int i = 0; i < 501; ++i)
        ASSERT_TRUE(
            QDir(Work()).mkpath(QStringLiteral("Viele/Ordner %1").arg(i, 3, 10, QChar(u'0'))));
    auto tree = RootedTree();
    TQuorShellTreeNode* many = ChildNamed(tree->RootNode(), "Viele");
    many->Expand(false);
    ASSERT_EQ(many->childCount(), 501);
    tree->SetSelectedFolder(Work() + "/Viele/Ordner 250");
    TQuorShellTreeNode* before = tree->Selected();
    ASSERT_NE(before, nullptr);
    TQuorShellTreeNode* firstBefore = many->Child(0);
    const int historyBefore = tree->History()->Count();
    QStringList changed;
    QObject::connect(tree.get(), &TQuorShellTree::SelectedFolderChanged,
                     [&](const QString& pPath) { changed.append(pPath); });

    // The first child is a new node afterwards, so the node was rebuilt. The selection comes back
    // at the same path without a change signal or a new history entry.
    tree->RefreshNode(many, false, true);

    EXPECT_EQ(many->childCount(), 501);
    EXPECT_NE(many->Child(0), firstBefore) << "merged instead of rebuilt";
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Viele/Ordner 250");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tree->History()->Count(), historyBefore);
}

TEST_F(ShellTreeTest, ARefreshMergesKeepingNodesAndCustomCaptions)
{
    auto tree = std::make_unique<TQuorShellTree>();
    // The handler drops Import by clearing pCanAdd and gives Export the caption Ausgang.
    tree->OnAddFolder = [](TQuorShellTreeNode* pNode, const QString& pPath, bool& pCanAdd) {
        if (pPath.endsWith("/Import"))
            pCanAdd = false;
        if (pPath.endsWith("/Export"))
            pNode->SetText("Ausgang");
    };
    tree->SetRootedAtFileSystemFolder(Work());
    tree->FillRoots();
    TQuorShellTreeNode* root = tree->RootNode();
    EXPECT_EQ(ChildTexts(root), (QStringList{"Archiv", "Ausgang"}));
    TQuorShellTreeNode* archive = ChildNamed(root, "Archiv");
    // FullRefresh keeps the filtered list and the custom caption, and Archiv is the same node
    // object as before.
    tree->FullRefresh();
    EXPECT_EQ(ChildTexts(root), (QStringList{"Archiv", "Ausgang"}));
    EXPECT_EQ(ChildNamed(root, "Archiv"), archive);
}

TEST_F(ShellTreeTest, GoingBackSelectsTheFolderThatWasOpened)
{
    auto tree = RootedTree();
    tree->SetSelectedFolder(Work() + "/Export");
    tree->SetSelectedFolder(Work() + "/Archiv/2025");
    tree->SetSelectedFolder(Work() + "/Import");
    ASSERT_TRUE(tree->IsMovePossible(-1));
    // Each selection added a history entry, so two steps back go from Import to Archiv/2025 and
    // then to Export.
    tree->MoveInHistory(-1);
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Archiv/2025");
    tree->MoveInHistory(-1);
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Export");
    // Moving does not add entries, so the way forward stays.
    ASSERT_TRUE(tree->IsMovePossible(2));
    // Alt+Right steps forward one entry and Alt+Left steps back one.
    KeyClick(tree.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Archiv/2025");
    KeyClick(tree.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Export");
}

TEST_F(ShellTreeTest, GoUpSelectsTheParentUnlessRefused)
{
    auto tree = RootedTree();
    tree->SetSelectedFolder(Work() + "/Archiv/2025");
    EXPECT_TRUE(tree->GoUp());
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Archiv");
    // The handler refuses only the GOUP command, so GoUp returns false and the selection stays.
    tree->Nodewalk()->OnBeforeShellCommand = [](TNodewalk*, const QString& pCommand, TQuorPathList*,
                                                bool& pAllow) { pAllow = pCommand != "GOUP"; };
    EXPECT_FALSE(tree->GoUp());
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Archiv");
    tree->SetSelected(tree->RootNode());
    tree->Nodewalk()->OnBeforeShellCommand = nullptr;
    // At the root there is no parent to go to, so GoUp fails even with no handler.
    EXPECT_FALSE(tree->GoUp());
}

TEST_F(ShellTreeTest, KeyboardMovesWaitForTheChangeDelay)
{
    auto tree = RootedTree();
    tree->SetChangeDelay(30);
    tree->SetSelected(ChildNamed(tree->RootNode(), "Archiv"));
    QStringList changed;
    QObject::connect(tree.get(), &TQuorShellTree::SelectedFolderChanged,
                     [&](const QString& pPath) { changed.append(pPath); });
    // From Archiv, which is collapsed, two Down keys pass Export and reach Import. Only one change
    // is emitted once the delay of 30 has passed, and it is for the final row.
    KeyClick(tree.get(), Qt::Key_Down);
    KeyClick(tree.get(), Qt::Key_Down);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(WaitFor([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.first(), Work() + "/Import");
}
TEST_F(ShellTreeTest, AHiddenFolderShowsWithShowHiddenOrWhenAddedOnPurpose)
{
    ASSERT_TRUE(QDir(Work()).mkpath(".versteckt/innen"));
    auto tree = RootedTree();
    TQuorShellTreeNode* root = tree->RootNode();
    // A dot folder is hidden by default.
    EXPECT_FALSE(ChildTexts(root).contains(".versteckt"));

    // AddHiddenItem adds the node on purpose and marks it sticky. That keeps it through the
    // refresh and lets a path below it be selected.
    TQuorShellTreeNode* hidden = tree->AddHiddenItem(Work() + "/.versteckt");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->HasFlag(sitSticky));
    tree->FullRefresh();
    EXPECT_EQ(Node(*tree, ".versteckt"), hidden) << "a refresh dropped the sticky node";
    // Selecting a folder below it keeps going through it.
    tree->SetSelectedFolder(Work() + "/.versteckt/innen");
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/.versteckt/innen");

    auto other = RootedTree();
    // Turning ShowHidden on lists the dot folder, and turning it off removes it again.
    other->SetShowHidden(true);
    EXPECT_TRUE(ChildTexts(other->RootNode()).contains(".versteckt"));
    other->SetShowHidden(false);
    EXPECT_FALSE(ChildTexts(other->RootNode()).contains(".versteckt"));
}

TEST_F(ShellTreeTest, ExpandOnSelectedOpensTheSelectionAndClosesItsSiblings)
{
    ASSERT_TRUE(QDir(Work()).mkpath("Export/2026"));
    auto tree = RootedTree();
    // With expand-on-selected on, selecting Export expands it and collapses its sibling Archiv.
    tree->SetExpandOnSelected(true);
    TQuorShellTreeNode* archive = Node(*tree, "Archiv");
    tree->SetSelected(archive);
    EXPECT_TRUE(archive->isExpanded());
    TQuorShellTreeNode* exportNode = Node(*tree, "Export");
    tree->SetSelected(exportNode);
    EXPECT_TRUE(exportNode->isExpanded());
    EXPECT_FALSE(archive->isExpanded());
}
TEST_F(ShellTreeTest, TheTreeAndAComboOnOneLinkFollowEachOther)
{
    TQuorShellLink link;
    auto tree = RootedTree();
    tree->SetShellLink(&link);
    TQuorShellCombo combo;
    combo.SetShellLink(&link);
    combo.FullRefresh();

    // A selection made in either control on the shared link shows in the other.
    tree->SetSelectedFolder(Work() + "/Archiv/2026");
    EXPECT_EQ(combo.SelectedFolder(), Work() + "/Archiv/2026");
    combo.SetSelectedFolder(Work() + "/Export");
    EXPECT_EQ(tree->SelectedFolder(), Work() + "/Export");
    // A folder outside the tree's root has no node to select.
    combo.SetSelectedFolder(Home() + "/Dokumente");
    EXPECT_EQ(tree->Selected(), nullptr);
    tree->SetShellLink(nullptr);
    combo.SetShellLink(nullptr);
}
} // namespace
