/*
 * Tests the file message handler that writes log lines to a file. The fixture works in a temporary
 * directory; Lines reads a file as UTF-8, drops a leading byte-order mark, splits it on CRLF and
 * removes each line's date and time, so expected lists end with an empty string for the last line
 * end. The file is prepared when the first line is written: the mark and, when enabled, a header
 * consisting of the message format itself, with old content kept or dropped depending on the mode.
 * Setting the path checks the size limit in MiB, backing the log up and removing it once the limit
 * is reached. One test drives eight threads at once, both through the manager and directly, and
 * checks that every line stays whole.
 */
#include "core/log/TFileMessageHandler.h"

#include "core/files/Files.h"
#include "core/log/TCommonMessageManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The default message format; with the header on, it is written as the file's first line, so tests
// compare against it with its CRLF chopped off.
const char* const cHeader = "%DATE%T%TIME% -- %MESSAGELEVEL% [%CATEGORY%] %MESSAGE%\r\n";

QByteArray Bom()
{
    return QByteArray("\xEF\xBB\xBF");
}

class FileMessageHandlerTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& pName) const { return fDir.path() + u'/' + pName; }

    static QByteArray Content(const QString& pPath)
    {
        QFile file(pPath);
        // A missing file reads as '<missing>', so a comparison fails visibly instead of matching
        // empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static void Put(const QString& pPath, const QByteArray& pContent)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    // Lines without their time stamps, which the tests cannot know.
    static QStringList Lines(const QString& pPath)
    {
        static const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2} "));
        QString text = QString::fromUtf8(Content(pPath));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Splitting on CRLF leaves an empty last entry after the final line end.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        for (QString& line : lines)
            line.remove(stamp);
        return lines;
    }

    // The level is set after the path; the tests expect no file to exist before the first line
    // that passes the level is written.
    std::shared_ptr<TFileMessageHandler> Handler(const QString& pName)
    {
        auto handler = std::make_shared<TFileMessageHandler>();
        handler->SetFilePath(PathOf(pName));
        handler->SetMessageLevel(mlDebug);
        return handler;
    }

    static void Info(TFileMessageHandler& pHandler, const QString& pMessage)
    {
        pHandler.Write(pMessage, QString(), mlInformation, QString());
    }

    QTemporaryDir fDir;
};

TEST_F(FileMessageHandlerTest, Defaults)
{
    TFileMessageHandler handler;
    EXPECT_EQ(handler.GetAppend(), fmhmOverwrite);
    EXPECT_EQ(handler.GetMaxBakFileCount(), 0);
    EXPECT_EQ(handler.GetMaxFileSize(), 50);
    EXPECT_TRUE(handler.GetPrintHeader());
    EXPECT_EQ(handler.GetMessageLevel(), mlSilent);
    EXPECT_EQ(handler.GetFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                  QStringLiteral("/QUORSoftware.log"));
}

TEST_F(FileMessageHandlerTest, DefaultFileIsReplacedByTheFirstLine)
{
    // This handler uses the default path in the documents folder, so the folder is created, an old
    // log placed there, and the file removed at the end.
    auto handler = std::make_shared<TFileMessageHandler>();
    const QString path = handler->GetFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    Put(path, "yesterday's log\r\n");
    handler->SetMessageLevel(mlInformation);
    TMessageManager::Enregister(handler);
    TCommonMessageManager::WriteInformation(QStringLiteral("Main: Begin"), QStringLiteral("App"));
    TMessageManager::Clear();

    // Overwrite is the default mode, so yesterday's line is gone; the file holds the mark, the
    // header and the one message.
    EXPECT_EQ(Lines(path),
              (QStringList{QString(cHeader).chopped(2), "-- INFO [App] Main: Begin", ""}));
    EXPECT_TRUE(Content(path).startsWith(Bom() + cHeader));
    QFile::remove(path);
}

TEST_F(FileMessageHandlerTest, SettersClampTheirValues)
{
    TFileMessageHandler handler;
    // Sizes below 1 become 1 MiB, and negative backup counts become 0.
    handler.SetMaxFileSize(0);
    EXPECT_EQ(handler.GetMaxFileSize(), 1);
    handler.SetMaxFileSize(-7);
    EXPECT_EQ(handler.GetMaxFileSize(), 1);
    handler.SetMaxFileSize(4096);
    EXPECT_EQ(handler.GetMaxFileSize(), 4096);
    handler.SetMaxBakFileCount(-3);
    EXPECT_EQ(handler.GetMaxBakFileCount(), 0);
    handler.SetMaxBakFileCount(2);
    EXPECT_EQ(handler.GetMaxBakFileCount(), 2);
}

struct PrepareCase
{
    const char* name;
    TFileMessageHandlerModes mode;
    bool printHeader;
    bool fileExists;
    const char* expected; // after the byte-order mark, when the file was new
};

class PrepareTest : public FileMessageHandlerTest, public ::testing::WithParamInterface<PrepareCase>
{
};

TEST_P(PrepareTest, HeaderAndOldContent)
{
    const PrepareCase& tc = GetParam();
    const QString path = PathOf("run.log");
    // The old content already carries a mark; the expected text shows whether 'old' survives.
    if (tc.fileExists)
        Put(path, Bom() + "old\r\n");
    TFileMessageHandler handler;
    handler.SetAppend(tc.mode);
    handler.SetPrintHeader(tc.printHeader);
    handler.SetFilePath(path);
    handler.SetMessageLevel(mlDebug);
    // A short format keeps both the header line and the message line free of time stamps.
    handler.SetMessageFormat(QStringLiteral("%MESSAGELEVEL% %MESSAGE%"));
    Info(handler, QStringLiteral("new"));
    EXPECT_EQ(Content(path), Bom() + tc.expected);
}

// Overwrite always drops the old content and writes the header when enabled; append keeps the old
// content and writes the header only into a new file; in every case the file starts with a single
// mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareTest,
    ::testing::Values(PrepareCase{"OverwriteNew", fmhmOverwrite, true, false,
                                  "%MESSAGELEVEL% %MESSAGE%\r\nINFO new\r\n"},
                      PrepareCase{"OverwriteExisting", fmhmOverwrite, true, true,
                                  "%MESSAGELEVEL% %MESSAGE%\r\nINFO new\r\n"},
                      PrepareCase{"OverwriteNoHeader", fmhmOverwrite, false, true, "INFO new\r\n"},
                      PrepareCase{"AppendNew", fmhmAppend, true, false,
                                  "%MESSAGELEVEL% %MESSAGE%\r\nINFO new\r\n"},
                      PrepareCase{"AppendExisting", fmhmAppend, true, true, "old\r\nINFO new\r\n"},
                      PrepareCase{"AppendExistingNoHeader", fmhmAppend, false, true,
                                  "old\r\nINFO new\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileMessageHandlerTest, OverwriteClearsAReadOnlyOldLog)
{
    const QString path = PathOf("locked.log");
    Put(path, "old\r\n");
    // Read-only for the owner; overwrite mode still replaces the old content.
    QFile::setPermissions(path, QFile::ReadOwner);
    auto handler = Handler("locked.log");
    Info(*handler, QStringLiteral("new"));
    EXPECT_FALSE(Content(path).contains("old"));
}

TEST_F(FileMessageHandlerTest, SamePathKeepsTheFileOpen)
{
    auto handler = Handler("same.log");
    Info(*handler, QStringLiteral("one"));
    // Both paths name the same file once normalised, so the handler keeps the open file and 'one'
    // stays.
    handler->SetFilePath(PathOf("same.log"));
    handler->SetFilePath(fDir.path() + QStringLiteral("/./sub/../same.log"));
    Info(*handler, QStringLiteral("two"));
    EXPECT_EQ(Lines(PathOf("same.log")),
              (QStringList{QString(cHeader).chopped(2), "-- INFO [] one", "-- INFO [] two", ""}));
}

TEST_F(FileMessageHandlerTest, ChangedPathStartsOverInOverwriteMode)
{
    auto handler = Handler("a.log");
    Info(*handler, QStringLiteral("one"));
    // A name with different case counts as a change, so switching to it and back starts the file
    // over and 'one' is lost.
    handler->SetFilePath(PathOf("A.log"));
    handler->SetFilePath(PathOf("a.log"));
    Info(*handler, QStringLiteral("two"));
    EXPECT_EQ(Lines(PathOf("a.log")),
              (QStringList{QString(cHeader).chopped(2), "-- INFO [] two", ""}));
}

TEST_F(FileMessageHandlerTest, RelativePathIsExpandedAgainstCurrentFolder)
{
    const QString previous = QDir::currentPath();
    // The relative path is resolved when it is set: the working folder is restored before
    // GetFilePath, yet the result still lies in the temporary directory.
    ASSERT_TRUE(QDir::setCurrent(fDir.path()));
    TFileMessageHandler handler;
    handler.SetFilePath(QStringLiteral("logs/rel.log"));
    QDir::setCurrent(previous);
    EXPECT_EQ(handler.GetFilePath(), PathOf("logs/rel.log"));
}

TEST_F(FileMessageHandlerTest, LevelAboveHandlersWritesNothing)
{
    auto handler = Handler("quiet.log");
    // At warning level an information line is dropped before any file is opened, and a warning
    // lands on the line after the header.
    handler->SetMessageLevel(mlWarning);
    handler->Write(QStringLiteral("chatty"), QString(), mlInformation, QString());
    EXPECT_FALSE(QFile::exists(PathOf("quiet.log")));
    handler->Write(QStringLiteral("serious"), QString(), mlWarning, QString());
    EXPECT_EQ(Lines(PathOf("quiet.log")).value(1), QStringLiteral("-- WARN [] serious"));
}

TEST_F(FileMessageHandlerTest, EmptyMessageWithoutExceptionIsAnEmptyLine)
{
    auto handler = Handler("empty.log");
    handler->SetPrintHeader(false);
    // An empty message with no exception text becomes an empty line; with exception text and no
    // message, only that text is written.
    handler->Write(QString(), QString(), mlError, QString());
    handler->Write(QString(), QStringLiteral("EOSError: gone"), mlError, QString());
    EXPECT_EQ(Content(PathOf("empty.log")), Bom() + "\r\nEOSError: gone\r\n");
}

TEST_F(FileMessageHandlerTest, UnwritablePathLosesTheLineSilently)
{
    // A plain file named 'file' blocks the folder path beneath it, so opening fails and the line
    // is dropped without an exception.
    Put(PathOf("file"), "x");
    auto handler = Handler("file/sub/x.log");
    EXPECT_NO_THROW(Info(*handler, QStringLiteral("lost")));
    EXPECT_FALSE(QFile::exists(PathOf("file/sub/x.log")));
}

TEST_F(FileMessageHandlerTest, OversizedLogIsBackedUpAndRemovedUntilTheNextLine)
{
    const QString path = PathOf("big.log");
    // One byte over a limit of 1 MiB, with a backup 0 already present.
    Put(path, QByteArray(1048576 + 1, 'x'));
    Put(BackupFileName(path, 0), "previous backup");
    auto handler = std::make_shared<TFileMessageHandler>();
    handler->SetMaxFileSize(1);
    handler->SetMaxBakFileCount(2);
    // Setting the path checks the size at once: backup 0 moves to 1, the log becomes backup 0 and
    // is removed, so no log exists until the next line.
    handler->SetFilePath(path);

    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Content(BackupFileName(path, 0)).size(), 1048576 + 1);
    EXPECT_EQ(Content(BackupFileName(path, 1)), QByteArray("previous backup"));
    EXPECT_FALSE(QFile::exists(BackupFileName(path, 2)));

    handler->SetMessageLevel(mlDebug);
    Info(*handler, QStringLiteral("fresh"));
    // The next line creates the log again, starting with the mark and the header.
    EXPECT_TRUE(Content(path).startsWith(Bom() + cHeader));
}

// The limit is MaxFileSize MiB; a log of exactly that size is removed. Sizes above 2 GiB come
// from sparse files, so nothing of that size is written; none of these cases keeps a backup,
// as a backup would copy the bytes.
struct ThresholdCase
{
    const char* name;
    int maxFileSizeMiB;
    qint64 fileSize;
    bool removed;
};

class ThresholdTest : public FileMessageHandlerTest,
                      public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(ThresholdTest, LogRemovedOnlyFromTheLimitOn)
{
    const ThresholdCase& tc = GetParam();
    const QString path = PathOf("sized.log");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing an empty file creates a sparse file of that size; a file system that refuses
        // skips the case.
        if (!file.resize(tc.fileSize))
            GTEST_SKIP() << "file system refuses a sparse file of " << tc.fileSize << " bytes";
    }
    TFileMessageHandler handler;
    handler.SetMaxFileSize(tc.maxFileSizeMiB);
    handler.SetFilePath(path);
    EXPECT_EQ(!QFile::exists(path), tc.removed);
}

constexpr qint64 cMiB = 1048576;
constexpr qint64 cGiB = 1024 * cMiB;

// 2048 MiB is exactly 2147483648 bytes, so a file one byte smaller is kept and one of that size is
// removed; the 4096 MiB and largest limits exceed what a 32-bit int holds in bytes, and the cases
// expect them to be compared without wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdTest,
    ::testing::Values(ThresholdCase{"JustBelowOneMiB", 1, cMiB - 1, false},
                      ThresholdCase{"ExactlyOneMiB", 1, cMiB, true},
                      ThresholdCase{"TwoGiBLimitSmallFile", 2048, 1024, false},
                      ThresholdCase{"TwoGiBLimitJustBelow", 2048, 2 * cGiB - 1, false},
                      ThresholdCase{"TwoGiBLimitReached", 2048, 2 * cGiB, true},
                      ThresholdCase{"FourGiBLimitThreeGiBFile", 4096, 3 * cGiB, false},
                      ThresholdCase{"FourGiBLimitFiveGiBFile", 4096, 5 * cGiB, true},
                      ThresholdCase{"LargestLimit", 2147483647, 5 * cGiB, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileMessageHandlerTest, ConcurrentWritersProduceWholeLines)
{
    auto direct = Handler("shared.log");
    // Header off, so every line in the file comes from a writer.
    direct->SetPrintHeader(false);
    TMessageManager::Enregister(direct);
    constexpr int cThreads = 8;
    constexpr int cLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([t, &direct] {
            // Each thread writes a 100-character run of its own letter, 'a' for thread 0 up to 'h'
            // for thread 7, with its number as the category.
            const QString payload(100, QChar(u'a' + t));
            for (int i = 0; i < cLinesEach; ++i)
            {
                // Half through the manager, half straight to the handler's own lock.
                if (i % 2)
                    TCommonMessageManager::WriteInformation(payload, QString::number(t));
                else
                    direct->Write(payload, QString(), mlInformation, QString::number(t));
            }
        });
    for (auto& thread : threads)
        thread.join();
    TMessageManager::Clear();

    const QStringList lines = Lines(PathOf("shared.log"));
    // 8 threads times 200 lines gives 1600 lines, plus the empty entry after the final CRLF.
    ASSERT_EQ(lines.size(), cThreads * cLinesEach + 1);
    EXPECT_EQ(lines.last(), QString());
    // A line is whole when its category digit and its 100 repeated letters belong to the same
    // thread; interleaved writes would break the run or mismatch the pair.
    static const QRegularExpression whole(QStringLiteral("^-- INFO \\[(\\d)\\] ([a-h])\\2{99}$"));
    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        const auto match = whole.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << "line " << i << ": " << lines[i].toStdString();
        EXPECT_EQ(match.captured(1).toInt(), match.captured(2).at(0).unicode() - u'a');
    }
}
} // namespace
