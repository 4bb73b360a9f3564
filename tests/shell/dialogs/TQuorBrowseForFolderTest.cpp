/*
 * Tests the folder chooser TQuorBrowseForFolder in four groups: how SetOptions normalises flag
 * sets, the classic dialog driven by hand, typed paths below a hidden folder, and the switch to a
 * QFileDialog picker on a Server Core installation. Each interactive test sets up the chooser,
 * registers a WhenModalShows callback that works the shown window, and then calls Execute. The
 * TClassic helper finds the tree, name field and OK button of the classic dialog. The last chosen
 * folder is shared by choosers within one process, so the fixture resets it around every test. The
 * installation type is written to the registry, and TearDown deletes it again.
 */
#include "shell/dialogs/TQuorBrowseForFolder.h"

#include "core/registry/TRegistry.h"
#include "core/utils/TDialog.h"
#include "core/utils/TScriptedDialogService.h"
#include "shell/dialogs/TNamespaceFolderModel.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/shell/controls/KeyboardSupport.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/system/shell/ShellTestHome.h"
#include "tests/ui/WhenModalShows.h"
#include "ui/dialogs/TWidgetDialogService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{
// One SetOptions check: fBefore is written first and must read back unchanged, then fWritten is
// written and Options must come back as fExpected.
struct OptionsCase
{
    const char* fName;
    TQuorBrowseFlags fBefore;
    TQuorBrowseFlags fWritten;
    TQuorBrowseFlags fExpected;
};

class BrowseOptionsTest : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(BrowseOptionsTest, NormalisesTheWrittenSet)
{
    TQuorBrowseForFolder dialog;
    dialog.SetOptions(GetParam().fBefore);
    ASSERT_EQ(dialog.Options(), GetParam().fBefore);
    dialog.SetOptions(GetParam().fWritten);
    EXPECT_EQ(int(dialog.Options()), int(GetParam().fExpected));
}

// Traced cases: from 0, writing bfNewDialogStyle yields bfNewDialogStyle|bfEditBox. From both,
// writing bfNewDialogStyle alone yields 0, so losing the name field also drops the new style.
// Adding bfBrowseForComputer removes the new style but keeps the name field. bfFileSystemOnly
// stays exactly as written, whatever the previous set held.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowseOptionsTest,
    ::testing::Values(OptionsCase{"NewStyleAloneGetsTheNameField", 0, bfNewDialogStyle,
                                  bfNewDialogStyle | bfEditBox},
                      OptionsCase{"TakingTheNameFieldAwayDropsTheNewStyle",
                                  bfNewDialogStyle | bfEditBox, bfNewDialogStyle, 0},
                      OptionsCase{"ComputerChooserHasNoNewStyle", 0,
                                  bfNewDialogStyle | bfEditBox | bfBrowseForComputer,
                                  bfEditBox | bfBrowseForComputer},
                      OptionsCase{"FileSystemOnlyStaysAsWritten", bfNewDialogStyle | bfEditBox,
                                  bfFileSystemOnly, bfFileSystemOnly}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// Fixture for the tests that show the chooser. It builds Export/2026, Import and the file
// Export/liste.txt below the work folder and routes messages to a scripted service.
class BrowseForFolderTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        // A message the dialog shows is answered, never waited for.
        TDialog::SetService(fMessages);
        // The last chosen folder carries over to every later chooser of the process, so it is
        // cleared here and in TearDown. Otherwise one test's choice would become the next test's
        // start.
        TQuorBrowseForFolder::ResetLastChosenFolder();
        QDir(Work()).mkpath("Export/2026");
        QDir(Work()).mkpath("Import");
        WriteFile(Work() + "/Export/liste.txt", "x");
    }
    void TearDown() override
    {
        // An empty type deletes the key, so the classic dialog is used again by later tests.
        SetInstallationType(QString());
        TQuorBrowseForFolder::ResetLastChosenFolder();
        TDialog::SetService(nullptr);
        ShellTestHome::TearDown();
    }

    // Writes InstallationType under the 64-bit view of HKEY_LOCAL_MACHINE; the Server Core test
    // shows that UsesFolderPicker follows this value. An empty type deletes the whole Windows NT
    // key instead of writing an empty value.
    static void SetInstallationType(const QString& pType)
    {
        TRegistry registry(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (pType.isEmpty())
        {
            registry.DeleteKey(QStringLiteral("Software\\Microsoft\\Windows NT"));
            return;
        }
        // Passing true lets OpenKey create the missing key path. A failed ASSERT_TRUE here only
        // returns from this helper, not from the calling test.
        ASSERT_TRUE(registry.OpenKey(
            QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion"), true));
        registry.WriteString(QStringLiteral("InstallationType"), pType);
    }

    // Widgets of the classic dialog, found by object name. fEdit is null when the options give no
    // name field, as the FileSystemOnly test checks.
    struct TClassic
    {
        QDialog* fDialog;
        QTreeView* fTree;
        QLineEdit* fEdit;
        QPushButton* fOk;
        // Reads the path through the namespace model's item id list for the current tree entry. It
        // gives an empty string when the model returns no list.
        QString CurrentPath() const
        {
            auto* model = static_cast<TNamespaceFolderModel*>(fTree->model());
            const IItemIdListPtr list = model->ItemIdList(fTree->currentIndex());
            return list ? list->Path() : QString();
        }
        // Looks up the entry by building an item id list for pPath. Selecting an entry also
        // updates the name field, as the start test checks.
        void Select(const QString& pPath) const
        {
            auto* model = static_cast<TNamespaceFolderModel*>(fTree->model());
            fTree->setCurrentIndex(model->FindItemIdList(TQuorItemIdList::Create(pPath)));
        }
    };
    // Meant for the classic dialog only: the button box found here is dereferenced straight away
    // to get OK.
    static TClassic Classic(QWidget* pWindow)
    {
        auto* dialog = qobject_cast<QDialog*>(pWindow);
        return {dialog, pWindow->findChild<QTreeView*>("FolderTree"),
                pWindow->findChild<QLineEdit*>("FolderName"),
                pWindow->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)};
    }

    // Scripted answers to the chooser's messages. Tests read CallCount to learn how many messages
    // were shown.
    std::shared_ptr<TScriptedDialogService> fMessages = std::make_shared<TScriptedDialogService>();
};

// What the user types into the name field of a chooser that starts below a hidden folder, and
// the keys that end the typing.
struct TTypedFolderCase
{
    const char* fName;
    // Builds the text from the start folder, so the same target can be typed as a bare name, a
    // full path, a ~ path or a file URL.
    QString (*fTyped)(const QString& pStart);
    // Keys pressed after the text. In the Tab case, Tab completes the partial name before Return
    // chooses it.
    TKeyPresses fKeys;
};

class BrowseForFolderTyped : public BrowseForFolderTest,
                             public ::testing::WithParamInterface<TTypedFolderCase>
{
};

TEST_P(BrowseForFolderTyped, OpensBelowTheHiddenFolderAndChoosesTheTypedOne)
{
    // The start lies below the hidden folder .versteckt, so the tree has to reach and select a
    // path through a hidden entry.
    const QString start = Work() + "/.versteckt/Export";
    ASSERT_TRUE(QDir().mkpath(start + "/2026"));
    TQuorBrowseForFolder chooser;
    chooser.SetOptions(bfNewDialogStyle | bfFileSystemOnly | bfEditBox);
    chooser.SetPath(start);
    QString startedAt;
    WhenModalShows([&](QWidget* pWindow) {
        const TClassic classic = Classic(pWindow);
        startedAt = classic.CurrentPath();
        // The dialog is activated and the name field clicked and focused before typing, so the
        // typed keys reach that field.
        classic.fDialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(classic.fDialog));
        QTest::mouseClick(classic.fEdit, Qt::LeftButton);
        classic.fEdit->setFocus();
        TypeOver(GetParam().fTyped(start), GetParam().fKeys);
        // A key that did not close the dialog must not leave the test waiting.
        if (classic.fDialog->isVisible())
            classic.fDialog->reject();
    });
    // Every case must end in the 2026 folder below the start with no message shown. A case whose
    // key failed to close the dialog is rejected in the callback and fails here.
    EXPECT_TRUE(chooser.Execute(nullptr));
    EXPECT_EQ(startedAt, start);
    EXPECT_EQ(chooser.Path(), start + "/2026");
    EXPECT_EQ(fMessages->CallCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, BrowseForFolderTyped,
    ::testing::Values(TTypedFolderCase{"NameBelowTheStartFolder",
                                       [](const QString&) { return QString("2026"); },
                                       {{Qt::Key_Return, Qt::NoModifier}}},
                      TTypedFolderCase{"FullPathWithTheKeypadsEnter",
                                       [](const QString& pStart) { return pStart + "/2026"; },
                                       {{Qt::Key_Enter, Qt::KeypadModifier}}},
                      TTypedFolderCase{"PathFromTheHomeFolder",
                                       [](const QString& pStart) {
                                           // Swaps the home prefix for ~. With a home of /home/u
                                           // and a start of /home/u/w/.versteckt/Export, the
                                           // result is ~/w/.versteckt/Export/2026. The start is
                                           // assumed to lie below the home folder.
                                           return "~" + pStart.mid(QDir::homePath().size()) +
                                                  "/2026";
                                       },
                                       {{Qt::Key_Return, Qt::NoModifier}}},
                      TTypedFolderCase{"PastedFileAddress",
                                       [](const QString& pStart) {
                                           return QUrl::fromLocalFile(pStart + "/2026").toString();
                                       },
                                       {{Qt::Key_Return, Qt::NoModifier}}},
                      TTypedFolderCase{
                          "CompletedWithTab",
                          [](const QString& pStart) { return pStart + "/20"; },
                          {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

// The chooser opens at SetPath with the custom OK caption, and the name field shows the selected
// folder's name. After OK, Path holds the new selection and the dialog handle is null again.
TEST_F(BrowseForFolderTest, StartsAtThePathAndReturnsTheChosenFolder)
{
    TQuorBrowseForFolder chooser;
    chooser.SetPath(Work() + "/Export");
    chooser.SetTitle("Zielordner wählen");
    chooser.SetDialogButtonCaption("Übernehmen");
    QString startedAt;
    WhenModalShows([&](QWidget* pWindow) {
        const TClassic classic = Classic(pWindow);
        startedAt = classic.CurrentPath();
        EXPECT_EQ(classic.fOk->text(), "Übernehmen");
        EXPECT_EQ(classic.fEdit->text(), "Export");
        classic.Select(Work() + "/Export/2026");
        EXPECT_EQ(classic.fEdit->text(), "2026");
        classic.fOk->click();
    });
    ASSERT_TRUE(chooser.Execute(nullptr));
    EXPECT_EQ(startedAt, Work() + "/Export");
    EXPECT_EQ(chooser.Path(), Work() + "/Export/2026");
    EXPECT_EQ(chooser.DialogHandle(), nullptr);

    // The next chooser of the process starts where this one ended.
    TQuorBrowseForFolder next;
    // No SetPath here, so Path comes from the last choice stored by the chooser above.
    EXPECT_EQ(next.Path(), Work() + "/Export/2026");
}

TEST_F(BrowseForFolderTest, CancelLeavesNoPathAndKeepsTheLastChoice)
{
    TQuorBrowseForFolder chooser;
    chooser.SetPath(Work() + "/Import");
    // Rejecting at once makes Execute return false, leaves the item id list invalid and Path
    // empty.
    WhenModalShows([](QWidget* pWindow) { static_cast<QDialog*>(pWindow)->reject(); });
    EXPECT_FALSE(chooser.Execute(nullptr));
    EXPECT_TRUE(chooser.ItemIdList()->IsInvalid());
    EXPECT_EQ(chooser.Path(), "");
    TQuorBrowseForFolder next;
    // A cancel stores nothing as the last choice. With the reset in SetUp, the next chooser
    // therefore starts with no folder.
    EXPECT_TRUE(next.ItemIdList()->IsInvalid());
}

// bfFileSystemOnly without the new style shows no name field. OK is enabled on a file-system
// folder but disabled once Computer is selected.
TEST_F(BrowseForFolderTest, FileSystemOnlyDisablesOkOutsideTheFileSystem)
{
    TQuorBrowseForFolder chooser;
    chooser.SetOptions(bfFileSystemOnly);
    chooser.SetPath(Work());
    bool okOnFolder = false;
    // Starts true, so the test also fails when no Computer entry is found below the top entry.
    bool okOnComputer = true;
    WhenModalShows([&](QWidget* pWindow) {
        const TClassic classic = Classic(pWindow);
        EXPECT_EQ(classic.fEdit, nullptr);
        okOnFolder = classic.fOk->isEnabled();
        // The top entry is the desktop; Computer is a virtual folder below it.
        auto* model = classic.fTree->model();
        const QModelIndex top = model->index(0, 0, {});
        for (int row = 0; row < model->rowCount(top); ++row)
        {
            const QModelIndex entry = model->index(row, 0, top);
            auto* folders = static_cast<TNamespaceFolderModel*>(model);
            // Computer is recognised by its special folder id, not by its caption.
            if (folders->ItemIdList(entry)->IsSpecialFolder(SF_DRIVES))
            {
                classic.fTree->setCurrentIndex(entry);
                okOnComputer = classic.fOk->isEnabled();
            }
        }
        classic.fDialog->reject();
    });
    chooser.Execute(nullptr);
    EXPECT_TRUE(okOnFolder);
    EXPECT_FALSE(okOnComputer);
}

// The typed name is resolved below the folder selected in the tree, here the work folder.
TEST_F(BrowseForFolderTest, TypedNameIsTakenBelowTheSelectedFolder)
{
    TQuorBrowseForFolder chooser;
    chooser.SetPath(Work());
    WhenModalShows([](QWidget* pWindow) {
        const TClassic classic = Classic(pWindow);
        classic.fEdit->setText("Import");
        classic.fOk->click();
    });
    ASSERT_TRUE(chooser.Execute(nullptr));
    EXPECT_EQ(chooser.Path(), Work() + "/Import");
}

TEST_F(BrowseForFolderTest, TypedNameThatDoesNotExist)
{
    // Without bfReturnInvalidPath the dialog says so and stays open.
    {
        auto messages = std::make_shared<TScriptedDialogService>();
        // This part counts only its own messages in a local service. The service is set to null
        // before the second part, which therefore runs with none set.
        TDialog::SetService(messages);
        TQuorBrowseForFolder chooser;
        chooser.SetPath(Work());
        bool stayedOpen = false;
        WhenModalShows([&](QWidget* pWindow) {
            const TClassic classic = Classic(pWindow);
            classic.fEdit->setText("Fehlt");
            classic.fOk->click();
            // Checked right after the click: a refused name leaves the dialog visible, so the
            // callback has to reject it itself for Execute to return.
            stayedOpen = classic.fDialog->isVisible();
            classic.fDialog->reject();
        });
        EXPECT_FALSE(chooser.Execute(nullptr));
        TDialog::SetService(nullptr);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages->CallCount(), 1);
        EXPECT_EQ(messages->Calls().constFirst().Text,
                  "Der Ordner \"Fehlt\" wurde nicht gefunden.");
    }
    // With it the dialog closes, Path holds the text and the last choice stays.
    {
        TQuorBrowseForFolder chooser;
        // With bfReturnInvalidPath, OK closes the dialog with the typed text. Execute still
        // returns false, and the text is not kept as the last choice.
        chooser.SetOptions(bfNewDialogStyle | bfEditBox | bfReturnInvalidPath);
        chooser.SetPath(Work());
        WhenModalShows([](QWidget* pWindow) {
            const TClassic classic = Classic(pWindow);
            classic.fEdit->setText("Fehlt");
            classic.fOk->click();
        });
        EXPECT_FALSE(chooser.Execute(nullptr));
        EXPECT_EQ(chooser.Path(), "Fehlt");
        TQuorBrowseForFolder next;
        EXPECT_TRUE(next.ItemIdList()->IsInvalid());
    }
}

TEST_F(BrowseForFolderTest, RootedAtAFolderShowsOnlyItsTree)
{
    TQuorBrowseForFolder chooser;
    // Rooting at a folder also sets RootedAt to SF_FILESYSTEMFOLDER.
    chooser.SetRootedAtFileSystemFolder(Work() + "/Export");
    EXPECT_EQ(chooser.RootedAt(), SF_FILESYSTEMFOLDER);
    chooser.SetPath(Work() + "/Import"); // outside the root: the root is selected
    QStringList shown;
    WhenModalShows([&](QWidget* pWindow) {
        const TClassic classic = Classic(pWindow);
        auto* model = classic.fTree->model();
        const QModelIndex top = model->index(0, 0, {});
        shown << classic.CurrentPath();
        for (int row = 0; row < model->rowCount(top); ++row)
            shown << model->index(row, 0, top).data().toString();
        classic.fDialog->reject();
    });
    chooser.Execute(nullptr);
    // The selection comes first, then the captions below the root: only 2026, so the root itself
    // is selected and liste.txt is not listed.
    EXPECT_EQ(shown, QStringList({Work() + "/Export", "2026"}));
    // Rooting at a special folder clears the stored root folder.
    chooser.SetRootedAt(SF_DESKTOP);
    EXPECT_EQ(chooser.RootedAtFileSystemFolder(), "");
}

// The picker is used only once the type is Server Core. It needs the new style and no
// file-including option; the default options qualify, bfFileSystemOnly alone or with
// bfBrowseIncludeFiles do not.
TEST_F(BrowseForFolderTest, ServerCoreGetsTheFolderPicker)
{
    TQuorBrowseForFolder chooser;
    EXPECT_FALSE(chooser.UsesFolderPicker());
    SetInstallationType("Server Core");
    EXPECT_TRUE(chooser.UsesFolderPicker());
    chooser.SetOptions(bfFileSystemOnly); // no new style: classic dialog
    EXPECT_FALSE(chooser.UsesFolderPicker());
    chooser.SetOptions(bfNewDialogStyle | bfEditBox | bfBrowseIncludeFiles);
    EXPECT_FALSE(chooser.UsesFolderPicker());
    chooser.SetOptions(bfNewDialogStyle | bfEditBox);

    // OK is asked first; a refusal keeps the picker open.
    chooser.SetPath(Work() + "/Import");
    int asked = 0;
    // Asked before the picker may close. The first call refuses (asked is 1), the second allows it
    // (2 > 1).
    chooser.OnOkButtonClicked = [&](QObject*, bool& pCanClose) { pCanClose = ++asked > 1; };
    bool isPicker = false;
    WhenModalShows([&](QWidget* pWindow) {
        auto* picker = qobject_cast<QFileDialog*>(pWindow);
        isPicker = picker != nullptr;
        if (!picker)
            return static_cast<QDialog*>(pWindow)->reject();
        picker->selectFile(Work() + "/Import");
        // This first accept is refused by the handler, so the picker stays visible. The second
        // accept closes it.
        static_cast<QDialog*>(picker)->accept();
        EXPECT_TRUE(picker->isVisible());
        static_cast<QDialog*>(picker)->accept();
    });
    EXPECT_TRUE(chooser.Execute(nullptr));
    EXPECT_TRUE(isPicker);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(chooser.Path(), Work() + "/Import");
}

class Screenshots : public TScreenshotTest<BrowseForFolderTest>
{
protected:
    // The platform translation is installed before the base fixture's own setup runs.
    void BeforeBaseSetUp() override { TWidgetDialogService::InstallPlatformTranslation(); }
    // Runs the chooser and saves its window once it shows.
    void Shoot(TQuorBrowseForFolder& pChooser, const QString& pName)
    {
        WhenModalShows([this, pName](QWidget* pWindow) {
            // Pending events are handled so the window is laid out and painted before the grab.
            QApplication::processEvents();
            EXPECT_TRUE(pWindow->grab().save(fFolder + "/" + pName + ".png"));
            // Rejecting lets Execute return so the next shot can run.
            static_cast<QDialog*>(pWindow)->reject();
        });
        pChooser.Execute(nullptr);
    }
};

// The picker shot comes last because the Server Core type stays set until TearDown. Any chooser
// shown after it would open as a picker.
TEST_F(Screenshots, BrowseForFolder)
{
    // The main window's export-folder chooser: classic style, file-system folders only.
    TQuorBrowseForFolder classic;
    classic.SetOptions(bfFileSystemOnly);
    classic.SetTitle("Bitte wählen Sie den Ordner, in dem die SEPA-Dateien gespeichert werden.");
    classic.SetWindowTitle("Pfad auswählen");
    classic.SetPath(Work() + "/Export/2026");
    Shoot(classic, "BrowseForFolderClassic");

    // The same, asked for a folder below a hidden one: the way there is shown.
    QDir(Work()).mkpath(".versteckt/Export/2026");
    TQuorBrowseForFolder hidden;
    hidden.SetOptions(bfNewDialogStyle | bfFileSystemOnly | bfEditBox);
    hidden.SetTitle("Bitte wählen Sie einen Pfad, an dem Remitra die Datei ablegen soll.");
    hidden.SetPath(Work() + "/.versteckt/Export");
    Shoot(hidden, "BrowseForFolderBelowAHiddenFolder");

    // The path edit's chooser: new style with the name field.
    TQuorBrowseForFolder newStyle;
    newStyle.SetOptions(bfNewDialogStyle | bfFileSystemOnly | bfEditBox);
    newStyle.SetTitle("Zielordner");
    newStyle.SetDialogButtonCaption("Auswählen");
    newStyle.SetPath(Work() + "/Import");
    Shoot(newStyle, "BrowseForFolderNewStyle");

    SetInstallationType("Server Core");
    TQuorBrowseForFolder picker;
    picker.SetWindowTitle("Zielordner");
    picker.SetPath(Work() + "/Export");
    Shoot(picker, "BrowseForFolderPicker");
}
} // namespace
