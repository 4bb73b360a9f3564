/*
 * Tests the column selection dialog on the work folder, which holds a single file. Run registers a
 * callback that records every row caption and tick of ColumnsList as the dialog opens, hands the
 * list to an action that ends the dialog, and returns Execute's result. SelectedColumns can be
 * preset before Run and is read back after it together with DeselectedColumns. Extra columns come
 * from AddCustomColumn or from the OnAdditionalColumnsAdd handler.
 */
#include "shell/dialogs/TQuorShellColumnSelectionDialog.h"

#include "system/shell/TQuorItemIdList.h"
#include "tests/support/ScreenshotTest.h"
#include "tests/system/shell/ShellTestHome.h"
#include "tests/ui/WhenModalShows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
class ColumnSelectionTest : public ShellTestHome
{
protected:
    void SetUp() override
    {
        ShellTestHome::SetUp();
        WriteFile(Work() + "/brief.txt", "x");
        fDialog.SetFolderIdList(TQuorItemIdList::Create(Work()));
    }
    // Runs the dialog; pAction acts on the shown list and decides the outcome.
    bool Run(std::function<void(QListWidget*)> pAction)
    {
        WhenModalShows([this, pAction](QWidget* pWindow) {
            auto* list = pWindow->findChild<QListWidget*>("ColumnsList");
            for (int row = 0; row < list->count(); ++row)
            {
                fCaptions << list->item(row)->text();
                fChecked << (list->item(row)->checkState() == Qt::Checked);
            }
            pAction(list);
        });
        return fDialog.Execute(nullptr);
    }
    void Ok()
    {
        // Clicks OK in the form's button box, as a user would.
        fDialog.Form()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    TQuorShellColumnSelectionDialog fDialog;
    // Row captions and ticks in list order, filled once per Run.
    QStringList fCaptions;
    QList<bool> fChecked;
};

// With no preset choice, Name is first and the only ticked row, and the other rows follow in
// case-insensitive caption order. After OK, Name is the only selected column and every other row
// is deselected.
TEST_F(ColumnSelectionTest, NameFirstAndTickedTheRestByCaption)
{
    ASSERT_TRUE(Run([this](QListWidget*) { Ok(); }));
    ASSERT_GE(fCaptions.size(), 3);
    EXPECT_EQ(fCaptions.first(), "Name");
    EXPECT_EQ(fChecked.count(true), 1);
    QStringList rest = fCaptions.mid(1);
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end(), [](const QString& pA, const QString& pB) {
        return pA.compare(pB, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(rest, sorted);
    EXPECT_EQ(fDialog.SelectedColumns(), QList<TShellColumnId>{TShellColumns::Name()});
    EXPECT_EQ(fDialog.DeselectedColumns().size(), fCaptions.size() - 1);
}

TEST_F(ColumnSelectionTest, ChosenColumnsComeFirstAndTheTopCannotBeUnticked)
{
    // The assignment presets Size as ticked before the dialog opens.
    fDialog.SelectedColumns() = {TShellColumns::Size()};
    const TShellColumnId custom = TShellColumns::CreateCustomId(7);
    fDialog.AddCustomColumn(custom, "Bemerkung");
    ASSERT_TRUE(Run([this](QListWidget* pList) {
        // The top row, Name, has no check box flag, so it cannot be unticked.
        EXPECT_FALSE(pList->item(0)->flags() & Qt::ItemIsUserCheckable);
        // Tick the custom column, untick Size.
        for (int row = 0; row < pList->count(); ++row)
            if (pList->item(row)->text() == "Bemerkung")
                pList->item(row)->setCheckState(Qt::Checked);
            else if (row > 0)
                pList->item(row)->setCheckState(Qt::Unchecked);
        Ok();
    }));
    // On opening, the first three rows read ticked, ticked, unticked: Name and the preset Size
    // lead, and the custom column starts unticked.
    EXPECT_EQ(fChecked.mid(0, 3), QList<bool>({true, true, false}));
    EXPECT_TRUE(fCaptions.contains("Bemerkung"));
    // Name stays first in the choice, followed by the ticked custom column. Size moves to the
    // deselected list.
    EXPECT_EQ(fDialog.SelectedColumns(), QList<TShellColumnId>({TShellColumns::Name(), custom}));
    EXPECT_TRUE(fDialog.DeselectedColumns().contains(TShellColumns::Size()));
}

// A handler that sets pFinished on its first call is called once, and its column appears once in
// the list.
TEST_F(ColumnSelectionTest, HandlerThatFinishesAtOnceAddsOneColumn)
{
    int calls = 0;
    fDialog.OnAdditionalColumnsAdd = [&](QObject*, TShellColumnId& pKey, QString& pCaption,
                                         bool& pFinished) {
        ++calls;
        pKey = TShellColumns::CreateCustomId(9);
        pCaption = "Zusatz";
        pFinished = true;
    };
    Run([this](QListWidget*) { fDialog.Cancel(); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fCaptions.count("Zusatz"), 1);
}

TEST_F(ColumnSelectionTest, CancelEmptiesTheChoice)
{
    fDialog.SelectedColumns() = {TShellColumns::Size()};
    // Cancel makes Execute return false and empties even a preset choice.
    EXPECT_FALSE(Run([this](QListWidget*) { fDialog.Cancel(); }));
    EXPECT_TRUE(fDialog.SelectedColumns().isEmpty());
}

class ColumnSelectionScreenshots : public TScreenshotTest<ColumnSelectionTest>
{
};

TEST_F(ColumnSelectionScreenshots, ShellColumnSelection)
{
    // Two preset columns, so the shot shows ticked rows below Name.
    fDialog.SelectedColumns() = {TShellColumns::Size(), TShellColumns::WriteTime()};
    Run([this](QListWidget*) {
        QApplication::processEvents();
        EXPECT_TRUE(fDialog.Form()->grab().save(fFolder + "/ShellColumnSelection.png"));
        fDialog.Cancel();
    });
}
} // namespace
