#include "core/files/TSpillBuffer.h"

#include "tests/support/OpenDescriptors.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
QByteArray ReadBack(const TSpillBuffer& pBuffer)
{
    QByteArray all;
    EXPECT_TRUE(pBuffer.ReadAll([&all](QByteArrayView pPiece) { all.append(pPiece); }))
        << pBuffer.ErrorString().toStdString();
    return all;
}

// Appends of uneven sizes, each telling its number, so a lost, doubled or swapped one shows.
QByteArray Fill(TSpillBuffer& pBuffer, int pCount)
{
    QByteArray expected;
    for (int i = 0; i < pCount; ++i)
    {
        const QByteArray bytes = QByteArray::number(i) + QByteArray(i % 13, 'x') + ';';
        pBuffer.Append(bytes);
        expected += bytes;
    }
    return expected;
}

// Below a piece, exactly one piece, and many pieces with a rest: the same bytes back in order,
// and again after the buffer was cleared and filled anew.
TEST(SpillBufferTest, GivesBackEveryByteInOrder)
{
    for (const int count : {0, 5, 1000, 20000})
    {
        TSpillBuffer buffer(256);
        const QByteArray first = Fill(buffer, count);
        EXPECT_EQ(first.size(), buffer.Size()) << count;
        EXPECT_EQ(first, ReadBack(buffer)) << count;
        buffer.Clear();
        EXPECT_EQ(0, buffer.Size());
        const QByteArray second = Fill(buffer, count / 2);
        EXPECT_EQ(second, ReadBack(buffer)) << count;
    }
    TSpillBuffer exact(4);
    exact.Append("abcd");
    exact.Append("efgh");
    EXPECT_EQ("abcdefgh", ReadBack(exact));
}

// What waits beside memory holds IBANs: a file no folder lists and that only its owner may read.
// Cut short behind the buffer's back, it is reported, not read as if complete.
TEST(SpillBufferTest, SpillsToAnOwnerOnlyFileWithoutName)
{
    const std::set<int> before = OpenDescriptors();
    TSpillBuffer buffer(64);
    Fill(buffer, 100);
    const int file = NewDescriptor(before);
    ASSERT_GE(file, 0);
    struct stat status;
    ASSERT_EQ(0, ::fstat(file, &status));
    EXPECT_EQ(0u, status.st_mode & (S_IRWXG | S_IRWXO));
    EXPECT_EQ(0u, status.st_nlink);
    EXPECT_TRUE(QDir(QDir::tempPath())
                    .entryList({QStringLiteral("remitra-spill*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    ASSERT_EQ(0, ::ftruncate(file, 10));
    EXPECT_FALSE(buffer.ReadAll([](QByteArrayView) {}));
    EXPECT_FALSE(buffer.ErrorString().isEmpty());
}

// Without a usable temporary folder the bytes stay in memory, none lost.
TEST(SpillBufferTest, KeepsEverythingWhenNoFileCanBeMade)
{
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QDir::tempPath().toUtf8() + "/missing/folder");
    TSpillBuffer buffer(64);
    const QByteArray expected = Fill(buffer, 500);
    qputenv("TMPDIR", saved);
    EXPECT_EQ(expected, ReadBack(buffer));
}
} // namespace
