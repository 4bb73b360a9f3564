/*
 * Checks the container widgets: a shadow shape and panel at edge-case depths and sizes, a cool bar
 * whose bands are stored in an options file and read into a bar with different bands, and a page
 * control with its list navigation and tab bitmaps. Each test builds its widgets itself, and the
 * cool bar test keeps its options file in a temporary folder. The page control fixture names each
 * page like its tab caption, which lets the navigation items find their pages by focus control
 * name.
 */
#include "core/errors/Exceptions.h"
#include "core/options/TQuorGlobalOptions.h"
#include "ui/containers/TListViewNavigation.h"
#include "ui/containers/TQUORShadowPanel.h"
#include "ui/containers/TQuorCoolBar.h"
#include "ui/containers/TQuorPageControl.h"

#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace
{
// Depth 0 reads back as 1. With depth 10, image 4, which the test names topLeft, is 10 by 10 and
// more opaque at (9,9) than at (0,0). Image 0 is fully transparent at its origin.
TEST(ShadowTest, DepthZeroBehavesAsOneAndCornersFadeFromTheShape)
{
    TQUORShadowShape shape;
    shape.SetShadowDepth(0);
    EXPECT_EQ(shape.ShadowDepth(), 1);
    shape.SetShadowDepth(10);
    const QImage& topLeft = shape.ShadowImage(4);
    ASSERT_EQ(topLeft.size(), QSize(10, 10));
    EXPECT_GT(qAlpha(topLeft.pixel(9, 9)), qAlpha(topLeft.pixel(0, 0)));
    EXPECT_EQ(qAlpha(shape.ShadowImage(0).pixel(0, 0)), 0);
}

// The 12 by 8 panel is smaller than twice the depth of 10 in both directions. The grab must still
// give a picture of exactly that size, scaled by the device pixel ratio.
TEST(ShadowTest, APanelSmallerThanTwiceTheDepthStillPaints)
{
    TQUORShadowPanel panel;
    panel.SetShadowDepth(10);
    panel.resize(12, 8);
    const QPixmap picture = panel.grab();
    EXPECT_EQ(picture.size(), QSize(12, 8) * picture.devicePixelRatio());
}

// Bands are matched by object name when they are stored and read, so each toolbar gets the name
// passed in.
QWidget* NamedBand(const char* pName)
{
    auto* band = new QToolBar;
    band->setObjectName(QString::fromLatin1(pName));
    return band;
}

// The stored bar writes Suche 180, Alt 60 and Datei 120 with a break. The reading bar holds Datei
// 100, Suche 100 and Neu 90. After reading, Suche comes first with its stored 180, Neu, which was
// never stored, comes second and keeps 90, and Datei comes last with its break. Alt is dropped
// because this bar has no such band. Reading a section that was never written returns false.
TEST(CoolBarTest, StoredBandsTakeTheirPlaceAndUnknownNamesAreSkipped)
{
    // The options file lives in a temporary folder that is removed when the test ends, so no run
    // reads the bands of an earlier run.
    QTemporaryDir folder;
    TQuorGlobalOptions options(nullptr, sbdNever, true,
                               folder.filePath(QStringLiteral("Bands.config")), 0, false);
    TQuorCoolBar stored;
    stored.AddBand(NamedBand("Suche"), 180);
    stored.AddBand(NamedBand("Alt"), 60);
    stored.AddBand(NamedBand("Datei"), 120, true);
    stored.WriteProperties(options.OptionsReaderWriter(), QStringLiteral("MainCoolBar"));

    TQuorCoolBar bar;
    bar.AddBand(NamedBand("Datei"), 100);
    bar.AddBand(NamedBand("Suche"), 100);
    bar.AddBand(NamedBand("Neu"), 90);
    ASSERT_TRUE(bar.ReadProperties(options.OptionsReaderWriter(), QStringLiteral("MainCoolBar")));
    ASSERT_EQ(bar.Bands().size(), 3);
    EXPECT_EQ(bar.Bands().at(0).Control->objectName(), QStringLiteral("Suche"));
    EXPECT_EQ(bar.Bands().at(0).Width, 180);
    EXPECT_EQ(bar.Bands().at(1).Control->objectName(), QStringLiteral("Neu"));
    EXPECT_EQ(bar.Bands().at(1).Width, 90);
    EXPECT_EQ(bar.Bands().at(2).Control->objectName(), QStringLiteral("Datei"));
    EXPECT_TRUE(bar.Bands().at(2).Break);
    EXPECT_FALSE(bar.ReadProperties(options.OptionsReaderWriter(), QStringLiteral("Missing")));
}

// Three label pages, each with the same object name as its tab caption. OnChange counts the page
// changes the control reports.
class PageControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Kontodaten", "Export", "OnlineBanking"})
        {
            auto* page = new QLabel(QString::fromLatin1(name));
            page->setObjectName(QString::fromLatin1(name));
            fPages.addTab(page, QString::fromLatin1(name));
        }
        fPages.OnChange = [this](TQuorPageControl*) { ++fChanges; };
    }

    TQuorPageControl fPages;
    int fChanges = 0;
};

// The first added page is already shown, so selecting index 0 reports nothing. Moving to page 2
// reports exactly one change.
TEST_F(PageControlTest, ChangingToThePageShownReportsNothingAndToAnotherOnce)
{
    fPages.SetActivePageIndex(0);
    EXPECT_EQ(fChanges, 0);
    fPages.SetActivePageIndex(2);
    EXPECT_EQ(fChanges, 1);
}

// Loaded keeps both given items and adds one for the page no item names, OnlineBanking, which
// makes three. The hidden item's caption "  Export " reads back as " Export". SelectRow(1) lands
// on page 2, because row 1 counts only the visible items, Kontodaten and then OnlineBanking. Index
// 7 is outside the items and throws.
TEST_F(PageControlTest, NavigationSkipsInvisibleItemsAndAddsUnnamedPages)
{
    TListViewNavigation navigation;
    navigation.SetPageControl(&fPages);
    TNavigationItem first;
    first.SetCaption(QStringLiteral("Kontodaten"));
    first.SetFocusControlName(QStringLiteral("Kontodaten"));
    TNavigationItem hidden;
    hidden.SetCaption(QStringLiteral("  Export "));
    hidden.SetFocusControlName(QStringLiteral("Export"));
    hidden.Visible = false;
    navigation.MenuItems() = {first, hidden};
    navigation.Loaded();

    ASSERT_EQ(navigation.MenuItems().size(), 3);
    EXPECT_EQ(navigation.MenuItems().at(1).Caption(), QStringLiteral(" Export"));
    EXPECT_EQ(navigation.MenuItems().at(2).FocusControlName(), QStringLiteral("OnlineBanking"));
    navigation.SelectRow(1);
    EXPECT_EQ(fPages.ActivePageIndex(), 2);
    EXPECT_THROW(navigation.SetSelectedItemIndex(7), EInvalidArgumentValue);
}

// Compares one pixel of a 4 by 4 tab bitmap in both states. For example, a red of 240 with a mean
// of 240 gives 240 minus qRound(38.4), which is 202, and the result is floored at 0.
TEST_F(PageControlTest, InactiveTabsAreDarkenedBySixteenPercentOfTheirMean)
{
    const QImage active = fPages.GetTabAsBitmap(4, 4, true).toImage();
    const QImage inactive = fPages.GetTabAsBitmap(4, 4, false).toImage();
    const QColor light = active.pixelColor(0, 0);
    const int mean = qRound((light.red() + light.green() + light.blue()) / 3.0);
    EXPECT_EQ(inactive.pixelColor(0, 0).red(), std::max(0, light.red() - qRound(0.16 * mean)));
}
} // namespace
