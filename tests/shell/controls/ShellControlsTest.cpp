/*
 * Tests the shell path edit, the image buttons and the selection state images. A fixture creates a
 * work folder with an "Export" folder and one XML file, and resets the folder chooser's last
 * chosen folder before and after each test so no start folder leaks between tests. The path edit
 * tests cover change notification, the tooltip, validity in folder and file mode, conversion of
 * the filter string and the two browse dialogs. Modal dialogs are driven by a hook that runs once
 * the window shows. Parametrised tables cover image button states. Separate tests cover image
 * scaling, glyph painting and a screenshot.
 */
#include "shell/controls/TQuorImageFromChar.h"
#include "shell/controls/TQuorImageFromImageList.h"
#include "shell/controls/TQuorPathEdit.h"
#include "shell/controls/TQuorSelectionStateImageList.h"

#include "shell/dialogs/TNamespaceFolderModel.h"
#include "shell/dialogs/TQuorBrowseForFolder.h"
#include "system/shell/TQuorItemIdList.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/system/shell/ShellTestHome.h"
#include "tests/ui/WhenModalShows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{
class PathEditTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        TQuorBrowseForFolder::ResetLastChosenFolder();
        QDir(Work()).mkpath("Export");
        WriteFile(Work() + "/Export/lastschrift.xml", "<x/>");
    }
    void TearDown() override
    {
        TQuorBrowseForFolder::ResetLastChosenFolder();
        ShellTestHome::TearDown();
    }
};

TEST_F(PathEditTest, PathInOtherLetterCaseChangesNothing)
{
    TQuorPathEdit edit;
    int changes = 0;
    // Counts change notifications and checks that each comes from the edit itself.
    edit.OnChange = [&](QObject* pSender) {
        EXPECT_EQ(pSender, &edit);
        ++changes;
    };
    edit.SetPath(Work() + "/Export");
    EXPECT_EQ(changes, 1);
    // The same path in other letter case neither fires a change nor replaces the stored spelling.
    edit.SetPath((Work() + "/Export").toUpper());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.Path(), Work() + "/Export");
    // Changes typed into the inner line edit fire the notification too, not only SetPath.
    edit.Edit()->setText("x"); // typing fires it too
    EXPECT_EQ(changes, 2);
}

TEST_F(PathEditTest, LongPathBecomesTheHintAndTheHintComesBack)
{
    TQuorPathEdit edit;
    // At 120 pixels the long path below cannot fit in the field.
    edit.resize(120, 24);
    edit.show();
    edit.setToolTip("Zielordner");
    edit.SetPath(Work() + "/ein/sehr/langer/Pfad/der/nicht/in/das/Feld/passt");
    // A path too long for the field replaces the tooltip, and a short one brings the earlier
    // tooltip back.
    EXPECT_EQ(edit.toolTip(), edit.Path());
    edit.SetPath("/tmp");
    EXPECT_EQ(edit.toolTip(), "Zielordner");
}

struct ValidCase
{
    const char* fName;
    bool fFolderMode;
    const char* fRelative; // below the work folder; "-" for empty, "/" for the root
    bool fValid;
};

class PathEditValidTest : public PathEditTest, public ::testing::WithParamInterface<ValidCase>
{
};

TEST_P(PathEditValidTest, IsValidPath)
{
    TQuorPathEdit edit;
    edit.SetFolderMode(GetParam().fFolderMode);
    const QString relative = QString::fromUtf8(GetParam().fRelative);
    // "-" becomes an empty path, "/" stays the root, anything else is appended to the work folder,
    // e.g. "/Export" gives Work() + "/Export".
    edit.SetPath(relative == "-" ? QString() : relative == "/" ? relative : Work() + relative);
    EXPECT_EQ(edit.IsValidPath(), GetParam().fValid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathEditValidTest,
    ::testing::Values(ValidCase{"FolderExists", true, "/Export", true},
                      ValidCase{"RootIsAFolder", true, "/", true},
                      ValidCase{"FileIsNoFolder", true, "/Export/lastschrift.xml", false},
                      ValidCase{"MissingFolder", true, "/Fehlt", false},
                      ValidCase{"EmptyFolder", true, "-", false},
                      ValidCase{"FileExists", false, "/Export/lastschrift.xml", true},
                      ValidCase{"FolderIsNoFile", false, "/Export", false},
                      ValidCase{"EmptyFile", false, "-", false}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST(PathEditFilters, FileDialogFilters)
{
    EXPECT_EQ(TQuorPathEdit::FileDialogFilters(""), QStringList());
    // Pairs of description and pattern separated by '|'; the ';' between patterns becomes a space
    // inside the parentheses.
    EXPECT_EQ(TQuorPathEdit::FileDialogFilters("SEPA-Dateien|*.xml;*.XML|Alle Dateien|*"),
              QStringList({"SEPA-Dateien (*.xml *.XML)", "Alle Dateien (*)"}));
    // A leftover pattern with no pair serves as its own description.
    EXPECT_EQ(TQuorPathEdit::FileDialogFilters("Texte|*.txt|*.csv"),
              QStringList({"Texte (*.txt)", "*.csv (*.csv)"}));
}

TEST_F(PathEditTest, FolderModeBrowsesWithTheFolderChooser)
{
    TQuorPathEdit edit;
    edit.SetFolderMode(true);
    edit.SetInitialDialogPath(Work());
    edit.SetDialogButtonCaption("Übernehmen");
    QString startedAt;
    QString caption;
    // The hook runs once the chooser is shown. It notes the start folder and selects Export, then
    // notes the OK button caption and clicks OK.
    WhenModalShows([&](QWidget* pWindow) {
        auto* tree = pWindow->findChild<QTreeView*>("FolderTree");
        auto* model = static_cast<TNamespaceFolderModel*>(tree->model());
        startedAt = model->ItemIdList(tree->currentIndex())->Path();
        // The tree index is found through the model from an item id list of Export.
        tree->setCurrentIndex(model->FindItemIdList(TQuorItemIdList::Create(Work() + "/Export")));
        QPushButton* ok = pWindow->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        caption = ok->text();
        ok->click();
    });
    // Clicking the browse button opens the modal chooser, and the hook above runs inside it.
    edit.Button()->click();
    EXPECT_EQ(startedAt, Work());
    EXPECT_EQ(caption, "Übernehmen");
    EXPECT_EQ(edit.Path(), Work() + "/Export");
}

TEST_F(PathEditTest, FileModeStartsInTheFolderOfThePath)
{
    TQuorPathEdit edit;
    edit.SetPath(Work() + "/Export/lastschrift.xml");
    edit.SetFileFilter("SEPA-Dateien|*.xml");
    QString startedIn;
    QStringList filters;
    // The hook only reads the file dialog's start folder and filters, then rejects it.
    WhenModalShows([&](QWidget* pWindow) {
        auto* dialog = qobject_cast<QFileDialog*>(pWindow);
        ASSERT_NE(dialog, nullptr);
        // With a file as path, the dialog starts in the folder holding that file.
        startedIn = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    edit.Button()->click();
    EXPECT_EQ(startedIn, Work() + "/Export");
    EXPECT_EQ(filters, QStringList({"SEPA-Dateien (*.xml)"}));
    // Rejecting the dialog leaves the path unchanged.
    EXPECT_EQ(edit.Path(), Work() + "/Export/lastschrift.xml");
}

TEST(PathEditLayout, ButtonIsSquareAtTheRightAndFollowsEnabled)
{
    TQuorPathEdit edit;
    edit.resize(300, 26);
    edit.show();
    const QRect button = edit.Button()->geometry();
    EXPECT_EQ(button.width(), button.height());
    // With a width of 300 the rightmost pixel column is 299, so the button sits at the right edge.
    EXPECT_EQ(button.right(), 299);
    EXPECT_LT(edit.Edit()->geometry().right(), button.left());
    EXPECT_TRUE(edit.ShowImage());
    edit.SetShowImage(false);
    EXPECT_FALSE(edit.ShowImage());
    EXPECT_EQ(edit.Button()->text(), "...");
    edit.setEnabled(false);
    EXPECT_FALSE(edit.Button()->isEnabled());
    // With the dialog button disabled separately, re-enabling the edit enables the line edit but
    // not the button.
    edit.SetOpenDialogButtonEnabled(false);
    edit.setEnabled(true);
    EXPECT_FALSE(edit.Button()->isEnabled());
    EXPECT_TRUE(edit.Edit()->isEnabled());
}

// Image button: which image shows for a combination of set indexes and mouse state.
struct ImageCase
{
    const char* fName;
    int fHot;
    int fPressed;
    int fDisabled;
    bool fInside;
    bool fDown;
    bool fEnabled;
    // Image index expected for the state; -1 in the fields above means no image is set for that
    // state.
    int fExpected;
};

class ImageButtonTest : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P(ImageButtonTest, ChoosesTheImageOfTheState)
{
    const ImageCase& c = GetParam();
    TQuorImageFromImageList button;
    button.resize(40, 40);
    button.show();
    // Index 0 is the resting image that every other state is compared against.
    button.SetImageIndex(0);
    button.SetHotImageIndex(c.fHot);
    button.SetPressedImageIndex(c.fPressed);
    button.SetDisabledImageIndex(c.fDisabled);
    button.setEnabled(c.fEnabled);
    if (c.fInside)
    {
        // The enter event puts the button in its hot state without a real mouse.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
    }
    if (c.fDown)
    {
        // A left button press while inside makes it pressed; without the enter event it would not
        // be hot first.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &press);
    }
    EXPECT_EQ(button.CurrentImageIndex(), c.fExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageButtonTest,
    ::testing::Values(ImageCase{"Resting", 1, 2, 3, false, false, true, 0},
                      ImageCase{"Hot", 1, 2, 3, true, false, true, 1},
                      ImageCase{"Pressed", 1, 2, 3, true, true, true, 2},
                      ImageCase{"PressedWithoutHotImage", -1, 2, 3, true, true, true, 0},
                      ImageCase{"Disabled", 1, 2, 3, true, false, false, 3},
                      ImageCase{"DisabledWithoutDisabledImage", 1, 2, -1, false, false, false, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST(ImageButtonScale, StretchesOnlyBeyondANearFit)
{
    const QSize image(16, 16);
    // With stretching off the factor is 1.0 even though the space is twice the image.
    EXPECT_EQ(TQuorImageFromImageList::Scale(QSize(32, 32), image, false), 1.0);
    // 18/16 = 1.125 is a near fit and stays 1.0.
    EXPECT_EQ(TQuorImageFromImageList::Scale(QSize(18, 18), image, true), 1.0); // 1.125
    // The smaller ratio wins: 32/16 = 2 against 48/16 = 3 gives 2.0.
    EXPECT_EQ(TQuorImageFromImageList::Scale(QSize(32, 48), image, true), 2.0);
    // Shrinking applies too: 8/16 = 0.5 against 16/16 = 1 gives 0.5.
    EXPECT_EQ(TQuorImageFromImageList::Scale(QSize(8, 16), image, true), 0.5);
}

TEST(ImageFromChar, PaintsTheSymbolInTheColourOfTheState)
{
    TQuorImageFromChar image(QSize(16, 16));
    image.ColorBackground = Qt::white;
    image.ColorHot = Qt::blue;
    image.Font().setPixelSize(14);
    // A full block glyph in the hot state should colour at least one pixel blue.
    image.Paint(QStringLiteral("█"), bsHot);
    // The bottom right corner lies outside the glyph and keeps the background colour.
    EXPECT_EQ(image.Bitmap().pixelColor(15, 15), QColor(Qt::white)); // outside the glyph
    bool hasHot = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            hasHot = hasHot || image.Bitmap().pixelColor(x, y) == QColor(Qt::blue);
    EXPECT_TRUE(hasHot);
    // Clear repaints the whole bitmap in the background colour.
    image.Clear();
    EXPECT_EQ(image.Bitmap().pixelColor(4, 4), QColor(Qt::white));
}

TEST(SelectionStateImages, OnePerStateAndTheMarginWidensThem)
{
    TQuorSelectionStateImageList list;
    TQuorSelectionStateImageList tree(2);
    // One image for each state up to ssGrayed.
    ASSERT_EQ(list.Count(), ssGrayed + 1);
    // The margin of 2 widens each image by 2 pixels and leaves the height unchanged.
    EXPECT_EQ(tree.ImageSize().width(), list.ImageSize().width() + 2);
    EXPECT_EQ(tree.ImageSize().height(), list.ImageSize().height());
    // Unused is empty; checked and unchecked differ; grayed is a disabled checked box.
    EXPECT_TRUE(list.Image(ssUnused).toImage().pixelColor(4, 4).alpha() == 0);
    EXPECT_NE(list.Image(ssChecked).toImage(), list.Image(ssUnChecked).toImage());
    EXPECT_NE(list.Image(ssGrayed).toImage(), list.Image(ssChecked).toImage());
    EXPECT_NE(list.Image(ssGrayed).toImage(), list.Image(ssDisabled).toImage());
}

// The screenshot base wraps the path edit fixture, so Save has the work folder and its files.
class PathEditScreenshots : public TScreenshotTest<PathEditTest>
{
};

TEST_F(PathEditScreenshots, PathEdit)
{
    // The panel owns both edits through their parent, so they need no separate deletion.
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* withImage = new TQuorPathEdit(&panel);
    withImage->SetFolderMode(true);
    withImage->SetPath(Work() + "/Export");
    auto* withDots = new TQuorPathEdit(&panel);
    withDots->SetShowImage(false);
    withDots->SetPath(Work() + "/Export/lastschrift.xml");
    layout->addWidget(withImage);
    layout->addWidget(withDots);
    // The height follows the layout's size hint; only the width is fixed.
    panel.resize(420, panel.sizeHint().height());
    Save(&panel, "PathEdit");
}
} // namespace
