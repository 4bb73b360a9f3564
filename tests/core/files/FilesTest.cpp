/*
 * Checks the file helpers declared in Files.h against a fresh temporary folder for each test. The
 * helpers cover existence, deletion with and without force, 64-bit sizes, numbered backup names
 * and their rotation, and text writing with marks, appends, replacement and file modes. The
 * FilesTest fixture owns the folder and places and reads files through plain QFile, so every
 * expectation is checked without relying on the helpers under test. Parameterized suites derive
 * from the fixture and feed it tables of cases. Result codes are compared as the plain numbers the
 * helpers return, with 0 meaning success.
 */
#include "core/files/Files.h"

#include "core/errors/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace
{
// The bytes WriteTextFileUTF8 is expected to put before the text of a file it creates or replaces
// as a whole; appending to an existing file adds none.
const QByteArray cBom("\xEF\xBB\xBF");

class FilesTest : public ::testing::Test
{
protected:
    // Joins a name onto the temporary folder; QTemporaryDir removes the folder when the fixture is
    // destroyed, so every path built here is gone after each test.
    QString PathOf(const QString& pName) const { return fDir.path() + u'/' + pName; }

    // Writes raw bytes with plain QFile, truncating any earlier content. An ASSERT inside a void
    // helper only returns from the helper, so the calling test carries on after a failed open.
    static void Put(const QString& pPath, const QByteArray& pContent)
    {
        QFile file(pPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    // Gives the marker "<missing>" when the file cannot be opened, so an absent file compares as
    // an ordinary value in EXPECT_EQ and the case tables can name it.
    static QByteArray Content(const QString& pPath)
    {
        QFile file(pPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Mode 0444 leaves no write bit for anyone, the owner included.
    static void MakeReadOnly(const QString& pPath)
    {
        ::chmod(QFile::encodeName(pPath).constData(), 0444);
    }

    // Created with the fixture before each test, so no test sees another's files.
    QTemporaryDir fDir;
};

// A folder and an empty path must both count as "not a file", just like a missing name.
TEST_F(FilesTest, FileExistsIsFalseForFoldersAndMissingPaths)
{
    Put(PathOf("a.txt"), "x");
    EXPECT_TRUE(FileExists(PathOf("a.txt")));
    EXPECT_FALSE(FileExists(PathOf("missing.txt")));
    EXPECT_FALSE(FileExists(fDir.path()));
    EXPECT_FALSE(FileExists(QString()));
}

// One DeleteFile row: whether the file is created first and made read-only, the force flag passed,
// the expected return code and whether the path must be absent afterwards.
struct DeleteCase
{
    const char* name;
    bool exists;
    bool readOnly;
    bool force;
    quint32 result;
    bool gone;
};

class DeleteFileTest : public FilesTest, public ::testing::WithParamInterface<DeleteCase>
{
};

// Builds the situation the row describes, then checks both the returned code and the effect on
// disk.
TEST_P(DeleteFileTest, ResultAndEffect)
{
    const DeleteCase& tc = GetParam();
    const QString path = PathOf("victim.txt");
    if (tc.exists)
        Put(path, "content");
    if (tc.readOnly)
        MakeReadOnly(path);
    EXPECT_EQ(DeleteFile(path, tc.force), tc.result);
    EXPECT_EQ(!QFile::exists(path), tc.gone);
}

// A missing file gives 2 whether forced or not, and counts as gone. A read-only file is refused
// with 5 and stays, unless force is set; then it is removed and 0 returned. The lambda names each
// instance after its row.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteFileTest,
                         ::testing::Values(DeleteCase{"Missing", false, false, false, 2, true},
                                           DeleteCase{"MissingForced", false, false, true, 2, true},
                                           DeleteCase{"Plain", true, false, false, 0, true},
                                           DeleteCase{"ReadOnlyRefused", true, true, false, 5,
                                                      false},
                                           DeleteCase{"ReadOnlyForced", true, true, true, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Even with force set, a folder is not removed: the call returns the same 5 as a refused read-only
// file and the folder stays.
TEST_F(FilesTest, DeleteFileRefusesAFolder)
{
    QDir(fDir.path()).mkdir("sub");
    EXPECT_EQ(DeleteFile(PathOf("sub"), true), 5u);
    EXPECT_TRUE(QFileInfo(PathOf("sub")).isDir());
}

// Without the second argument, a missing file reports size 0. With it set, the same case throws
// EOSError carrying code 2, and FAIL fires if no exception comes.
TEST_F(FilesTest, GetFileSizeOfMissingFileIsZeroOrRaises)
{
    EXPECT_EQ(GetFileSize(PathOf("missing")), 0);
    try
    {
        GetFileSize(PathOf("missing"), true);
        FAIL() << "no exception";
    }
    catch (const EOSError& e)
    {
        EXPECT_EQ(e.ErrorCode(), 2u);
    }
}

// The size 5 GiB + 7 is 5368709127 bytes. That is beyond 32 bits, so a result cut to 32 bits would
// read 1073741831. Resizing an empty file makes it sparse where the file system allows; otherwise
// the test is skipped.
TEST_F(FilesTest, GetFileSizeIsSixtyFourBit)
{
    const QString path = PathOf("sparse.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
    if (!file.resize(size))
        GTEST_SKIP() << "file system refuses a sparse file of 5 GiB";
    file.close();
    EXPECT_EQ(GetFileSize(path), size);
}

// One BackupFileName row: source path, copy index and the exact expected name.
struct BackupNameCase
{
    const char* name;
    const char* path;
    int index;
    const char* expected;
};

class BackupFileNameTest : public ::testing::TestWithParam<BackupNameCase>
{
};

TEST_P(BackupFileNameTest, NumberStandsBeforeTheExtension)
{
    const BackupNameCase& tc = GetParam();
    EXPECT_EQ(BackupFileName(QString::fromUtf8(tc.path), tc.index).toStdString(), tc.expected);
}

// The index goes before the last dot of the file name only: "x.tar.gz" becomes "x.tar.bak0.gz". A
// name without a dot gets ".bak" and the index at its end, a dot in a folder name is not taken as
// an extension, and indices of two digits are written in full.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupFileNameTest,
    ::testing::Values(BackupNameCase{"Options", "/a/GlobalOptions.config", 1,
                                     "/a/GlobalOptions.bak1.config"},
                      BackupNameCase{"LastDotOnly", "/a/x.tar.gz", 0, "/a/x.tar.bak0.gz"},
                      BackupNameCase{"NoExtension", "/a/log", 2, "/a/log.bak2"},
                      BackupNameCase{"DotInFolderOnly", "/a.b/log", 0, "/a.b/log.bak0"},
                      BackupNameCase{"TwoDigits", "/a/l.txt", 12, "/a/l.bak12.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies present before the rotation (index -> content) and the expected contents afterwards;
// "<missing>" marks a copy that must not exist.
struct BackupCase
{
    const char* name;
    // The count passed to BackupFile. The rows show that copies 0 to count-1 are kept, and a copy
    // already at index count or above is left as it was.
    int count;
    std::vector<std::pair<int, const char*>> before;
    std::vector<std::pair<int, const char*>> after;
};

class BackupFileTest : public FilesTest, public ::testing::WithParamInterface<BackupCase>
{
};

// Places the current file and the listed older copies, rotates, then checks each listed copy and
// that the source itself is unchanged.
TEST_P(BackupFileTest, NewestCopyIsNumberZero)
{
    const BackupCase& tc = GetParam();
    const QString path = PathOf("data.config");
    Put(path, "current");
    for (const auto& [index, content] : tc.before)
        Put(BackupFileName(path, index), content);

    EXPECT_EQ(BackupFile(path, tc.count), 0u);

    for (const auto& [index, content] : tc.after)
        EXPECT_EQ(Content(BackupFileName(path, index)).toStdString(), content) << "copy " << index;
    EXPECT_EQ(Content(path), QByteArray("current"));
}

// OldestDropped with count 3: "two" at 2 is dropped, 1 moves to 2, 0 moves to 1 and the current
// file is copied to 0, so no copy 3 appears. GapStopsTheShift: with 0 and 2 present and 1 absent,
// only 0 moves up into the free 1, and 2 keeps "two". OneReplacesZero: count 1 only overwrites 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupFileTest,
    ::testing::Values(
        BackupCase{"FirstBackup", 3, {}, {{0, "current"}, {1, "<missing>"}}},
        BackupCase{"ThreeShiftsTwo",
                   3,
                   {{0, "zero"}, {1, "one"}},
                   {{0, "current"}, {1, "zero"}, {2, "one"}}},
        BackupCase{"OldestDropped",
                   3,
                   {{0, "zero"}, {1, "one"}, {2, "two"}},
                   {{0, "current"}, {1, "zero"}, {2, "one"}, {3, "<missing>"}}},
        BackupCase{"OneReplacesZero", 1, {{0, "zero"}, {1, "one"}}, {{0, "current"}, {1, "one"}}},
        BackupCase{"GapStopsTheShift",
                   4,
                   {{0, "zero"}, {2, "two"}},
                   {{0, "current"}, {1, "zero"}, {2, "two"}, {3, "<missing>"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing source returns 2 and leaves no copy 0 behind.
TEST_F(FilesTest, BackupOfMissingFileIsFileNotFound)
{
    EXPECT_EQ(BackupFile(PathOf("missing.log"), 2), 2u);
    EXPECT_FALSE(QFile::exists(BackupFileName(PathOf("missing.log"), 0)));
}

// The folders "deep/er" do not exist yet, so the first call must create them. That first write
// starts the new file with the mark; the append after it adds text only. The euro sign shows the
// text is stored as UTF-8.
TEST_F(FilesTest, NewFileStartsWithBomAndAppendsAddNone)
{
    const QString path = PathOf("deep/er/text.log");
    EXPECT_EQ(WriteTextFileUTF8(path, QStringLiteral("eins €\r\n"), true), 0u);
    EXPECT_EQ(WriteTextFileUTF8(path, QStringLiteral("zwei\r\n"), true), 0u);
    EXPECT_EQ(Content(path), cBom + QStringLiteral("eins €\r\nzwei\r\n").toUtf8());
}

// An existing file without the mark is appended to as it is: no mark goes at the front or before
// the new text.
TEST_F(FilesTest, AppendToFileWithoutMarkAddsNoMark)
{
    const QString path = PathOf("plain.txt");
    Put(path, "old\n");
    EXPECT_EQ(WriteTextFileUTF8(path, QStringLiteral("new\n"), true), 0u);
    EXPECT_EQ(Content(path), QByteArray("old\nnew\n"));
}

// Appending empty text returns success without creating the file.
TEST_F(FilesTest, AppendingEmptyTextTouchesNothing)
{
    const QString path = PathOf("none.txt");
    EXPECT_EQ(WriteTextFileUTF8(path, QString(), true), 0u);
    EXPECT_FALSE(QFile::exists(path));
}

// A short content replacing a longer one must leave no old bytes behind it. The folder must hold
// only the target afterwards, so any temporary file used along the way is gone.
TEST_F(FilesTest, WholeFileWriteReplacesContentAndLeavesNoTemporaryFile)
{
    const QString path = PathOf("whole.txt");
    Put(path, "a much longer old content");
    EXPECT_EQ(WriteTextFileUTF8(path, QStringLiteral("neu"), false), 0u);
    EXPECT_EQ(Content(path), cBom + QByteArray("neu"));
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{"whole.txt"});
}

// Replacing a read-only file returns 5 and keeps the old content.
TEST_F(FilesTest, WholeFileWriteToReadOnlyFileFailsAndKeepsIt)
{
    const QString path = PathOf("locked.txt");
    Put(path, "keep");
    MakeReadOnly(path);
    EXPECT_EQ(WriteTextFileUTF8(path, QStringLiteral("lost"), false), 5u);
    EXPECT_EQ(Content(path), QByteArray("keep"));
}

// A full disk cuts a buffered write short while the device still reports success; the old file
// must stay and the caller must hear of it. A lowered file-size limit stands in for the full disk.
TEST_F(FilesTest, WholeFileWriteOnAFullDiskFailsAndKeepsTheOldFile)
{
    const QString path = PathOf("full.txt");
    Put(path, "old");
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignoring it
    // turns the overrun into a failing write.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit previous = {};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &previous));
    struct rlimit limit = previous;
    // A 1024-byte soft limit lies well below the 5000 characters of text, so the write is cut
    // short.
    limit.rlim_cur = 1024;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
    const quint32 result = WriteTextFileUTF8(path, QString(5000, u'x'), false);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The limit and the handler are restored before any expectation runs, so a failure cannot
    // leave the process limited. Any nonzero code is accepted; the old content and the lone file
    // name show the replacement never took place.
    EXPECT_NE(result, 0u);
    EXPECT_EQ(Content(path), QByteArray("old"));
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{"full.txt"});
}

// A file named "file" stands where a folder is needed, so the folder cannot be created and the
// call returns 3.
TEST_F(FilesTest, FolderThatCannotBeCreatedIsPathNotFound)
{
    Put(PathOf("file"), "x");
    EXPECT_EQ(WriteTextFileUTF8(PathOf("file/sub/log.txt"), QStringLiteral("x"), true), 3u);
}

// The text is written in the encoding passed, with that encoding's mark in front: four bytes, the
// two-byte mark and then "A" as one two-byte unit. The explicit length keeps the final zero byte,
// which a plain literal would cut off.
TEST_F(FilesTest, WriteTextFileUsesTheGivenEncodingsMark)
{
    const QString path = PathOf("utf16.txt");
    EXPECT_EQ(WriteTextFile(path, QStringLiteral("A"), false, QStringConverter::Utf16LE), 0u);
    EXPECT_EQ(Content(path), QByteArray("\xFF\xFE"
                                        "A\0",
                                        4));
}
// One row of the file-mode table.
struct TAccessCase
{
    const char* name;
    TFileAccess access;
    bool append;
    // The mode of a file that existed before, or 0 for a new file.
    mode_t before;
    // The permission bits expected after the write, compared after masking with 0777.
    mode_t after;
};

// Files the program keeps for itself are the owner's alone, also one an older version left
// readable; everything else follows the umask (022 here).
class WriteTextFileAccessTest : public FilesTest, public ::testing::WithParamInterface<TAccessCase>
{
};

// The umask is fixed at 022 so the modes of created files are predictable, and it is put back
// before the assertions. A file that exists beforehand gets its mode set explicitly, because Put's
// file follows the umask.
TEST_P(WriteTextFileAccessTest, ModeOfTheWrittenFile)
{
    const TAccessCase& c = GetParam();
    const mode_t previousMask = ::umask(022);
    const QString path = PathOf("log.txt");
    if (c.before != 0)
    {
        Put(path, "alt\r\n");
        ::chmod(QFile::encodeName(path).constData(), c.before);
    }
    const quint32 result = WriteTextFileUTF8(path, QStringLiteral("neu\r\n"), c.append, c.access);
    ::umask(previousMask);
    ASSERT_EQ(result, 0u);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.after);
}

// Private files end at 0600 whether they are created or already exist with wider bits, on append
// and on replacement alike. A new shared file gets 0644 under the 022 umask, and replacing a
// shared file keeps its existing 0640.
INSTANTIATE_TEST_SUITE_P(
    Modes, WriteTextFileAccessTest,
    ::testing::Values(TAccessCase{"PrivateAppendCreates", faPrivate, true, 0, 0600},
                      TAccessCase{"PrivateReplaceCreates", faPrivate, false, 0, 0600},
                      TAccessCase{"PrivateAppendNarrows", faPrivate, true, 0644, 0600},
                      TAccessCase{"PrivateReplaceNarrows", faPrivate, false, 0664, 0600},
                      TAccessCase{"SharedFollowsTheUmask", faShared, true, 0, 0644},
                      TAccessCase{"SharedKeepsAnExistingMode", faShared, false, 0640, 0640}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
