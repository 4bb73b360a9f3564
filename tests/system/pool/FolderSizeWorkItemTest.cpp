/*
 * Tests TQuorFolderSizeWorkItem, which totals the bytes, files and folders below a path. The
 * fixture builds a small tree under root in a temporary folder, with a sibling folder "outside"
 * that only links reach. Each item is built from a path, a recursion flag and a link-following
 * flag, and DoWork is called directly on the test thread. Size, FileCount and FolderCount are then
 * compared with the expected values.
 */
#include "system/pool/TQuorFolderSizeWorkItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class FolderSizeWorkItemTest : public ::testing::Test
{
protected:
    FolderSizeWorkItemTest()
    {
        // root/a.bin (10), root/sub/b.bin (20), root/sub/deeper/c.bin (30)
        QDir(fDir.path()).mkpath(QStringLiteral("root/sub/deeper"));
        // The files below root add up to 10 + 20 + 30 = 60 bytes.
        Put(QStringLiteral("root/a.bin"), 10);
        Put(QStringLiteral("root/sub/b.bin"), 20);
        Put(QStringLiteral("root/sub/deeper/c.bin"), 30);
        QDir(fDir.path()).mkpath(QStringLiteral("outside"));
        // Its 40 bytes can count only when a link into outside is followed.
        Put(QStringLiteral("outside/d.bin"), 40);
    }

    QString Path(const QString& pRelative) const { return fDir.path() + u'/' + pRelative; }

    void Put(const QString& pRelative, int pBytes) const
    {
        QFile file(Path(pRelative));
        // ASSERT in a void helper leaves only Put, not the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(pBytes, 'x'));
    }

    void Link(const QString& pTarget, const QString& pRelativeLink) const
    {
        ASSERT_TRUE(QFile::link(pTarget, Path(pRelativeLink)));
    }

    QTemporaryDir fDir;
};

struct TFolderSizeCase
{
    const char* name;
    // The path is joined to the temporary folder by Path.
    const char* path; // below the fixture's folder
    bool recursive;
    qint64 size;
    qint64 files;
    qint64 folders;
};

class FolderSizeCases : public FolderSizeWorkItemTest,
                        public ::testing::WithParamInterface<TFolderSizeCase>
{
};

TEST_P(FolderSizeCases, CountsBytesFilesAndFolders)
{
    const TFolderSizeCase& tc = GetParam();
    TQuorFolderSizeWorkItem item(Path(QString::fromUtf8(tc.path)), tc.recursive, false);
    item.DoWork();
    EXPECT_EQ(item.Size(), tc.size);
    EXPECT_EQ(item.FileCount(), tc.files);
    EXPECT_EQ(item.FolderCount(), tc.folders);
}

// With recursion, root gives 60 bytes, 3 files and 3 folders (root, sub and deeper). Without
// recursion, even a.bin directly in root is not counted, and only root itself counts. A missing
// path gives all zeros.
INSTANTIATE_TEST_SUITE_P(Paths, FolderSizeCases,
                         ::testing::Values(
                             // The root counts as a folder itself.
                             TFolderSizeCase{"RootAndEverythingBelowIt", "root", true, 60, 3, 3},
                             TFolderSizeCase{"WithoutRecursionOnlyTheRoot", "root", false, 0, 0, 1},
                             TFolderSizeCase{"ASingleFile", "root/sub/b.bin", true, 20, 1, 0},
                             TFolderSizeCase{"AMissingPath", "nothing", true, 0, 0, 0}),
                         [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(FolderSizeWorkItemTest, LinksAreFollowedOnlyWhenAsked)
{
    Link(Path(QStringLiteral("outside")), QStringLiteral("root/sub/out"));
    TQuorFolderSizeWorkItem plain(Path(QStringLiteral("root")), true, false);
    plain.DoWork();
    // Without following, the link adds nothing.
    EXPECT_EQ(plain.Size(), 60);

    TQuorFolderSizeWorkItem following(Path(QStringLiteral("root")), true, true);
    following.DoWork();
    // Following adds outside's 40 bytes, giving 100, and counts the linked folder as the fourth
    // folder.
    EXPECT_EQ(following.Size(), 100);
    EXPECT_EQ(following.FolderCount(), 4);
}

TEST_F(FolderSizeWorkItemTest, ALinkLoopIsNotEntered)
{
    // Back into the tree, above the tree, and a loop outside the tree reached through a link.
    Link(Path(QStringLiteral("root")), QStringLiteral("root/sub/deeper/up"));
    // This link points at the temporary folder itself, which holds root.
    Link(fDir.path(), QStringLiteral("root/sub/top"));
    Link(Path(QStringLiteral("outside")), QStringLiteral("outside/self"));
    Link(Path(QStringLiteral("outside")), QStringLiteral("root/out"));
    TQuorFolderSizeWorkItem item(Path(QStringLiteral("root")), true, true);
    item.DoWork();
    // Only outside's 40 bytes are added, once: 60 + 40 = 100, from the four files a, b, c and d.
    EXPECT_EQ(item.Size(), 100);
    EXPECT_EQ(item.FileCount(), 4);
}
} // namespace
