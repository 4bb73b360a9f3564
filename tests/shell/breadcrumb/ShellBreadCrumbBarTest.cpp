/*
 * Covers the shell breadcrumb bar: crumbs built from a path, unchanged and invalid paths, rooting,
 * clicks, drop-downs (one of them filled on a worker thread), edit mode, typed paths kept in the
 * registry, following renames and deletes, and linked panes. It also tests the history pane alone
 * and the search edit's timer and scope rules. The bar fixture shows a 900 px bar over a tree
 * Buchhaltung/2026/Januar. Captions lists crumb captions in order, with an empty caption for the
 * root button. SearchEditTest installs a results-folder factory that records each query and
 * creates one folder per query, and it undoes this in TearDown.
 */
#include "core/registry/TRegistry.h"
#include "shell/breadcrumb/TBreadCrumbComboBox.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbItem.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbPopupMenu.h"
#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/breadcrumb/TQuorShellSearchEdit.h"
#include "shell/controls/TQuorImageFromImageList.h"
#include "shellui/TDesktopEntries.h"
#include "system/pool/TWorkerThreadPool.h"
#include "system/shell/ENodewalkError.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/support/WaitUntil.h"
#include "tests/system/network/FakeNetworkBrowser.h"
#include "tests/system/shell/ShellTestHome.h"
#include "ui/graphics/TQuorImageList.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>

#include <functional>

namespace
{
// Returns whatever RunEventsUntil returns for the condition while it processes events.
bool WaitFor(const std::function<bool()>& pCondition)
{
    return RunEventsUntil(pCondition);
}

class ShellBreadCrumbBarTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        QDir(Work()).mkpath("Buchhaltung/2026/Januar");
        fBar = std::make_unique<TQuorShellBreadCrumbBar>();
        // Only the width is set; the bar keeps its own height. It is shown so that its child
        // editor and menus can report themselves as visible.
        fBar->resize(900, fBar->height());
        fBar->show();
    }
    void TearDown() override
    {
        fBar.reset();
        ShellTestHome::TearDown();
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int i = 0; i < fBar->Items().Count(); ++i)
            captions << fBar->Items()[i]->Caption();
        return captions;
    }
    std::unique_ptr<TQuorShellBreadCrumbBar> fBar;
};

TEST_F(ShellBreadCrumbBarTest, PathBuildsCrumbsDownToTheFolder)
{
    int navigations = 0;
    // Counts OnNavigate calls; one SetPath to a new folder must give exactly one.
    fBar->OnNavigate = [&](TQuorShellBreadCrumbBar*, const IItemIdListPtr&) { ++navigations; };
    fBar->SetPath(Work() + "/Buchhaltung/2026");
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/2026");
    const QStringList captions = Captions();
    ASSERT_GE(captions.size(), 3);
    EXPECT_EQ(captions.first(), ""); // the root button
    EXPECT_EQ(captions.last(), "2026");
    EXPECT_EQ(captions.at(captions.size() - 2), "Buchhaltung");
    // The last crumb has an arrow because 2026 holds the subfolder Januar.
    EXPECT_TRUE(fBar->Items().Last()->HasButton());
    EXPECT_EQ(navigations, 1);
}

TEST_F(ShellBreadCrumbBarTest, SamePathChangesNothing)
{
    fBar->SetPath(Work() + "/Buchhaltung");
    TBreadCrumbItem* last = fBar->Items().Last();
    int navigations = 0;
    fBar->OnNavigate = [&](TQuorShellBreadCrumbBar*, const IItemIdListPtr&) { ++navigations; };
    // A trailing slash names the same folder: the last item is the same object, so no crumbs were
    // rebuilt and no navigation fired.
    fBar->SetPath(Work() + "/Buchhaltung/");
    EXPECT_EQ(fBar->Items().Last(), last);
    EXPECT_EQ(navigations, 0);
}

TEST_F(ShellBreadCrumbBarTest, InvalidPathKeepsTheLastPosition)
{
    fBar->SetPath(Work() + "/Buchhaltung");
    // A path that does not exist leaves the bar where it was.
    fBar->SetPath(Work() + "/gibt-es-nicht");
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
    EXPECT_EQ(fBar->Items().Last()->Caption(), "Buchhaltung");
}

TEST_F(ShellBreadCrumbBarTest, AtTheRootOneCrumbWithoutRootButton)
{
    // Rooted at Work, the bar starts with a single crumb named after that folder and no root
    // button in front.
    fBar->SetRootedAtFileSystemFolder(Work());
    ASSERT_EQ(fBar->Items().Count(), 1);
    EXPECT_EQ(fBar->Items()[0]->Caption(), QDir(Work()).dirName());
    fBar->SetPath(Work() + "/Buchhaltung/2026");
    // Once the bar is below the root, the root button returns with an empty caption.
    EXPECT_EQ(Captions(), (QStringList{"", "Buchhaltung", "2026"}));
    // Outside the root: ignored.
    fBar->SetPath(Home());
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/2026");
    // Rooting at a missing folder throws instead of keeping the current root.
    EXPECT_THROW(fBar->SetRootedAtFileSystemFolder(Work() + "/fehlt"), ENodewalkError);
}

TEST_F(ShellBreadCrumbBarTest, ClickOnACaptionGoesThere)
{
    fBar->SetPath(Work() + "/Buchhaltung/2026/Januar");
    // Metrics must be updated before GetBoundsRect returns usable bounds.
    fBar->UpdateMetrics();
    // For root, ..., Buchhaltung, 2026, Januar, the item at Count - 3 is Buchhaltung.
    TBreadCrumbItem* crumb = fBar->Items()[fBar->Items().Count() - 3];
    ASSERT_EQ(crumb->Caption(), "Buchhaltung");
    // Three pixels in from the left edge, at mid height, lands on the caption rather than on the
    // arrow button.
    const QPoint point(crumb->GetBoundsRect().left() + 3, crumb->GetBoundsRect().center().y());
    QMouseEvent press(QEvent::MouseButtonPress, point, fBar->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fBar.get(), &press);
    // Navigation is awaited through the event loop instead of being checked straight after the
    // press.
    EXPECT_TRUE(WaitFor([&] { return fBar->Path() == Work() + "/Buchhaltung"; }));
}

TEST_F(ShellBreadCrumbBarTest, DropDownListsSubfoldersAndChoosingNavigates)
{
    // A second subfolder, so the drop-down has two entries to list.
    QDir(Work()).mkpath("Buchhaltung/Belege");
    fBar->SetPath(Work() + "/Buchhaltung");
    fBar->UpdateMetrics();
    TBreadCrumbItem* last = fBar->Items().Last();
    // Putting the arrow down opens the drop-down of subfolders.
    last->SetButtonState(zsDown);
    TQuorShellBreadCrumbPopupMenu* menu = fBar->PopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 2);
    EXPECT_EQ(menu->ShellList()->item(0)->text(), "2026");
    // The entries come in name order here: 2026 before Belege.
    EXPECT_EQ(menu->ShellList()->item(1)->text(), "Belege");
    // Choosing entry 1 goes to Belege and closes the menu.
    menu->ChooseShellEntry(1);
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/Belege");
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ShellBreadCrumbBarTest, TheNetworksDropDownOpensOnceAWorkerHasFoundItsComputers)
{
    // The stand-in answers at once; the network is asked on a worker all the same.
    const std::shared_ptr<TFakeBrowser> browser = TFakeBrowser::WithServers({"nas.local"});
    SetNetworkBrowser(browser);
    // The network folder's subfolders are the computers found, so its drop-down needs the browser.
    fBar->SetSpecialFolder(SF_NETWORK);
    fBar->UpdateMetrics();
    fBar->Items().Last()->SetButtonState(zsDown);
    TQuorShellBreadCrumbPopupMenu* menu = fBar->PopupMenu();
    ASSERT_NE(menu, nullptr);
    // Straight after the press, the menu exists but is still reading and stays hidden until the
    // worker has answered.
    EXPECT_TRUE(menu->IsReading());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    EXPECT_FALSE(menu->ShellList()->findItems("nas.local", Qt::MatchExactly).isEmpty());
    menu->Close();
    // Waits until the pool is empty so the count below includes every request made.
    EXPECT_TRUE(WaitFor([] { return TWorkerThreadPool::Instance()->WorkItemsCount() == 0; }));
    // One worker read the network for the one drop-down.
    EXPECT_EQ(browser->Asked().count(QString()), 1);
    // Resets the browser so later tests do not see the fake servers.
    SetNetworkBrowser(nullptr);
}

TEST_F(ShellBreadCrumbBarTest, CrumbWithoutSubfoldersLosesItsButtonWhenOpened)
{
    fBar->SetPath(Work() + "/Buchhaltung/2026");
    fBar->UpdateMetrics();
    TBreadCrumbItem* year = fBar->Items().Last();
    // The subfolder disappears after the crumb got its arrow, so opening the arrow finds nothing
    // to list.
    QDir(Work()).rmdir("Buchhaltung/2026/Januar");
    year->SetButtonState(zsDown);
    EXPECT_FALSE(fBar->Items().Last()->HasButton());
}

TEST_F(ShellBreadCrumbBarTest, EditModeAppliesAndCancels)
{
    fBar->SetPath(Work() + "/Buchhaltung");
    fBar->BeginEdit();
    ASSERT_TRUE(fBar->EditMode());
    IBreadCrumbEditorPtr editor = fBar->Editor();
    // The editor starts with the current path as its text.
    EXPECT_EQ(editor->GetText(), Work() + "/Buchhaltung");
    EXPECT_TRUE(editor->GetControl()->isVisible());

    editor->SetText(Work() + "/Buchhaltung/2026");
    // EndEdit(true) applies the text and leaves edit mode.
    fBar->EndEdit(true);
    EXPECT_FALSE(fBar->EditMode());
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/2026");

    fBar->BeginEdit();
    fBar->Editor()->SetText(Work());
    // EndEdit(false) drops the typed text and keeps the path.
    fBar->EndEdit(false);
    EXPECT_FALSE(fBar->EditMode());
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/2026");
}

TEST_F(ShellBreadCrumbBarTest, EditTextThatIsNotTheResultingPathKeepsTheEditorOpen)
{
    fBar->SetPath(Work());
    fBar->BeginEdit();
    fBar->Editor()->SetText(Work() + "/Buchhaltung/");
    // The trailing slash still resolves to Buchhaltung, but the typed text differs from the
    // resulting path, so the editor stays open until it is cancelled.
    fBar->EndEdit(true);
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
    EXPECT_TRUE(fBar->EditMode());
    fBar->EndEdit(false);
    EXPECT_FALSE(fBar->EditMode());
}

TEST_F(ShellBreadCrumbBarTest, TypedFileIsOpenedAndTheEditStays)
{
    WriteFile(Work() + "/Buchhaltung/lastschrift.xml", "<x/>");
    fBar->SetPath(Work() + "/Buchhaltung");
    QStringList opened;
    // Records the file and vetoes the open through pAllow.
    fBar->OnBeforeOpenFile = [&](const QString&, const QString& pPath, bool& pAllow) {
        opened << pPath;
        pAllow = false; // no program is started from a test
    };
    fBar->BeginEdit();
    fBar->Editor()->SetText(Work() + "/Buchhaltung/lastschrift.xml");
    fBar->EndEdit(true);
    EXPECT_EQ(opened, QStringList{Work() + "/Buchhaltung/lastschrift.xml"});
    // Opening a file keeps the editor open and the bar's path unchanged.
    EXPECT_TRUE(fBar->EditMode());
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
    fBar->EndEdit(false);
}

TEST_F(ShellBreadCrumbBarTest, SearchTextIsNeverApplied)
{
    fBar->SetPath(Work() + "/Buchhaltung");
    fBar->BeginEdit();
    // A search-ms text closes the editor without moving the bar.
    fBar->Editor()->SetText("search-ms:query=x");
    fBar->EndEdit(true);
    EXPECT_FALSE(fBar->EditMode());
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
}

TEST_F(ShellBreadCrumbBarTest, EscapeInTheBoxCancels)
{
    fBar->SetPath(Work() + "/Buchhaltung");
    fBar->BeginEdit();
    QWidget* box = fBar->Editor()->GetControl();
    fBar->Editor()->SetText(Work());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the combo box's line edit; the cast assumes the editor control is a
    // TBreadCrumbComboBox.
    QApplication::sendEvent(static_cast<TBreadCrumbComboBox*>(box)->lineEdit(), &escape);
    EXPECT_TRUE(WaitFor([&] { return !fBar->EditMode(); }));
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
}

TEST_F(ShellBreadCrumbBarTest, ReadOnlyStartsNoEdit)
{
    fBar->SetReadOnly(true);
    fBar->UpdateMetrics();
    // A press and release near the right end of the 900 px bar, at the top.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(850, 5), QPoint(850, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(850, 5), QPoint(850, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(fBar.get(), &press);
    QApplication::sendEvent(fBar.get(), &release);
    EXPECT_FALSE(fBar->EditMode());
}

TEST_F(ShellBreadCrumbBarTest, FollowsRenameAndDeleteOfShownFolders)
{
    fBar->SetPath(Work() + "/Buchhaltung/2026/Januar");
    // Renaming an ancestor of the shown folder moves the bar to the new name with the same
    // subpath.
    ASSERT_TRUE(QDir(Work()).rename("Buchhaltung", "Finanzen"));
    ASSERT_TRUE(WaitFor([&] { return fBar->Path() == Work() + "/Finanzen/2026/Januar"; }))
        << fBar->Path().toStdString();
    // Deleting the shown folder moves the bar up to its nearest remaining parent.
    ASSERT_TRUE(QDir(Work() + "/Finanzen/2026/Januar").removeRecursively());
    EXPECT_TRUE(WaitFor([&] { return fBar->Path() == Work() + "/Finanzen/2026"; }))
        << fBar->Path().toStdString();
}

TEST_F(ShellBreadCrumbBarTest, LinkedControlsFollowTheBar)
{
    TQuorShellLink link;
    fBar->SetShellLink(&link);
    fBar->SetVisiblePanes(bpHistory | bpSearchEdit);
    ASSERT_NE(fBar->HistoryPane(), nullptr);
    ASSERT_NE(fBar->SearchEdit(), nullptr);
    fBar->SetPath(Work() + "/Buchhaltung");
    fBar->SetPath(Work() + "/Buchhaltung/2026");
    // The search edit follows the bar's folder through the link.
    EXPECT_EQ(fBar->SearchEdit()->CurrentFolder()->Path(), Work() + "/Buchhaltung/2026");
    TQuorShellHistoryPane* pane = fBar->HistoryPane();
    EXPECT_TRUE(pane->BackwardButton()->isEnabled());
    // Two paths were set, so back is enabled and returns to Buchhaltung, which enables forward.
    pane->MoveBack();
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung");
    EXPECT_TRUE(pane->ForwardButton()->isEnabled());
    // The crumbs leave room for the panes.
    EXPECT_GT(fBar->DrawingArea().left(), 0);
    // The crumbs start after the left edge and end more than 200 px before the right edge, leaving
    // room for the two panes.
    EXPECT_LT(fBar->DrawingArea().right(), fBar->width() - 200);
    fBar->SetVisiblePanes(0);
    EXPECT_EQ(fBar->HistoryPane(), nullptr);
    // With no panes, the history pane is removed and the crumbs get the whole rect again.
    EXPECT_EQ(fBar->DrawingArea(), fBar->rect());
    fBar->SetShellLink(nullptr); // the link goes before the bar
}

TEST_F(ShellBreadCrumbBarTest, NewSubfolderGivesTheLastCrumbItsButton)
{
    fBar->SetPath(Work() + "/Buchhaltung/2026/Januar");
    fBar->UpdateMetrics();
    fBar->Items().Last()->SetButtonState(zsDown); // empty: the button goes
    ASSERT_FALSE(fBar->Items().Last()->HasButton());
    // The new subfolder is picked up without any call, so the wait relies on the bar watching the
    // folder.
    QDir(Work()).mkpath("Buchhaltung/2026/Januar/Belege");
    EXPECT_TRUE(WaitFor([&] { return fBar->Items().Last()->HasButton(); }));
}

TEST_F(ShellBreadCrumbBarTest, EditBoxOffersTheTypedPaths)
{
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(
            "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths", true));
        registry.WriteString("url1", Work() + "/Buchhaltung");
        // The empty url2 value is left out of the list, which is why the box holds two entries.
        registry.WriteString("url2", "");
        registry.WriteString("url3", Work());
    }
    fBar->BeginEdit();
    auto* box = static_cast<TBreadCrumbComboBox*>(fBar->Editor()->GetControl());
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), Work() + "/Buchhaltung");
    EXPECT_EQ(box->itemText(1), Work());
    // The list does not replace what is being edited.
    EXPECT_EQ(box->currentText(), fBar->Path());
    fBar->EndEdit(false);
    TRegistry registry;
    // Deletes the key so the typed paths do not reach other tests.
    registry.DeleteKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths");
}

// A typed folder is gone to and a typed web address goes to the desktop's default program; both
// are offered by the next edit, the latest first.
TEST_F(ShellBreadCrumbBarTest, TypedPathsAndAddressesAreFollowedAndRemembered)
{
    const QString opened = Work() + "/geoeffnet.txt";
    const QString opener = Work() + "/oeffner.sh";
    // The script writes its first argument into the file opened, so the test can see what the
    // desktop's default program was given.
    WriteFile(opener, QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(opened).toUtf8());
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The web address below goes to this script instead of a real program.
    TDesktopEntries::SetOpenerProgram(opener);
    fBar->SetPath(Work());

    fBar->BeginEdit();
    fBar->Editor()->SetText(Work() + "/Buchhaltung/2026");
    fBar->EndEdit(true);
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/2026");

    const QString address = "https://bank.example.invalid/hilfe";
    fBar->BeginEdit();
    fBar->Editor()->SetText(address);
    fBar->EndEdit(true);
    // The script runs as a separate process, so its output is awaited.
    ASSERT_TRUE(WaitFor([&] { return Read(opened) == (address + "\n").toUtf8(); }))
        << Read(opened).toStdString();
    // Handing an address to the opener does not move the bar.
    EXPECT_EQ(fBar->Path(), Work() + "/Buchhaltung/2026");

    EXPECT_EQ(TBreadCrumbComboBox::TypedPaths(),
              QStringList({address, Work() + "/Buchhaltung/2026"}));
    // Resets the opener so later tests use the normal program.
    TDesktopEntries::SetOpenerProgram(QString());
    TRegistry registry;
    registry.DeleteKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths");
}

class HistoryPaneTest : public ShellTestHome
{
protected:
    IItemIdListPtr Folder(const QString& pName)
    {
        // Creates the folder under Work first, so Parse always finds it.
        QDir(Work()).mkpath(pName);
        return TQuorItemIdList::Parse(Work() + "/" + pName);
    }
};

TEST_F(HistoryPaneTest, OneEntryDisablesAllButUp)
{
    TQuorShellHistoryPane pane;
    pane.PathChanged(Folder("a"));
    EXPECT_FALSE(pane.BackwardButton()->isEnabled());
    EXPECT_FALSE(pane.ForwardButton()->isEnabled());
    // With one entry there is nothing to go back to, forward to, or list.
    EXPECT_FALSE(pane.DropDownButton()->isEnabled());
    EXPECT_TRUE(pane.UpwardButton()->isEnabled());
    TQuorShellHistoryPane desktop;
    desktop.PathChanged(TQuorItemIdList::CreateForSpecialFolder(SF_DESKTOP));
    // The desktop has no parent, so up is disabled as well.
    EXPECT_FALSE(desktop.UpwardButton()->isEnabled());
}

TEST_F(HistoryPaneTest, AColourOtherThanItsDefaultSwitchesTheOwnDrawingOn)
{
    TQuorShellHistoryPane pane;
    EXPECT_FALSE(pane.CustomDraw());
    const QColor normal = pane.ColorNormal();
    // Setting one colour away from its default turns own drawing on; restoring the normal colour
    // saved before turns it off again.
    pane.SetColorHot(Qt::darkGreen);
    EXPECT_TRUE(pane.CustomDraw());
    pane.SetColorNormal(normal);
    EXPECT_FALSE(pane.CustomDraw());
    // A high pane draws its own symbols.
    pane.show();
    // At 32 px high the pane draws its own symbols even though the colours are at their defaults.
    pane.resize(pane.width(), 32);
    EXPECT_TRUE(pane.CustomDraw());
}

TEST_F(HistoryPaneTest, AnImageListOfTheCallerReplacesTheOwnImages)
{
    TQuorShellHistoryPane pane;
    TQuorImageList images(QSize(25, 25));
    // Sixteen images, so the last index, 15, is the one the up button uses when disabled.
    for (int i = 0; i < 16; ++i)
        images.Add(QPixmap(25, 25));
    pane.SetImageList(&images);
    // A caller's image list turns AutoSize on; clearing the list turns it off and restores the
    // pane's own images.
    EXPECT_TRUE(pane.AutoSize());
    EXPECT_EQ(pane.BackwardButton()->ImageList(), &images);
    EXPECT_EQ(pane.UpwardButton()->DisabledImageIndex(), 15);

    pane.SetImageList(nullptr);
    EXPECT_FALSE(pane.AutoSize());
    EXPECT_NE(pane.BackwardButton()->ImageList(), &images);
    // Without AutoSize the pane is exactly as wide as its buttons.
    const int h = pane.height();
    // One button is 10 px wider than the height and three are square; with h = 24, for example,
    // the width is 34 + 72 = 106.
    EXPECT_EQ(pane.width(), (h + 10) + 3 * h);
}

TEST_F(HistoryPaneTest, MenuChoiceFiresTheDirectionItMoved)
{
    TQuorShellHistoryPane pane;
    for (const char* name : {"a", "b", "c"})
        pane.PathChanged(Folder(name));
    // After a, b and c, entry 1 (b) is chosen before the handlers are set, so that move is not
    // counted.
    pane.ChooseHistoryEntry(1);
    int back = 0;
    int forward = 0;
    pane.OnMoveBackward = [&](QObject*) { ++back; };
    pane.OnMoveForward = [&](QObject*) { ++forward; };
    // Going from b to entry 0 (a) fires only the backward handler.
    pane.ChooseHistoryEntry(0);
    EXPECT_EQ(std::make_pair(back, forward), std::make_pair(1, 0));
    pane.ChooseHistoryEntry(2);
    EXPECT_EQ(std::make_pair(back, forward), std::make_pair(1, 1));
    // Choosing the entry that is already current fires neither handler.
    pane.ChooseHistoryEntry(2);
    EXPECT_EQ(std::make_pair(back, forward), std::make_pair(1, 1));
    pane.RebuildHistoryMenu();
    const QList<QAction*> actions = pane.HistoryMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    // The menu lists the newest entry first and makes it the default action.
    EXPECT_EQ(actions.first()->text(), "c"); // newest first
    EXPECT_EQ(pane.HistoryMenu()->defaultAction(), actions.first());
}

class SearchEditTest : public HistoryPaneTest
{
protected:
    void SetUp() override
    {
        HistoryPaneTest::SetUp();
        // Results folders of their own, one per query, so the scope rules can be seen.
        TQuorShellSearchEdit::SetSearchFolderFactory(
            [this](const QString& pQuery, const IItemIdListPtr&) {
                fQueries << pQuery;
                return Folder("ergebnis-" + QString::number(fQueries.size()));
            });
        fEdit.SetShellLink(&fLink);
        // A 20 ms delay keeps the quick-search waits short.
        fEdit.SetQuickSearchDelay(20);
        // Clears any OnChange handler on the test's link.
        fLink.OnChange = nullptr;
    }
    void TearDown() override
    {
        // The factory is set through a static call, so it is reset here before other fixtures run.
        TQuorShellSearchEdit::SetSearchFolderFactory(nullptr);
        HistoryPaneTest::TearDown();
    }
    QStringList fQueries;
    TQuorShellLink fLink;
    TQuorShellSearchEdit fEdit;
};

TEST_F(SearchEditTest, TypingRestartsTheTimerAndSearchesOnlyTheLastText)
{
    fEdit.PathChanged(Folder("scope"));
    fEdit.setText("Mie");
    // Typing starts the timer; each later text restarts it, so no query runs until typing pauses.
    EXPECT_TRUE(fEdit.QuickSearchPending());
    fEdit.setText("Miete");
    fEdit.setText("Miete 2026");
    EXPECT_TRUE(fQueries.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !fQueries.isEmpty(); }));
    // Extra events after the first query would reveal a second one.
    QApplication::processEvents();
    EXPECT_EQ(fQueries, QStringList{"Miete 2026"});
    // The scope is the folder the edit was told about before the search.
    EXPECT_EQ(fEdit.SearchScope()->Path(), Work() + "/scope");
}

TEST_F(SearchEditTest, BlanksDoNothing)
{
    fEdit.PathChanged(Folder("scope"));
    fEdit.Search("   ");
    EXPECT_TRUE(fQueries.isEmpty());
    // Text made only of blanks starts no search and creates no results folder.
    EXPECT_EQ(fEdit.SearchFolder(), nullptr);
}

TEST_F(SearchEditTest, RefiningKeepsTheFirstScopeAndEmptyingGoesBack)
{
    fEdit.PathChanged(Folder("scope"));
    fEdit.Search("Miete");
    // The linked view now shows the results.
    fEdit.PathChanged(fEdit.SearchFolder());
    EXPECT_EQ(fEdit.text(), "Miete");
    fEdit.Search("Miete Januar");
    // Refining from inside the results keeps the first scope rather than using the results folder
    // as the new scope.
    EXPECT_EQ(fEdit.SearchScope()->Path(), Work() + "/scope");
    int destroyed = 0;
    fEdit.OnSearchFolderDestroy = [&](QObject*) { ++destroyed; };
    fEdit.Clear();
    // Clearing destroys the one results folder and sends the link back to the scope.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(fLink.CurrentFolderItemidList()->Path(), Work() + "/scope");
}
} // namespace

namespace
{
TEST_F(SearchEditTest, LeavingTheResultsEndsTheSearchWithoutGoingBack)
{
    fEdit.PathChanged(Folder("scope"));
    // The placeholder names the folder that would be searched.
    EXPECT_EQ(fEdit.placeholderText(), "\"scope\" durchsuchen");
    fEdit.Search("Miete");
    fEdit.PathChanged(fEdit.SearchFolder());
    int destroyed = 0;
    fEdit.OnSearchFolderDestroy = [&](QObject*) { ++destroyed; };
    const IItemIdListPtr elsewhere = Folder("anderswo");
    // A path change through the link from outside the results ends the search there, without
    // returning to the scope.
    fLink.PathChanged(nullptr, elsewhere);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(fEdit.text().isEmpty());
    EXPECT_EQ(fLink.CurrentFolderItemidList()->Path(), Work() + "/anderswo");
    // The placeholder now names the new folder.
    EXPECT_EQ(fEdit.placeholderText(), "\"anderswo\" durchsuchen");
}

TEST_F(SearchEditTest, EscapeClearsAndGoesBackToTheScope)
{
    fEdit.PathChanged(Folder("scope"));
    fEdit.Search("Miete");
    fEdit.PathChanged(fEdit.SearchFolder());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&fEdit, &escape);
    EXPECT_TRUE(fEdit.text().isEmpty());
    // Escape also cancels any pending quick search.
    EXPECT_FALSE(fEdit.QuickSearchPending());
    EXPECT_EQ(fLink.CurrentFolderItemidList()->Path(), Work() + "/scope");
}
} // namespace
