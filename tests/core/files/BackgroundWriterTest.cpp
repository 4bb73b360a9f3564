#include "core/files/TBackgroundWriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <utility>

namespace
{
// A device that takes bytes until it has pLimit of them, and fails every write after.
class TLimitedDevice : public QIODevice
{
public:
    explicit TLimitedDevice(qint64 pLimit) : fLimit(pLimit) { open(QIODevice::WriteOnly); }
    QByteArray Written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 pSize) override
    {
        if (Written.size() + pSize > fLimit)
        {
            setErrorString(QStringLiteral("Kein Platz mehr"));
            return -1;
        }
        Written.append(pData, pSize);
        return pSize;
    }

private:
    qint64 fLimit;
};

QByteArray Piece(int pNumber)
{
    // Pieces of different sizes, each telling its number, so a lost or swapped piece shows.
    return QByteArray::number(pNumber) + QByteArray(pNumber % 97, char('a' + pNumber % 26)) + '\n';
}

// Parts of one to seven pieces, joined in order.
TEST(BackgroundWriterTest, WritesEveryPieceInOrder)
{
    QByteArray written;
    QBuffer buffer(&written);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QByteArray expected;
    TBackgroundWriter writer(buffer, 2);
    for (int number = 0; number < 2000;)
    {
        QByteArrayList part;
        for (const int end = number + 1 + number % 7; number < end; ++number)
        {
            expected += Piece(number);
            part << Piece(number);
        }
        ASSERT_TRUE(writer.Write(part));
    }
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(written, expected);
    // Nothing is taken once the writing is finished.
    EXPECT_FALSE(writer.Write({"more"}));
    EXPECT_EQ(written, expected);
}

// The buffer of a written part comes back empty with its room, and filled again it changes
// nothing written before: every part is written as it was handed over.
TEST(BackgroundWriterTest, ASpareBufferComesBackEmptyAndChangesNothingWritten)
{
    QByteArray written;
    QBuffer buffer(&written);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QByteArray expected;
    TBackgroundWriter writer(buffer, 2);
    constexpr qsizetype room = 4096;
    for (int number = 0; number < 2000; ++number)
    {
        QByteArray part = writer.Spare();
        ASSERT_TRUE(part.isEmpty()) << "part " << number;
        part.reserve(room);
        for (int piece = number; piece < number + 3; ++piece)
            part += Piece(piece);
        expected += part;
        QByteArrayList pieces;
        pieces.append(std::move(part));
        ASSERT_TRUE(writer.Write(std::move(pieces)));
    }
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(written, expected);
    // Once the writing is done, the last part's buffer is the spare.
    const QByteArray last = writer.Spare();
    EXPECT_TRUE(last.isEmpty());
    EXPECT_GE(last.capacity(), room);
}

// A failed write ends the writing: what came before is written whole, nothing after it, and the
// failure is reported with the device's error.
TEST(BackgroundWriterTest, AFailedWriteEndsTheWritingAndIsReported)
{
    QByteArray before;
    for (int number = 0; number < 50; ++number)
        before += Piece(number);
    TLimitedDevice device(before.size() + 3);
    TBackgroundWriter writer(device, 2);
    int refused = 0;
    for (int number = 0; number < 500; ++number)
        if (!writer.Write({Piece(number)}))
            ++refused;
    EXPECT_FALSE(writer.Finish());
    EXPECT_GT(refused, 0);
    EXPECT_EQ(device.Written, before);
    EXPECT_EQ(device.errorString(), QStringLiteral("Kein Platz mehr"));
}
} // namespace
