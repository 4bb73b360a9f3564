// The explorer browser: its pane set, the panes' wiring through the link, history through the
// address bar, the navigation tree's roots, and the browser as the import wizard sets it up.
#include "shell/explorer/TQuorExplorerBrowser.h"

#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"
#include "shell/breadcrumb/TQuorShellHistoryPane.h"
#include "shell/explorer/TQuorExplorerBrowserNavigationTree.h"
#include "shell/explorer/TQuorShellExplorerAddressbar.h"
#include "shell/tree/TQuorShellTree.h"
#include "shell/view/TQuorFolderView.h"
#include "shell/view/TQuorOffScreenHelper.h"
#include "system/shell/ENodewalkError.h"
#include "tests/shell/controls/KeyboardSupport.h"
#include "tests/shell/view/FolderControlTestSupport.h"
#include "tests/support/ScreenshotTest.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <QSplitter>

#include <gtest/gtest.h>

namespace
{
// One row for the pane rules: the panes shown before, the panes asked for, and the set the rules
// must make of them.
struct TPanesCase
{
    const char* fName;
    TQuorShellExplorerPanes fOld;
    TQuorShellExplorerPanes fNew;
    TQuorShellExplorerPanes fExpected;
};

class ExplorerPanes : public ::testing::TestWithParam<TPanesCase>
{
};

TEST_P(ExplorerPanes, Normalise)
{
    // The new set is passed first and the old one second; the old set decides which of two
    // excluding panes was added just now.
    EXPECT_EQ(GetParam().fExpected, NormalizeExplorerPanes(GetParam().fNew, GetParam().fOld));
}

// History and search need the address bar and bring it; without the address bar, history and
// search go too; the commands view brings the command bar; of preview and details, the one not
// shown before wins, and both stay when neither was shown.
INSTANTIATE_TEST_SUITE_P(
    Sets, ExplorerPanes,
    ::testing::Values(
        TPanesCase{
            "HistoryBringsTheAddressBar", {epNavigation}, {epHistory}, {epAddressBar, epHistory}},
        TPanesCase{"SearchBringsTheAddressBar", {}, {epSearchEdit}, {epAddressBar, epSearchEdit}},
        TPanesCase{"NoAddressBarNoHistoryNoSearch",
                   {epAddressBar, epHistory, epSearchEdit},
                   {epHistory, epSearchEdit},
                   {}},
        TPanesCase{"ViewBringsTheCommandBar", {}, {epCommandsView}, {epCommands, epCommandsView}},
        TPanesCase{"DetailsReplacePreview",
                   {epPreviewPane},
                   {epPreviewPane, epDetailsPane},
                   {epDetailsPane}},
        TPanesCase{"PreviewReplacesDetails",
                   {epDetailsPane},
                   {epPreviewPane, epDetailsPane},
                   {epPreviewPane}},
        TPanesCase{"BothStayWhenNeitherWasShown",
                   {},
                   {epPreviewPane, epDetailsPane},
                   {epPreviewPane, epDetailsPane}}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// Browser tests on the folder control fixture, whose work folder holds the folders and files these
// tests open.
class ExplorerBrowserTest : public FolderControlTest
{
protected:
    // The browser as the import wizard's file page sets it up.
    std::unique_ptr<TQuorExplorerBrowser> WizardBrowser()
    {
        // The steps below repeat the import wizard's setup in its order: filter, icon size, the
        // computer folder, details view, the three panes and keyboard focus.
        auto browser = std::make_unique<TQuorExplorerBrowser>();
        browser->SetFilter("*");
        browser->SetIconDimensions(16);
        browser->SetSpecialFolder(SF_DRIVES);
        browser->SetViewStyle(vmDetails);
        browser->SetVisiblePanes({epNavigation, epAddressBar, epHistory});
        browser->setFocusPolicy(Qt::StrongFocus);
        return browser;
    }
    // Row of pPath in the browser's current listing, or a negative number when it is not there.
    static int Index(TQuorExplorerBrowser& pBrowser, const QString& pPath)
    {
        return pBrowser.IndexOf(pPath);
    }
};

TEST_F(ExplorerBrowserTest, ImportPageConfiguration)
{
    auto browser = WizardBrowser();
    EXPECT_EQ(SF_DRIVES, browser->SpecialFolder());
    EXPECT_EQ(vmDetails, browser->ViewStyle());
    EXPECT_EQ(16, browser->IconDimensions());
    // The browser's details style reaches the folder view it holds as that view's details mode,
    // and the icon size is handed on as well.
    EXPECT_EQ(FVM_DETAILS, browser->GetFolderView()->CurrentViewMode());
    EXPECT_EQ(16, browser->GetFolderView()->IconSize());
    EXPECT_EQ(TQuorShellExplorerPanes({epNavigation, epAddressBar, epHistory}),
              browser->VisiblePanes());
    ASSERT_NE(nullptr, browser->Addressbar());
    EXPECT_NE(nullptr, browser->HistoryPane());
    EXPECT_FALSE(browser->ShellTree()->isHidden());
    // Started at the computer folder, the browser lists at least one mount point before any path
    // is set.
    EXPECT_GT(browser->ItemCount(), 0) << "the computer's mount points";

    browser->SetPath(Work());
    // The filter is changed after the path: the listing is made again with only XML files and
    // folders.
    browser->SetFilter("*.xml");
    // Settle waits until the browser has finished reading the folder, so the counts below see the
    // full listing.
    Settle(*browser);
    // The browser gives folder paths with a trailing slash.
    EXPECT_EQ(Work() + "/", browser->Path());
    EXPECT_EQ(3, browser->ItemCount()) << "two folders and the SEPA file";
    // The tree may or may not end its path with a slash; one trailing slash is cut before
    // comparing with the work folder.
    EXPECT_EQ(Work(), browser->ShellTree()->SelectedFolder().chopped(
                          browser->ShellTree()->SelectedFolder().endsWith('/') ? 1 : 0))
        << "the tree follows through the link";
}

// A path typed or pasted into the address bar of a browser on a dialog with a default button,
// and the keys that end the typing: a file is chosen as a double click chooses it, a folder is
// shown; the dialog's default button is never pressed.
struct TTypedAddressCase
{
    // Name of the generated test case.
    const char* fName;
    // Builds the text to type from the hidden folder's path, so each case can type it plainly,
    // quoted, shortened to the home folder or cut for completion.
    QString (*fTyped)(const QString& pHidden);
    // Keys pressed after the text, in order, e.g. Tab to complete and then Return.
    TKeyPresses fKeys;
    const char* fChosen; // below the hidden folder; empty when no file is chosen
    const char* fShown;  // the folder shown afterwards, below the hidden folder
};

class ExplorerBrowserTypedAddress : public ExplorerBrowserTest,
                                    public ::testing::WithParamInterface<TTypedAddressCase>
{
};

TEST_P(ExplorerBrowserTypedAddress, ChoosesTheFileOrShowsTheFolder)
{
    const TTypedAddressCase& row = GetParam();
    // The path lies in a folder whose name starts with a dot, below the work folder, so it is
    // reached by typing rather than by clicking through the listing.
    const QString hidden = Work() + "/.ablage/eins";
    ASSERT_TRUE(QDir().mkpath(hidden + "/zwei"));
    WriteFile(hidden + "/mitglieder.csv", "x");
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto browser = WizardBrowser();
    layout->addWidget(browser.get());
    auto* next = new QPushButton("Weiter", &dialog);
    // The default button would take Return if the browser let it through; the count in pressed
    // shows whether it did.
    next->setDefault(true);
    layout->addWidget(next);
    int pressed = 0;
    QObject::connect(next, &QPushButton::clicked, [&pressed] { ++pressed; });
    QStringList chosen;
    // What the browser calls a default action is recorded as the files selected at that moment, as
    // a double click on a file would give them.
    browser->OnDefaultAction = [&chosen, &browser](QObject*) { chosen = browser->SelectedFiles(); };
    dialog.resize(800, 500);
    browser->SetPath(Work());
    Settle(*browser);
    dialog.show();
    // Keys reach the address bar only once the dialog is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // Types the row's text into the bar's line edit and then presses the row's keys.
    TypeIntoAddressBar(*browser->Addressbar()->Addressbar(), row.fTyped(hidden), row.fKeys);

    const QString shown = hidden + "/" + row.fShown;
    // An empty fChosen gives an empty list: the case shows a folder and chooses no file.
    const QStringList expected =
        *row.fChosen ? QStringList{hidden + "/" + row.fChosen} : QStringList();
    // Both the shown folder and the chosen files may arrive later through events, so the test
    // waits for both before the exact checks below.
    EXPECT_TRUE(WaitUntil([&] {
        return QDir::cleanPath(browser->Path()) == QDir::cleanPath(shown) && chosen == expected;
    })) << browser->Path().toStdString();
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(QDir::cleanPath(browser->Path()), QDir::cleanPath(shown));
    // The default button was never pressed: Return ended the typing in the bar and went no
    // further.
    EXPECT_EQ(pressed, 0);
    // A typed path that exists brings no error box.
    EXPECT_EQ(fDialogs->CallCount(), 0);
    // The layout made the dialog the browser's parent; the browser is taken out of the layout and
    // deleted here while the dialog still stands, so the dialog finds neither a layout item nor a
    // child of it left when it goes.
    layout->removeWidget(browser.get());
    browser.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ExplorerBrowserTypedAddress,
    ::testing::Values(
        TTypedAddressCase{"FileWithReturn",
                          [](const QString& pHidden) { return pHidden + "/mitglieder.csv"; },
                          {{Qt::Key_Return, Qt::NoModifier}},
                          "mitglieder.csv",
                          ""},
        TTypedAddressCase{"FileFromTheHomeFolderWithTheKeypadsEnter",
                          [](const QString& pHidden) {
                              // The home folder's path is cut from the front and replaced by "~":
                              // with a home of /home/u and a hidden folder /home/u/w/.ablage/eins
                              // this types ~/w/.ablage/eins/mitglieder.csv.
                              return "~" + pHidden.mid(QDir::homePath().size()) + "/mitglieder.csv";
                          },
                          {{Qt::Key_Enter, Qt::KeypadModifier}},
                          "mitglieder.csv",
                          ""},
        TTypedAddressCase{"PastedQuotedFile",
                          [](const QString& pHidden) { return "'" + pHidden + "/mitglieder.csv'"; },
                          {{Qt::Key_Return, Qt::NoModifier}},
                          "mitglieder.csv",
                          ""},
        TTypedAddressCase{"FileCompletedWithTab",
                          [](const QString& pHidden) { return pHidden + "/mitgl"; },
                          {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
                          "mitglieder.csv",
                          ""},
        TTypedAddressCase{"FolderWithReturn",
                          [](const QString& pHidden) { return pHidden + "/zwei"; },
                          {{Qt::Key_Return, Qt::NoModifier}},
                          "",
                          "zwei"},
        TTypedAddressCase{"FolderCompletedWithTab",
                          [](const QString& pHidden) { return pHidden + "/zw"; },
                          {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
                          "",
                          "zwei"}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(ExplorerBrowserTest, AddressBarIsFivePixelsHigherThanItsBar)
{
    auto browser = WizardBrowser();
    TQuorShellExplorerAddressbar* bar = browser->Addressbar();
    ASSERT_NE(nullptr, bar);
    // The pane that holds the bar is five pixels higher than the line edit's size hint.
    EXPECT_EQ(bar->Addressbar()->sizeHint().height() + 5, bar->height());
    browser->SetVisiblePanes({epNavigation});
    // Dropping the address bar pane also drops its object: Addressbar() gives null.
    EXPECT_EQ(nullptr, browser->Addressbar()) << "the bar goes with its pane";
}

// History is kept by the address bar: a browser without that pane has none, so MoveBack leaves the
// folder as it is.
TEST_F(ExplorerBrowserTest, BackWithoutAddressBarDoesNothing)
{
    TQuorExplorerBrowser browser;
    browser.SetPath(Work());
    browser.SetPath(Work() + "/Import");
    browser.MoveBack();
    EXPECT_EQ(Work() + "/Import/", browser.Path());
}

TEST_F(ExplorerBrowserTest, GoingBackSelectsTheFolderThatWasOpened)
{
    auto browser = WizardBrowser();
    browser->SetPath(Work());
    Settle(*browser);
    // Selects the Import folder's row; ASSERT stops the test when the row was not found.
    ASSERT_TRUE(browser->SelectItem(Index(*browser, Work() + "/Import"), false));
    // The default action on a selected folder opens it, as a double click does.
    ASSERT_TRUE(browser->DoDefaultAction());
    EXPECT_EQ(Work() + "/Import/", browser->Path());
    // Waits for the Import folder's listing before going back, so the step back starts from a
    // settled view.
    Settle(*browser);
    browser->MoveBack();
    EXPECT_EQ(Work() + "/", browser->Path());
    // Selected once the view has listed the folder.
    ASSERT_TRUE(WaitUntil([&] { return browser->SelectedCount() == 1; }));
    EXPECT_EQ(Work() + "/Import", browser->Selected()->GetPath());
    // Forward goes back into the folder that was left, from the same history.
    browser->MoveForward();
    EXPECT_EQ(Work() + "/Import/", browser->Path());
}

TEST_F(ExplorerBrowserTest, TheTreeTakesAThirdOfTheWidthUntilTheUserMovesTheDivider)
{
    auto browser = WizardBrowser();
    browser->resize(900, 500);
    browser->show();
    auto* splitter = browser->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    // At 900 pixels wide the tree gets about a third, 300 pixels; the splitter handle's width is
    // allowed as tolerance.
    EXPECT_NEAR(browser->ShellTree()->width(), 300, splitter->handleWidth());
    browser->resize(450, 500);
    // A third of 450 pixels is less than the minimum, so the tree keeps MinimumTreeWidth.
    EXPECT_EQ(browser->ShellTree()->width(), TQuorExplorerBrowser::MinimumTreeWidth);

    // The signal is emitted by hand because setSizes alone does not emit splitterMoved; it tells
    // the browser a user moved the divider.
    emit splitter->splitterMoved(250, 1);
    splitter->setSizes({250, 200});
    browser->resize(900, 500);
    // After a user move the tree keeps its 250 pixels instead of going back to a third of the new
    // width.
    EXPECT_EQ(browser->ShellTree()->width(), 250);
}

TEST_F(ExplorerBrowserTest, TreeNavigationMovesTheView)
{
    auto browser = WizardBrowser();
    // The tree is named as the sender: the link passes the new folder on to the browser, which
    // opens it.
    browser->DefaultShellLink()->PathChanged(browser->ShellTree(),
                                             TQuorItemIdList::Parse(Work() + "/Archiv"));
    EXPECT_EQ(Work() + "/Archiv/", browser->Path());
}

TEST_F(ExplorerBrowserTest, NavigationTreeRoots)
{
    auto browser = WizardBrowser();
    TQuorExplorerBrowserNavigationTree* tree = browser->NavigationTree();
    // The same folder is added twice with different flags; the test expects one custom root.
    tree->AddRoot(TQuorItemIdList::Parse(Work()), true);
    tree->AddRoot(TQuorItemIdList::Parse(Work()), false);
    EXPECT_EQ(1, tree->CustomRoots().size());
    // Applying the roots makes no second copy of that root.
    tree->ApplyCustomRoots();
    EXPECT_EQ(1, tree->CustomRoots().size());

    tree->SetRootedAtFileSystemFolder(Work() + "/Import");
    // Rooting at a real folder sets the kind of root to a file system folder.
    EXPECT_EQ(SF_FILESYSTEMFOLDER, tree->RootedAt());
    tree->SetRootedAtFileSystemFolder(Work() + "/Archiv");
    // The shell tree takes over the root that was set on the navigation tree.
    EXPECT_EQ(Work() + "/Archiv", browser->ShellTree()->RootedAtFileSystemFolder());
    try
    {
        // A file cannot be a root: ENodewalkError is thrown, and reaching the next line would be a
        // failure.
        tree->SetRootedAtFileSystemFolder(Work() + "/konten.csv");
        ADD_FAILURE() << "a file is no root";
    }
    catch (const ENodewalkError& error)
    {
        EXPECT_TRUE(error.Message().startsWith(
            "ExplorerBrowser cannot be rooted at a file or non existing folder. Path: "))
            << error.Message().toStdString();
    }
    // The failed call leaves the root that was set before.
    EXPECT_EQ(Work() + "/Archiv", tree->RootedAtFileSystemFolder());
}

TEST_F(ExplorerBrowserTest, OffScreenHelperNamesTheBrowserAndCaptures)
{
    auto browser = WizardBrowser();
    // The off-screen helper belongs to the browser and names it as its control.
    EXPECT_EQ(browser.get(), browser->OffScreenHelper()->Control());
    browser->resize(400, 300);
    QPixmap picture;
    EXPECT_TRUE(TQuorOffScreenHelper::Screenshot(browser.get(), picture, false, true));
    // The picture has the browser's own size.
    EXPECT_EQ(QSize(400, 300), picture.size());
}

// The screenshot base gives fFolder, the folder the pictures are saved to.
class ExplorerBrowserScreenshots : public TScreenshotTest<ExplorerBrowserTest>
{
};

TEST_F(ExplorerBrowserScreenshots, ExplorerBrowser)
{
    auto browser = WizardBrowser();
    // The search edit is added to the wizard's panes so that the picture shows every bar.
    browser->SetVisiblePanes({epNavigation, epAddressBar, epHistory, epSearchEdit});
    browser->resize(900, 520);
    browser->SetPath(Work());
    browser->show();
    Settle(*browser);
    // The XML file is selected so the picture shows a highlighted row.
    browser->SelectItem(Index(*browser, Work() + "/lastschriften.xml"), false);
    // Events are run once so the selection is painted before grab takes the picture.
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->grab().save(fFolder + "/ExplorerBrowser.png"));

    // Grouped by size, with a file in every class that a folder of payments shows.
    WriteFile(Work() + "/leer.txt", "");
    // 300 KiB of filler puts this file in another size group than the empty file and the small
    // ones.
    WriteFile(Work() + "/Kontoauszüge 2026.pdf", QByteArray(300 * 1024, 'x'));
    // A full refresh reads the folder again so the two new files are listed before grouping.
    browser->FullRefresh();
    Settle(*browser);
    browser->SetGroupBy(TShellColumns::Size());
    browser->SelectItem(Index(*browser, Work() + "/lastschriften.xml"), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->grab().save(fFolder + "/ExplorerBrowserGrouped.png"));
}
} // namespace
