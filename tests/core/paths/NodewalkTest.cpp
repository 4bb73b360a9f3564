/*
 * Exercises the Nodewalk path helpers. It covers which texts count as a root, a URL protocol, a
 * search-ms path or a given extension, how byte sizes are formatted for file views, and what
 * file-system queries report for existing, missing and unmounted paths. The network test points
 * the mount table at a temporary file and restores the default source at its end, so later tests
 * read the normal table again.
 */
#include "core/paths/Nodewalk.h"

#include "core/paths/TMountTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// One root case: the test name, the path, and whether it counts as a root.
struct TRootCase
{
    const char* name;
    QString path;
    bool root;
};

class DriveOrShareRootTest : public ::testing::TestWithParam<TRootCase>
{
};

TEST_P(DriveOrShareRootTest, OnlyTheRootItself)
{
    EXPECT_EQ(IsDriveOrShareRoot(GetParam().path), GetParam().root);
}

// A root is "/" or exactly "//server/share", with at most one trailing slash. "//", a bare server,
// and anything below a share or below "/" are not roots.
INSTANTIATE_TEST_SUITE_P(Nodewalk, DriveOrShareRootTest,
                         ::testing::Values(TRootCase{"Root", "/", true},
                                           TRootCase{"Share", "//server/share", true},
                                           TRootCase{"ShareWithDelimiter", "//server/share/", true},
                                           TRootCase{"DoubledDelimiter", "//", false},
                                           TRootCase{"FolderBelowRoot", "/tmp", false},
                                           TRootCase{"FolderInShare", "//server/share/x", false},
                                           TRootCase{"BareServer", "//server", false},
                                           TRootCase{"Empty", "", false}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST(Nodewalk, TextTests)
{
    // A two-letter scheme like "ab:" and a drive letter like "C:" are not protocols. Quotes around
    // the scheme are tolerated, as in "\"ftp\":x".
    EXPECT_TRUE(HasUrlProtocol("ftp://x"));
    EXPECT_TRUE(HasUrlProtocol("\"ftp\":x"));
    EXPECT_TRUE(HasUrlProtocol("shell:::{x}"));
    EXPECT_FALSE(HasUrlProtocol("/tmp"));
    EXPECT_FALSE(HasUrlProtocol("ab:"));
    EXPECT_FALSE(HasUrlProtocol("C:/x"));

    // Leading quotes and spaces are skipped, and the prefix matches in any case.
    EXPECT_TRUE(IsSearchMsPath("'  search-ms:query=x'"));
    EXPECT_TRUE(IsSearchMsPath("SEARCH-MS:x"));
    EXPECT_FALSE(IsSearchMsPath("search:x"));

    // The extension may be given with or without its dot, and a trailing delimiter is ignored.
    // "zi" does not match the prefix of "zip", and an empty extension matches a name that has
    // none.
    EXPECT_TRUE(HasFileExtension("/a/archive.ZIP/", "zip"));
    EXPECT_TRUE(HasFileExtension("/a/archive.zip", ".zip"));
    EXPECT_FALSE(HasFileExtension("/a/archive.zip", "zi"));
    EXPECT_TRUE(HasFileExtension("/a/noextension", ""));
    EXPECT_FALSE(HasFileExtension("/a/Ä.Ä", "ä")); // only a-z fold

    // Only a trailing delimiter is ignored; case and ".." segments still make paths differ.
    EXPECT_TRUE(SamePath("/Data/", "/Data"));
    EXPECT_FALSE(SamePath("/Data", "/data"));
    EXPECT_FALSE(SamePath("/a/../b", "/b"));

    EXPECT_TRUE(IsFileSystemPath("/x"));
    EXPECT_TRUE(IsFileSystemPath("//srv/share"));
    EXPECT_FALSE(IsFileSystemPath("x/y"));
    EXPECT_FALSE(IsWow64());
}

TEST(Nodewalk, ByteSizesAsTheFileViewsShowThem)
{
    // A negative size gives empty text in both modes.
    EXPECT_EQ(FormatByteSize(false, -1), "");
    EXPECT_EQ(FormatByteSize(true, -1), "");
    // Sizes below 1024 are shown in Bytes. Larger ones get three significant digits with a decimal
    // comma: 1500/1024 = 1.46 gives "1,46 KB", and 15000/1024 = 14.6 gives "14,6 KB".
    EXPECT_EQ(FormatByteSize(false, 532), "532 Bytes");
    EXPECT_EQ(FormatByteSize(false, 1500), "1,46 KB");
    EXPECT_EQ(FormatByteSize(false, 15000), "14,6 KB");
    EXPECT_EQ(FormatByteSize(false, 3 * 1024 * 1024), "3,00 MB");
    // With the first flag set, sizes are whole KB with a dot as thousands separator: 1500 bytes
    // gives "2 KB", and 5000*1024 gives "5.000 KB".
    EXPECT_EQ(FormatByteSize(true, 1500), "2 KB");
    EXPECT_EQ(FormatByteSize(true, 5000 * 1024), "5.000 KB");
}

TEST(Nodewalk, FileSystemQuestions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.path() + "/x.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();

    // An existing folder still counts with a trailing delimiter; the empty path does not exist.
    EXPECT_TRUE(PathExists(folder.path() + "/"));
    EXPECT_TRUE(PathExists(file.fileName()));
    EXPECT_FALSE(PathExists(folder.path() + "/missing"));
    EXPECT_TRUE(PathExists("/"));
    EXPECT_FALSE(PathExists("//unmounted/share/x"));
    EXPECT_FALSE(PathExists(""));
    // A bare server name counts as accessible, but a share on an unmounted server does not.
    EXPECT_TRUE(IsDriveAccessible("//server"));
    EXPECT_FALSE(IsDriveAccessible("//unmounted/share"));

    EXPECT_EQ(GetFileSizeByFind(file.fileName()), 1234);
    // A missing file gives -1 rather than 0.
    EXPECT_EQ(GetFileSizeByFind(folder.path() + "/missing"), -1);

    qint64 total = 0, free = 0;
    EXPECT_TRUE(GetDiskSpace(folder.path(), total, free));
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    // On failure, both outputs are set to -1, overwriting the values from the successful call
    // above.
    EXPECT_FALSE(GetDiskSpace("//unmounted/share", total, free));
    EXPECT_EQ(total, -1);
    EXPECT_EQ(free, -1);
}

TEST(Nodewalk, NetworkPathsFromTheMountTable)
{
    QTemporaryDir folder;
    QFile mounts(folder.path() + "/mounts");
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    // Two mounts: a local root and a cifs share mounted at /mnt/daten.
    mounts.write("/dev/sda1 / ext4 rw 0 0\n//srv/daten /mnt/daten cifs rw 0 0\n");
    mounts.close();
    TMountTable::SetSourceFile(mounts.fileName());
    // A path is a network path when it lies under a network mount on a whole-segment boundary, so
    // "/mnt/datenx" is not. Any "//" path counts, whatever the table says.
    EXPECT_TRUE(IsNetworkPath("/mnt/daten/x"));
    EXPECT_FALSE(IsNetworkPath("/mnt/datenx"));
    EXPECT_TRUE(IsNetworkPath("//any/share"));
    EXPECT_TRUE(IsNetworkPath("//server"));
    EXPECT_FALSE(IsNetworkPath("/home"));
    // An empty name restores the default source, so later tests do not see this table.
    TMountTable::SetSourceFile(QString());
}
} // namespace
