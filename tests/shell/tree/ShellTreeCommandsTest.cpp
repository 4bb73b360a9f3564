/*
 * Tests the commands a shell tree rooted at a temporary work folder carries out: renaming by label
 * edit, deleting, pasting, creating folders, dropping, toggling check boxes and starting drags.
 * The ShellTreeCommandsTest fixture installs a scripted dialog service and a shell file-operation
 * service, writes brief.txt into the work folder and only then builds the tree. It records every
 * OnOperation callback in fReports, so each test can check both the disk and the reported
 * operation flags, files and destination. ShellTreeCheckBoxTest adds deeper folders and puts a
 * selection list on a shell link that the check-box trees are attached to.
 */
#include "tests/shell/tree/ShellTreeFixture.h"

#include "core/utils/TDialog.h"
#include "core/utils/TQuorFileOperation.h"
#include "core/utils/TScriptedDialogService.h"
#include "shell/dialogs/TShellFileOperationService.h"
#include "shellui/TShellControlHelper.h"
#include "system/enum/TQuorSelectionList.h"

#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

namespace
{
// One recorded OnOperation call: the combined operation flags, the paths acted on and the
// destination path. Tests compare these against paths built from Work().
struct TReport
{
    TQuorShellOperations fOperation;
    QStringList fFiles;
    QString fDestination;
};

class ShellTreeCommandsTest : public ShellTreeTest
{
protected:
    void SetUp() override
    {
        ShellTreeTest::SetUp();
        // Both services are set before RootedTree builds the tree, so dialogs come from the
        // scripted service and file operations really run on disk.
        TDialog::SetService(fDialogs);
        TQuorFileOperation::SetService(std::make_shared<TShellFileOperationService>());
        // This file is what the paste and drop tests copy or move.
        WriteFile(Work() + "/brief.txt", "Hallo");
        fTree = RootedTree();
        // Reports are appended in call order, so fReports[0] is the first operation, and a test
        // that expects no change checks that the list stays empty.
        fTree->OnOperation = [this](QObject*, TQuorShellOperations pOperation,
                                    const QStringList& pFiles, const QString& pDestination) {
            fReports.append({pOperation, pFiles, pDestination});
        };
        // The tree gets a real size, is shown and has its events processed so that visualItemRect,
        // the viewport and the label editor have geometry for the key, mouse and drop events sent
        // later.
        fTree->resize(300, 400);
        fTree->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The tree is released first, before the clipboard is cleared and the services it was
        // built with are removed.
        fTree.reset();
        QApplication::clipboard()->clear();
        TQuorFileOperation::SetService(nullptr);
        TDialog::SetService(nullptr);
        ShellTreeTest::TearDown();
    }

    // Selects by a path relative to the work folder and returns whatever node the tree then
    // reports as selected.
    TQuorShellTreeNode* Select(const QString& pRelative)
    {
        fTree->SetSelectedFolder(Work() + "/" + pRelative);
        return fTree->Selected();
    }
    // The in-place label editor is a QLineEdit child of the viewport, so this yields null when no
    // edit is open.
    QLineEdit* Editor() const { return fTree->viewport()->findChild<QLineEdit*>(); }
    // Drags the files over a node (or a point) and drops them there.
    bool Drop(const QStringList& pFiles, const QPoint& pWhere, Qt::DropAction pAction)
    {
        // The mime data is owned here and outlives all three events, which only hold a pointer to
        // it.
        std::unique_ptr<QMimeData> data(TShellControlHelper::GetDataObjectForMultiFiles(pFiles));
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Enter, move and drop are sent in the order a real drag produces. The chosen action is
        // set on the move and drop events so the tree acts on it, not on a default out of the
        // offered set.
        QDragEnterEvent enter(pWhere, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(fTree->viewport(), &enter);
        QDragMoveEvent move(pWhere, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        move.setDropAction(pAction);
        QApplication::sendEvent(fTree->viewport(), &move);
        QDropEvent drop(QPointF(pWhere), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(pAction);
        QApplication::sendEvent(fTree->viewport(), &drop);
        // True only if the tree accepted the final drop event; a refused drop leaves it
        // unaccepted.
        return drop.isAccepted();
    }
    QPoint CenterOf(TQuorShellTreeNode* pNode) const
    {
        // The centre of the node's row in viewport coordinates, the same coordinates the drag
        // events use.
        return fTree->visualItemRect(pNode).center();
    }

    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
    std::unique_ptr<TQuorShellTree> fTree;
    QList<TReport> fReports;
};

TEST_F(ShellTreeCommandsTest, F2RenamesTheFolderAndReportsIt)
{
    Select("Export");
    // F2 opens the label editor on the selected node, and Return commits the typed name.
    KeyClick(fTree.get(), Qt::Key_F2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Ausgang");
    KeyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_TRUE(QDir(Work() + "/Ausgang").exists());
    EXPECT_FALSE(QDir(Work() + "/Export").exists());
    // The same node stays selected with its caption and full path updated. The rename is reported
    // once as sopRename, with the old path in the files and the new path as the destination.
    TQuorShellTreeNode* node = fTree->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Text(), "Ausgang");
    EXPECT_EQ(node->FullPath(), Work() + "/Ausgang");
    ASSERT_EQ(fReports.size(), 1);
    EXPECT_EQ(fReports[0].fOperation, sopRename);
    EXPECT_EQ(fReports[0].fFiles, QStringList{Work() + "/Export"});
    EXPECT_EQ(fReports[0].fDestination, Work() + "/Ausgang");
}

TEST_F(ShellTreeCommandsTest, EscapeCancelsTheLabelEditor)
{
    TQuorShellTreeNode* canceled = nullptr;
    fTree->OnEditCanceled = [&](QObject*, TQuorShellTreeNode* pNode) { canceled = pNode; };
    TQuorShellTreeNode* node = Select("Export");
    // Starting the edit directly opens the same editor that F2 does.
    ASSERT_TRUE(fTree->StartLabelEdit(node));
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("Anders");
    // Escape throws away the typed text: the caption and folder keep their old name,
    // OnEditCanceled gets the node, and no operation is reported.
    KeyClick(Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(canceled, node);
    EXPECT_EQ(node->Text(), "Export");
    EXPECT_TRUE(QDir(Work() + "/Export").exists());
    EXPECT_TRUE(fReports.isEmpty());
}

TEST_F(ShellTreeCommandsTest, DeleteMovesTheFolderToTheTrashButNeverARoot)
{
    // The root node stands for the work folder itself, so Delete on it must leave the folder in
    // place and report nothing.
    fTree->SetSelected(fTree->RootNode());
    KeyClick(fTree.get(), Qt::Key_Delete);
    EXPECT_TRUE(QDir(Work()).exists());
    EXPECT_TRUE(fReports.isEmpty());

    Select("Import");
    KeyClick(fTree.get(), Qt::Key_Delete);
    EXPECT_FALSE(QDir(Work() + "/Import").exists());
    ASSERT_EQ(fReports.size(), 1);
    // A delete is reported with the delete and remove flags combined.
    EXPECT_EQ(fReports[0].fOperation, sopDelete | sopRemove);
    EXPECT_EQ(fReports[0].fFiles, QStringList{Work() + "/Import"});
    // The node goes only after the file-system watch reports the removal, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return !ChildTexts(fTree->RootNode()).contains("Import"); }));
}

TEST_F(ShellTreeCommandsTest, PasteCopiesOrMovesAndAReadOnlyTreeRefuses)
{
    // Puts one file on the clipboard. For a cut it also adds the GNOME copied-files format with a
    // "cut" line, which is what the last paste in this test relies on to move rather than copy.
    auto clip = [](const QString& pFile, bool pCut) {
        QMimeData* data = TShellControlHelper::GetDataObjectForMultiFiles({pFile});
        if (pCut)
            data->setData("x-special/gnome-copied-files",
                          "cut\nfile://" + QFile::encodeName(pFile));
        QApplication::clipboard()->setMimeData(data);
    };
    Select("Export");
    clip(Work() + "/brief.txt", false);
    // While read-only, Ctrl+V copies nothing and reports nothing, even with a file on the
    // clipboard.
    fTree->SetReadOnly(true);
    KeyClick(fTree.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(Work() + "/Export/brief.txt"));
    EXPECT_TRUE(fReports.isEmpty());

    fTree->SetReadOnly(false);
    KeyClick(fTree.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(Work() + "/Export/brief.txt"));
    ASSERT_EQ(fReports.size(), 1);
    // A pasted copy is reported as copy, paste and add together, with the selected folder as
    // destination.
    EXPECT_EQ(fReports[0].fOperation, sopCopy | sopPaste | sopAdd);
    EXPECT_EQ(fReports[0].fDestination, Work() + "/Export");

    Select("Import");
    clip(Work() + "/brief.txt", true);
    KeyClick(fTree.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(Work() + "/Import/brief.txt"));
    // After a cut, the paste moves the file, so the source is gone.
    EXPECT_FALSE(QFile::exists(Work() + "/brief.txt"));
    ASSERT_EQ(fReports.size(), 2);
    EXPECT_EQ(fReports[1].fOperation, sopMove | sopPaste | sopAdd);
}

TEST_F(ShellTreeCommandsTest, CreateDirSelectsTheNewFolderOrTheExistingOne)
{
    // With the last argument true, the new folder is selected and its label editor opens; Escape
    // closes it before the next step.
    fTree->CreateDir(Work(), "Belege", true);
    EXPECT_TRUE(QDir(Work() + "/Belege").exists());
    ASSERT_NE(fTree->Selected(), nullptr);
    EXPECT_EQ(fTree->SelectedFolder(), Work() + "/Belege");
    EXPECT_NE(Editor(), nullptr) << "the label editor did not open";
    KeyClick(Editor(), Qt::Key_Escape);

    // Creating a folder that already exists selects it and adds no second node, so the sorted
    // children still hold one Export.
    fTree->CreateDir(Work(), "Export", false);
    EXPECT_EQ(fTree->SelectedFolder(), Work() + "/Export");
    EXPECT_EQ(ChildTexts(fTree->RootNode()), (QStringList{"Archiv", "Belege", "Export", "Import"}));
}

TEST_F(ShellTreeCommandsTest, DroppingFilesCopiesThemIntoTheFolderUnderTheCursor)
{
    TQuorShellTreeNode* import = ChildNamed(fTree->RootNode(), "Import");
    // A copy-action drop on Import's row copies the file into Import, keeps the source and reports
    // copy with drop.
    ASSERT_TRUE(Drop({Work() + "/brief.txt"}, CenterOf(import), Qt::CopyAction));
    EXPECT_TRUE(QFile::exists(Work() + "/Import/brief.txt"));
    EXPECT_TRUE(QFile::exists(Work() + "/brief.txt"));
    ASSERT_EQ(fReports.size(), 1);
    EXPECT_EQ(fReports[0].fOperation, sopCopy | sopDrop);
    EXPECT_EQ(fReports[0].fDestination, Work() + "/Import");
}

TEST_F(ShellTreeCommandsTest, RefusedDropsChangeNothing)
{
    TQuorShellTreeNode* exportNode = ChildNamed(fTree->RootNode(), "Export");
    // The handler vetoes every drop by clearing pExecute, so the move on Export is refused.
    fTree->OnBeforeShellDrop = [](QObject*, TQuorShellTreeNode*, const QStringList&, bool& pExecute,
                                  Qt::KeyboardModifiers) { pExecute = false; };
    EXPECT_FALSE(Drop({Work() + "/brief.txt"}, CenterOf(exportNode), Qt::MoveAction));
    // Without the veto, the next two drops are refused by the tree's own checks.
    fTree->OnBeforeShellDrop = nullptr;
    // Below the last node there is no folder to drop into.
    EXPECT_FALSE(
        Drop({Work() + "/brief.txt"}, QPoint(5, fTree->viewport()->height() - 3), Qt::MoveAction));
    // A folder never goes into itself.
    TQuorShellTreeNode* archive = ChildNamed(fTree->RootNode(), "Archiv");
    // Dropping Archiv onto its own row is refused.
    EXPECT_FALSE(Drop({Work() + "/Archiv"}, CenterOf(archive), Qt::MoveAction));
    // None of the refused drops changed the disk or reported anything.
    EXPECT_TRUE(QFile::exists(Work() + "/brief.txt"));
    EXPECT_FALSE(QFile::exists(Work() + "/Export/brief.txt"));
    EXPECT_TRUE(QDir(Work() + "/Archiv/2025").exists());
    EXPECT_TRUE(fReports.isEmpty());
}

class ShellTreeCheckBoxTest : public ShellTreeTest
{
protected:
    void SetUp() override
    {
        ShellTreeTest::SetUp();
        // Quartal 1 sits below 2025, which stays collapsed, and Februar is a sibling of Januar.
        // These let the test show check state reaching children that are read later, and an
        // unchecked Januar leaving Februar selected.
        ASSERT_TRUE(QDir(Work()).mkpath("Archiv/2025/Quartal 1"));
        ASSERT_TRUE(QDir(Work()).mkpath("Archiv/2026/Februar"));
        // The selection list is owned by the link and shared by every tree attached to it.
        fLink.SetSelectionList(std::make_unique<TQuorSelectionList>());
    }
    TQuorSelectionList& Selection() { return *fLink.GetSelectionList(); }
    // True only for ssChecked. The subfolder flag the call fills in is ignored.
    bool IsSelected(const QString& pPath)
    {
        bool sub = false;
        return Selection().IsPathSelected(pPath, sub) == ssChecked;
    }

    TQuorShellLink fLink;
};

TEST_F(ShellTreeCheckBoxTest, CheckingAFolderChecksItsExpandedDescendants)
{
    auto tree = RootedTree();
    tree->SetShellLink(&fLink);
    tree->SetCheckboxes(true);
    QStringList changes;
    tree->OnCheckStateChanged = [&](QObject*, int, const QString& pPath, TQuorSelectionState) {
        changes.append(pPath);
    };
    // Selecting Januar opens Archiv and 2026 on its way, but 2025 stays collapsed and unread.
    tree->SetSelectedFolder(Work() + "/Archiv/2026/Januar");
    TQuorShellTreeNode* archive = Node(*tree, "Archiv");
    TQuorShellTreeNode* year2025 = Node(*tree, "Archiv/2025");
    TQuorShellTreeNode* year2026 = Node(*tree, "Archiv/2026");
    TQuorShellTreeNode* january = Node(*tree, "Archiv/2026/Januar");
    ASSERT_TRUE(archive && year2025 && year2026 && january);
    ASSERT_FALSE(year2025->isExpanded());
    EXPECT_EQ(archive->CheckState(), ssUnChecked);

    // Checking Archiv checks every node already read below it and records each path in the
    // selection list.
    tree->ToggleCheckBox(archive);

    for (TQuorShellTreeNode* node : {archive, year2025, year2026, january})
        EXPECT_EQ(node->CheckState(), ssChecked) << node->Text().toStdString();
    for (const char* path : {"Archiv", "Archiv/2025", "Archiv/2026", "Archiv/2026/Januar"})
        EXPECT_TRUE(IsSelected(Work() + "/" + path)) << path;
    EXPECT_TRUE(changes.contains(Work() + "/Archiv/2026/Januar"));
    // The collapsed folder's children show the state once they are read.
    EXPECT_EQ(year2025->childCount(), 0);
    // Reading 2025 now creates Quartal 1, which takes the checked state from the selection list.
    year2025->Expand(false);
    ASSERT_EQ(year2025->childCount(), 1);
    EXPECT_EQ(year2025->Child(0)->CheckState(), ssChecked);

    // Unchecking a child leaves the folders above it to the selection list.
    tree->ToggleCheckBox(january);
    // With Januar unchecked, 2026 and Archiv become grayed because Februar is still selected
    // through them.
    EXPECT_EQ(january->CheckState(), ssUnChecked);
    EXPECT_FALSE(IsSelected(Work() + "/Archiv/2026/Januar"));
    EXPECT_TRUE(IsSelected(Work() + "/Archiv/2026/Februar"));
    EXPECT_EQ(year2026->CheckState(), ssGrayed);
    EXPECT_EQ(archive->CheckState(), ssGrayed);
}

TEST_F(ShellTreeCheckBoxTest, AClickOnTheBoxTogglesWithoutSelecting)
{
    auto tree = RootedTree();
    tree->SetShellLink(&fLink);
    tree->SetCheckboxes(true);
    // The tree is shown with a size so that CheckBoxRect and visualItemRect give real positions
    // for the clicks.
    tree->resize(300, 400);
    tree->show();
    QApplication::processEvents();
    TQuorShellTreeNode* exportNode = Node(*tree, "Export");
    TQuorShellTreeNode* before = tree->Selected();
    // The selection must start elsewhere, or a selecting click could not be told apart.
    ASSERT_NE(before, exportNode);
    // Sends a press and then a release at a viewport point, with the global position mapped from
    // it, as a real left click would.
    auto click = [&](const QPoint& pWhere) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pWhere),
                          tree->viewport()->mapToGlobal(QPointF(pWhere)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pWhere),
                            tree->viewport()->mapToGlobal(QPointF(pWhere)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
    };
    // A click inside the check box checks Export and leaves the selection where it was.
    click(tree->CheckBoxRect(exportNode).center());
    EXPECT_EQ(exportNode->CheckState(), ssChecked);
    EXPECT_EQ(tree->Selected(), before);

    const QRect row = tree->visualItemRect(exportNode);
    // A click near the row's right end, outside the box, selects Export and leaves its check state
    // alone.
    click(QPoint(row.right() - 5, row.center().y()));
    EXPECT_EQ(tree->Selected(), exportNode);
    EXPECT_EQ(exportNode->CheckState(), ssChecked);
}

TEST_F(ShellTreeCheckBoxTest, ComputerIsGrayedWhileALocalPathIsSelectedAndDisabledOtherwise)
{
    TQuorShellTree tree;
    tree.SetShellLink(&fLink);
    tree.SetCheckboxes(true);
    // Without a root folder, FillRoots builds the automatic roots, among them the computer.
    tree.FillRoots();
    TQuorShellTreeNode* computer =
        tree.FindNode(TQuorItemIdList::CreateForSpecialFolder(SF_DRIVES), fmLocate);
    ASSERT_NE(computer, nullptr);
    // The computer stays disabled while nothing is selected, and toggling it changes neither it
    // nor the selection list.
    EXPECT_EQ(computer->CheckState(), ssDisabled);
    tree.ToggleCheckBox(computer);
    EXPECT_EQ(computer->CheckState(), ssDisabled);
    EXPECT_TRUE(Selection().IsEmpty());

    Selection().AddPathToSelection(Work() + "/Export");
    // After a local path is added, refreshing the link's check boxes turns the computer grayed.
    fLink.Refresh(rfCheckboxes);
    EXPECT_EQ(computer->CheckState(), ssGrayed);
}

// This subclass only makes the protected startDrag callable from the test.
class TestableTree : public TQuorShellTree
{
public:
    using TQuorShellTree::startDrag;
};

TEST_F(ShellTreeTest, ARootIsNeverDragged)
{
    TestableTree tree;
    tree.SetRootedAtFileSystemFolder(Work());
    tree.FillRoots();
    bool asked = false;
    tree.OnBeforeShellDrag = [&](QObject*, TQuorShellTreeNode*, QMimeData*&) { asked = true; };
    tree.SetSelected(tree.RootNode());
    // With the root selected, starting a drag never reaches OnBeforeShellDrag.
    tree.startDrag(Qt::CopyAction | Qt::MoveAction);
    EXPECT_FALSE(asked);
}
} // namespace
