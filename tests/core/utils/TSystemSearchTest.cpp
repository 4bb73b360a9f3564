#include "core/utils/TSystem.h"

#include "core/errors/Exceptions.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_EQ(TSystem::Search(tc.pattern, path, omStream, tc.ignoreCase), tc.position);
    EXPECT_EQ(TSystem::Search(tc.pattern, path, omMMFile, tc.ignoreCase), tc.position);
    QByteArray data = tc.data;
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(TSystem::Search(tc.pattern, buffer, tc.ignoreCase), tc.position);
}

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

TEST(SearchBlocksTest, AMatchAcrossTwoBlocksIsFound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bin"));
    const qint64 block = 32 * 1024 * 1024;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray data(block + 100, 'x');
        data.replace(block - 3, 6, "NEEDLE");
        file.write(data);
    }
    EXPECT_EQ(TSystem::Search(QStringLiteral("NEEDLE"), path, omStream, false), block - 3);
    EXPECT_EQ(TSystem::Search(QStringLiteral("needle"), path, omMMFile, true), block - 3);
    EXPECT_EQ(TSystem::Search(QStringLiteral("NEEDLES"), path, omStream, false), -1);
}

TEST(SearchBlocksTest, AFileThatCannotBeOpenedRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(TSystem::Search(QStringLiteral("x"), dir.filePath(QStringLiteral("missing.txt"))),
                 EOSError);
}
} // namespace
