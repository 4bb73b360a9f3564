#include "core/rtl/Windows1252.h"

#include <gtest/gtest.h>

namespace
{
TEST(Windows1252, EuroAndTypographicCharacters)
{
    const QString text = QStringLiteral("€ „Zitat“ – Größe ™ Ÿ");
    const QByteArray bytes = TWindows1252::Encode(text);
    EXPECT_EQ(bytes.toHex(' '),
              QByteArray("80 20 84 5a 69 74 61 74 93 20 96 20 47 72 f6 df 65 20 99 20 9f"));
    EXPECT_EQ(TWindows1252::Decode(bytes), text);
}

TEST(Windows1252, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = TWindows1252::Decode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(TWindows1252::Encode(text), all);
    // The assigned part of the 0x80 .. 0x9F block leaves the Latin-1 control characters.
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0x81], QChar(0x0081));
}

TEST(Windows1252, ByteOfTheBlockAtAnyPlaceAmongOthers)
{
    // The decoding looks at the bytes in groups: one such byte is found wherever it lies in its
    // group, beside bytes with its top bit (0xA0, 0xE4) or with none.
    for (const char other : {'a', '\xA0', '\xE4'})
        for (int place = 0; place < 17; ++place)
        {
            QByteArray bytes(17, other);
            bytes[place] = '\x80';
            QString expected = TWindows1252::Decode(QByteArray(17, other));
            expected[place] = QChar(0x20AC);
            EXPECT_EQ(TWindows1252::Decode(bytes), expected) << int(uchar(other)) << " " << place;
        }
}

TEST(Windows1252, UnmappableCharactersBecomeQuestionMarks)
{
    // Cyrillic, a Latin-1 control character that 1252 reassigns, and a character outside the
    // basic plane: one "?" each.
    const QString text = QStringLiteral("a") + QChar(0x0416) + QChar(0x0080) +
                         QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    EXPECT_EQ(TWindows1252::Encode(text), QByteArray("a???b"));
    EXPECT_FALSE(TWindows1252::CanEncode(0x0080));
    EXPECT_TRUE(TWindows1252::CanEncode(0x20AC));
    EXPECT_TRUE(TWindows1252::CanEncode(0x00FF));
}
} // namespace
