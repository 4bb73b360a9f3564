/*
 * Exercises the shell list control on real folders below a scratch work folder: sorting, columns
 * and their widths, watching the folder for outside changes, navigation and history, commands the
 * program may refuse, drops, trash, renaming, check boxes, menus, the shell link and the reports
 * of file operations. SetUp installs a scripted dialog service and a file operation service, then
 * creates one list and counts its full and smart refreshes through its signals. Show points the
 * list at a folder and zeroes both counters, so each test counts only the refreshes its own later
 * steps cause. TearDown deletes the list before it removes the services.
 */
#include "shell/list/TQuorShellList.h"

#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "shell/dialogs/TShellFileOperationService.h"
#include "shell/list/TQuorBackgroundContextMenu.h"
#include "shellui/TShellControlHelper.h"
#include "system/enum/TQuorSelectionList.h"
#include "system/shell/TPidlHistory.h"
#include "system/shell/TQuorItemIdList.h"
#include "system/shell/TQuorShellLink.h"
#include "system/shell/TQuorTrash.h"
#include "system/shell/TShellSearch.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/pool/PoolTestSupport.h"
#include "tests/system/shell/ShellTestHome.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Fixture with one list, its refresh counters, and helpers to show folders, read names, change
// files from another process, press keys and build drag data.
class ShellListTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        // The scripted service takes the place of real dialogs, so confirmations are answered by
        // the test through fDialogs instead of by a user.
        TDialog::SetService(fDialogs);
        TQuorFileOperation::SetService(std::make_shared<TShellFileOperationService>());
        // The list is made after both services are in place and sized so that its views have room
        // to lay out rows and columns.
        fList = std::make_unique<TQuorShellList>();
        fList->resize(700, 400);
        // Each start of a full or smart refresh is counted; tests compare these counts after Show
        // has reset them.
        QObject::connect(fList.get(), &TQuorShellList::FullRefreshStarted, [this] { ++fFull; });
        QObject::connect(fList.get(), &TQuorShellList::SmartRefreshStarted, [this] { ++fSmart; });
    }
    void TearDown() override
    {
        // The list goes first, while the services it was created with are still set.
        fList.reset();
        TQuorFileOperation::SetService(nullptr);
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }

    // Shows pFolder (below the work folder) and forgets the refreshes that took.
    void Show(const QString& pFolder = {})
    {
        // An empty pFolder shows the work folder itself; Show("a/b") shows Work() + "/a/b".
        fList->SetPath(pFolder.isEmpty() ? Work() : Work() + "/" + pFolder);
        // Zeroed after SetPath, so refreshes caused by the navigation itself are not counted.
        fFull = fSmart = 0;
    }
    // Column 0 texts in row order, i.e. the names as the list sorts them.
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < fList->Count(); ++row)
            names << fList->Model()->index(row, 0).data().toString();
        return names;
    }
    // The change is made by a separate shell process, as another program would make it, so the
    // list learns of it only through its own folder watching.
    static void RunScript(const QString& pFolder, const QString& pScript)
    {
        QProcess shell;
        shell.setWorkingDirectory(pFolder);
        shell.start("sh", {"-c", pScript});
        // waitForFinished(-1) waits without a time limit; a failed start or a nonzero exit fails
        // the test, though ASSERT leaves only this helper.
        ASSERT_TRUE(shell.waitForFinished(-1));
        ASSERT_EQ(shell.exitCode(), 0);
    }
    // RunEventsUntil keeps the event loop running while it waits, so timers and watcher
    // notifications reach the list.
    static bool WaitUntil(const std::function<bool()>& pDone) { return RunEventsUntil(pDone); }
    // The key goes straight to the current view with sendEvent; no window needs to be shown or
    // focused.
    void Press(int pKey, Qt::KeyboardModifiers pModifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, pKey, pModifiers);
        QApplication::sendEvent(fList->CurrentView(), &event);
    }
    // Builds the mime data for pFiles as a drag from the file manager carries it.
    static QMimeData* Drag(const QStringList& pFiles)
    {
        return TShellControlHelper::GetDataObjectForMultiFiles(pFiles);
    }

    std::shared_ptr<TScriptedDialogService> fDialogs = std::make_shared<TScriptedDialogService>();
    std::unique_ptr<TQuorShellList> fList;
    int fFull = 0;
    int fSmart = 0;
};

TEST_F(ShellListTest, ANewListShowsTheComputerFolderInReportStyle)
{
    // A new list shows the computer folder in report style, with the report view as its current
    // view.
    EXPECT_EQ(fList->ViewStyle(), vsReport);
    EXPECT_EQ(fList->SpecialFolder(), SF_DRIVES);
    EXPECT_EQ(fList->CurrentView(), fList->ReportView());
}

TEST_F(ShellListTest, SortsParentFirstFoldersBeforeFilesAndNamesLogically)
{
    WriteFile(Work() + "/item10.txt", "");
    WriteFile(Work() + "/item9.txt", "");
    WriteFile(Work() + "/Item1.txt", "");
    QDir(Work()).mkpath("zeta");
    fList->SetShowParentFolder(true);
    Show();
    // The parent item " .. " stands first, then the folder, then the files; names compare without
    // case and with numbers by value, so item9 comes before item10.
    EXPECT_EQ(Names(), QStringList({" .. ", "zeta", "Item1.txt", "item9.txt", "item10.txt"}));
    fList->SetReverseSortOrder(true);
    // Reversing the order keeps the parent item and the folder at the top; only the files swap
    // ends.
    EXPECT_EQ(Names(), QStringList({" .. ", "zeta", "item10.txt", "item9.txt", "Item1.txt"}));
}

TEST_F(ShellListTest, SortsSizesByTheirValueNotTheirText)
{
    // Sizes of 2 MiB, 9 KiB and 10 KiB: as text the ten would sort before the nine, by value the
    // order is 9216, 10240, 2097152 bytes.
    const std::pair<const char*, qint64> files[] = {{"a-zwei-mb.bin", 2 * 1024 * 1024},
                                                    {"b-neun-kb.bin", 9 * 1024},
                                                    {"c-zehn-kb.bin", 10 * 1024}};
    for (const auto& [name, size] : files)
    {
        QFile file(Work() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize gives the file its size without writing data.
        ASSERT_TRUE(file.resize(size));
    }
    Show();
    // Only checks that the size column is shown; SetSortColumn below takes the model's column
    // index, which Columns().indexOf gives.
    const int sizeColumn = fList->GetColumnPosition(TShellColumns::Size());
    ASSERT_GE(sizeColumn, 0);
    fList->SetSortColumn(fList->Model()->Columns().indexOf(TShellColumns::Size()));
    EXPECT_EQ(Names(), QStringList({"b-neun-kb.bin", "c-zehn-kb.bin", "a-zwei-mb.bin"}));
}

TEST_F(ShellListTest, TheNameColumnCanNeitherBeHiddenNorMoved)
{
    Show();
    // The test expects -2 for the Name column: it cannot be hidden.
    EXPECT_EQ(fList->HideColumn(TShellColumns::Name()), -2);
    // The header does not let the first section, Name, be dragged elsewhere.
    EXPECT_FALSE(fList->ReportView()->header()->isFirstSectionMovable());
    std::unique_ptr<QMenu> menu = fList->CreateHeaderMenu();
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), "Name");
    // The Name entry in the header menu is checked and disabled; the last entry opens the dialog
    // with more columns.
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    EXPECT_TRUE(menu->actions().first()->isChecked());
    EXPECT_EQ(menu->actions().last()->text(), "Weitere...");

    // Without details only the Name column is left.
    fList->SetDetails(false);
    EXPECT_EQ(fList->GetVisibleColumns(), QList<TShellColumnId>{TShellColumns::Name()});
    fList->SetDetails(true);
    // Switching details back on brings the other columns back, the size column among them.
    EXPECT_TRUE(fList->IsColumnVisible(TShellColumns::Size()));
}

TEST_F(ShellListTest, HidingAndShowingColumnsHoldsForEveryFileFolderAndKeepsTheWidth)
{
    QDir(Work()).mkpath("anderer");
    Show();
    ASSERT_TRUE(fList->IsColumnVisible(TShellColumns::Size()));
    // The width is set while the column is shown, so the test can see that hiding does not lose
    // it.
    fList->SetColumnWidth(TShellColumns::Size(), 133);
    // The test expects -1 for hiding a shown column and -3 for hiding it a second time.
    EXPECT_EQ(fList->HideColumn(TShellColumns::Size()), -1);
    EXPECT_EQ(fList->HideColumn(TShellColumns::Size()), -3);
    EXPECT_FALSE(fList->IsColumnVisible(TShellColumns::Size()));

    Show("anderer");
    // Hidden columns are not kept per folder: the size column stays hidden in the other folder.
    EXPECT_FALSE(fList->IsColumnVisible(TShellColumns::Size()));
    EXPECT_GE(fList->ShowColumn(TShellColumns::Size()), 1);
    // Shown again, the column has the width it had before it was hidden.
    EXPECT_EQ(fList->ColumnWidth(TShellColumns::Size()), 133);
}

TEST_F(ShellListTest, AShownColumnKeepsTheUsersOrderOfTheOthers)
{
    Show();
    QHeaderView* header = fList->ReportView()->header();
    const QList<TShellColumnId> before = fList->GetVisibleColumns();
    ASSERT_GE(before.size(), 4);
    // The user drags the last column to the second place.
    header->moveSection(before.size() - 1, 1);
    const QList<TShellColumnId> dragged = fList->GetVisibleColumns();
    ASSERT_NE(dragged, before);
    EXPECT_GE(fList->ShowColumn(TShellColumns::CreateTime()), 1);
    // Showing a new column puts it somewhere without changing the order of the others: taking it
    // out again gives the dragged order back.
    QList<TShellColumnId> after = fList->GetVisibleColumns();
    after.removeAll(TShellColumns::CreateTime());
    EXPECT_EQ(after, dragged);
    // Name stays the first visible column.
    EXPECT_EQ(fList->GetVisibleColumns().first(), TShellColumns::Name());
}

TEST_F(ShellListTest, WidthsComeBackAfterLeavingReportStyle)
{
    QDir(Work()).mkpath("anderer");
    Show();
    fList->SetColumnWidth(TShellColumns::Name(), 321);
    fList->SetColumnWidth(TShellColumns::WriteTime(), 144);
    // Widths set in report style must survive a change to icon style, another folder and list
    // style.
    fList->SetViewStyle(vsIcon);
    EXPECT_EQ(fList->CurrentView(), fList->IconView());
    Show("anderer");
    fList->SetViewStyle(vsList);
    fList->SetViewStyle(vsReport);
    EXPECT_EQ(fList->CurrentView(), fList->ReportView());
    EXPECT_EQ(fList->ColumnWidth(TShellColumns::Name()), 321);
    EXPECT_EQ(fList->ColumnWidth(TShellColumns::WriteTime()), 144);
}

TEST_F(ShellListTest, AFileCreatedFromOutsideAddsOneRowWithoutRefresh)
{
    WriteFile(Work() + "/da.txt", "x");
    Show();
    int inserted = 0;
    // Adds up the rows of each rowsInserted signal; one signal for rows 3 to 5 adds three.
    QObject::connect(
        fList->Model(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int pFirst, int pLast) { inserted += pLast - pFirst + 1; });
    RunScript(Work(), "echo neu > neu.txt");
    // The new file comes through the folder watching, which takes a moment, hence the wait.
    ASSERT_TRUE(WaitUntil([this] { return fList->RowOfName("neu.txt") >= 0; }));
    // Exactly one row was inserted and no full or smart refresh was started: the outside change
    // was added on its own.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(fFull, 0);
    EXPECT_EQ(fSmart, 0);
    EXPECT_EQ(Names(), QStringList({"da.txt", "neu.txt"}));

    // Removing a file from outside takes its row away in the same way.
    RunScript(Work(), "rm da.txt");
    ASSERT_TRUE(WaitUntil([this] { return fList->RowOfName("da.txt") < 0; }));
    EXPECT_EQ(fList->Count(), 1);
}

TEST_F(ShellListTest, ABurstOfSixHundredFilesIsReadInOneGo)
{
    WriteFile(Work() + "/gewählt.txt", "");
    Show();
    // The selection is set before the burst so the test can see it kept afterwards.
    fList->SetSelectedFiles({"gewählt.txt"});
    // The shell loop makes 600 empty files, f0.txt to f599.txt, in quick succession.
    RunScript(Work(), "i=0; while [ $i -lt 600 ]; do : > f$i.txt; i=$((i+1)); done");
    // 601 rows: the 600 new files and the selected one.
    ASSERT_TRUE(WaitUntil([this] { return fList->Count() == 601; }));
    // Let any late timer run out before counting.
    QDeadlineTimer calm(fList->UpdateInterval() + 300);
    while (!calm.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The burst brings one smart refresh instead of 600 single additions.
    EXPECT_EQ(fSmart, 1);
    // A list this long is read anew, keeping the selection by names.
    EXPECT_EQ(fList->SelectedFiles(), QStringList{"gewählt.txt"});
}

TEST_F(ShellListTest, TheShownFolderDeletedMovesUp)
{
    QDir(Work()).mkpath("a/b");
    Show("a/b");
    QString changedTo;
    QObject::connect(fList.get(), &TQuorShellList::FolderChanged,
                     [&] { changedTo = fList->Path(); });
    // Removes the shown folder and its parent; the list moves up to the nearest folder that still
    // exists, the work folder.
    RunScript(Work(), "rm -r a");
    ASSERT_TRUE(WaitUntil([&] { return fList->Path() == Work(); }));
    // FolderChanged is emitted, and at that moment the list already has the new path.
    EXPECT_EQ(changedTo, Work());
}

TEST_F(ShellListTest, GoUpSelectsTheFolderLeftAndHistoryMovesWithoutNewEntries)
{
    QDir(Work()).mkpath("a/b");
    Show("a/b");
    // Going up from a/b shows a and selects b, the folder that was left.
    ASSERT_TRUE(fList->GoUp());
    EXPECT_EQ(fList->Path(), Work() + "/a");
    EXPECT_EQ(fList->SelectedFiles(), QStringList{"b"});
    // History entries are counted after GoUp; Alt+Left and Alt+Right move through them without
    // adding any.
    const int entries = fList->History().Count();
    Press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(fList->Path(), Work() + "/a/b");
    Press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(fList->Path(), Work() + "/a");
    EXPECT_EQ(fList->History().Count(), entries);

    // A handler that returns false for the GOUP verb turns going up down, and GoUp returns false.
    fList->OnBeforeShellCommand = [](const QString& pVerb, const QStringList&) {
        return pVerb != "GOUP";
    };
    EXPECT_FALSE(fList->GoUp());
    EXPECT_EQ(fList->Path(), Work() + "/a");
}

// Every way the user starts a command on a row asks the program first; a refusal leaves the
// folder, the files and the names as they were.
struct TRefusedCommandCase
{
    // Name of the generated test case.
    const char* fName;
    // The row the command starts on; ".." stands for the parent item.
    const char* fRow;
    // The one verb the program must be asked for, e.g. "default" for opening or "GOUP" for the
    // parent item.
    const char* fAsked;
    // Starts the command on the list in the row's own way: mouse, key or menu.
    void (*fAct)(TQuorShellList& pList, const QModelIndex& pIndex);
};

class ShellListRefusedCommands : public ShellListTest,
                                 public ::testing::WithParamInterface<TRefusedCommandCase>
{
};

TEST_P(ShellListRefusedCommands, AreAskedForAndDoNotRun)
{
    const TRefusedCommandCase& row = GetParam();
    QDir(Work()).mkpath("Ablage");
    WriteFile(Work() + "/konten.csv", "x");
    // The parent item is shown so that the case on ".." has a row to act on.
    fList->SetShowParentFolder(true);
    Show();
    fList->show();
    // Mouse clicks need the rows laid out on screen, so the test waits until the window is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fList.get()));
    QStringList asked;
    // Records each verb asked for and refuses it.
    fList->OnBeforeShellCommand = [&asked](const QString& pVerb, const QStringList&) {
        asked << pVerb;
        return false;
    };
    // The parent item stands first and is looked up by no name.
    const QString name = QString::fromUtf8(row.fRow);
    // The parent item is row 0 when it is shown.
    const int target = name == ".." ? 0 : fList->RowOfName(name);
    ASSERT_GE(target, 0);
    const QModelIndex index = fList->Model()->index(target, 0);
    // Makes the row current and selected, as a click would, so keys and menus act on it.
    fList->CurrentView()->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Focus is given to the view so that key clicks reach it.
    fList->CurrentView()->setFocus();

    row.fAct(*fList, index);

    // Exactly one verb was asked for, the one the row names; no second one was tried after the
    // refusal.
    EXPECT_EQ(asked, QStringList{QString::fromUtf8(row.fAsked)});
    EXPECT_EQ(fList->Path(), Work());
    EXPECT_TRUE(QFileInfo::exists(Work() + "/konten.csv"));
    EXPECT_TRUE(QFileInfo(Work() + "/Ablage").isDir());
    // A refused rename opens no line edit for the name.
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no name editor";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShellListRefusedCommands,
    ::testing::Values(TRefusedCommandCase{"DoubleClickOnAFolder", "Ablage", "default",
                                          [](TQuorShellList& pList, const QModelIndex& pIndex) {
                                              // Press and release, then the second press
                                              // that arrives as the double click, released.
                                              QAbstractItemView* view = pList.CurrentView();
                                              QWidget* area = view->viewport();
                                              const QPoint at = view->visualRect(pIndex).center();
                                              QTest::mouseClick(area, Qt::LeftButton, {}, at);
                                              QTest::mouseDClick(area, Qt::LeftButton, {}, at);
                                              // The release after the double click ends the second
                                              // press, as a real double click does.
                                              QTest::mouseRelease(area, Qt::LeftButton, {}, at);
                                          }},
                      TRefusedCommandCase{"ReturnOnAFolder", "Ablage", "default",
                                          [](TQuorShellList& pList, const QModelIndex&) {
                                              QTest::keyClick(pList.CurrentView(), Qt::Key_Return);
                                          }},
                      TRefusedCommandCase{"KeypadEnterOnAFolder", "Ablage", "default",
                                          [](TQuorShellList& pList, const QModelIndex&) {
                                              QTest::keyClick(pList.CurrentView(), Qt::Key_Enter,
                                                              Qt::KeypadModifier);
                                          }},
                      TRefusedCommandCase{"ReturnOnAFile", "konten.csv", "default",
                                          [](TQuorShellList& pList, const QModelIndex&) {
                                              QTest::keyClick(pList.CurrentView(), Qt::Key_Return);
                                          }},
                      TRefusedCommandCase{"ReturnOnTheParentItem", "..", "GOUP",
                                          [](TQuorShellList& pList, const QModelIndex&) {
                                              QTest::keyClick(pList.CurrentView(), Qt::Key_Return);
                                          }},
                      TRefusedCommandCase{"F2OnAFile", "konten.csv", "rename",
                                          [](TQuorShellList& pList, const QModelIndex&) {
                                              QTest::keyClick(pList.CurrentView(), Qt::Key_F2);
                                          }},
                      TRefusedCommandCase{"DeleteChosenInTheContextMenu", "konten.csv", "delete",
                                          [](TQuorShellList& pList, const QModelIndex&) {
                                              // The menu runs its own loop: the choice is made once
                                              // it shows.
                                              QTimer::singleShot(0, [] {
                                                  // The menu is open when this runs: the active popup
                                                  // is the context menu.
                                                  auto* menu = qobject_cast<QMenu*>(
                                                      QApplication::activePopupWidget());
                                                  ASSERT_NE(menu, nullptr);
                                                  // Makes the action whose data is "delete" the active
                                                  // one, so Return chooses it.
                                                  for (QAction* action : menu->actions())
                                                      if (action->data().toString() == "delete")
                                                          menu->setActiveAction(action);
                                                  QTest::keyClick(menu, Qt::Key_Return);
                                              });
                                              // Shift+F10 opens the context menu for the current
                                              // row; the single-shot timer runs inside the menu's
                                              // own loop and makes the choice there.
                                              QTest::keyClick(pList.CurrentView(), Qt::Key_F10,
                                                              Qt::ShiftModifier);
                                          }}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(ShellListTest, DoubleClickOnAFolderEntersItUnlessTheProgramTakesItOver)
{
    QDir(Work()).mkpath("Ablage");
    Show();
    const int row = fList->RowOfName("Ablage");
    ASSERT_GE(row, 0);
    int handled = -1;
    // A double click handler takes the click over: it gets the row and the list stays in its
    // folder.
    fList->OnDblClick = [&](int pRow) { handled = pRow; };
    // The signal is emitted directly instead of clicking, so no window needs to be shown.
    emit fList->ReportView()->doubleClicked(fList->Model()->index(row, 0));
    EXPECT_EQ(handled, row);
    EXPECT_EQ(fList->Path(), Work());
    // Without a handler the double click enters the folder.
    fList->OnDblClick = nullptr;
    emit fList->ReportView()->doubleClicked(fList->Model()->index(row, 0));
    EXPECT_EQ(fList->Path(), Work() + "/Ablage");
}

TEST_F(ShellListTest, OpeningASelectedFolderEntersItInTheList)
{
    // Both verbs open a selected folder in the list; each round shows the work folder again first.
    for (const char* verb : {"open", "default"})
    {
        SCOPED_TRACE(verb);
        QDir(Work()).mkpath("Ablage");
        Show();
        fList->SetSelectedFiles({"Ablage"});
        EXPECT_TRUE(fList->InvokeCommandOnSelected(verb));
        EXPECT_EQ(fList->Path(), Work() + "/Ablage");
    }
}

TEST_F(ShellListTest, SelectionByNamesDropsUnknownNames)
{
    WriteFile(Work() + "/a.txt", "");
    WriteFile(Work() + "/b.txt", "12345");
    WriteFile(Work() + "/c.txt", "123");
    Show();
    // Names that are not in the folder are dropped without error.
    fList->SetSelectedFiles({"c.txt", "fehlt.txt", "b.txt"});
    // The selection comes back in list order, not in the order it was given.
    EXPECT_EQ(fList->SelectedFiles(), QStringList({"b.txt", "c.txt"}));
    // 5 bytes of b.txt and 3 bytes of c.txt make 8.
    EXPECT_EQ(fList->SelectedFilesSize(), 8);
}

TEST_F(ShellListTest, ANewFolderTakesTheNextFreeNumber)
{
    QDir(Work()).mkpath("Neuer Ordner");
    QDir(Work()).mkpath("Neuer Ordner (1)");
    Show();
    // "Neuer Ordner" and "Neuer Ordner (1)" are taken, so the new folder gets the number 2.
    EXPECT_TRUE(fList->CreateDir(QString(), false));
    EXPECT_TRUE(QFileInfo(Work() + "/Neuer Ordner (2)").isDir());
    EXPECT_GE(fList->RowOfName("Neuer Ordner (2)"), 0);
}

TEST_F(ShellListTest, DropsCopyOrMoveFiles)
{
    WriteFile(Work() + "/quelle/brief.txt", "Brief");
    WriteFile(Work() + "/quelle/liste.csv", "a;b");
    WriteFile(Work() + "/ziel/brief.txt", "alt");
    QDir(Work()).mkpath("ziel/Unterordner");
    Show("ziel");
    TQuorShellListModel* model = fList->Model();
    QList<std::pair<TQuorShellOperations, QString>> reports;
    QObject::connect(
        fList.get(), &TQuorShellList::Operation,
        [&](TQuorShellOperations pOperation, const QStringList&, const QString& pDestination) {
            reports.append({pOperation, pDestination});
        });

    std::unique_ptr<QMimeData> copy(Drag({Work() + "/quelle/brief.txt"}));
    // Row and column -1 with no parent mean a drop on the background: into the shown folder.
    EXPECT_TRUE(model->dropMimeData(copy.get(), Qt::CopyAction, -1, -1, {}));
    EXPECT_TRUE(QFile::exists(Work() + "/quelle/brief.txt"));
    // A taken name is never overwritten.
    EXPECT_TRUE(QFile::exists(Work() + "/ziel/brief (2).txt"));
    // The copy is selected once it shows, under the name it got.
    EXPECT_TRUE(
        WaitUntil([this] { return fList->SelectedFiles() == QStringList{"brief (2).txt"}; }));

    const int folderRow = fList->RowOfName("Unterordner");
    ASSERT_GE(folderRow, 0);
    std::unique_ptr<QMimeData> move(Drag({Work() + "/quelle/liste.csv"}));
    // The parent index is the folder's row, so the move goes into Unterordner instead of the shown
    // folder.
    EXPECT_TRUE(
        model->dropMimeData(move.get(), Qt::MoveAction, -1, -1, model->index(folderRow, 0)));
    // A move takes the file from its source; the copy above left it in place.
    EXPECT_FALSE(QFile::exists(Work() + "/quelle/liste.csv"));
    EXPECT_TRUE(QFile::exists(Work() + "/ziel/Unterordner/liste.csv"));
    // Each drop is reported with the drop flag, its kind and the folder it went to, in the order
    // they were made.
    const QList<std::pair<TQuorShellOperations, QString>> expected{
        {sopDrop | sopCopy, Work() + "/ziel"}, {sopDrop | sopMove, Work() + "/ziel/Unterordner"}};
    EXPECT_EQ(reports, expected);

    // Onto the folder they lie in already: nothing to do.
    std::unique_ptr<QMimeData> own(Drag({Work() + "/ziel/brief.txt"}));
    // Dropping files onto the folder they already lie in is turned down.
    EXPECT_FALSE(model->canDropMimeData(own.get(), Qt::MoveAction, -1, -1, {}));
    fList->SetReadOnly(true);
    // A read-only list accepts no drop at all.
    EXPECT_FALSE(model->canDropMimeData(copy.get(), Qt::CopyAction, -1, -1, {}));
}

TEST_F(ShellListTest, DeleteKeyMovesTheSelectionToTheTrash)
{
    WriteFile(Work() + "/weg.txt", "weg");
    WriteFile(Work() + "/bleibt.txt", "bleibt");
    Show();
    fList->SetSelectedFiles({"weg.txt"});
    // The confirmation that the delete key brings is answered Yes.
    fDialogs->Answer(mrYes);
    Press(Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(Work() + "/weg.txt"));
    // A trashed file lies in the trash's files folder with a .trashinfo record under info.
    EXPECT_TRUE(QFile::exists(TQuorTrash::TrashDir() + "/files/weg.txt"));
    EXPECT_TRUE(QFile::exists(TQuorTrash::TrashDir() + "/info/weg.txt.trashinfo"));
    EXPECT_EQ(Names(), QStringList{"bleibt.txt"});

    // A read-only list deletes nothing.
    fList->SetReadOnly(true);
    fList->SetSelectedFiles({"bleibt.txt"});
    Press(Qt::Key_Delete);
    EXPECT_TRUE(QFile::exists(Work() + "/bleibt.txt"));
}

TEST_F(ShellListTest, RenamingInPlaceRenamesTheFile)
{
    WriteFile(Work() + "/alt.txt", "x");
    WriteFile(Work() + "/besetzt.txt", "y");
    Show();
    const QModelIndex index = fList->Model()->index(fList->RowOfName("alt.txt"), 0);
    // Renaming to a name that is taken fails and leaves the file under its old name.
    EXPECT_FALSE(fList->Model()->setData(index, "besetzt.txt", Qt::EditRole));
    EXPECT_TRUE(QFile::exists(Work() + "/alt.txt"));
    EXPECT_TRUE(fList->Model()->setData(index, "neu.txt", Qt::EditRole));
    EXPECT_TRUE(QFile::exists(Work() + "/neu.txt"));
    // The renamed row moves to its sorted place after besetzt.txt.
    EXPECT_EQ(Names(), QStringList({"besetzt.txt", "neu.txt"}));
}

TEST_F(ShellListTest, CheckBoxesReportTheirState)
{
    WriteFile(Work() + "/a.txt", "");
    Show();
    fList->SetCheckboxes(true);
    QString checkedPath;
    // ssUnused stands for no report yet.
    TQuorSelectionState checkedState = ssUnused;
    QObject::connect(fList.get(), &TQuorShellList::CheckStateChanged,
                     [&](int, const QString& pPath, TQuorSelectionState pState) {
                         checkedPath = pPath;
                         checkedState = pState;
                     });
    const QModelIndex index = fList->Model()->index(0, 0);
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Checking through the model reports the row's full path and the new state.
    EXPECT_TRUE(fList->Model()->setData(index, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(checkedPath, Work() + "/a.txt");
    EXPECT_EQ(checkedState, ssChecked);
    EXPECT_EQ(fList->GetItemSelectionState(0), ssChecked);
    // A grayed box counts as checked: the view's click, which asks to check a box that is not
    // fully checked, unchecks it.
    fList->SetItemSelectionState(0, ssGrayed);
    // A grayed state shows as partially checked in the model.
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    // A view click asks for Checked on a box that is not fully checked; for a grayed box that
    // unchecks it.
    EXPECT_TRUE(fList->Model()->setData(index, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(checkedState, ssUnChecked);
    EXPECT_EQ(fList->GetItemSelectionState(0), ssUnChecked);
    fList->SetItemSelectionState(0, ssChecked);
    EXPECT_EQ(fList->GetItemSelectionState(0), ssChecked);
    fList->SetItemSelectionState(0, ssDisabled);
    // A disabled row loses its user checkable flag.
    EXPECT_FALSE(fList->Model()->flags(index) & Qt::ItemIsUserCheckable);
}

TEST_F(ShellListTest, BackgroundMenuFollowsTheViewAndMakesNewFilesFromTemplates)
{
    WriteFile(Home() + "/Vorlagen/Textdokument.txt", "Vorlage");
    // Points the templates folder to Vorlagen below the home folder.
    WriteFile(Config() + "/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
    // The special folders are cached; resetting the cache lets the new templates folder be read.
    TQuorItemIdList::ResetSpecialFolderCache();
    Show();
    TQuorBackgroundContextMenu* menu = fList->BackgroundMenu();
    menu->UpdateItems();
    // In report style the fourth view item of the background menu is checked.
    EXPECT_TRUE(menu->ViewItems()[3]->isChecked());
    fList->SetShowJumboIcons(true);
    // Jumbo icons in icon style match none of the menu's view items, so none is checked.
    fList->SetViewStyle(vsIcon);
    menu->UpdateItems();
    for (QAction* item : menu->ViewItems())
        EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
    fList->SetViewStyle(vsReport);

    // The one template in Vorlagen makes one entry in the New menu, with its extension.
    ASSERT_EQ(menu->NewFileItems().size(), 1);
    const TQuorNewFileMenuItem& text = *menu->NewFileItems().first();
    EXPECT_EQ(text.getExtension(), ".txt");
    // The first new file takes the template's name, the second, after events were run, the next
    // free number.
    EXPECT_EQ(menu->NewFile(text), Work() + "/Textdokument.txt");
    QApplication::processEvents();
    EXPECT_EQ(menu->NewFile(text), Work() + "/Textdokument (1).txt");
    // The file made last is selected.
    EXPECT_EQ(fList->SelectedFiles(), QStringList{"Textdokument (1).txt"});
    QFile made(Work() + "/Textdokument (1).txt");
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // The new file holds the template's content.
    EXPECT_EQ(made.readAll(), "Vorlage");

    QDir(Work()).mkpath("vergeht");
    Show("vergeht");
    // The shown folder is removed; the menu then hides its New submenu, as nothing can be made
    // there.
    QDir(Work()).rmdir("vergeht");
    fList->BackgroundMenu()->UpdateItems();
    EXPECT_FALSE(fList->BackgroundMenu()->NewMenu()->menuAction()->isVisible());
}
TEST_F(ShellListTest, SortingByTheSameColumnAgainTurnsTheDirectionRound)
{
    WriteFile(Work() + "/a.txt", "");
    WriteFile(Work() + "/b.txt", "");
    Show();
    // The list starts sorted by column 0 ascending, so choosing that column again turns the order
    // round.
    fList->SetSortColumn(0);
    EXPECT_TRUE(fList->ReverseSortOrder());
    EXPECT_EQ(Names(), QStringList({"b.txt", "a.txt"}));
    const int typeColumn = fList->Model()->Columns().indexOf(TShellColumns::ElementType());
    // A different column starts in ascending order again.
    fList->SetSortColumn(typeColumn);
    EXPECT_FALSE(fList->ReverseSortOrder());
    EXPECT_EQ(fList->SortColumn(), typeColumn);
}

TEST_F(ShellListTest, CheckingASelectedRowTakesTheWholeSelectionAlong)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        WriteFile(Work() + "/" + name, "");
    Show();
    fList->SetCheckboxes(true);
    QStringList changed;
    QObject::connect(
        fList.get(), &TQuorShellList::CheckStateChanged,
        [&](int, const QString& pPath, TQuorSelectionState) { changed << pPath.section('/', -1); });
    fList->SetSelectedFiles({"a.txt", "b.txt", "c.txt"});
    TQuorShellListModel* model = fList->Model();
    // b.txt is in the selection: checking it checks all three selected rows, reported in row
    // order.
    EXPECT_TRUE(model->setData(model->index(fList->RowOfName("b.txt"), 0), Qt::Checked,
                               Qt::CheckStateRole));
    EXPECT_EQ(changed, QStringList({"a.txt", "b.txt", "c.txt"}));
    changed.clear();
    // d.txt is not selected: only its own box changes.
    EXPECT_TRUE(model->setData(model->index(fList->RowOfName("d.txt"), 0), Qt::Checked,
                               Qt::CheckStateRole));
    EXPECT_EQ(changed, QStringList{"d.txt"});
    // The parent item never gets a check box.
    fList->SetShowParentFolder(true);
    // With the parent item shown, row 0 has no check box.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
}

TEST_F(ShellListTest, APictureInTheBottomRightCornerAndBack)
{
    Show();
    fList->show();
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture is placed in the bottom right corner of the view's viewport.
    fList->SetBackgroundImageStyle(bisRightBottom);
    fList->SetBackgroundImage(picture);
    QWidget* viewport = fList->ReportView()->viewport();
    const QImage with = viewport->grab().toImage();
    // A point two pixels inside the bottom right corner is red; the top left corner is not.
    EXPECT_EQ(with.pixelColor(with.width() - 2, with.height() - 2), QColor(Qt::red));
    EXPECT_NE(with.pixelColor(1, 1), QColor(Qt::red));
    // An empty image takes the picture away again.
    fList->SetBackgroundImage(QImage());
    const QImage without = viewport->grab().toImage();
    EXPECT_NE(without.pixelColor(without.width() - 2, without.height() - 2), QColor(Qt::red));
}

TEST_F(ShellListTest, AnAddItemHandlerLeavesObjectsOut)
{
    WriteFile(Work() + "/behalten.xml", "");
    WriteFile(Work() + "/weglassen.tmp", "");
    // The handler returns false for .tmp names; those rows are left out.
    fList->Model()->OnAddItem = [](const TQuorShellListItem& pItem) {
        return !pItem.fName.endsWith(".tmp");
    };
    Show();
    EXPECT_EQ(Names(), QStringList{"behalten.xml"});
    // The handler applies to files that arrive later through the folder watching too: neu.xml is
    // added, neu.tmp is not.
    RunScript(Work(), "echo x > neu.tmp; echo y > neu.xml");
    ASSERT_TRUE(WaitUntil([this] { return fList->RowOfName("neu.xml") >= 0; }));
    EXPECT_EQ(fList->RowOfName("neu.tmp"), -1);
}

TEST_F(ShellListTest, SearchHitsOfTheSameNameStayApartThroughASmartRefresh)
{
    WriteFile(Work() + "/Privat/brief.txt", "x");
    WriteFile(Work() + "/Verein/brief.txt", "xx");
    // A search folder for "brief" below the work folder; both hits have the same name in different
    // folders.
    const IItemIdListPtr results =
        TQuorItemIdList::CreateSearchFolder("brief", TQuorItemIdList::Parse(Work()));
    ASSERT_NE(results, nullptr);
    const std::shared_ptr<TShellSearch> search = TShellSearch::Start(*results->WindowsPointer());
    // The search runs on its own; the list is filled only once it has finished.
    ASSERT_TRUE(WaitUntil([&] { return search->IsFinished(); }));
    fList->SetFolderIdList(results);
    const QStringList both{Work() + "/Privat/brief.txt", Work() + "/Verein/brief.txt"};
    // Full paths of all rows, sorted, so the row order does not matter for the comparison.
    const auto paths = [this] {
        QStringList listed;
        for (int row = 0; row < fList->Count(); ++row)
            listed << fList->GetFullPath(row);
        listed.sort();
        return listed;
    };
    ASSERT_EQ(paths(), both);

    // After a smart refresh both hits are still there: same names are kept apart by path.
    fList->SmartRefresh();
    EXPECT_EQ(paths(), both);
    TShellSearch::StopAll();
}

TEST_F(ShellListTest, SpaceTicksOnlyWithoutCtrlOrShift)
{
    WriteFile(Work() + "/a.txt", "");
    Show();
    fList->SetCheckboxes(true);
    fList->show();
    fList->SetSelectedFiles({"a.txt"});
    fList->ReportView()->setFocus();
    // Ctrl+Space leaves the box unchecked.
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(fList->GetItemSelectionState(0), ssUnChecked);
    Press(Qt::Key_Space);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // The release is sent too, as a real key stroke has one; after it the box is checked.
    QApplication::sendEvent(fList->CurrentView(), &release);
    EXPECT_EQ(fList->GetItemSelectionState(0), ssChecked);
}

TEST_F(ShellListTest, TheInfoTipNamesTypeAndSize)
{
    WriteFile(Work() + "/brief.txt", "12345");
    fList->SetShowParentFolder(true);
    Show();
    // The parent item's tip is the shown folder's path with a trailing slash.
    EXPECT_EQ(fList->Model()->index(0, 0).data(Qt::ToolTipRole).toString(), Work() + "/");
    const QString tip = fList->Model()->index(1, 0).data(Qt::ToolTipRole).toString();
    // A file's tip starts with its type and names its size.
    EXPECT_TRUE(tip.startsWith("Typ: ")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Größe: ")) << tip.toStdString();
}

TEST_F(ShellListTest, TheAutoSizeColumnFillsTheRestOfTheWidth)
{
    Show();
    fList->resize(1600, 300);
    fList->show();
    // Column 1 takes whatever width the other columns leave.
    fList->SetAutoSizeColumn(1);
    QTreeView* view = fList->ReportView();
    int total = 0;
    for (int column = 0; column < fList->Model()->columnCount(); ++column)
        total += view->columnWidth(column);
    // All column widths together fill the viewport exactly.
    EXPECT_EQ(total, view->viewport()->width());
    // Never narrower than 80 pixels, however little room is left.
    fList->resize(200, 300);
    // At 200 pixels the auto-size column would go below 80 and keeps 80.
    EXPECT_EQ(view->columnWidth(1), 80);
}

TEST_F(ShellListTest, ListStyleColumnsFitTheWidestName)
{
    WriteFile(Work() + "/kurz.txt", "");
    Show();
    fList->SetViewStyle(vsList);
    fList->AutoAdjustColumnWidths();
    const int widest = fList->IconView()->fontMetrics().horizontalAdvance("kurz.txt");
    // The column width is the widest name's advance, at least 50, plus 20; a 45 pixel name gives
    // 70.
    EXPECT_EQ(fList->DefaultColumnWidth(), qMax(widest, 50) + 20);
    WriteFile(Work() + "/" + QString(120, 'x') + ".txt", "");
    fList->FullRefresh();
    fList->AutoAdjustColumnWidths();
    // With a 124 character name the test expects 750.
    EXPECT_EQ(fList->DefaultColumnWidth(), 750);
}

TEST_F(ShellListTest, CutObjectsArePaleUntilTheyAreGone)
{
    WriteFile(Work() + "/a.txt", "");
    Show();
    fList->SetSelectedFiles({"a.txt"});
    EXPECT_TRUE(fList->InvokeCommandOnSelected("cut"));
    // A cut row gets its own foreground colour, which makes it pale.
    EXPECT_TRUE(fList->Model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    QList<std::pair<TQuorShellOperations, QStringList>> reports;
    QObject::connect(
        fList.get(), &TQuorShellList::Operation,
        [&](TQuorShellOperations pOperation, const QStringList& pFiles, const QString&) {
            reports.append({pOperation, pFiles});
        });
    // With automatic refresh off only the explicit smart refresh below finds that the file has
    // gone.
    fList->SetAutomaticRefresh(false);
    QDir(Work()).mkpath("anderswo");
    ASSERT_TRUE(QFile::rename(Work() + "/a.txt", Work() + "/anderswo/a.txt"));
    fList->SmartRefresh();
    const QList<std::pair<TQuorShellOperations, QStringList>> expected{
        {sopCut | sopRemove, {Work() + "/a.txt"}}};
    EXPECT_EQ(reports, expected);
}

TEST_F(ShellListTest, LinkArrowsFollowFromTheBackground)
{
    WriteFile(Work() + "/ziel.txt", "x");
    ASSERT_TRUE(QFile::link(Work() + "/ziel.txt", Work() + "/verweis.txt"));
    Show();
    TQuorShellListModel* model = fList->Model();
    const int link = fList->RowOfName("verweis.txt");
    const int target = fList->RowOfName("ziel.txt");
    // Asking for the icons starts the background work that finds the link overlay.
    model->index(link, 0).data(Qt::DecorationRole);
    model->index(target, 0).data(Qt::DecorationRole);
    // The link gets overlay 1; the target, an ordinary file, none.
    EXPECT_TRUE(WaitUntil([&] { return model->Item(link)->fOverlayIndex == 1; }));
    EXPECT_EQ(model->Item(target)->fOverlayIndex, -1);

    // By extension only: nothing is asked in the background.
    fList->FullRefresh();
    // After a full refresh and with icons by extension, asking for an icon starts no background
    // request.
    model->SetIconsBasedOnFileExtension(true);
    model->index(fList->RowOfName("verweis.txt"), 0).data(Qt::DecorationRole);
    EXPECT_FALSE(model->Item(fList->RowOfName("verweis.txt"))->fRealIconRequested);
}

// Records what the link tells another browsing control.
class TRecordingControl : public IQuorShellControl
{
public:
    void SetShellLink(TQuorShellLink*) override {}
    TQuorShellLink* GetShellLink() override { return nullptr; }
    void PathChanged(const IItemIdListPtr& pPIDL) override { fPaths << pPIDL->Path(); }
    void FileChanged(const IItemIdListPtr&, const IItemIdListPtr& pFilePIDL) override
    {
        // A file change without a file is recorded as an empty string.
        fFiles << (pFilePIDL ? pFilePIDL->Path() : QString());
    }
    void SelectAll() override {}
    void Refresh(TRefreshLevel pLevel, const IItemIdListPtr&) override
    {
        // Only smart refreshes are counted.
        fSmartRefreshes += pLevel == rfSmart;
    }
    bool GoUp() override { return false; }
    QStringList fPaths;
    QStringList fFiles;
    int fSmartRefreshes = 0;
};

TEST_F(ShellListTest, TheLinkHearsOfFoldersAndSelection)
{
    QDir(Work()).mkpath("Ablage");
    WriteFile(Work() + "/a.txt", "");
    TQuorShellLink link;
    TRecordingControl tree;
    link.RegisterShellControl(&tree);
    fList->SetShellLink(&link);
    Show();
    // Showing a folder tells the link, which tells the tree.
    EXPECT_EQ(tree.fPaths.value(tree.fPaths.size() - 1), Work());

    // With no change delay the selection is passed to the link at once.
    fList->SetChangeDelay(0);
    fList->SetSelectedFiles({"a.txt"});
    EXPECT_EQ(tree.fFiles.value(tree.fFiles.size() - 1), Work() + "/a.txt");

    // The link shows another folder: the list follows without telling it back.
    const int told = tree.fPaths.size();
    // The tree is named as sender: the list follows and does not tell the folder back, so the
    // tree's path count stays.
    link.PathChanged(&tree, TQuorItemIdList::Create(Work() + "/Ablage"));
    EXPECT_EQ(fList->Path(), Work() + "/Ablage");
    EXPECT_EQ(tree.fPaths.size(), told);

    // A link without parent items keeps Backspace from going up.
    link.SetShowParentFolderItem(false);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(fList->Path(), Work() + "/Ablage");
    // The list and the tree are taken off the link before it goes out of scope.
    fList->SetShellLink(nullptr);
    link.UnregisterShellControl(&tree);
}

// One operation report; the defaulted equality compares operation, files and destination.
struct TReport
{
    TQuorShellOperations fOperation;
    QStringList fFiles;
    QString fDestination;
    bool operator==(const TReport&) const = default;
};

// Prints a report in gtest failure messages as {operation, files, destination}.
void PrintTo(const TReport& pReport, std::ostream* pStream)
{
    *pStream << "{" << pReport.fOperation << ", " << pReport.fFiles.join(',').toStdString() << ", "
             << pReport.fDestination.toStdString() << "}";
}

TEST_F(ShellListTest, OperationsAreReportedWithTheirFilesAndDestinationAndTheLinkCatchesUp)
{
    WriteFile(Work() + "/quelle/a.txt", "a");
    QDir(Work()).mkpath("ziel");
    TQuorShellLink link;
    // The link gets a selection list so the test can check that a rename carries it along.
    link.SetSelectionList(std::make_unique<TQuorSelectionList>());
    TRecordingControl tree;
    link.RegisterShellControl(&tree);
    fList->SetShellLink(&link);
    QList<TReport> reports;
    QObject::connect(fList.get(), &TQuorShellList::Operation,
                     [&](TQuorShellOperations pOperation, const QStringList& pFiles,
                         const QString& pDestination) {
                         reports.append({pOperation, pFiles, pDestination});
                     });
    const QString source = Work() + "/quelle/a.txt";
    const QString target = Work() + "/ziel/a.txt";

    Show("quelle");
    fList->SetSelectedFiles({"a.txt"});
    // Ctrl+C copies the selection and is reported as a copy from the source folder.
    Press(Qt::Key_C, Qt::ControlModifier);
    fList->SetPath(Work() + "/ziel");
    // Ctrl+V in the target folder pastes; the file arrives later, hence the wait.
    Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(target); }));
    // value(0) gives an empty report when none came, so a missing report fails the comparison
    // instead of crashing.
    EXPECT_EQ(reports.value(0), (TReport{sopCopy, {source}, Work() + "/quelle"}));
    EXPECT_EQ(reports.value(1), (TReport{sopPaste | sopAdd | sopCopy, {source}, Work() + "/ziel"}));
    // Copy and paste start no smart refresh of the tree.
    EXPECT_EQ(tree.fSmartRefreshes, 0);

    // A rename tells the link's selection, and every change of files lets the others catch up.
    ASSERT_TRUE(WaitUntil([&] { return fList->RowOfName("a.txt") >= 0; }));
    // The target is selected in the link's selection list before the rename.
    link.GetSelectionList()->AddPathToSelection(target);
    const QModelIndex row = fList->Model()->index(fList->RowOfName("a.txt"), 0);
    ASSERT_TRUE(fList->Model()->setData(row, "b.txt", Qt::EditRole));
    EXPECT_EQ(reports.value(2), (TReport{sopRename, {target}, Work() + "/ziel/b.txt"}));
    bool below = false;
    // After the rename the link's selection holds the new path.
    EXPECT_EQ(link.GetSelectionList()->IsPathSelected(Work() + "/ziel/b.txt", below), ssChecked);
    // The rename let the other control catch up with one smart refresh; the delete below adds a
    // second.
    EXPECT_EQ(tree.fSmartRefreshes, 1);

    fList->SetSelectedFiles({"b.txt"});
    fDialogs->Answer(mrYes);
    Press(Qt::Key_Delete);
    EXPECT_EQ(reports.value(3),
              (TReport{sopDelete | sopRemove, {Work() + "/ziel/b.txt"}, QString()}));
    // The deleted file is reported with an empty destination, and the tree gets its second smart
    // refresh.
    EXPECT_EQ(tree.fSmartRefreshes, 2);
    fList->SetShellLink(nullptr);
    link.UnregisterShellControl(&tree);
}

TEST_F(ShellListTest, LinkDropsMakeLinksAndAreReportedAsDrops)
{
    WriteFile(Work() + "/quelle/brief.txt", "Brief");
    QDir(Work()).mkpath("ziel");
    Show("ziel");
    QList<TReport> reports;
    QObject::connect(fList.get(), &TQuorShellList::Operation,
                     [&](TQuorShellOperations pOperation, const QStringList& pFiles,
                         const QString& pDestination) {
                         reports.append({pOperation, pFiles, pDestination});
                     });
    std::unique_ptr<QMimeData> data(Drag({Work() + "/quelle/brief.txt"}));
    // Link drops are accepted on the background of the shown folder.
    ASSERT_TRUE(fList->Model()->canDropMimeData(data.get(), Qt::LinkAction, -1, -1, {}));
    EXPECT_TRUE(fList->Model()->dropMimeData(data.get(), Qt::LinkAction, -1, -1, {}));
    const QStringList made =
        QDir(Work() + "/ziel").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(QFileInfo(Work() + "/ziel/" + made.first()).symLinkTarget(),
              Work() + "/quelle/brief.txt");
    // A link drop is reported as a plain drop, with the source file and the shown folder.
    EXPECT_EQ(reports,
              QList<TReport>({{sopDrop, {Work() + "/quelle/brief.txt"}, Work() + "/ziel"}}));
}

TEST_F(ShellListTest, CustomColumnsKeepTheirPlacesAndTakeTheTextsAnItemHandlerAppends)
{
    WriteFile(Work() + "/a.txt", "a");
    WriteFile(Work() + "/b.txt", "b");
    TShellColumnId pinned;
    TShellColumnId last;
    // Konto is put at position 1; Betrag, given no position, goes last.
    fList->OnCreateColumns = [&] {
        pinned = fList->AddCustomColumn("Konto", 90, 1);
        last = fList->AddCustomColumn("Betrag", 80);
    };
    fList->Model()->OnAddItem = [](const TQuorShellListItem& pItem) {
        // The texts are appended in the order the custom columns were added: Konto first, then
        // Betrag.
        pItem.fSubItems << "Konto " + pItem.fName << "Betrag " + pItem.fName;
        return true;
    };
    QList<std::pair<TShellColumnId, TShellColumnChange>> changes;
    // Records each column the list adds or removes, with the kind of change.
    fList->OnAfterShellColumnChanged = [&](const TShellColumnId& pColumn,
                                           TShellColumnChange pChange) {
        changes.append({pColumn, pChange});
    };
    Show();
    const auto text = [this](const QString& pName, const TShellColumnId& pColumn) {
        return fList->Model()
            ->index(fList->RowOfName(pName), fList->Model()->ColumnOf(pColumn))
            .data()
            .toString();
    };
    const auto visible = [this] {
        QStringList captions;
        for (const TShellColumnId& column : fList->GetVisibleColumns())
            captions << fList->Model()->ColumnCaption(fList->Model()->ColumnOf(column));
        return captions;
    };
    EXPECT_EQ(text("a.txt", pinned), "Konto a.txt");
    EXPECT_EQ(text("b.txt", last), "Betrag b.txt");
    const QStringList before = visible();
    // Konto stands second, after Name; Betrag stands last.
    EXPECT_EQ(before.value(1), "Konto");
    EXPECT_EQ(before.last(), "Betrag");

    // Showing and hiding a column of the folder moves neither of the program's columns.
    ASSERT_GE(fList->ShowColumn(TShellColumns::Attributes()), 0);
    // A folder column shown and hidden again moves neither program column.
    EXPECT_EQ(visible().value(1), "Konto");
    EXPECT_EQ(visible().last(), "Betrag");
    EXPECT_EQ(fList->HideColumn(TShellColumns::Attributes()), -1);
    EXPECT_EQ(visible(), before);
    // Only the folder column's changes were reported: added, then removed.
    EXPECT_EQ(changes, (QList<std::pair<TShellColumnId, TShellColumnChange>>{
                           {TShellColumns::Attributes(), scAdded},
                           {TShellColumns::Attributes(), scRemoved}}));

    // A hidden program column keeps its texts for when it comes back.
    EXPECT_EQ(fList->HideColumn(last), -1);
    EXPECT_FALSE(fList->IsColumnVisible(last));
    EXPECT_GE(fList->ShowColumn(last), 0);
    // Shown again, the program column has the texts the handler gave it.
    EXPECT_EQ(text("a.txt", last), "Betrag a.txt");
    // SetItemText replaces one row's text in a program column.
    fList->SetItemText(fList->RowOfName("a.txt"), last, "12,50");
    EXPECT_EQ(text("a.txt", last), "12,50");

    // The header menu offers the program's columns too.
    std::unique_ptr<QMenu> menu = fList->CreateHeaderMenu();
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << action->text();
    EXPECT_TRUE(entries.contains("Konto"));
    EXPECT_TRUE(entries.contains("Betrag"));
}

TEST_F(ShellListTest, FindsCaptionsFromARowOnAndTellsSpecialObjects)
{
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
        WriteFile(Work() + "/" + name, "");
    Show();
    // fStart is the first row looked at, fPartial matches a start of the name, fInclusive takes
    // the start row itself, fWrap goes on from the top; fFound is the expected name, or null for
    // none.
    struct TCase
    {
        int fStart;
        const char* fValue;
        bool fPartial;
        bool fInclusive;
        bool fWrap;
        const char* fFound;
    } const cases[] = {
        {0, "beta.txt", false, true, false, "beta.txt"},
        {0, "BET", true, true, false, "beta.txt"},
        {1, "beta.txt", false, false, false, nullptr},
        {1, "beta.txt", false, false, true, "beta.txt"},
        {2, "alpha", true, true, false, nullptr},
        {2, "alpha", true, true, true, "alpha.txt"},
    };
    for (const TCase& c : cases)
    {
        const int row = fList->FindCaption(c.fStart, c.fValue, c.fPartial, c.fInclusive, c.fWrap);
        EXPECT_EQ(row, c.fFound ? fList->RowOfName(c.fFound) : -1) << c.fValue << " " << c.fStart;
    }
    // The test expects ordinary files in a file system folder to be told as SF_FILESYSTEMFOLDER,
    // and an invalid row as SF_INVALID.
    EXPECT_EQ(fList->IsSpecialObject(fList->RowOfName("beta.txt")), SF_FILESYSTEMFOLDER);
    EXPECT_EQ(fList->IsSpecialObject(-1), SF_INVALID);
}

TEST_F(ShellListTest, SmallIconsBecomeListAndTheSortEventsFrameEverySort)
{
    WriteFile(Work() + "/a.txt", "");
    WriteFile(Work() + "/b.txt", "");
    Show();
    fList->SetViewStyle(vsSmallIcon);
    // Small icon style is shown as list style.
    EXPECT_EQ(fList->ViewStyle(), vsList);

    QList<TSortStage> stages;
    fList->OnSort = [&stages](TSortStage pStage) { stages << pStage; };
    // A handler that turns every answer round turns the order round as well.
    fList->SetOnCompare([](const TQuorShellListItem&, const TQuorShellListItem&, int& pCompare) {
        pCompare = -pCompare;
    });
    EXPECT_EQ(Names(), QStringList({"b.txt", "a.txt"}));
    // The one sort this caused is framed by one event before and one after.
    EXPECT_EQ(stages, QList<TSortStage>({ssBeforeSort, ssAfterSort}));
}

TEST_F(ShellListTest, AVerbTheProgramTurnsDownDoesNotRunAndIsNotReported)
{
    WriteFile(Work() + "/a.txt", "a");
    Show();
    QStringList asked;
    // The handler sees the verb and sets pExecute to false, so the command does not run.
    fList->OnContextMenuSelect = [&asked](const QString& pCommand, bool& pExecute) {
        asked << pCommand.toLower();
        pExecute = false;
    };
    int reports = 0;
    QObject::connect(fList.get(), &TQuorShellList::Operation, [&reports] { ++reports; });
    fList->SetSelectedFiles({"a.txt"});
    fDialogs->Answer(mrYes);
    // The Delete key goes through the same handler with the verb delete, after the confirmation.
    Press(Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{"delete"});
    EXPECT_TRUE(QFile::exists(Work() + "/a.txt"));
    // A command that did not run is not reported as an operation.
    EXPECT_EQ(reports, 0);
}

TEST_F(ShellListTest, AListToldNotToFillAtStartStaysEmptyUntilItIsSentSomewhere)
{
    TQuorShellList list;
    list.SetShowOptions(list.ShowOptions() | soNoFillOnStartup);
    // The list shows nothing, not even the computer folder it starts at.
    EXPECT_EQ(list.Count(), 0);
    WriteFile(Work() + "/a.txt", "");
    list.SetPath(Work());
    // Setting a path fills the list as usual.
    EXPECT_EQ(list.Count(), 1);

    list.SetViewStyle(vsIcon);
    list.SetIconSpacing(20);
    // The test expects a grid of 68 by 68 pixels at spacing 20.
    EXPECT_EQ(list.IconView()->gridSize(), QSize(68, 68));
}

TEST_F(ShellListTest, ThumbnailsStandOnTheBottomEdgeWithAnOptionalFrame)
{
    WriteFile(Work() + "/a.png", "");
    Show();
    TQuorShellListModel* model = fList->Model();
    const int row = fList->RowOfName("a.png");
    ASSERT_GE(row, 0);
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const auto shown = [&] {
        // The item's id tells which row the picture belongs to; the row's thumbnail is read back
        // at once.
        model->SetThumbnail(picture, 0, static_cast<qintptr>(model->Item(row)->fId));
        return model->Item(row)->fThumbnail.toImage();
    };
    QImage thumbnail = shown();
    // An 80 by 60 picture in a 96 pixel square: 96 - 80 = 16 leaves 8 pixels each side, 96 - 60 =
    // 36 above.
    ASSERT_EQ(thumbnail.size(), QSize(96, 96));
    // 8 pixels free on either side, 36 above, none below.
    EXPECT_EQ(thumbnail.pixelColor(8, 95), QColor(Qt::red));
    EXPECT_EQ(thumbnail.pixelColor(87, 36), QColor(Qt::red));
    EXPECT_EQ(thumbnail.pixelColor(7, 95).alpha(), 0);
    EXPECT_EQ(thumbnail.pixelColor(8, 35).alpha(), 0);

    fList->SetThumbnailBorderColor(Qt::blue);
    thumbnail = shown();
    // The border colour frames the square: both corners are blue, the middle stays red.
    EXPECT_EQ(thumbnail.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(thumbnail.pixelColor(95, 95), QColor(Qt::blue));
    EXPECT_EQ(thumbnail.pixelColor(48, 60), QColor(Qt::red));

    int updated = -1;
    // The hook gets the row and may change the thumbnail before it is kept: filled green, it shows
    // green.
    fList->SetOnThumbnailUpdated([&updated](int pRow, QImage& pThumbnail) {
        updated = pRow;
        pThumbnail.fill(Qt::green);
    });
    EXPECT_EQ(shown().pixelColor(48, 60), QColor(Qt::green));
    EXPECT_EQ(updated, row);
}

TEST_F(ShellListTest, OnlyObjectsThatMayBeRenamedCanBeEdited)
{
    // The superuser may write anywhere, so the missing write permission below would not hold.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may rename in any folder";
    WriteFile(Work() + "/offen/a.txt", "");
    WriteFile(Work() + "/zu/b.txt", "");
    // Without write permission on zu its files cannot be renamed, so they are not editable.
    ASSERT_TRUE(QFile::setPermissions(Work() + "/zu", QFile::ReadOwner | QFile::ExeOwner));
    Show("offen");
    EXPECT_TRUE(fList->Model()->flags(fList->Model()->index(0, 0)) & Qt::ItemIsEditable);
    Show("zu");
    EXPECT_FALSE(fList->Model()->flags(fList->Model()->index(0, 0)) & Qt::ItemIsEditable);
    // Write permission comes back so the work folder can be removed afterwards.
    QFile::setPermissions(Work() + "/zu", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class ShellListScreenshots : public TScreenshotTest<ShellListTest>
{
protected:
    // Runs events for 1.5 seconds before saving the list's picture under pName in the screenshot
    // folder.
    void Shoot(const QString& pName)
    {
        // Thumbnails are made on workers; give them a moment.
        QDeadlineTimer deadline(1500);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(fList->grab().save(fFolder + "/" + pName + ".png"));
    }
};

TEST_F(ShellListScreenshots, ShellList)
{
    QDir(Work()).mkpath("Ablage 2026");
    QDir(Work()).mkpath("Kontoauszüge");
    WriteFile(Work() + "/Überweisungen Dezember.xml", QByteArray(14000, 'x'));
    WriteFile(Work() + "/Lastschriften.csv", QByteArray(900, 'x'));
    WriteFile(Work() + "/Mitgliederliste 2026 mit einem recht langen Namen.txt",
              QByteArray(2 * 1024 * 1024, 'x'));
    WriteFile(Work() + "/Rechnung item9.pdf", "%PDF-1.4");
    WriteFile(Work() + "/Rechnung item10.pdf", "%PDF-1.4");
    const QColor colors[] = {QColor(70, 130, 180), QColor(200, 120, 60), QColor(90, 160, 90)};
    for (int i = 0; i < 3; ++i)
    {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(colors[i]);
        // Three coloured pictures give the thumbnail view something to show.
        image.save(Work() + QStringLiteral("/Foto %1.png").arg(i + 1));
    }
    fList->resize(760, 360);
    fList->SetShowParentFolder(true);
    Show();
    fList->SetSelectedFiles({"Lastschriften.csv"});
    fList->show();
    Shoot("ShellListDetails");
    fList->SetViewStyle(vsIcon);
    Shoot("ShellListIcons");
    fList->SetViewStyle(vsList);
    Shoot("ShellListList");
    fList->SetViewStyle(vsSmallIcon);
    Shoot("ShellListSmallIcons");
    fList->SetThumbnails(true);
    Shoot("ShellListThumbnails");
    fList->SetViewStyle(vsReport);
    fList->SetCheckboxes(true);
    // One ticked box so the check box picture shows both states.
    fList->SetItemSelectionState(fList->RowOfName("Foto 1.png"), ssChecked);
    Shoot("ShellListCheckboxes");

    TQuorBackgroundContextMenu* menu = fList->BackgroundMenu();
    menu->UpdateItems();
    // The background menu and the header menu are grabbed on their own, without being opened.
    EXPECT_TRUE(menu->grab().save(fFolder + "/ShellListBackgroundMenu.png"));
    std::unique_ptr<QMenu> header = fList->CreateHeaderMenu();
    EXPECT_TRUE(header->grab().save(fFolder + "/ShellListHeaderMenu.png"));

    // The computer folder as its own picture, with the same list.
    fList->SetSpecialFolder(SF_DRIVES);
    Shoot("ShellListComputer");
}

TEST_F(ShellListScreenshots, CustomColumns)
{
    const std::pair<const char*, const char*> files[] = {{"Miete Januar.xml", "DE12 5001 0517"},
                                                         {"Strom.xml", "DE89 3704 0044"},
                                                         {"Versicherung.xml", "DE02 1203 0000"}};
    for (const auto& [name, account] : files)
        WriteFile(Work() + "/" + name, QByteArray(3000, 'x'));
    fList->OnCreateColumns = [this] {
        fList->AddCustomColumn("Konto", 130, 1);
        fList->AddCustomColumn("Status", 110);
    };
    // Items whose name is in files get an account and a status text; others get none.
    fList->Model()->OnAddItem = [&files](const TQuorShellListItem& pItem) {
        for (const auto& [name, account] : files)
            if (pItem.fName == QString::fromUtf8(name))
                pItem.fSubItems << QString::fromUtf8(account) << "offen";
        return true;
    };
    fList->resize(1060, 200);
    Show();
    fList->show();
    Shoot("ShellListCustomColumns");
}
} // namespace
