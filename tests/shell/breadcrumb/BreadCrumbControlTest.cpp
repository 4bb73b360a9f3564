/*
 * Drives TBreadCrumbControl through its item list, layout, mouse and key handling, and checks its
 * painters. The fixture shows a classic-style control 800 pixels wide. Fill replaces the crumbs
 * and calls UpdateMetrics, which recomputes the layout that the tests then read through item
 * states, bounds and OverflowCount. Mouse input goes in as synthetic QMouseEvents through
 * QApplication::sendEvent and keys through PreProcessKey. Clicks are observed with
 * OnBreadCrumbClick, OnClick and OnComboClick handlers. A parameterised test measures and paints
 * each style.
 */
#include "shell/breadcrumb/TBreadCrumbControl.h"
#include "shell/breadcrumb/TBreadCrumbPainters.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace
{
void SendMouse(QWidget* pWidget, QEvent::Type pType, const QPoint& pPos)
{
    // A move carries no button. A press and a release both name the left button, but only the
    // press lists it as held, since nothing is held after a release.
    const Qt::MouseButton button = pType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        pType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(pType, pPos, pWidget->mapToGlobal(pPos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

void MouseMove(QWidget* pWidget, const QPoint& pPos)
{
    SendMouse(pWidget, QEvent::MouseMove, pPos);
}

void MouseClick(QWidget* pWidget, const QPoint& pPos)
{
    SendMouse(pWidget, QEvent::MouseButtonPress, pPos);
    SendMouse(pWidget, QEvent::MouseButtonRelease, pPos);
}

// A generic row of crumbs with fixed captions, measured by the classic painter.
class BreadCrumbControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fControl.SetStyle(bsClassic);
        // Width 800 leaves room for the short rows; the height stays as the control sets it.
        fControl.resize(800, fControl.height());
        fControl.show();
    }
    void Fill(const QStringList& pCaptions)
    {
        fControl.Items().Clear();
        for (const QString& caption : pCaptions)
            fControl.Items().Add()->SetCaption(caption);
        // Adding crumbs does not lay them out, so each Fill ends with UpdateMetrics.
        fControl.UpdateMetrics();
    }
    int Shown() const
    {
        int shown = 0;
        for (int i = 0; i < fControl.Items().Count(); ++i)
            shown += fControl.Items()[i]->State() == isNormal ? 1 : 0;
        return shown;
    }
    TBreadCrumbControl fControl;
};

TEST_F(BreadCrumbControlTest, ARowThatFitsFoldsNothing)
{
    // The first crumb has an empty caption, which is why the trimming check starts at index 1.
    Fill({"", "home", "benutzer", "Dokumente"});
    EXPECT_EQ(fControl.OverflowCount(), 0);
    EXPECT_EQ(Shown(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(fControl.Items()[i]->CaptionTrimmed());
}

TEST_F(BreadCrumbControlTest, ShrinkingFoldsLeadingCrumbsButNeverTheLastTwo)
{
    const QStringList captions = {"",
                                  "home",
                                  "benutzer",
                                  "Dokumente",
                                  "Buchhaltung",
                                  "Lastschriften 2026",
                                  "Januar",
                                  "Überweisungen an Lieferanten"};
    Fill(captions);
    int lastOverflow = 0;
    // Widths run from 800 down to 60 in steps of 20, with the layout recomputed at each one.
    for (int width = 800; width >= 60; width -= 20)
    {
        fControl.resize(width, fControl.height());
        fControl.UpdateMetrics();
        SCOPED_TRACE(width);
        // Folding goes one way only while the row shrinks.
        EXPECT_GE(fControl.OverflowCount(), lastOverflow);
        lastOverflow = fControl.OverflowCount();
        // With eight crumbs at most six can fold, since the last two always stay shown.
        EXPECT_LE(fControl.OverflowCount(), captions.size() - 2);
        const int count = fControl.Items().Count();
        EXPECT_EQ(fControl.Items()[count - 1]->State(), isNormal);
        EXPECT_EQ(fControl.Items()[count - 2]->State(), isNormal);
        for (int i = 0; i < count; ++i)
        {
            TBreadCrumbItem* item = fControl.Items()[i];
            if (item->CaptionTrimmed())
            {
                // A trimmed caption still keeps at least OverflowMinItemWidth pixels.
                EXPECT_GE(item->CaptionWidth(), fControl.OverflowMinItemWidth());
            }
            // Only the last folded crumb is drawn, as the overflow crumb.
            if (i < fControl.OverflowCount() - 1)
            {
                EXPECT_EQ(item->State(), isHidden);
                EXPECT_EQ(item->GetBoundsRect().width(), 0);
            }
        }
        if (fControl.OverflowCount() > 0)
        {
            // The last folded crumb, index OverflowCount - 1, becomes the overflow crumb, placed
            // one pixel inside the left edge of the drawing area.
            TBreadCrumbItem* overflow = fControl.Items()[fControl.OverflowCount() - 1];
            EXPECT_EQ(overflow->State(), isOverflow);
            EXPECT_EQ(overflow->GetBoundsRect().left(), fControl.DrawingArea().left() + 1);
        }
    }
    // By 60 pixels all six leading crumbs are folded.
    EXPECT_EQ(lastOverflow, captions.size() - 2);
    // Very narrow: the two last crumbs are trimmed, but never below 40 pixels.
    const int count = fControl.Items().Count();
    EXPECT_TRUE(fControl.Items()[count - 1]->CaptionTrimmed());
    EXPECT_EQ(fControl.Items()[count - 1]->CaptionWidth(), 40);
}

TEST_F(BreadCrumbControlTest, PathReadsBackAndIsRebuiltFromTheCrumbs)
{
    // "/usr/share" gives three crumbs: an empty first caption, then "usr" and "share".
    fControl.SetPath("/usr/share");
    ASSERT_EQ(fControl.Items().Count(), 3);
    EXPECT_EQ(fControl.Items()[0]->Caption(), "");
    EXPECT_EQ(fControl.Items()[1]->Caption(), "usr");
    EXPECT_EQ(fControl.Items()[2]->Caption(), "share");
    EXPECT_EQ(fControl.Path(), "/usr/share");
    fControl.Items().Add()->SetCaption("doc");
    // Once a crumb is added, the path is built from the crumbs, with a separator after the last
    // one.
    EXPECT_EQ(fControl.Path(), "/usr/share/doc/");
}

TEST_F(BreadCrumbControlTest, SettingTheSamePathRebuildsNothing)
{
    fControl.SetPath("/usr/share");
    TBreadCrumbItem* first = fControl.Items()[1];
    // A trailing separator names the same path, so the crumb objects are kept, as the unchanged
    // pointer shows.
    fControl.SetPath("/usr/share/");
    EXPECT_EQ(fControl.Items()[1], first);
    // Only the last part differs, and only that crumb changes its caption.
    fControl.SetPath("/usr/lib");
    EXPECT_EQ(fControl.Items()[2]->Caption(), "lib");
}

TEST_F(BreadCrumbControlTest, HitTestingFindsZonesAndClicks)
{
    Fill({"", "home", "benutzer"});
    fControl.show();
    TBreadCrumbItem* home = fControl.Items()[1];
    const QRect bounds = home->GetBoundsRect();
    EXPECT_EQ(fControl.Items().GetItemAtPos(bounds.left() + 2, bounds.center().y()), home);
    // A point left of the control hits no crumb.
    EXPECT_EQ(fControl.Items().GetItemAtPos(-5, bounds.center().y()), nullptr);

    QList<std::pair<int, bool>> clicks; // index, button
    // Records each reported click as the crumb's index and whether its button zone was hit.
    fControl.OnBreadCrumbClick = [&](TCustomBreadCrumbControl*, TBreadCrumbItem* pItem,
                                     bool pButton, bool) {
        clicks.append({pItem->Index(), pButton});
    };
    const QPoint caption(bounds.left() + 3, bounds.center().y());
    // Hovering over the caption zone makes both zones of the crumb hot and selects it.
    MouseMove(&fControl, caption);
    EXPECT_EQ(home->CaptionState(), zsHot);
    EXPECT_EQ(home->ButtonState(), zsHot);
    EXPECT_EQ(fControl.SelectedIndex(), 1);
    MouseClick(&fControl, caption);
    ASSERT_FALSE(clicks.isEmpty());
    EXPECT_EQ(clicks.first(), std::make_pair(1, false));
    // After the caption click, ButtonDown is true.
    EXPECT_TRUE(fControl.ButtonDown());

    // ResetState clears the down state, so the second click starts fresh.
    fControl.ResetState();
    clicks.clear();
    // Two pixels inside the right edge lies in the button zone, which is reported with pButton
    // true.
    const QPoint button(bounds.right() - 2, bounds.center().y());
    MouseClick(&fControl, button);
    ASSERT_FALSE(clicks.isEmpty());
    EXPECT_EQ(clicks.first(), std::make_pair(1, true));
    // Leaving the row resets every crumb.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&fControl, &leave);
    EXPECT_EQ(home->CaptionState(), zsNormal);
    EXPECT_EQ(fControl.SelectedIndex(), -1);
}

TEST_F(BreadCrumbControlTest, ClickOnTheEmptyRowOrTheComboStartsNoEditWithoutEditor)
{
    Fill({"", "home"});
    fControl.show();
    int clicks = 0;
    int comboClicks = 0;
    fControl.OnClick = [&](TCustomBreadCrumbControl*) { ++clicks; };
    fControl.OnComboClick = [&](TCustomBreadCrumbControl*) { ++comboClicks; };
    // At x = 600 the two short crumbs have ended, so the click lands on the empty row and fires
    // OnClick.
    MouseClick(&fControl, QPoint(600, fControl.height() / 2));
    EXPECT_EQ(clicks, 1);
    MouseClick(&fControl, fControl.ComboRect().center());
    EXPECT_EQ(comboClicks, 1);
    // No editor is set, so neither click enters edit mode.
    EXPECT_FALSE(fControl.EditMode());
}

TEST_F(BreadCrumbControlTest, ReadOnlyHidesTheComboButton)
{
    fControl.SetReadOnly(true);
    EXPECT_FALSE(fControl.HasComboButton());
    EXPECT_EQ(fControl.ComboState(), zsHidden);
    fControl.SetReadOnly(false);
    EXPECT_EQ(fControl.ComboState(), zsNormal);
}

TEST_F(BreadCrumbControlTest, KeyboardWrapsAroundTheRow)
{
    Fill({"", "home", "benutzer", "Dokumente"});
    // With nothing selected, Left is not handled and returns false.
    EXPECT_FALSE(fControl.PreProcessKey(Qt::Key_Left)); // nothing selected yet
    EXPECT_TRUE(fControl.PreProcessKey(Qt::Key_Right));
    EXPECT_EQ(fControl.SelectedIndex(), 0);
    EXPECT_TRUE(fControl.Items()[0]->Focused());
    // Left from the first crumb wraps to the last one, index 3, and moves the focus with it.
    EXPECT_TRUE(fControl.PreProcessKey(Qt::Key_Left));
    EXPECT_EQ(fControl.SelectedIndex(), 3);
    EXPECT_FALSE(fControl.Items()[0]->Focused());
    EXPECT_TRUE(fControl.Items()[3]->Focused());
    EXPECT_TRUE(fControl.PreProcessKey(Qt::Key_Right));
    EXPECT_EQ(fControl.SelectedIndex(), 0);

    // Folded: Right from the last crumb goes to the overflow crumb.
    fControl.resize(150, fControl.height());
    // Clears the selection before the layout is recomputed at 150 pixels.
    fControl.ResetState();
    fControl.UpdateMetrics();
    ASSERT_GT(fControl.OverflowCount(), 1);
    fControl.PreProcessKey(Qt::Key_Right);
    // Walks right until the last crumb is selected.
    while (fControl.SelectedIndex() != fControl.Items().Count() - 1)
        ASSERT_TRUE(fControl.PreProcessKey(Qt::Key_Right));
    fControl.PreProcessKey(Qt::Key_Right);
    // From the last crumb, Right wraps to the overflow crumb and skips the hidden crumbs before
    // it.
    EXPECT_EQ(fControl.SelectedIndex(), fControl.OverflowCount() - 1);
}

TEST_F(BreadCrumbControlTest, FocusSelectsTheFirstShownCrumb)
{
    Fill({"", "home", "benutzer", "Dokumente", "Buchhaltung"});
    fControl.resize(200, fControl.height());
    fControl.UpdateMetrics();
    ASSERT_GT(fControl.OverflowCount(), 0);
    fControl.SetFocus();
    // Gaining focus selects the overflow crumb, the first crumb drawn.
    EXPECT_EQ(fControl.SelectedIndex(), fControl.OverflowCount() - 1);
    EXPECT_TRUE(fControl.Items()[fControl.OverflowCount() - 1]->Focused());
}

TEST_F(BreadCrumbControlTest, InMenuModeTheDropDownFollowsThePointer)
{
    Fill({"", "home", "benutzer"});
    QList<int> opened;
    fControl.OnBreadCrumbClick = [&](TCustomBreadCrumbControl*, TBreadCrumbItem* pItem,
                                     bool pButton, bool) {
        if (pButton)
            opened << pItem->Index();
    };
    // Putting the button of crumb 1 down puts the control into menu mode, which ButtonDown
    // reports.
    fControl.Items()[1]->SetButtonState(zsDown);
    ASSERT_TRUE(fControl.ButtonDown());
    const QRect other = fControl.Items()[2]->GetBoundsRect();
    fControl.TrackPointer(QPoint(other.left() + 3, other.center().y()));
    // The handler must have seen button clicks for crumb 1 and then crumb 2. So moving the pointer
    // onto another crumb opens that crumb's drop-down and releases the first one.
    EXPECT_EQ(opened, (QList<int>{1, 2}));
    EXPECT_FALSE(fControl.Items()[1]->Down());
    EXPECT_TRUE(fControl.Items()[2]->Down());
}

TEST_F(BreadCrumbControlTest, DownOpensTheSelectedCrumbsDropDown)
{
    Fill({"", "home"});
    QList<bool> buttons;
    fControl.OnBreadCrumbClick = [&](TCustomBreadCrumbControl*, TBreadCrumbItem*, bool pButton,
                                     bool) { buttons << pButton; };
    fControl.PreProcessKey(Qt::Key_Right);
    fControl.PreProcessKey(Qt::Key_Right);
    ASSERT_EQ(fControl.SelectedIndex(), 1);
    // Down on the selected crumb is handled and reports a button click, opening that crumb's
    // drop-down.
    EXPECT_TRUE(fControl.PreProcessKey(Qt::Key_Down));
    EXPECT_EQ(buttons, QList<bool>{true});
    EXPECT_TRUE(fControl.Items()[1]->Down());
}

TEST(BreadCrumbSkin, NormalStateHasNoBackgroundAndSkinIs32Bit)
{
    TBreadCrumbControl control;
    control.SetStyle(bsSkinned);
    // The skinned style must install a TBreadCrumbPaintSkinnedStyle painter.
    auto* painter = dynamic_cast<TBreadCrumbPaintSkinnedStyle*>(control.Painter());
    ASSERT_NE(painter, nullptr);
    // There is no glyph for the normal button, so the normal state paints no background.
    EXPECT_TRUE(painter->FGlyphButtonNormal.isNull());
    for (const QImage* image : {&painter->FGlyphButtonHot, &painter->FGlyphExpando,
                                &painter->FGlyphOverflow, &painter->FGlyphCombo})
        EXPECT_EQ(image->depth(), 32);
    int width = 0;
    painter->MeasureComboButton(width);
    // The combo button is measured as two glyph widths.
    EXPECT_EQ(width, 2 * painter->FGlyphCombo.width());
}

// Every style measures a crumb wider than its text and paints without touching the layout.
class BreadCrumbStyleTest : public ::testing::TestWithParam<TBreadCrumbStyle>
{
};

TEST_P(BreadCrumbStyleTest, MeasuresAndPaints)
{
    TBreadCrumbControl control;
    control.SetStyle(GetParam());
    control.resize(400, control.height());
    control.Items().Add();
    control.Items().Add()->SetCaption("Dokumente");
    control.UpdateMetrics();
    TBreadCrumbItem* item = control.Items()[1];
    // The measured caption must be wider than the text's advance in the control's font.
    EXPECT_GT(item->CaptionWidth(), control.fontMetrics().horizontalAdvance("Dokumente"));
    EXPECT_GT(item->ButtonWidth(), 0);
    // The empty first crumb shows no caption.
    EXPECT_EQ(control.Items()[0]->CaptionState(), zsHidden);
    EXPECT_FALSE(control.grab().isNull());
    // After grab has painted the control, no new measuring is pending, so painting left the layout
    // alone.
    EXPECT_FALSE(control.NeedMetrics());
}

// MeasuresAndPaints runs once for each of the four styles.
INSTANTIATE_TEST_SUITE_P(Styles, BreadCrumbStyleTest,
                         ::testing::Values(bsClassic, bsWindowsThemed, bsBreadCrumbThemed,
                                           bsSkinned));
} // namespace
