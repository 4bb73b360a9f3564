/*
 * Checks that TSystem::Search returns the byte offset of the first match of a text pattern, or -1,
 * in single-byte, UTF-8 and UTF-16 data. Each data set is searched three ways: by file path in
 * stream mode, by file path in memory-mapped mode, and through an already open QIODevice. The
 * parameterised cases each carry bytes, a pattern, a case flag and the expected offset; Write puts
 * the bytes into a fresh temporary file that the same test then searches. Further cases shrink the
 * block size to 64 bytes so that a match or a multi-byte character straddles the boundary between
 * two reads. Others call the per-encoding searches directly from a chosen stream position.
 */
#include "core/utils/TSystem.h"

#include "core/errors/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Builds UTF-16 bytes with a leading byte-order mark, then splits each QChar code unit into its
// low and high byte and appends them in the chosen order: "AB" little-endian gives FF FE 41 00 42
// 00. Offsets in the cases therefore count the two mark bytes, e.g. "Welt" after "Hallo " lands at
// 2 + 6 × 2 = 14.
QByteArray Utf16(const QString& pText, bool pLittleEndian)
{
    QByteArray result = pLittleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : pText)
    {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        result.append(pLittleEndian ? low : high);
        result.append(pLittleEndian ? high : low);
    }
    return result;
}

// One row of the table; name also becomes the gtest case name through the lambda that closes the
// instantiation.
struct SearchCase
{
    const char* name;
    QByteArray data;
    QString pattern;
    bool ignoreCase;
    qint64 position; // bytes from the start of the data, -1 for none
};

class SearchTest : public ::testing::TestWithParam<SearchCase>
{
protected:
    // Writes under one fixed name inside the fixture's temporary directory, which goes away with
    // the fixture. QFile closes when it leaves scope, so the bytes are flushed before the search
    // reopens the path. A failed open is only an EXPECT, so the test continues and the searches
    // then report the mismatch.
    QString Write(const QByteArray& pData)
    {
        const QString path = fDir.filePath(QStringLiteral("data.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pData);
        return path;
    }

    QTemporaryDir fDir;
};

TEST_P(SearchTest, FindsTheFirstMatchInFileMappingAndStream)
{
    const SearchCase& tc = GetParam();
    const QString path = Write(tc.data);
    // The same expected offset must come from both file modes and from the device overload, so any
    // divergence between the three read paths fails here.
    EXPECT_EQ(TSystem::Search(tc.pattern, path, omStream, tc.ignoreCase), tc.position);
    EXPECT_EQ(TSystem::Search(tc.pattern, path, omMMFile, tc.ignoreCase), tc.position);
    // QBuffer wraps a non-const QByteArray, so the case's data is copied first.
    QByteArray data = tc.data;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(TSystem::Search(tc.pattern, buffer, tc.ignoreCase), tc.position);
}

// Offsets count every byte from the start, marks included: "Utf8Ascii" is 3 mark bytes plus "abc "
// = 7, "Utf8Umlauts" is 3 + "abc Stra" = 11, and "AnsiEuroSign" is "Preis 5 " = 8. An empty
// pattern matches at 0, while a pattern longer than the data, or any pattern in empty data, gives
// -1. In "Utf8UmlautsIgnoringCase" the word right after the mark at 3 wins over the later one at
// 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    ::testing::Values(
        SearchCase{"EmptyPattern", "abc", QString(), false, 0},
        SearchCase{"PatternLongerThanTheData", "abc", QStringLiteral("abcd"), false, -1},
        SearchCase{"EmptyData", "", QStringLiteral("a"), false, -1},
        SearchCase{"Ansi", "Hello World, World", QStringLiteral("World"), false, 6},
        SearchCase{"AnsiOtherCase", "Hello World", QStringLiteral("world"), false, -1},
        SearchCase{"AnsiIgnoringCase", "Hello World", QStringLiteral("wORLD"), true, 6},
        SearchCase{"AnsiUmlautIgnoringCase",
                   "Gr\xFC\xDF"
                   "e",
                   QStringLiteral("\u00DC\u00DF"), true, 2},
        SearchCase{"AnsiEuroSign", "Preis 5 \x80", QStringLiteral("\u20AC"), false, 8},
        SearchCase{"Utf8Ascii",
                   "\xEF\xBB\xBF"
                   "abc Stra\xC3\x9F"
                   "e",
                   QStringLiteral("STRA"), true, 7},
        SearchCase{"Utf8Umlauts",
                   "\xEF\xBB\xBF"
                   "abc Stra\xC3\x9F"
                   "e",
                   QStringLiteral("\u00DFe"), false, 11},
        SearchCase{"Utf8UmlautsIgnoringCase",
                   "\xEF\xBB\xBF\xC3\xA4"
                   "rger \xC3\x84rger",
                   QStringLiteral("\u00C4RGER"), true, 3},
        SearchCase{"Utf16LittleEndian", Utf16(QStringLiteral("Hallo Welt"), true),
                   QStringLiteral("Welt"), false, 14},
        SearchCase{"Utf16BigEndianIgnoringCase", Utf16(QStringLiteral("Hallo Welt"), false),
                   QStringLiteral("WELT"), true, 14},
        SearchCase{"Utf16NoMatch", Utf16(QStringLiteral("Hallo Welt"), true),
                   QStringLiteral("Wald"), false, -1}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// A small block size puts the seam where the data needs it; the search is the same as with the
// default 32 MiB.
constexpr qint64 cBlock = 64;

// NEEDLE is written at 61..66, so the 64-byte seam falls after its third byte. Finding it in both
// modes shows that a match split between two reads is not lost. NEEDLES fails because the byte
// after NEEDLE is 'x'.
TEST(SearchBlocksTest, AMatchAcrossTwoBlocksIsFound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray data(cBlock + 100, 'x');
        data.replace(cBlock - 3, 6, "NEEDLE");
        file.write(data);
    }
    EXPECT_EQ(TSystem::Search(QStringLiteral("NEEDLE"), path, omStream, false, cBlock), cBlock - 3);
    EXPECT_EQ(TSystem::Search(QStringLiteral("needle"), path, omMMFile, true, cBlock), cBlock - 3);
    EXPECT_EQ(TSystem::Search(QStringLiteral("NEEDLES"), path, omStream, false, cBlock), -1);
}

QByteArray Repeated(int pCount)
{
    return QByteArray(pCount, 'x');
}

// Drops the two mark bytes so the data starts directly with text, as the per-encoding searches
// look for no mark.
QByteArray Utf16WithoutMark(const QString& pText, bool pLittleEndian)
{
    return Utf16(pText, pLittleEndian).mid(2);
}

// The searches for one known encoding read from the stream's position and look for no mark.
struct TEncodedSearchCase
{
    const char* name;
    QByteArray data;
    qint64 start; // the stream's position when the search begins
    // Each case wraps its own call, so the different signatures of SearchAnsi, SearchUTF16 and
    // SearchUTF8 fit one table.
    std::function<qint64(QIODevice&)> search;
    qint64 position; // bytes from the stream's position, -1 for none
};

class EncodedSearchTest : public ::testing::TestWithParam<TEncodedSearchCase>
{
};

TEST_P(EncodedSearchTest, FindsTheTextAcrossTheSeam)
{
    const TEncodedSearchCase& tc = GetParam();
    QByteArray data = tc.data;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // The seek sets where the search starts, and the expected offset is counted from there.
    ASSERT_TRUE(buffer.seek(tc.start));
    EXPECT_EQ(tc.search(buffer), tc.position);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodedSearchTest,
    ::testing::Values(
        TEncodedSearchCase{"AnsiIgnoringCase", Repeated(61) + "Gr\xFC\xDF" + Repeated(50), 0,
                           [](QIODevice& pStream) {
                               // 61 'x' bytes put the four-byte word at 61..64, across the 64-byte
                               // seam. The upper-case pattern finds it only because case is
                               // ignored.
                               return TSystem::SearchAnsi(QStringLiteral("GR\u00DC\u00DF"), pStream,
                                                          true, cBlock);
                           },
                           61},
        TEncodedSearchCase{"AnsiMarkIsData", "\xEF\xBB\xBF" "abc", 0,
                           [](QIODevice& pStream) {
                               // The three leading bytes are read as ordinary single-byte
                               // characters rather than skipped, so the two-character pattern
                               // matches at 0.
                               return TSystem::SearchAnsi(QStringLiteral("\u00EF\u00BB"), pStream,
                                                          false, cBlock);
                           },
                           0},
        TEncodedSearchCase{"Utf16LittleEndian",
                           Utf16WithoutMark(QString(30, u'x') + QStringLiteral("Welt"), true), 0,
                           [](QIODevice& pStream) {
                               // 30 'x' characters make 60 bytes, so "Welt" spans 60..67 over the
                               // seam at 64. The lower-case pattern finds it only with case
                               // ignored.
                               return TSystem::SearchUTF16(QStringLiteral("welt"), pStream, false,
                                                           true, cBlock);
                           },
                           60},
        TEncodedSearchCase{"Utf16BigEndian",
                           Utf16WithoutMark(QString(30, u'x') + QStringLiteral("Welt"), false), 0,
                           [](QIODevice& pStream) {
                               // The big-endian bytes give the same offset of 60, here with the
                               // exact case.
                               return TSystem::SearchUTF16(QStringLiteral("Welt"), pStream, true,
                                                           false, cBlock);
                           },
                           60},
        TEncodedSearchCase{"Utf8CharacterCutByTheSeam",
                           Repeated(59) +
                               "Stra\xC3\x9F"
                               "e" +
                               Repeated(50),
                           0,
                           [](QIODevice& pStream) {
                               // 59 'x' plus "Stra" puts the two-byte character at 63 and 64, so
                               // the seam cuts it in half. The match at 63 needs both halves
                               // brought together before comparing.
                               return TSystem::SearchUTF8(QStringLiteral("\u00DFe"), pStream, false,
                                                          cBlock);
                           },
                           63},
        TEncodedSearchCase{"Utf8FromTheStreamsPosition", "skip:abc NEEDLE", 5,
                           [](QIODevice& pStream) {
                               // The stream starts after the 5 bytes "skip:", so "NEEDLE" after
                               // "abc " is reported at 4, not 9. This call uses the default block
                               // size.
                               return TSystem::SearchUTF8(QStringLiteral("NEEDLE"), pStream);
                           },
                           4}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// A path that does not exist surfaces as EOSError instead of -1.
TEST(SearchBlocksTest, AFileThatCannotBeOpenedRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(TSystem::Search(QStringLiteral("x"), dir.filePath(QStringLiteral("missing.txt"))),
                 EOSError);
}
} // namespace
