/*
 * Tests the read-only mapped file through its window, the part of the file it currently maps. Each
 * test writes a file into a temporary directory, opens it with a requested window size and then
 * moves or resizes the window. The tests expect window positions to be rounded down to the
 * system's allocation granularity while auto-alignment is on, and to be refused with
 * EInvalidArgumentValue when it is off and the offset is not aligned. A window never extends past
 * the end of the file, and an empty file cannot be opened at all.
 */
#include "core/files/TReadOnlyMemoryMappedFile.h"

#include "core/errors/Exceptions.h"
#include "core/files/TQuorFileStream.h"
#include "core/utils/TSystem.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class MemoryMappedFileTest : public ::testing::Test
{
protected:
    // Writes pContent to a new file in the temporary directory and returns its path; the QFile
    // closes when it leaves scope, so the bytes are on disk before a mapping opens the file.
    QString Make(const QString& pName, const QByteArray& pContent) const
    {
        const QString path = fDir.path() + u'/' + pName;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pContent);
        return path;
    }

    QTemporaryDir fDir;
    // Read once per fixture; the window tests build their file sizes and offsets as multiples of
    // it, so positions fall on or between granule borders.
    const quint32 fGranule = TSystem::GetMemoryAllocationGranularity();
};

TEST_F(MemoryMappedFileTest, ASmallFileInALargeWindowMapsWhatThereIs)
{
    // The requested window of 65536 bytes is larger than the ten-byte file, so the actual window
    // shrinks to the file's size.
    TReadOnlyMemoryMappedFile file(Make("small", "0123456789"), false, 65536, false);
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_EQ(file.ActualWindowSize(), 10u);
    EXPECT_FALSE(file.Eof());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(file.WindowPointer()), 10), "0123456789");
}

TEST_F(MemoryMappedFileTest, AWindowOfZeroMapsNothing)
{
    // A requested window of zero bytes leaves nothing mapped, so the window pointer is null and
    // Eof is already true.
    TReadOnlyMemoryMappedFile file(Make("zero", "abc"), false, 0, false);
    EXPECT_EQ(file.ActualWindowSize(), 0u);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.WindowPointer(), nullptr);
}

TEST_F(MemoryMappedFileTest, WindowsWalkTheFileAndStopAtTheEnd)
{
    // Two whole granules plus 100 bytes, with a 'y' at the first byte of the second granule to
    // show where the window starts.
    QByteArray content(fGranule * 2 + 100, 'x');
    content[fGranule] = 'y';
    TReadOnlyMemoryMappedFile file(Make("big", content), false, fGranule, false);
    file.SetWindowPosition(fGranule);
    EXPECT_EQ(file.WindowPosition(), qint64(fGranule));
    EXPECT_EQ(file.WindowPointer()[0], 'y');
    // Inside the last granule: rounded down, the rest of the file is mapped again.
    file.SetWindowPosition(content.size());
    // With a granule of 65536 the file is 131172 bytes long; position 131172 rounds down to
    // 131072, which leaves 100 bytes in the window.
    EXPECT_EQ(file.WindowPosition(), qint64(fGranule) * 2);
    EXPECT_EQ(file.ActualWindowSize(), 100u);
    // One byte past the end lies beyond every granule of the file, so the position settles at the
    // file's size and Eof reports true.
    file.SetWindowPosition(content.size() + 1);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.WindowPosition(), content.size());
}

TEST_F(MemoryMappedFileTest, WithoutAlignmentAnUnalignedPositionRaises)
{
    // A file two granules long with a 16-byte window; alignment is then switched off, so an offset
    // is taken as given and must already lie on a granule border.
    TReadOnlyMemoryMappedFile file(Make("align", QByteArray(fGranule * 2, 'a')), false, 16, false);
    file.SetAutoAlignOffset(false);
    EXPECT_THROW(file.SetWindowPosition(1), EInvalidArgumentValue);
    // Refused: the window stays where it was, and so does its position.
    EXPECT_EQ(file.WindowPosition(), 0);
    EXPECT_EQ(file.ActualWindowSize(), 16u);
    file.SetWindowPosition(fGranule);
    EXPECT_EQ(file.WindowPosition(), qint64(fGranule));
    // A window three granules wide exceeds the two-granule file, and with alignment off that
    // request also raises.
    EXPECT_THROW(file.SetWindowSize(fGranule * 3), EInvalidArgumentValue);
}

TEST_F(MemoryMappedFileTest, APreambleIsSkippedOnlyWithoutAlignment)
{
    const QString path = Make("bom", "\xEF\xBB\xBFtext");
    // Aligned, the preamble's offset rounds down to the file's start.
    TReadOnlyMemoryMappedFile aligned(path, true, 64, true);
    EXPECT_EQ(aligned.WindowPosition(), 0);
    EXPECT_EQ(aligned.ActualWindowSize(), 7u);
    // The stream is handed to the mapped file, which reports it back as its FileStream; the test
    // does not delete it.
    TQuorFileStream* stream = new TQuorFileStream(path, quint16(0));
    TReadOnlyMemoryMappedFile owned(stream, 64, 0, true);
    EXPECT_EQ(owned.FileStream(), stream);
    // Size counts all seven bytes, including the three-byte preamble.
    EXPECT_EQ(owned.Size(), 7u);
}

TEST_F(MemoryMappedFileTest, AnEmptyFileCannotBeMapped)
{
    // The exception comes from the constructor, so no object is left to inspect.
    EXPECT_THROW(TReadOnlyMemoryMappedFile(Make("empty", ""), false, 16, false), EOSError);
}
} // namespace
