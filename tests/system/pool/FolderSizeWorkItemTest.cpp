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
        Put(QStringLiteral("root/a.bin"), 10);
        Put(QStringLiteral("root/sub/b.bin"), 20);
        Put(QStringLiteral("root/sub/deeper/c.bin"), 30);
        QDir(fDir.path()).mkpath(QStringLiteral("outside"));
        Put(QStringLiteral("outside/d.bin"), 40);
    }

    QString Path(const QString& pRelative) const { return fDir.path() + u'/' + pRelative; }

    void Put(const QString& pRelative, int pBytes) const
    {
        QFile file(Path(pRelative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(pBytes, 'x'));
    }

    void Link(const QString& pTarget, const QString& pRelativeLink) const
    {
        ASSERT_TRUE(QFile::link(pTarget, Path(pRelativeLink)));
    }

    QTemporaryDir fDir;
};

TEST_F(FolderSizeWorkItemTest, CountsTheRootAsAFolderAndEverythingBelowIt)
{
    TQuorFolderSizeWorkItem item(Path(QStringLiteral("root")), true, false);
    item.DoWork();
    EXPECT_EQ(item.Size(), 60);
    EXPECT_EQ(item.FileCount(), 3);
    EXPECT_EQ(item.FolderCount(), 3);
}

TEST_F(FolderSizeWorkItemTest, WithoutRecursionCountsOnlyTheRoot)
{
    TQuorFolderSizeWorkItem item(Path(QStringLiteral("root")), false, false);
    item.DoWork();
    EXPECT_EQ(item.Size(), 0);
    EXPECT_EQ(item.FolderCount(), 1);
}

TEST_F(FolderSizeWorkItemTest, ASingleFileCountsOneFileAndItsSize)
{
    TQuorFolderSizeWorkItem item(Path(QStringLiteral("root/sub/b.bin")), true, false);
    item.DoWork();
    EXPECT_EQ(item.Size(), 20);
    EXPECT_EQ(item.FileCount(), 1);
    EXPECT_EQ(item.FolderCount(), 0);
}

TEST_F(FolderSizeWorkItemTest, AMissingPathCountsNothing)
{
    TQuorFolderSizeWorkItem item(Path(QStringLiteral("nothing")), true, true);
    item.DoWork();
    EXPECT_EQ(item.Size(), 0);
    EXPECT_EQ(item.FileCount() + item.FolderCount(), 0);
}

TEST_F(FolderSizeWorkItemTest, LinksAreFollowedOnlyWhenAsked)
{
    Link(Path(QStringLiteral("outside")), QStringLiteral("root/sub/out"));
    TQuorFolderSizeWorkItem plain(Path(QStringLiteral("root")), true, false);
    plain.DoWork();
    EXPECT_EQ(plain.Size(), 60);

    TQuorFolderSizeWorkItem following(Path(QStringLiteral("root")), true, true);
    following.DoWork();
    EXPECT_EQ(following.Size(), 100);
    EXPECT_EQ(following.FolderCount(), 4);
}

TEST_F(FolderSizeWorkItemTest, ALinkLoopIsNotEntered)
{
    // Back into the tree, above the tree, and a loop outside the tree reached through a link.
    Link(Path(QStringLiteral("root")), QStringLiteral("root/sub/deeper/up"));
    Link(fDir.path(), QStringLiteral("root/sub/top"));
    Link(Path(QStringLiteral("outside")), QStringLiteral("outside/self"));
    Link(Path(QStringLiteral("outside")), QStringLiteral("root/out"));
    TQuorFolderSizeWorkItem item(Path(QStringLiteral("root")), true, true);
    item.DoWork();
    EXPECT_EQ(item.Size(), 100);
    EXPECT_EQ(item.FileCount(), 4);
}
} // namespace
