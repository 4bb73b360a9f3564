/*
 * Exercises the file helpers on real files in a temporary folder: reading and writing text in
 * several encodings, access checks, times and attributes, deleting files, trees and whole drives,
 * folder listings, temporary names, deletions put off until the next start, and the compression
 * attribute. Questions are routed through TDialog to a scripted service that gives the same answer
 * every time, and progress goes to a stub that reports a cancel after a set number of steps. A
 * folder becomes a drive by pointing TMountTable at a mount table written into the test folder.
 * The fixture's destructor resets both the dialog service and the mount table source.
 */
#include "core/files/Files.h"

#include "core/enum/FileAttributes.h"
#include "core/files/Directory.h"
#include "core/files/Drive.h"
#include "core/files/EStreamError.h"
#include "core/files/FileCopy.h"
#include "core/files/TEncoding.h"
#include "core/files/TQuorFileStream.h"
#include "core/files/TTemporaryFiles.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "core/utils/IQuorProgressControl.h"
#include "core/utils/TDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Answers every question with a fixed button and counts the questions.
class TScriptedDialogs : public IQuorDialogService
{
public:
    // Only Show counts as a question; ShowError returns the default button without counting, so
    // Questions tracks Show calls alone.
    explicit TScriptedDialogs(TQuorDialogResult pAnswer) : fAnswer(pAnswer) {}
    TQuorDialogResult Show(const QString&, const QString& pLowerText, TQuorDialogType,
                           TQuorDialogButtons, TQuorDialogResult) override
    {
        ++Questions;
        LastText = pLowerText;
        return fAnswer;
    }
    TQuorDialogResult ShowError(const QString&, TQuorDialogType, TQuorDialogButtons,
                                TQuorDialogResult pDefaultButton) override
    {
        return pDefaultButton;
    }

    int Questions = 0;
    QString LastText;

private:
    TQuorDialogResult fAnswer;
};

// A progress that reports a cancel after a number of steps.
class TCancellingProgress : public IQuorProgressControl
{
public:
    // Both StepIt overloads count down and Cancel sets the count to zero. IsCancelled is true from
    // zero downward, so a count of 1 reports a cancel after the first step.
    explicit TCancellingProgress(int pStepsBeforeCancel) : fLeft(pStepsBeforeCancel) {}
    int GetMax() const override { return 0; }
    QString GetCaption() const override { return {}; }
    void SetMax(int) override {}
    void SetCaption(const QString&) override {}
    void StepIt() override { --fLeft; }
    void StepIt(int, const QString&, const QString&) override { --fLeft; }
    void StepBy(int) override {}
    void Show() override {}
    void Close() override {}
    void Cancel() override { fLeft = 0; }
    bool IsCancelled() const override { return fLeft <= 0; }

private:
    int fLeft;
};

class FileHelpersTest : public ::testing::Test
{
protected:
    ~FileHelpersTest() override
    {
        // Leaves the next test without this test's scripted answers.
        TDialog::SetService(nullptr);
        // Also after a failed assertion: no later test may see this test's drives.
        TMountTable::SetSourceFile(QString());
    }

    // Makes a folder of this test a drive through a mount table of its own, so that a deletion
    // of a whole drive is shown without ever pointing at a real one.
    void MakeDrive(const QString& pName)
    {
        // The table holds a single ext4 line for the folder. Put overwrites "mounts", so only the
        // drive made last exists.
        Put(QStringLiteral("mounts"),
            QFile::encodeName(QStringLiteral("/dev/sdz9 ") + PathOf(pName) +
                              QStringLiteral(" ext4 rw 0 0\n")));
        TMountTable::SetSourceFile(PathOf(QStringLiteral("mounts")));
    }

    QString PathOf(const QString& pName) const { return fDir.path() + u'/' + pName; }

    void Put(const QString& pName, const QByteArray& pContent) const
    {
        QDir().mkpath(QFileInfo(PathOf(pName)).path());
        QFile file(PathOf(pName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    QByteArray Content(const QString& pName) const
    {
        QFile file(PathOf(pName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir fDir;
};

TEST_F(FileHelpersTest, AppendingWithoutEncodingKeepsTheFilesMark)
{
    // The file starts with the UTF-8 byte order mark, followed by "a".
    Put("utf8.txt", "\xEF\xBB\xBF"
                    "a");
    // The true argument appends. With no encoding given, the file's mark is kept, so "ä" is
    // written as the two UTF-8 bytes C3 A4.
    EXPECT_EQ(WriteTextFile(PathOf("utf8.txt"), QStringLiteral("ä"), true,
                            static_cast<const TEncoding*>(nullptr)),
              0u);
    EXPECT_EQ(Content("utf8.txt"), "\xEF\xBB\xBF"
                                   "a\xC3\xA4");
    // A new file without an encoding is ANSI without a mark.
    EXPECT_EQ(WriteTextFile(PathOf("new.txt"), QStringLiteral("ä€"), true,
                            static_cast<const TEncoding*>(nullptr)),
              0u);
    // Each character becomes exactly one byte, and no mark is written.
    EXPECT_EQ(Content("new.txt"), "\xE4\x80");
    EXPECT_EQ(WriteTextFile(PathOf("utf16.txt"), QStringLiteral("x"), false, TEncoding::Unicode()),
              0u);
    // TEncoding::Unicode writes the FF FE mark and then "x" as two bytes, low byte first.
    EXPECT_EQ(Content("utf16.txt"), QByteArray("\xFF\xFEx\0", 4));
}

TEST_F(FileHelpersTest, ReadTextFileSkipsAndLimitsLines)
{
    Put("five.txt", "l1\r\nl2\nl3\r\nl4\r\nl5\r\n");
    QString text;
    ReadTextFile(PathOf("five.txt"), false, 2, 1, text);
    EXPECT_EQ(text, "l2\r\nl3");
    // The path comes wrapped in double quotes with the second argument true. The -1 places no
    // limit on the count, and skipping 3 lines leaves l4 and l5.
    ReadTextFile(QLatin1Char('"') + PathOf("five.txt") + QLatin1Char('"'), true, -1, 3, text);
    EXPECT_EQ(text, "l4\r\nl5");
    EXPECT_THROW(ReadTextFile(PathOf("missing.txt"), false, -1, 0, text), EFOpenError);
}

TEST_F(FileHelpersTest, FileStartsWithComparesDecodedText)
{
    Put("utf16.txt", QByteArray("\xFF\xFEH\0e\0l\0l\0o\0", 12));
    // The file is UTF-16 with a mark, so the text is compared after decoding. The third argument
    // true is case-sensitive, which makes "hel" fail while "Hel" matches.
    EXPECT_TRUE(FileStartsWith(PathOf("utf16.txt"), QStringLiteral("Hel"), true));
    EXPECT_TRUE(FileStartsWith(PathOf("utf16.txt"), QStringLiteral("hel"), false));
    EXPECT_FALSE(FileStartsWith(PathOf("utf16.txt"), QStringLiteral("hel"), true));
    Put("empty.txt", "");
    // An empty file does not start with anything, not even an empty string.
    EXPECT_FALSE(FileStartsWith(PathOf("empty.txt"), QString(), true));
    EXPECT_THROW(FileStartsWith(PathOf("missing.txt"), QStringLiteral("x"), true), EFOpenError);
}

TEST_F(FileHelpersTest, ExtensionTests)
{
    EXPECT_TRUE(IsImageFile(QStringLiteral("photo.JPEG")));
    // The extension compare ignores letter case ("JPEG", "XML"). "tif" is not taken as an image
    // extension.
    EXPECT_FALSE(IsImageFile(QStringLiteral("photo.tif")));
    EXPECT_TRUE(IsHtmlFile(QStringLiteral("page.htm")));
    EXPECT_TRUE(MatchesFileExtension(QStringLiteral("a.XML"), QStringLiteral("xml")));
}

TEST_F(FileHelpersTest, ForcedDeletionOfAFileInAProtectedFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    Put("locked/file.txt", "x");
    ::chmod(QFile::encodeName(PathOf("locked")).constData(), 0500);
    EXPECT_EQ(DeleteFile(PathOf("locked/file.txt"), false), 5u);
    EXPECT_EQ(DeleteFile(PathOf("locked/file.txt"), true), 0u);
    EXPECT_FALSE(QFile::exists(PathOf("locked/file.txt")));
}

TEST_F(FileHelpersTest, ShareModesShowInTheAccessChecks)
{
    Put("held.txt", "x");
    EXPECT_EQ(CheckWriteAccess(PathOf("held.txt")), 0u);
    // The stream stays open for the rest of the test and refuses writers. The write check then
    // returns 32, while reading stays allowed.
    TQuorFileStream holder(PathOf("held.txt"), quint16(TQuorFileStream::fmOpenRead |
                                                       TQuorFileStream::fmShareDenyWrite));
    EXPECT_EQ(CheckWriteAccess(PathOf("held.txt")), 32u);
    EXPECT_EQ(CheckReadAccess(PathOf("held.txt")), 0u);
    EXPECT_EQ(CheckReadAccess(PathOf("missing.txt")), 2u);
    // Asking creates nothing.
    EXPECT_EQ(CheckWriteAccess(PathOf("none/missing.txt")), 2u);
    EXPECT_FALSE(QFileInfo::exists(PathOf("none")));
}

TEST_F(FileHelpersTest, TimesAndAttributes)
{
    Put("t.txt", "x");
    const TQuorFileTime time =
        TQuorFileTime::FromDateTime(QDateTime(QDate(2020, 5, 17), QTime(8, 0), Qt::UTC));
    EXPECT_TRUE(SetFileTimes(PathOf("t.txt"), time, {ftLastWrite}, false, false));
    TQuorFileTime read;
    EXPECT_TRUE(GetFileTime(PathOf("t.txt"), read, ftLastWrite));
    EXPECT_EQ(read, time);
    // 3 is not one of the time kinds this call accepts, so it returns false.
    EXPECT_FALSE(GetFileTime(PathOf("t.txt"), read, 3));
    EXPECT_FALSE(SetFileTimes(PathOf("none/t.txt"), time, {ftLastWrite}, false, false));
    // TouchFile creates the missing parent folders "made/by" along with the file.
    EXPECT_TRUE(TouchFile(PathOf("made/by/touch.txt"), false));
    EXPECT_TRUE(QFile::exists(PathOf("made/by/touch.txt")));

    EXPECT_TRUE(SetFileAttributeBits(PathOf("t.txt"), 1));
    EXPECT_EQ(GetPathAttributes(PathOf("t.txt")) & 1, 1);
    EXPECT_TRUE(ClearFileAttributeBits(PathOf("t.txt"), 1));
    // A missing path has no attributes and gives -1.
    EXPECT_EQ(GetPathAttributes(PathOf("missing")), -1);
    EXPECT_TRUE(IsFileEmpty(PathOf("made/by/touch.txt"), false));
    // With the second argument true, a missing file counts as empty.
    EXPECT_TRUE(IsFileEmpty(PathOf("missing"), true));
}

// A folder of the test's own made a drive through a mount table of the test's own, so that the
// refusal is shown without ever pointing a deletion at a real drive.
TEST_F(FileHelpersTest, AWholeDriveIsDeletedOnlyAfterAYes)
{
    Put("drive/data/keep.txt", "k");
    MakeDrive("drive");
    auto dialogs = std::make_shared<TScriptedDialogs>(drNo);
    TDialog::SetService(dialogs);
    ASSERT_TRUE(IsDriveRoot(PathOf("drive")));
    // Each call asks once, so Questions ends at 2. The question text names the drive's path, and
    // after the No answer the tree returns 1223 with its content untouched.
    EXPECT_FALSE(DeleteWithShell(PathOf("drive"), true));
    EXPECT_EQ(DeleteDirectoryTree(PathOf("drive"), true), 1223u);
    EXPECT_EQ(dialogs->Questions, 2);
    EXPECT_TRUE(dialogs->LastText.contains(PathOf("drive")));
    EXPECT_TRUE(QFile::exists(PathOf("drive/data/keep.txt")));
}

TEST_F(FileHelpersTest, AYesEmptiesTheDriveButKeepsItsRoot)
{
    Put("drive/data/a.txt", "a");
    Put("drive/b.txt", "b");
    MakeDrive("drive");
    auto dialogs = std::make_shared<TScriptedDialogs>(drYes);
    TDialog::SetService(dialogs);
    ASSERT_TRUE(IsDriveRoot(PathOf("drive")));
    // One Yes removes everything under the mount point. The mount point itself stays as an empty
    // folder.
    EXPECT_EQ(DeleteDirectoryTree(PathOf("drive"), true), 0u);
    EXPECT_EQ(dialogs->Questions, 1);
    EXPECT_TRUE(QFileInfo(PathOf("drive")).isDir());
    EXPECT_TRUE(
        QDir(PathOf("drive")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// A folder given as a link goes as a link: what it points to stays, whatever it is.
TEST_F(FileHelpersTest, ATreeGivenAsALinkLosesOnlyTheLink)
{
    Put("real/keep.txt", "k");
    Put("drive/keep.txt", "k");
    MakeDrive("drive");
    ASSERT_TRUE(QFile::link(PathOf("real"), PathOf("link")));
    ASSERT_TRUE(QFile::link(PathOf("drive"), PathOf("todrive")));
    auto dialogs = std::make_shared<TScriptedDialogs>(drNo);
    TDialog::SetService(dialogs);
    EXPECT_EQ(DeleteDirectoryTree(PathOf("link"), true), 0u);
    EXPECT_FALSE(QFileInfo(PathOf("link")).isSymLink());
    EXPECT_TRUE(QFile::exists(PathOf("real/keep.txt")));
    // A link to a drive is no drive to ask about; it is only a link.
    EXPECT_EQ(DeleteDirectoryTree(PathOf("todrive") + u'/', true), 0u);
    EXPECT_FALSE(QFileInfo(PathOf("todrive")).isSymLink());
    EXPECT_TRUE(QFile::exists(PathOf("drive/keep.txt")));
    EXPECT_EQ(dialogs->Questions, 0);
}

TEST_F(FileHelpersTest, DeleteDirectoryTreeRemovesEverythingButFollowsNoLink)
{
    Put("tree/a.txt", "a");
    Put("tree/sub/b.txt", "b");
    Put("outside/keep.txt", "k");
    // A link inside the tree points outside it. The outside folder must survive the deletion of
    // the tree.
    ASSERT_TRUE(QFile::link(PathOf("outside"), PathOf("tree/sub/link")));
    EXPECT_EQ(DeleteDirectoryTree(PathOf("tree"), true), 0u);
    EXPECT_FALSE(QFileInfo::exists(PathOf("tree")));
    EXPECT_TRUE(QFile::exists(PathOf("outside/keep.txt")));

    QDir().mkpath(PathOf("empty"));
    EXPECT_EQ(DeleteDirectoryTree(PathOf("empty"), false), 0u);
    EXPECT_FALSE(QFileInfo::exists(PathOf("empty")));
}

TEST_F(FileHelpersTest, ACancelStopsTheTreeDeletion)
{
    for (const char* name : {"c/1.txt", "c/2.txt", "c/3.txt"})
        Put(name, "x");
    TCancellingProgress progress(1);
    int removed = 0;
    // 1223 is also the result of a cancel. With one step before it, exactly one of the three files
    // goes, so two remain.
    EXPECT_EQ(DeleteDirectoryTree(PathOf("c"), false, false, removed, &progress), 1223u);
    EXPECT_EQ(QDir(PathOf("c")).entryList(QDir::Files).size(), 2);
}

TEST_F(FileHelpersTest, EmptyParentsGoWithTheirLastEntry)
{
    Put("p/q/r/file.txt", "x");
    Put("p/other.txt", "x");
    int removed = 0;
    // removed counts the emptied folders "r" and "q", giving 2. "p" stays because it still holds
    // other.txt.
    EXPECT_EQ(DeleteFileAndRemoveEmptyParents(PathOf("p/q/r/file.txt"), false, true, removed), 0u);
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(QFileInfo::exists(PathOf("p")));
    EXPECT_FALSE(QFileInfo::exists(PathOf("p/q")));
}

TEST_F(FileHelpersTest, FolderContentAndLists)
{
    Put("l/a.txt", "x");
    Put("l/b.csv", "x");
    Put("l/s/c.txt", "x");
    QDir().mkpath(PathOf("l/s/e"));
    // 0 is an empty folder, 1 is a folder with content and 2 is a missing path. The second
    // argument does not change the answer for "l/s".
    EXPECT_EQ(GetFolderContentState(PathOf("l/s/e")), 0);
    EXPECT_EQ(GetFolderContentState(PathOf("l/s")), 1);
    EXPECT_EQ(GetFolderContentState(PathOf("l/s"), true), 1);
    EXPECT_EQ(GetFolderContentState(PathOf("nothing")), 2);
    EXPECT_EQ(GetFolderAccessError(PathOf("nothing")), 3u);

    // The "*.txt" mask, applied recursively, takes s/c.txt and leaves out b.csv and the folder.
    QStringList files = GetFileList(PathOf("l/*.txt"), true, true, false);
    files.sort();
    EXPECT_EQ(files, (QStringList{PathOf("l/a.txt"), PathOf("l/s/c.txt")}));
    // Without a mask or recursion, the fourth argument true puts folders such as "s" into the list
    // as well.
    QStringList withFolders = GetFileList(PathOf("l"), false, false, true);
    withFolders.sort();
    EXPECT_EQ(withFolders, (QStringList{"a.txt", "b.csv", "s"}));
    EXPECT_EQ(GetSubFolders(PathOf("l"), false), QStringList{"s"});
    EXPECT_EQ(GetSubFolders(PathOf("l"), true), QStringList{PathOf("l/s")});
    // Without full paths every entry is a bare name, also those of sub-folders.
    QStringList names = GetFileList(PathOf("l/*.txt"), false, true, false);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.txt", "c.txt"}));
}

TEST_F(FileHelpersTest, ALinkLoopInsideAListedTreeIsNotEntered)
{
    Put("loop/a.txt", "x");
    Put("loop/s/b.txt", "x");
    // The link points back to the tree's root. Each file is listed once, and the deletion removes
    // the link without walking through it.
    ASSERT_TRUE(QFile::link(PathOf("loop"), PathOf("loop/s/back")));
    QStringList files = GetFileList(PathOf("loop/*.txt"), true, true, false);
    files.sort();
    EXPECT_EQ(files, (QStringList{PathOf("loop/a.txt"), PathOf("loop/s/b.txt")}));
    EXPECT_EQ(DeleteDirectoryTree(PathOf("loop"), true), 0u);
    EXPECT_FALSE(QFileInfo::exists(PathOf("loop")));
}

TEST_F(FileHelpersTest, ForceDirectoriesOfARelativePathUsesTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(fDir.path());
    EXPECT_TRUE(ForceDirectories(QStringLiteral("rel/a/b")));
    // The old current folder is put back before the check, so a failed check cannot leave it
    // changed.
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo(PathOf("rel/a/b")).isDir());
}

TEST_F(FileHelpersTest, ServerNames)
{
    EXPECT_FALSE(GetServerName(fDir.path()).isEmpty());
    // A relative path raises EInvalidArgumentValue, while the local test folder still yields a
    // non-empty server name.
    EXPECT_THROW(GetServerName(QStringLiteral("relative/path")), EInvalidArgumentValue);
    EXPECT_TRUE(IsLocalPath(fDir.path()));
}

TEST_F(FileHelpersTest, TemporaryNamesAreUniqueAndDeletedAtTheEnd)
{
    // Handing out a name does not create it. An empty extension gives a second name, which the
    // test then turns into a folder.
    const QString file = TTemporaryFiles::Get(QStringLiteral("txt"));
    const QString folder = TTemporaryFiles::Get(QString());
    EXPECT_NE(file, folder);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String("quor_")));
    EXPECT_TRUE(file.endsWith(QLatin1String(".txt")));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Its user turns the second name into a folder with content.
    QDir().mkpath(folder + QStringLiteral("/inner"));
    // The folder gets content, so DeleteRegistered has to remove a tree that is not empty.
    QFile(folder + QStringLiteral("/inner/x")).open(QIODevice::WriteOnly);
    QFile(file).open(QIODevice::WriteOnly);

    // With ffText the name ends in ".txt". The true argument puts it into a folder of its own,
    // which is created now and registered for deletion too.
    const QString unique = TTemporaryFiles::Get(ffText, QStringLiteral("export"), true);
    EXPECT_TRUE(unique.endsWith(QLatin1String("/export.txt")));
    EXPECT_TRUE(QFileInfo(QFileInfo(unique).path()).isDir());

    TTemporaryFiles::DeleteRegistered();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(unique).path()));
}

// The temporary folder is open to everyone: a link found under a handed-out name is removed as a
// link at the end, never walked into.
TEST_F(FileHelpersTest, ATemporaryNameThatIsALinkLosesOnlyTheLink)
{
    Put("precious/data.txt", "d");
    const QString name = TTemporaryFiles::Get(QString());
    // The handed-out name becomes a link to a folder of the test's own that holds data.
    ASSERT_TRUE(QFile::link(PathOf("precious"), name));
    TTemporaryFiles::DeleteRegistered();
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_TRUE(QFile::exists(PathOf("precious/data.txt")));
}

TEST_F(FileHelpersTest, PendingDeletionsRunAtTheNextStart)
{
    Put("later.txt", "x");
    EXPECT_TRUE(MarkForDeletionAtRestart(PathOf("later.txt")));
    EXPECT_TRUE(QFile::exists(PathOf("later.txt")));
    // Processing returns how many entries it deleted. The second run deletes nothing, because the
    // list was used up.
    EXPECT_EQ(ProcessPendingDeletions(), 1);
    EXPECT_FALSE(QFile::exists(PathOf("later.txt")));
    EXPECT_EQ(ProcessPendingDeletions(), 0);
}

// A marked name holding a line break once read as two entries: the halves, one of them relative
// to whatever the current folder was, were deleted and the marked file stayed.
TEST_F(FileHelpersTest, PendingDeletionsDeleteExactlyTheMarkedPaths)
{
    Put("a", "unrelated");
    Put("b", "unrelated");
    Put("a\nb", "marked");
    Put("back\\slash", "marked");
    const QString previous = QDir::currentPath();
    // With the current folder set to the test folder, a relative half "a" or "b" would hit the two
    // decoys. The scope guard restores the folder even when an assertion returns early.
    QDir::setCurrent(fDir.path());
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });

    EXPECT_TRUE(MarkForDeletionAtRestart(PathOf("a\nb")));
    EXPECT_TRUE(MarkForDeletionAtRestart(PathOf("back\\slash")));
    EXPECT_EQ(ProcessPendingDeletions(), 2);

    EXPECT_FALSE(QFile::exists(PathOf("a\nb")));
    EXPECT_FALSE(QFile::exists(PathOf("back\\slash")));
    EXPECT_EQ(Content("a"), "unrelated");
    EXPECT_EQ(Content("b"), "unrelated");
}

// A pending deletion deletes only what was marked: not through a folder that became a link
// since, not a folder that took a marked file's name, not a file that took a folder's.
TEST_F(FileHelpersTest, PendingDeletionsDeleteOnlyWhatWasMarked)
{
    Put("linked/victim.txt", "marked");
    Put("elsewhere/victim.txt", "someone else's");
    Put("became-folder", "marked");
    ASSERT_TRUE(QDir(fDir.path()).mkpath(QStringLiteral("folder")));
    EXPECT_TRUE(MarkForDeletionAtRestart(PathOf("linked/victim.txt")));
    EXPECT_TRUE(MarkForDeletionAtRestart(PathOf("became-folder")));
    EXPECT_TRUE(MarkForDeletionAtRestart(PathOf("folder")));

    // Each marked entry is now swapped out. "linked" becomes a link to another folder, the marked
    // file becomes a folder, and the marked folder becomes a file.
    ASSERT_TRUE(QDir(fDir.path()).rename(QStringLiteral("linked"), QStringLiteral("moved")));
    ASSERT_TRUE(QFile::link(PathOf("elsewhere"), PathOf("linked")));
    ASSERT_TRUE(QFile::remove(PathOf("became-folder")));
    Put("became-folder/inside.txt", "someone else's");
    ASSERT_TRUE(QDir(fDir.path()).rmdir(QStringLiteral("folder")));
    Put("folder", "someone else's");

    EXPECT_EQ(ProcessPendingDeletions(), 0);
    EXPECT_EQ(Content("elsewhere/victim.txt"), "someone else's");
    EXPECT_EQ(Content("became-folder/inside.txt"), "someone else's");
    EXPECT_EQ(Content("folder"), "someone else's");
}

// Lines that no marking wrote (an older list, a hand edit) delete nothing.
TEST_F(FileHelpersTest, PendingDeletionsIgnoreEntriesNoMarkingWrote)
{
    Put("relative.txt", "kept");
    Put("odd\\qname", "kept");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(fDir.path());
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    // The list is written by hand where the markings are kept. It holds a relative name and a name
    // with a backslash followed by q; neither is deleted, and the list file is removed once it has
    // been read.
    QFile list(TPath::GetAppDataPath() + QStringLiteral("PendingDeletions.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("relative.txt\n" + QFile::encodeName(PathOf("odd\\qname")) + "\n");
    list.close();

    EXPECT_EQ(ProcessPendingDeletions(), 0);
    EXPECT_EQ(Content("relative.txt"), "kept");
    EXPECT_EQ(Content("odd\\qname"), "kept");
    EXPECT_FALSE(list.exists());
}
} // namespace

namespace
{
// The attribute as the file system itself reports it; -1 where it has none.
int CompressionFlag(const QString& pPath)
{
    // The file is opened read-only and without blocking, only to read its flags. Where the open or
    // the ioctl fails, the result is -1.
    const int fd = ::open(QFile::encodeName(pPath).constData(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    const bool read = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return read ? int((flags & FS_COMPR_FL) != 0) : -1;
}

TEST_F(FileHelpersTest, CompressionAttributeIsSwitchedWhereTheFileSystemHasIt)
{
    Put(QStringLiteral("c.txt"), "x");
    quint32 attributes = FileAttribute::cArchive;
    // As the checks below show, false switches compression on and true switches it off. The
    // attributes are passed in and updated to match.
    const quint32 result = SetCompression(PathOf(QStringLiteral("c.txt")), false, attributes);
    // Checked after the call because the probe reads the same file. Where no flags can be read at
    // all, the test is skipped.
    if (CompressionFlag(PathOf(QStringLiteral("c.txt"))) < 0)
        GTEST_SKIP() << "the file system of the test folder has no file attributes";
    if (result == 50)
    {
        // The file system dropped the attribute: the answer says so and nothing changed.
        EXPECT_EQ(CompressionFlag(PathOf(QStringLiteral("c.txt"))), 0);
        EXPECT_EQ(attributes, FileAttribute::cArchive);
        GTEST_SKIP() << "the file system of the test folder keeps no compression attribute";
    }
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(CompressionFlag(PathOf(QStringLiteral("c.txt"))), 1);
    EXPECT_EQ(attributes, FileAttribute::cArchive | FileAttribute::cCompressed);

    EXPECT_EQ(SetCompression(PathOf(QStringLiteral("c.txt")), true, attributes), 0u);
    EXPECT_EQ(CompressionFlag(PathOf(QStringLiteral("c.txt"))), 0);
    EXPECT_EQ(attributes, FileAttribute::cArchive);

    // A missing file returns 2.
    EXPECT_EQ(SetCompression(PathOf(QStringLiteral("none.txt")), false, attributes), 2u);
}
} // namespace
