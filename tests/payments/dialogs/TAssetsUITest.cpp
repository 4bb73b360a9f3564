/*
 * Checks the icon lists of TAssetsUI and the file-manager URI helper. The disabled lists are built
 * by FillDisabledImageList from the normal ones and must keep the same count, so an icon index
 * means the same picture in both. The other tests pin that disabling lightens dark pixels, keeps
 * fully transparent ones, and empties the target when the source is empty.
 */
#include "payments/dialogs/TAssetsUI.h"
#include "payments/dialogs/TFileManager.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace
{
TEST(AssetsUITest, EveryListIsFilledFromOurIconsAndDisabledCopiesKeepTheIndexes)
{
    TAssetsUI assets;
    EXPECT_EQ(assets.ActionManagerImagesSmall().Count(), 5);
    EXPECT_EQ(assets.ActionManagerImagesLarge().Count(), 5);
    EXPECT_EQ(assets.ValidationIcons().Count(), 3);
    EXPECT_EQ(assets.BookingTypeIcons().Count(), 4);
    EXPECT_EQ(assets.ActionManagerImagesSmallDisabled().Count(), 5);
    EXPECT_EQ(assets.ActionManagerImagesLargeDisabled().Count(), 5);
    // Every icon of the large list is 32 by 32 pixels.
    for (int index = 0; index < 5; ++index)
    {
        EXPECT_FALSE(assets.ActionManagerImagesSmall().Image(index).isNull()) << index;
        EXPECT_EQ(assets.ActionManagerImagesLarge().Image(index).size(), QSize(32, 32)) << index;
    }
}

TEST(AssetsUITest, DisabledImagesArePaleAndKeepTheirTransparency)
{
    TQuorImageList original(QSize(4, 4));
    QImage dark(4, 4, QImage::Format_ARGB32);
    dark.fill(QColor(20, 20, 20));
    // One transparent pixel next to the dark fill, to see that washing out keeps alpha.
    dark.setPixelColor(0, 0, Qt::transparent);
    original.Add(QPixmap::fromImage(dark));
    TQuorImageList disabled(QSize(4, 4));
    TAssetsUI::FillDisabledImageList(original, disabled);
    ASSERT_EQ(disabled.Count(), 1);
    const QImage washed = disabled.Image(0).toImage();
    EXPECT_EQ(washed.pixelColor(0, 0).alpha(), 0);
    // The fill has a lightness of 20 out of 255, so above 120 afterwards shows it was strongly
    // washed out.
    EXPECT_GT(washed.pixelColor(2, 2).lightness(), 120);
}

TEST(AssetsUITest, AnEmptySourceGivesAnEmptyDisabledList)
{
    TQuorImageList original(QSize(16, 16));
    TQuorImageList disabled(QSize(16, 16));
    // The target starts with one picture, so a count of 0 afterwards shows FillDisabledImageList
    // clears it first.
    disabled.Add(QPixmap(16, 16));
    TAssetsUI::FillDisabledImageList(original, disabled);
    EXPECT_EQ(disabled.Count(), 0);
}

TEST(FileManagerTest, APathWithBlanksIsHandedOverAsOneEncodedUri)
{
    // The blank becomes %20 and the Ü its UTF-8 bytes %C3%9C, and the whole path stays a single
    // list entry.
    EXPECT_EQ(
        TFileManager::ShowItemsUris(QStringLiteral("/home/anna/SEPA Dateien/Überweisung 1.xml")),
        QStringList({"file:///home/anna/SEPA%20Dateien/%C3%9Cberweisung%201.xml"}));
}
} // namespace
