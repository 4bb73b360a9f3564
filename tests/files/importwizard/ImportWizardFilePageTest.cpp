// The wizard's file page over its explorer browser: how each source kind sets the browser up, the
// folder it starts in, selecting the chosen files again, and the default action on folders and
// files.
#include "files/import/TImportSettings.h"
#include "files/importwizard/TSourceFrames.h"
#include "shell/breadcrumb/TQuorShellBreadCrumbBar.h"
#include "shell/combo/TQuorComboItem.h"
#include "shell/combo/TQuorShellCombo.h"
#include "shell/explorer/TQuorExplorerBrowser.h"
#include "shell/explorer/TQuorShellExplorerAddressbar.h"
#include "shell/tree/TQuorShellTree.h"
#include "system/shell/IItemIdList.h"
#include "tests/files/importwizard/ImportWizardTestSupport.h"
#include "tests/shell/controls/KeyboardSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
class ImportWizardFilePageTest : public TImportWizardTest
{
protected:
    void SetUp() override
    {
        TImportWizardTest::SetUp();
        // The names written below all start with "Dateiseite/", the folder that fFolder names, so
        // Path() of each name refers to a file written here.
        fFolder = TTestEnvironment::Home() + "/Dateiseite";
        // mkpath creates fFolder and "Unterordner" in one call; the subfolder is what
        // DefaultActionOpensFoldersAndPassesFilesOn opens. The two csv and two xml files let the
        // tests tell the kinds' filters and selections apart.
        QDir().mkpath(fFolder + "/Unterordner");
        for (const char* name : {"a.csv", "b.csv", "c.xml", "d.xml"})
            WriteFile(QStringLiteral("Dateiseite/") + QString::fromLatin1(name), "x");
    }
    void TearDown() override
    {
        // The folder is removed before the base TearDown runs, which is the reverse of the order
        // in SetUp.
        TTestEnvironment::RemoveTree(fFolder);
        TImportWizardTest::TearDown();
    }
    // Builds new settings of the given kind for each frame. File paths are set only when some are
    // given, so an empty list leaves the settings with no chosen file. That is the case the kinds
    // test expects to start on the desktop.
    std::shared_ptr<TImportSettings> Settings(TFileType pType, const QStringList& pPaths = {})
    {
        auto settings = std::make_shared<TImportSettings>();
        settings->SetFileType(pType);
        if (!pPaths.isEmpty())
            settings->SetFilePaths(pPaths);
        return settings;
    }
    // The absolute path of a name inside fFolder. For example, Path("a.csv") is
    // TTestEnvironment::Home() + "/Dateiseite/a.csv".
    QString Path(const char* pName) const { return fFolder + "/" + QString::fromLatin1(pName); }

    QString fFolder;
};

// One row per source kind. fFilterIndex and fFilter are the combo index and browser filter
// expected after ReadSettingsAndUpdateFrame. fSingleSelect says whether the browser is limited to
// one item.
struct TKindCase
{
    // Becomes the suffix of the test name through the lambda in INSTANTIATE_TEST_SUITE_P.
    const char* fName;
    TFileType fType;
    int fFilterIndex;
    const char* fFilter;
    bool fSingleSelect;
};

class ImportWizardFilePageKinds : public ImportWizardFilePageTest,
                                  public ::testing::WithParamInterface<TKindCase>
{
};

// The icon size, view, panes and focus are checked right after construction, before any settings
// are read. The filter and selection mode are checked only after ReadSettingsAndUpdateFrame.
TEST_P(ImportWizardFilePageKinds, BrowserIsSetUpForTheKind)
{
    const TKindCase& row = GetParam();
    TFilePathFrame frame(nullptr, Settings(row.fType));
    TQuorExplorerBrowser* browser = frame.FilePath_QuorExplorerBrowser;
    EXPECT_EQ(16, browser->IconDimensions());
    EXPECT_EQ(vmDetails, browser->ViewStyle());
    EXPECT_EQ(TQuorShellExplorerPanes({epNavigation, epAddressBar, epHistory}),
              browser->VisiblePanes());
    EXPECT_EQ(Qt::StrongFocus, browser->focusPolicy());
    frame.ReadSettingsAndUpdateFrame();
    EXPECT_EQ(row.fFilterIndex, frame.FileFilter_ComboBox->currentIndex());
    EXPECT_EQ(QString::fromLatin1(row.fFilter), browser->Filter());
    // The browser's single-select option and the frame's MultiSelect must always be opposite. In
    // the rows below, the table kind takes one file and DTA and SEPA take several.
    EXPECT_EQ(row.fSingleSelect, browser->FolderOptions().Contains(ffSingleSelect));
    EXPECT_EQ(!row.fSingleSelect, frame.MultiSelect());
    EXPECT_FALSE(frame.CurrentFolder().isEmpty()) << "the desktop when nothing was chosen";
}

// Table expects index 1 and a filter of workbook, csv, txt and database extensions with single
// select. DTA expects index 0 with "*", and SEPA expects index 3 with "*.xml". A name reads, for
// example, Kinds/ImportWizardFilePageKinds.BrowserIsSetUpForTheKind/SEPA.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ImportWizardFilePageKinds,
    ::testing::Values(TKindCase{"Table", ftFile, 1, "*.xls;*.xlsx;*.xlsm;*.csv;*.txt;*.mdb;*.accdb",
                                true},
                      TKindCase{"DTA", ftDTA, 0, "*", false},
                      TKindCase{"SEPA", ftSEPA, 3, "*.xml", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(ImportWizardFilePageTest, ChosenFilesAreSelectedAgainInTheirFolder)
{
    TFilePathFrame frame(nullptr, Settings(ftSEPA, {Path("c.xml"), Path("d.xml")}));
    frame.ReadSettingsAndUpdateFrame();
    // The folder is taken from the chosen files' paths, so it equals fFolder with no trailing
    // slash.
    EXPECT_EQ(fFolder, frame.CurrentFolder());
    // Selected once the browser has listed the folder.
    RunEventsUntil([&frame] { return frame.SelectedPaths().size() == 2; });
    EXPECT_EQ(QStringList({Path("c.xml"), Path("d.xml")}), frame.SelectedPaths());
}

// Reading the settings again while the browser already shows their folder must not list it again.
// It must also keep the selection the user made since then.
TEST_F(ImportWizardFilePageTest, TheShownFolderIsNotListedAgain)
{
    TFilePathFrame frame(nullptr, Settings(ftFile, {Path("a.csv")}));
    frame.ReadSettingsAndUpdateFrame();
    // The browser's delayed "populated" step selects the chosen file again.
    RunEventsUntil([&] { return frame.SelectedPaths() == QStringList{Path("a.csv")}; });
    // This replaces the selection a.csv with b.csv. SelectingAFileWritesTheSettings shows that
    // SelectFiles also writes the settings.
    frame.SelectFiles({Path("b.csv")});
    int navigations = 0;
    // The counter is hooked only after the first listing, so it counts only navigations caused by
    // the next two calls.
    frame.FilePath_QuorExplorerBrowser->OnNavigationCompleted = [&navigations](QObject*) {
        ++navigations;
    };
    // fFolder + "/" names the folder already shown. A count of 0 below shows that neither this
    // call nor ReadSettingsAndUpdateFrame started a new listing.
    frame.NavigateTo(fFolder + "/");
    frame.ReadSettingsAndUpdateFrame();
    EXPECT_EQ(0, navigations);
    EXPECT_EQ(QStringList({Path("b.csv")}), frame.SelectedPaths());
}

TEST_F(ImportWizardFilePageTest, SelectingAFileWritesTheSettings)
{
    auto settings = Settings(ftSEPA);
    TFilePathFrame frame(nullptr, settings);
    frame.ReadSettingsAndUpdateFrame();
    // Index 0 is the "*" filter, as in the DTA row above, so a.csv is listed on a page whose SEPA
    // filter is "*.xml".
    frame.FileFilter_ComboBox->setCurrentIndex(0);
    frame.SelectFiles({Path("a.csv")});
    EXPECT_EQ(Path("a.csv"), settings->GetFilePath());
    // Choosing a csv on the SEPA page changes both the file path and the kind in the shared
    // settings object.
    EXPECT_EQ(ftFile, settings->GetFileType()) << "a table file turns the import into one";
}

TEST_F(ImportWizardFilePageTest, DefaultActionOpensFoldersAndPassesFilesOn)
{
    TFilePathFrame frame(nullptr, Settings(ftFile, {Path("a.csv")}));
    int passedOn = 0;
    // Counts each time the page passes the default action on to its owner.
    frame.OnDefaultAction = [&passedOn] { ++passedOn; };
    frame.ReadSettingsAndUpdateFrame();
    TQuorExplorerBrowser* browser = frame.FilePath_QuorExplorerBrowser;
    frame.SelectFiles({Path("a.csv")});
    browser->DoDefaultAction();
    EXPECT_EQ(1, passedOn);
    // ASSERT, because if the selection failed, the next DoDefaultAction would act on a.csv again
    // and the count would mislead.
    ASSERT_TRUE(browser->SelectItem(browser->IndexOf(Path("Unterordner")), false));
    browser->DoDefaultAction();
    // Still 1: opening a folder navigates into it and is not passed on.
    EXPECT_EQ(1, passedOn);
    EXPECT_EQ(Path("Unterordner"), frame.CurrentFolder());
}

// Which control is told the folder: the file page itself (a typed address, the file of the last
// import), or one of the controls its browser links.
struct THiddenPathCase
{
    const char* fName;
    // Each variant gets the same arguments, the page, a combo linked to its browser and the
    // folder, and ignores the ones it does not use.
    void (*fDrive)(TFilePathFrame& pPage, TQuorShellCombo& pCombo, const QString& pFolder);
};

class ImportWizardHiddenPath : public ImportWizardFilePageTest,
                               public ::testing::WithParamInterface<THiddenPathCase>
{
};

// Whichever control is given the folder, the page, tree, breadcrumb address bar and linked combo
// must all show it. A file chosen in it must then reach the settings on Next.
TEST_P(ImportWizardHiddenPath, AFileThreeFoldersBelowAHiddenOneIsChosen)
{
    // The tree lists no hidden folder; the path has to pass through one all the same.
    const QString folder = fFolder + "/.versteckt/eins/zwei/drei";
    const QString file = folder + "/mitglieder.csv";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("mitglieder.csv")), file));
    // Open(ftFile) starts on the type page; the table radio and Next lead to the file page.
    auto wizard = Open(ftFile);
    ASSERT_EQ("Dateityp", Caption(*wizard));
    wizard->FileTypeFrame()->XLSCSV_RadioButton->click();
    ASSERT_EQ("Dateipfad", Next(*wizard));
    TFilePathFrame& page = *wizard->FilePathFrame();
    page.FileFilter_ComboBox->setCurrentIndex(0);
    TQuorExplorerBrowser* browser = page.FilePath_QuorExplorerBrowser;
    ASSERT_NE(browser->Addressbar(), nullptr);
    TQuorShellCombo combo;
    // The combo stands apart from the page and is tied to it only through the browser's shell
    // link. In the ComboBox row it is the control that is told the folder.
    combo.SetShellLink(browser->GetShellLink());

    GetParam().fDrive(page, combo, folder);
    EXPECT_EQ(folder, page.CurrentFolder());
    EXPECT_EQ(folder, browser->ShellTree()->SelectedFolder());
    EXPECT_EQ(folder, browser->Addressbar()->Addressbar()->Path());
    ASSERT_NE(combo.SelectedItem(), nullptr);
    ASSERT_NE(combo.SelectedItem()->PIDL(), nullptr);
    EXPECT_EQ(folder, combo.SelectedItem()->PIDL()->Path());

    page.SelectFiles({file});
    EXPECT_EQ(QStringList({file}), page.SelectedPaths());
    // Next leaves the file page only with the file chosen, and the wizard's settings must then
    // hold that file.
    EXPECT_EQ("Buchungstyp", Next(*wizard));
    EXPECT_EQ(file, wizard->Settings()->GetFilePath());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ImportWizardHiddenPath,
    ::testing::Values(
        THiddenPathCase{"FilePage", [](TFilePathFrame& pPage, TQuorShellCombo&,
                                       const QString& pFolder) { pPage.NavigateTo(pFolder); }},
        THiddenPathCase{"Tree",
                        [](TFilePathFrame& pPage, TQuorShellCombo&, const QString& pFolder) {
                            pPage.FilePath_QuorExplorerBrowser->ShellTree()->SetSelectedFolder(
                                pFolder);
                        }},
        THiddenPathCase{"ComboBox",
                        [](TFilePathFrame&, TQuorShellCombo& pCombo, const QString& pFolder) {
                            pCombo.SetSelectedFolder(pFolder);
                        }},
        THiddenPathCase{"BreadCrumbBar",
                        [](TFilePathFrame& pPage, TQuorShellCombo&, const QString& pFolder) {
                            pPage.FilePath_QuorExplorerBrowser->Addressbar()->Addressbar()->SetPath(
                                pFolder);
                        }}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// The path of a file below a hidden folder typed into the page's address bar and the keys that
// end the typing: the file goes on to the next page as a double click on it does, and "Weiter"
// is never pressed with nothing chosen.
struct TTypedPathCase
{
    const char* fName;
    QString (*fTyped)(const QString& pFolder);
    // The keys pressed after the text, in order; the Tab row completes the name before Return.
    TKeyPresses fKeys;
};

class ImportWizardTypedPath : public ImportWizardFilePageTest,
                              public ::testing::WithParamInterface<TTypedPathCase>
{
};

TEST_P(ImportWizardTypedPath, ChoosesTheFile)
{
    const TTypedPathCase& row = GetParam();
    const QString folder = fFolder + "/.versteckt/eins/zwei/drei";
    const QString file = folder + "/mitglieder.csv";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("mitglieder.csv")), file));
    auto wizard = Open(ftFile);
    wizard->resize(900, 620);
    wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wizard.get()));
    wizard->FileTypeFrame()->XLSCSV_RadioButton->click();
    ASSERT_EQ("Dateipfad", Next(*wizard));
    TFilePathFrame& page = *wizard->FilePathFrame();
    TQuorShellBreadCrumbBar* bar = page.FilePath_QuorExplorerBrowser->Addressbar()->Addressbar();
    RunEventsUntil([&] { return bar->isVisible(); });

    TypeIntoAddressBar(*bar, row.fTyped(folder), row.fKeys);

    // The caption actually reached is printed if the page never becomes "Buchungstyp".
    EXPECT_TRUE(RunEventsUntil([&] { return Caption(*wizard) == "Buchungstyp"; }))
        << Caption(*wizard).toStdString();
    EXPECT_EQ(file, wizard->Settings()->GetFilePath());
    // fDialogs counts every message shown, so zero means no warning at all.
    EXPECT_EQ(0, fDialogs->CallCount()) << "no message, least of all \"Bitte wählen Sie ...\"";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ImportWizardTypedPath,
    ::testing::Values(
        TTypedPathCase{"FileWithReturn",
                       [](const QString& pFolder) { return pFolder + "/mitglieder.csv"; },
                       {{Qt::Key_Return, Qt::NoModifier}}},
        TTypedPathCase{"FileFromTheHomeFolderWithTheKeypadsEnter",
                       [](const QString& pFolder) {
                           // mid() drops as many leading characters as QDir::homePath() has. For
                           // example, with home "/h" and folder "/h/Dateiseite/x", the text typed
                           // is "~/Dateiseite/x/mitglieder.csv".
                           return "~" + pFolder.mid(QDir::homePath().size()) + "/mitglieder.csv";
                       },
                       {{Qt::Key_Enter, Qt::KeypadModifier}}},
        TTypedPathCase{"FileCompletedWithTab",
                       [](const QString& pFolder) { return pFolder + "/mitgl"; },
                       {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// The file of the last import lies below a hidden folder. The page must open on that folder, and
// the tree must select it even though it lists no hidden folders.
TEST_F(ImportWizardFilePageTest, TheFileOfTheLastImportBelowAHiddenFolderIsShownAgain)
{
    const QString folder = fFolder + "/.versteckt/eins/zwei/drei";
    ASSERT_TRUE(QDir().mkpath(folder));
    // WriteFile takes the same path relative to the home, matching folder + "/a.csv" on the next
    // line.
    WriteFile("Dateiseite/.versteckt/eins/zwei/drei/a.csv", "x");
    TFilePathFrame frame(nullptr, Settings(ftFile, {folder + "/a.csv"}));
    frame.ReadSettingsAndUpdateFrame();
    EXPECT_EQ(folder, frame.CurrentFolder());
    EXPECT_EQ(folder, frame.FilePath_QuorExplorerBrowser->ShellTree()->SelectedFolder());
}
} // namespace
