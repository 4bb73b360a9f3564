/*
 * Exercises the helpers that copy, move, link, make shortcuts and read or change owners, all in a
 * temporary folder, and checks both their numeric result codes and what ends up on disk. The
 * fixture's PathOf, Put, Content and Entries write and read files below that folder. Content
 * returns "<missing>" for an absent file, so a missing result shows up as a mismatch rather than a
 * failed read. CopyFile is tested through a table of cases. The other tests chain calls, and their
 * later checks depend on the files the earlier calls left behind, such as the link at "sym" that
 * turns the automatic link into a shortcut. Shortcuts are desktop entries named after the given
 * path with ".desktop" appended.
 */
#include "core/files/FileCopy.h"

#include "core/errors/Exceptions.h"
#include "core/files/Files.h"
#include "core/paths/EInvalidPathException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class FileCopyTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& pName) const { return fDir.path() + u'/' + pName; }

    void Put(const QString& pName, const QByteArray& pContent) const
    {
        // Parent folders are made first, so a name like "old/place/a.txt" can be written in one
        // call. The mkpath result is not checked; a failure shows up when the open fails.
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

    // Everything in the folder, hidden entries included: no temporary file may stay behind.
    QStringList Entries(const QString& pFolder) const
    {
        // Sorted by name, so a list of entries compares the same way from one run to the next.
        return QDir(PathOf(pFolder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir fDir;
};

// CopyFile from "src/a.txt": the destination as given, the result, and where the copy is.
struct TCopyCase
{
    const char* fName;
    const char* fExisting; // a file put at this name first, or null
    const char* fDestination;
    bool fFailIfExists;
    // The code CopyFile must return; 0 is success.
    quint32 fResult;
    // The relative name at which the copy is read back, or null when no copy is checked. fContent
    // is what that file must then hold.
    const char* fCopyAt;
    QByteArray fContent;
};

class CopyFileTest : public FileCopyTest, public ::testing::WithParamInterface<TCopyCase>
{
};

TEST_P(CopyFileTest, ResultAndWhereTheCopyIs)
{
    const TCopyCase& tc = GetParam();
    Put("src/a.txt", "source");
    if (tc.fExisting)
        Put(tc.fExisting, "old");
    // An empty destination is passed as an empty string; joining it with PathOf would instead name
    // the temporary folder itself.
    EXPECT_EQ(CopyFile(PathOf("src/a.txt"), tc.fDestination[0] ? PathOf(tc.fDestination) : "",
                       tc.fFailIfExists),
              tc.fResult);
    if (tc.fCopyAt)
    {
        EXPECT_EQ(Content(tc.fCopyAt), tc.fContent);
        // Entries joins the copy's relative folder below the temporary folder. No entry left there
        // may carry the temporary name the check looks for.
        EXPECT_FALSE(Entries(QFileInfo(tc.fCopyAt).path()).join(u',').contains(".remitra"));
    }
    // In every case the source keeps its content.
    EXPECT_EQ(Content("src/a.txt"), "source");
}

// In OntoAFolderCopiesIntoIt, putting "dir/other" first creates "dir", so the destination names a
// folder and the copy lands at "dir/a.txt" even with fail-if-exists set. ExistingKeptWhenAsked
// returns 80 and leaves "old" in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFileTest,
    ::testing::Values(
        TCopyCase{"Plain", nullptr, "dst/b.txt", false, 0, "dst/b.txt", "source"},
        TCopyCase{"MissingFolderIsCreated", nullptr, "new/deep/b.txt", true, 0, "new/deep/b.txt",
                  "source"},
        TCopyCase{"OntoAFolderCopiesIntoIt", "dir/other", "dir", true, 0, "dir/a.txt", "source"},
        TCopyCase{"ExistingKeptWhenAsked", "dst/b.txt", "dst/b.txt", true, 80, "dst/b.txt", "old"},
        TCopyCase{"ExistingReplaced", "dst/b.txt", "dst/b.txt", false, 0, "dst/b.txt", "source"},
        TCopyCase{"EmptyDestination", nullptr, "", false, 87, nullptr, {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(FileCopyTest, CopyOfAMissingSourceIsFileNotFound)
{
    // A missing source gives 2 and an empty source gives 87. In neither case is anything created
    // at the destination.
    EXPECT_EQ(CopyFile(PathOf("missing"), PathOf("dst"), false), 2u);
    EXPECT_EQ(CopyFile(QString(), PathOf("dst"), false), 87u);
    EXPECT_FALSE(QFileInfo::exists(PathOf("dst")));
}

TEST_F(FileCopyTest, MoveFileTurnsFailuresIntoCodes)
{
    Put("a.txt", "a");
    Put("taken.txt", "t");
    EXPECT_EQ(MoveFile(PathOf("a.txt"), QString()), 87u);
    EXPECT_EQ(MoveFile(PathOf("missing.txt"), PathOf("b.txt")), 2u);
    // Without the replace flag an existing destination stays.
    EXPECT_EQ(MoveFile(PathOf("a.txt"), PathOf("taken.txt")), 183u);
    EXPECT_EQ(Content("taken.txt"), "t");
    // Missing folders of the destination, here "into/new", are created by the move.
    EXPECT_EQ(MoveFile(PathOf("a.txt"), PathOf("into/new/b.txt")), 0u);
    EXPECT_EQ(Content("into/new/b.txt"), "a");
    EXPECT_FALSE(QFileInfo::exists(PathOf("a.txt")));
}

TEST_F(FileCopyTest, MoveWithOptionsRaisesForEmptyPaths)
{
    int removed = 0;
    try
    {
        // An empty source is an exception here rather than a result code, and its message is
        // checked word for word.
        MoveFileWithOptions(QString(), PathOf("b"), 0, false, false, ltNone, false, removed, true,
                            false);
        FAIL() << "moved an empty path";
    }
    catch (const EInvalidPathException& e)
    {
        EXPECT_EQ(e.Message(), "The parameters aFileName and NewFileName may not be empty.");
    }
    // Unlike MoveFile, a missing source raises EOSError instead of returning a code.
    EXPECT_THROW(MoveFileWithOptions(PathOf("missing"), PathOf("b"), 0, false, false, ltNone, false,
                                     removed, true, false),
                 EOSError);
}

TEST_F(FileCopyTest, MoveLeavesALinkOrRemovesTheEmptiedFolders)
{
    Put("old/place/a.txt", "a");
    int removed = -1;
    // With ltSymbolicLink the old place keeps a symbolic link to the new one, so reading the old
    // name still gives the content.
    MoveFileWithOptions(PathOf("old/place/a.txt"), PathOf("new/a.txt"), 0, false, false,
                        ltSymbolicLink, false, removed, true, false);
    EXPECT_EQ(GetLinkTarget(PathOf("old/place/a.txt")), PathOf("new/a.txt"));
    EXPECT_EQ(Content("old/place/a.txt"), "a");

    Put("gone/deep/b.txt", "b");
    Put("gone/keep.txt", "k");
    // With the seventh argument true, the folders emptied by the move go too. "gone/deep" is
    // removed, "gone" stays because it still holds keep.txt, and removed ends at 1.
    MoveFileWithOptions(PathOf("gone/deep/b.txt"), PathOf("new/b.txt"), 0, false, false, ltNone,
                        true, removed, true, false);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(QFileInfo::exists(PathOf("gone/deep")));
    EXPECT_TRUE(QFileInfo::exists(PathOf("gone/keep.txt")));
}

TEST_F(FileCopyTest, LinksOfEachKind)
{
    Put("target.txt", "t");
    EXPECT_EQ(CreateLink(PathOf("hard"), PathOf("target.txt"), ltHardLink), 0u);
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(PathOf("hard")).constData(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    // Both outputs start at values the call has to overwrite: 2 links are counted and no streams
    // are reported.
    qint64 streams = 7;
    bool hasStreams = true;
    EXPECT_EQ(GetHardLinksAndStreams(PathOf("target.txt"), streams, hasStreams), 2);
    EXPECT_FALSE(hasStreams);

    EXPECT_EQ(CreateLink(PathOf("sym"), PathOf("target.txt"), ltSymbolicLink), 0u);
    EXPECT_EQ(GetLinkTarget(PathOf("sym")), PathOf("target.txt"));

    // Where neither a hard nor a symbolic link can be made, a shortcut is.
    EXPECT_EQ(CreateLink(PathOf("sym"), PathOf("target.txt"), ltAuto), 0u);
    EXPECT_TRUE(QFileInfo(PathOf("sym.desktop")).isFile());
    // With true, GetLinkTarget also reads shortcuts; with false, a shortcut has no target. A plain
    // file has none either way.
    EXPECT_EQ(GetLinkTarget(PathOf("sym.desktop"), true), PathOf("target.txt"));
    EXPECT_EQ(GetLinkTarget(PathOf("sym.desktop"), false), QString());
    EXPECT_EQ(GetLinkTarget(PathOf("target.txt"), true), QString());

    // ltNone names no kind of link and raises EUnknownEnumException instead of returning a code.
    EXPECT_THROW(CreateLink(PathOf("none"), PathOf("target.txt"), ltNone), EUnknownEnumException);
}

// Names come from file names, which may hold line breaks and quotes: they stay inside their
// own key and argument.
TEST_F(FileCopyTest, AShortcutKeepsOddNamesInTheirPlace)
{
    // The shortcut's name holds a line break followed by something that looks like a key. The
    // entry must still hold exactly one "\nType=" line, and that line must be Type=Link.
    EXPECT_EQ(CreateShortcut(PathOf("odd\nType=Application"), PathOf("a\"b.txt")), 0u);
    QByteArray entry = Content("odd\nType=Application.desktop");
    EXPECT_EQ(entry.count("\nType="), 1) << entry.constData();
    EXPECT_TRUE(entry.contains("Type=Link"));
    EXPECT_EQ(GetLinkTarget(PathOf("odd\nType=Application.desktop"), true), PathOf("a\"b.txt"));

    // Traced: the program path /opt/my "tool" plus a line break and Icon=x is written inside
    // double quotes, each inner quote written as two backslashes and a quote, and the line break
    // written as the two characters backslash and n. The comment text "line\nbreak" is escaped the
    // same way.
    EXPECT_EQ(CreateShortcut(PathOf("run"), "/opt/my \"tool\"\nIcon=x", "--go", 1, "line\nbreak"),
              0u);
    entry = Content("run.desktop");
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my \\\\\"tool\\\\\"\\nIcon=x\" --go\n"))
        << entry.constData();
    EXPECT_TRUE(entry.contains("Comment=line\\nbreak\n")) << entry.constData();
    // No real line of the entry may begin with Icon=, so the escaped line break cannot open a new
    // key.
    EXPECT_FALSE(entry.contains("\nIcon=")) << entry.constData();
}

// A desktop entry marked to run as administrator starts its program through pkexec, once.
TEST_F(FileCopyTest, ShortcutRunsAsAdministratorThroughPkexec)
{
    ASSERT_EQ(CreateShortcut(PathOf("app"), "/opt/tool", "--go"), 0u);
    EXPECT_TRUE(SetShortcutRunAsAdministrator(PathOf("app.desktop")));
    // The second call on the same entry also succeeds and adds no second pkexec.
    EXPECT_TRUE(SetShortcutRunAsAdministrator(PathOf("app.desktop")));
    QByteArray entry = Content("app.desktop");
    EXPECT_TRUE(entry.contains("\nExec=pkexec \"/opt/tool\" --go\n")) << entry.constData();
    EXPECT_EQ(entry.count("pkexec"), 1);

    // A link to a program becomes an application entry; a link to a document cannot be one.
    Put("prog", "#!/bin/sh\n");
    // The owner-only execute bit makes "prog" count as a program for the shortcut that follows.
    QFile::setPermissions(PathOf("prog"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(CreateShortcut(PathOf("link"), PathOf("prog")), 0u);
    EXPECT_TRUE(SetShortcutRunAsAdministrator(PathOf("link.desktop")));
    entry = Content("link.desktop");
    // The link shortcut turns into an application entry whose Type line is followed right away by
    // an Exec line that starts with pkexec.
    EXPECT_TRUE(entry.contains("Type=Application\nExec=pkexec \"" + PathOf("prog").toUtf8()))
        << entry.constData();

    Put("doc.txt", "d");
    ASSERT_EQ(CreateShortcut(PathOf("doc"), PathOf("doc.txt")), 0u);
    const QByteArray before = Content("doc.desktop");
    // A shortcut to a document is refused and its entry stays byte for byte the same. A
    // non-desktop file and a missing entry are refused as well.
    EXPECT_FALSE(SetShortcutRunAsAdministrator(PathOf("doc.desktop")));
    EXPECT_EQ(Content("doc.desktop"), before);
    EXPECT_FALSE(SetShortcutRunAsAdministrator(PathOf("doc.txt")));
    EXPECT_FALSE(SetShortcutRunAsAdministrator(PathOf("none.desktop")));
}

TEST_F(FileCopyTest, OwnerOfAFileAndOfNothing)
{
    Put("mine.txt", "m");
    QString name;
    EXPECT_EQ(GetFileOwnerName(PathOf("mine.txt"), name), 0u);
    EXPECT_FALSE(name.isEmpty());
    // GetFileOwner gives the same name as the one GetFileOwnerName filled in.
    EXPECT_EQ(GetFileOwner(PathOf("mine.txt")), name);
    // The owner id is a fixed prefix followed by the effective user id. A missing file gives an
    // empty string.
    EXPECT_EQ(GetOwnerSid(PathOf("mine.txt")), "S-1-22-1-" + QString::number(::geteuid()));
    EXPECT_EQ(GetOwnerSid(PathOf("missing")), QString());
    // No owner to be found: the reason is shown instead.
    EXPECT_EQ(GetFileOwner(PathOf("missing")), SysErrorMessage(2));
    // An owner name that matches no user raises EOSError instead of returning a code.
    EXPECT_THROW(SetFileOwner(PathOf("mine.txt"), "no-such-user-of-remitra"), EOSError);
}

// The superuser reaches everything without owning it; taking ownership would only take a
// folder away from its user, so it is refused and changes nothing.
TEST_F(FileCopyTest, TheSuperuserTakesNoOwnership)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser could take a file from another user";
    Put("users/file.txt", "u");
    const QByteArray path = QFile::encodeName(PathOf("users"));
    // The folder is handed to ids that are not the test's own, and it is left readable and
    // searchable only by that owner.
    ASSERT_EQ(::chown(path.constData(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(path.constData(), 0500), 0);

    EXPECT_FALSE(TakeOwnership(PathOf("users")));

    struct stat info = {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
    // The mask takes in the setuid, setgid and sticky bits, so any change to the mode at all, not
    // only to the permissions, would show.
    EXPECT_EQ(info.st_mode & 07777, 0500u);
    // A forced deletion inside still works: the superuser never needed the folder.
    EXPECT_EQ(DeleteFile(PathOf("users/file.txt"), true), 0u);
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 4242u);
}
} // namespace
