/*
 * Checks the colour helpers on the stored colour encoding, the colour dictionary's round trip
 * through an options file, file-name shortening for printing, and the clipboard retry wrappers.
 * The clipboard tests pass a reader or writer that throws a set number of times and count its
 * calls, which shows how many attempts each wrapper makes before it answers or gives up.
 */
#include "ui/graphics/Clipboard.h"
#include "ui/graphics/TCustomColorDictionary.h"
#include "ui/graphics/PrintText.h"
#include "ui/graphics/TColorHelper.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// ToColor swaps the outer bytes, so 0x112233 becomes 0x332211. GetRgbValues then reads red 0x11,
// green 0x22 and blue 0x33 from it, which means the stored form keeps red in the low byte.
TEST(ColorHelperTest, ToColorExchangesRedAndBlue)
{
    quint8 red = 0, green = 0, blue = 0;
    TColorHelper::GetRgbValues(TColorHelper::ToColor(0x112233), red, green, blue);
    EXPECT_EQ(red, 0x11);
    EXPECT_EQ(green, 0x22);
    EXPECT_EQ(blue, 0x33);
    EXPECT_EQ(TColorHelper::ToColor(0x112233), 0x332211u);
}

// Each channel moves on its own and stops at its bound: 250+10 stops at 255, 10-20 stops at 0, and
// 128 is unchanged. Decreasing 10,10,10 by 10,3,11 gives 0,7,0, with blue stopping at 0 instead of
// going negative.
TEST(ColorHelperTest, IncreaseClampsEveryChannel)
{
    const TColor color =
        TColorHelper::IncreaseRgbValues(TColorHelper::FromRgb(250, 10, 128), 10, -20, 0);
    EXPECT_EQ(color, TColorHelper::FromRgb(255, 0, 128));
    EXPECT_EQ(TColorHelper::DecreaseRgbValues(TColorHelper::FromRgb(10, 10, 10), 10, 3, 11),
              TColorHelper::FromRgb(0, 7, 0));
}

// White goes down to 245 per channel, grey 64 goes up to 77, and 0 comes back as 0.
TEST(ColorHelperTest, ReducedColorLightensDarkAndDarkensLightColours)
{
    EXPECT_EQ(TColorHelper::GetReducedColor(TColorHelper::FromRgb(255, 255, 255)),
              TColorHelper::FromRgb(245, 245, 245));
    EXPECT_EQ(TColorHelper::GetReducedColor(TColorHelper::FromRgb(64, 64, 64)),
              TColorHelper::FromRgb(77, 77, 77));
    EXPECT_EQ(TColorHelper::GetReducedColor(0), 0u);
}

// ToRGB turns the stored colour with red 1, green 2 and blue 3 into 0x010203, with red in the
// highest byte. ToARGB puts the given alpha of 255 above it.
TEST(ColorHelperTest, RgbOfSpecialValues)
{
    EXPECT_EQ(TColorHelper::ToRGB(TColorHelper::FromRgb(1, 2, 3)), 0x010203);
    EXPECT_EQ(TColorHelper::ToRGB(0x1F000000u), 0);
    EXPECT_EQ(TColorHelper::ToARGB(TColorHelper::FromRgb(1, 2, 3), 255), 0xFF010203LL);
    // A system colour resolves through the palette: the grey text is not black.
    EXPECT_NE(TColorHelper::ToRGB(0xFF000011u), 0);
}

// One plain colour and one value with a high byte set are written and read back. The items must
// compare equal, so the high-byte value has to return exactly as stored.
TEST(ColorHelperTest, NamedColoursKeepTheirStoredEncodingInTheOptions)
{
    QTemporaryDir folder;
    TQuorGlobalOptions options(nullptr, sbdNever, true,
                               folder.filePath(QStringLiteral("Colors.config")), 0, false);
    TCustomColorDictionary written;
    written.AddOrSetValue(QStringLiteral("Fehler"), TColorHelper::FromRgb(196, 43, 28));
    written.AddOrSetValue(QStringLiteral("Fenster"), 0xFF000005u);
    written.WriteProperties(options.OptionsReaderWriter(), QStringLiteral("ChartColors"));
    TCustomColorDictionary read;
    ASSERT_TRUE(read.ReadProperties(options.OptionsReaderWriter(), QStringLiteral("ChartColors")));
    EXPECT_EQ(read.Items(), written.Items());
}

// The 400 by 100 image gives the painter a font to measure with. The long name must come back
// within 120 pixels, keeping its start and ending in "....xml". A name that already fits is
// returned unchanged.
TEST(PrintTextTest, ShortenedNamesKeepTheirExtension)
{
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    const QString name = QStringLiteral("Sammelueberweisung-Gehaelter-Dezember-2024.xml");
    const QString shortened = ShortenFileNameToWidth(name, 120, &painter);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral("....xml"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("Samm")));
    EXPECT_LE(painter.fontMetrics().horizontalAdvance(shortened), 120);
    EXPECT_EQ(ShortenFileNameToWidth(QStringLiteral("a.xml"), 120, &painter),
              QStringLiteral("a.xml"));
}

// The reader throws on calls 1 to 3 and answers on call 4. The wrapper must therefore keep trying
// past three failures and return that answer.
TEST(ClipboardTest, ABusyClipboardIsReadAgainUntilItAnswers)
{
    int attempts = 0;
    const QString text = ClipboardReadWithRetry(
        [&attempts] {
            if (++attempts < 4)
                throw EClipboardException(QStringLiteral("Cannot open clipboard"));
            return QStringLiteral("Inhalt");
        },
        1);
    EXPECT_EQ(text, QStringLiteral("Inhalt"));
    EXPECT_EQ(attempts, 4);
}

// A reader that always fails is called exactly 10 times, and then the last exception reaches the
// caller.
TEST(ClipboardTest, TheTenthFailedReadPropagates)
{
    int attempts = 0;
    EXPECT_THROW(ClipboardReadWithRetry(
                     [&attempts]() -> QString {
                         ++attempts;
                         throw EClipboardException(QStringLiteral("Cannot open clipboard"));
                     },
                     1),
                 EClipboardException);
    EXPECT_EQ(attempts, 10);
}

// The write fails on its first call and succeeds on its second. A count of 2 shows that the
// wrapper tried again after the exception and stopped at the first success.
TEST(ClipboardTest, AWriteIsTriedOnceMore)
{
    int attempts = 0;
    ClipboardWriteWithRetry(
        [&attempts] {
            if (++attempts == 1)
                throw EClipboardException(QStringLiteral("Cannot open clipboard"));
        },
        1);
    EXPECT_EQ(attempts, 2);
}
} // namespace
