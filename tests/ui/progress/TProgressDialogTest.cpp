/*
 * Checks TProgressDialog on a tick source the test advances by hand. The window is built on Show
 * but stays hidden while the delay has not passed. It stays hidden at 70 and 99 of 100 after the
 * delay and shows at 100. It shows at 30 of 100 after the delay. Pausing hides it, and Close also
 * clears the override cursor. Cancelling works through the button or Escape, and Show clears it.
 * Without a cancel caption there is no button and Escape does nothing. The short constructor's
 * defaults are fixed.
 */
#include "ui/progress/TProgressDialog.h"

#include "ui/progress/TProgressPanel.h"
#include "ui/progress/TQUORProgressForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
// A dialog over 100 items on a clock the test moves by hand.
class ProgressDialogTest : public ::testing::Test
{
protected:
    ProgressDialogTest()
    {
        // The dialog reads time only through this source, so adding to fNow is all it takes to
        // move the clock.
        fDialog.SetTickSource([this] { return fNow; });
        fDialog.SetMax(100);
    }

    quint64 fNow = 50000;
    // The final 1000 is the same delay the short constructor uses by default.
    TProgressDialog fDialog{nullptr, "Export", "", "", 1000};
};

TEST_F(ProgressDialogTest, ShortOperationsShowNoWindow)
{
    fDialog.Show();
    // 500 ticks is less than the delay of 1000, so no window may appear.
    fNow += 500;
    fDialog.StepBy(30);
    ASSERT_NE(fDialog.Form(), nullptr);
    EXPECT_FALSE(fDialog.FormVisible());
}

TEST_F(ProgressDialogTest, WindowAppearsAfterTheDelayUnlessPastTheHalf)
{
    fDialog.Show();
    // 1500 ticks is past the delay; the window still stays hidden at 70 and 99 of 100 and appears
    // only at 100.
    fNow += 1500;
    fDialog.StepBy(70);
    EXPECT_FALSE(fDialog.FormVisible());
    fDialog.StepBy(29);
    EXPECT_FALSE(fDialog.FormVisible());
    fDialog.StepBy(1);
    EXPECT_TRUE(fDialog.FormVisible());
    EXPECT_EQ(fDialog.Form()->windowTitle(), "Export");
    EXPECT_EQ(fDialog.Form()->windowModality(), Qt::ApplicationModal);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    fDialog.Close();
    EXPECT_FALSE(fDialog.FormVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProgressDialogTest, WindowAppearsEarlyInTheOperation)
{
    fDialog.Show();
    // After the delay, 30 of 100 is early enough for the window to show; SetPaused hides it and
    // shows it again.
    fNow += 1500;
    fDialog.StepBy(30);
    EXPECT_TRUE(fDialog.FormVisible());
    fDialog.SetPaused(true);
    EXPECT_FALSE(fDialog.FormVisible());
    fDialog.SetPaused(false);
    EXPECT_TRUE(fDialog.FormVisible());
    fDialog.Close();
}

TEST_F(ProgressDialogTest, CancelButtonAndEscapeCancel)
{
    fDialog.Show();
    QPushButton* cancel = fDialog.Form()->CancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    // A click cancels and disables the button against further clicks.
    cancel->click();
    EXPECT_TRUE(fDialog.IsCancelled());
    EXPECT_FALSE(cancel->isEnabled());

    // Show starts over: not cancelled, and the button works again.
    fDialog.Show();
    EXPECT_FALSE(fDialog.Cancelled());
    EXPECT_TRUE(cancel->isEnabled());
    // Escape sent straight to the form cancels just as the button does.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(fDialog.Form(), &escape);
    EXPECT_TRUE(fDialog.Cancelled());
}

TEST_F(ProgressDialogTest, WithoutCancelCaptionThereIsNoButton)
{
    // An empty caption means no button is created; Escape is then ignored, but Cancel() still
    // works.
    fDialog.SetCaptionCancel(QString());
    fDialog.Show();
    EXPECT_EQ(fDialog.Form()->CancelButton(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(fDialog.Form(), &escape);
    EXPECT_FALSE(fDialog.Cancelled());
    fDialog.Cancel();
    EXPECT_TRUE(fDialog.Cancelled());
}

TEST(ProgressDialog, DefaultsOfTheShortConstructor)
{
    TProgressDialog dialog(nullptr);
    EXPECT_EQ(dialog.CaptionForm(), "Progress");
    EXPECT_EQ(dialog.CaptionFrame(), "Progress");
    EXPECT_EQ(dialog.CaptionCancel(), "Cancel");
    EXPECT_EQ(dialog.Delay(), 1000);
    EXPECT_EQ(dialog.WindowWidth(), 360);
    EXPECT_EQ(dialog.WindowHeight(), 145);
    EXPECT_TRUE(dialog.DialogClosed());
    EXPECT_EQ(dialog.Panel()->CaptionLeft(), "Items left:");
    EXPECT_EQ(dialog.Panel()->CaptionTimeNeeded(), "Time elapsed:");
}
} // namespace
