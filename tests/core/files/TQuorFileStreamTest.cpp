/*
 * Checks TQuorFileStream's opening modes and sharing rules, its append and truncate constructors,
 * preamble writing, line reading under different encodings, and reading the whole rest of a file.
 * The fixture gives each test its own temporary folder, with Put to write raw bytes and Content to
 * read them back. Streams are scoped in blocks so they are closed before their files are checked.
 */
#include "core/files/TQuorFileStream.h"

#include "core/files/EStreamError.h"
#include "core/files/TUTF8EncodingNoBOM.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using S = TQuorFileStream;

class FileStreamTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& pName) const { return fDir.path() + u'/' + pName; }

    void Put(const QString& pName, const QByteArray& pContent) const
    {
        QFile file(PathOf(pName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    QByteArray Content(const QString& pName) const
    {
        QFile file(PathOf(pName));
        // Gives "<missing>" when the file cannot be opened, so a comparison fails visibly instead
        // of matching empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir fDir;
};

TEST_F(FileStreamTest, OpeningForWritingCreatesFileAndFolderReadWriteDoesNot)
{
    {
        // Opening for writing creates the missing folders and the file; opening a missing file for
        // reading and writing raises EFOpenError with code 2 and a message naming the file.
        S stream(PathOf("new/folder/file.txt"), S::fmOpenWrite);
        stream.WriteAnsiString("abc");
    }
    EXPECT_EQ(Content("new/folder/file.txt"), "abc");
    try
    {
        S stream(PathOf("missing.txt"), S::fmOpenReadWrite);
        FAIL() << "opened a missing file for reading and writing";
    }
    catch (const EFOpenError& e)
    {
        EXPECT_EQ(e.ErrorCode(), 2u);
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \""));
    }
}

TEST_F(FileStreamTest, SharingModesOfTheProgramsOwnStreams)
{
    Put("shared.txt", "data");
    // This writer allows all sharing, so the mode-0 reader opens beside it, but a reader denying
    // writers is refused with code 32.
    S writer(PathOf("shared.txt"), quint16(S::fmOpenWrite | S::fmShareDenyNone));
    // Mode 0 reads with all sharing allowed, so a writer does not stop it.
    EXPECT_NO_THROW(S(PathOf("shared.txt"), quint16(0)));
    // A reader that denies writing cannot open while someone writes.
    try
    {
        S reader(PathOf("shared.txt"), quint16(S::fmOpenRead | S::fmShareDenyWrite));
        FAIL() << "deny-write open succeeded beside a writer";
    }
    catch (const EFOpenError& e)
    {
        EXPECT_EQ(e.ErrorCode(), 32u);
    }
}

TEST_F(FileStreamTest, ARefusedCreateLeavesTheContent)
{
    Put("kept.txt", "content");
    // While an exclusive holder keeps the file open, fmCreate raises EFCreateError and the file is
    // not emptied.
    S holder(PathOf("kept.txt"), quint16(S::fmOpenRead | S::fmShareExclusive));
    EXPECT_THROW(S(PathOf("kept.txt"), S::fmCreate), EFCreateError);
    EXPECT_EQ(Content("kept.txt"), "content");
}

TEST_F(FileStreamTest, AppendConstructorWritesAtTheEndOtherwiseEmpties)
{
    Put("log.txt", "one");
    {
        // true appends after the existing bytes; false truncates first.
        S stream(PathOf("log.txt"), true);
        stream.WriteAnsiString("two");
    }
    EXPECT_EQ(Content("log.txt"), "onetwo");
    {
        S stream(PathOf("log.txt"), false);
        stream.WriteAnsiString("three");
    }
    EXPECT_EQ(Content("log.txt"), "three");
}

TEST_F(FileStreamTest, WideStringsWriteThePreambleOnlyAtTheStart)
{
    {
        S stream(PathOf("bom.txt"), S::fmCreate);
        // The counts returned match the encoded text without the preamble: two bytes for "ä", one
        // for "b", two for the line break.
        EXPECT_EQ(stream.WriteWideString(QStringLiteral("ä"), true), 2);
        // Not at position 0 any more: no second mark.
        EXPECT_EQ(stream.WriteWideString(QStringLiteral("b"), true), 1);
    }
    EXPECT_EQ(Content("bom.txt"), QByteArray("\xEF\xBB\xBF\xC3\xA4"
                                             "b"));
    {
        S stream(PathOf("line.txt"), S::fmCreate);
        // An empty first line still gets the mark through its line break.
        EXPECT_EQ(stream.WriteWideStringLine(QString(), false), 2);
    }
    EXPECT_EQ(Content("line.txt"), QByteArray("\xEF\xBB\xBF\r\n"));
    {
        S stream(PathOf("nobom.txt"), S::fmCreate);
        // This encoding's preamble is empty, so no mark is written even though one is asked for.
        stream.SetEncoding(UTF8EncodingNoBOM());
        stream.WriteWideStringLine(QStringLiteral("x"), true);
    }
    EXPECT_EQ(Content("nobom.txt"), QByteArray("x\r\n"));
}

// results holds every ReadLine return in order, ending with the negative value read at the end of
// the file.
struct LineCase
{
    const char* name;
    QByteArray content;
    std::vector<QString> lines;
    std::vector<int> results;
};

class ReadLineTest : public FileStreamTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(ReadLineTest, LinesAndCounts)
{
    Put("lines.txt", GetParam().content);
    S stream(PathOf("lines.txt"), quint16(0));
    std::vector<QString> lines;
    std::vector<int> results;
    QString line;
    // The loop records each result, including the final negative one, and stops there without
    // storing a line for it.
    for (int result = stream.ReadLine(line);; result = stream.ReadLine(line))
    {
        results.push_back(result);
        if (result < 0)
            break;
        lines.push_back(line);
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(results, GetParam().results);
}

// Returns are line lengths in characters ("zä" is 2); a lone CR stays in the line, an empty line
// returns 0, an empty file gives only -1, and a two-byte file is read as text rather than as a
// mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    ::testing::Values(
        LineCase{"CrLfAndLf", "ab\r\ncd\nef", {"ab", "cd", "ef"}, {2, 2, 2, -1}},
        LineCase{"Utf8MarkSkipped", "\xEF\xBB\xBFz\xC3\xA4\n", {QStringLiteral("zä")}, {2, -1}},
        LineCase{"LoneCrStaysInTheLine", "a\rb\n", {"a\rb"}, {3, -1}},
        LineCase{"EmptyLineIsZero", "\nx", {"", "x"}, {0, 1, -1}},
        LineCase{"EmptyFile", "", {}, {-1}},
        LineCase{"ShortFileIsNoMark", "\xEF\xBB", {QString::fromUtf8("\xEF\xBB")}, {2, -1}}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(FileStreamTest, Utf16TextIsDecodedOnlyWithTheUnicodeEncoding)
{
    Put("utf16.txt", QByteArray("\xFF\xFE"
                                "a\0b\0\r\0\n\0",
                                10));
    S stream(PathOf("utf16.txt"), quint16(0));
    // The UTF-16 content decodes into the two code units "ab" only because this encoding is set
    // explicitly.
    stream.SetEncoding(TEncoding::Unicode());
    QString line;
    EXPECT_EQ(stream.ReadLine(line), 2);
    EXPECT_EQ(line, "ab");
}

TEST_F(FileStreamTest, AnUnknownEncodingRaises)
{
    Put("x.txt", "x");
    S stream(PathOf("x.txt"), quint16(0));
    // The reader does not know this encoding class, so ReadLine raises an Exception whose message
    // names the class.
    stream.SetEncoding(UTF8EncodingNoBOM());
    QString line;
    try
    {
        stream.ReadLine(line);
        FAIL() << "read with an encoding the reader does not know";
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.Message(), "Unknown Encoding TUTF8EncodingNoBOM");
    }
}

TEST_F(FileStreamTest, ReadsTheWholeRestAsBytesOrCodeUnits)
{
    // The wide read turns the first four bytes into "hi" and drops the odd last byte; the byte
    // read then returns all 5 bytes, while with the flag set, after SetPosition(4), it returns
    // only the rest "!".
    Put("whole.txt", QByteArray("h\0i\0!", 5));
    S stream(PathOf("whole.txt"), quint16(0));
    QString text;
    EXPECT_EQ(stream.ReadWideString(text), 4);
    EXPECT_EQ(text, "hi");
    QByteArray bytes;
    EXPECT_EQ(stream.ReadAnsiString(bytes), 5);
    stream.SetPosition(4);
    EXPECT_EQ(stream.ReadAnsiString(bytes, true), 1);
    EXPECT_EQ(bytes, "!");
}

TEST(EncodingTest, AnInvalidHandleRaisesTheOpenError)
{
    // A handle of -1 raises EFOpenError; UTF8EncodingNoBOM compares equal across calls and has an
    // empty preamble.
    EXPECT_THROW(TQuorFileStream(-1), EFOpenError);
    EXPECT_EQ(UTF8EncodingNoBOM(), UTF8EncodingNoBOM());
    EXPECT_TRUE(UTF8EncodingNoBOM()->GetPreamble().isEmpty());
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(QStringLiteral("€")), QByteArray("\x80"));
}
} // namespace
