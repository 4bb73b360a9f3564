// Where a DFS link of a mounted share leads: the first target of its referral, as the kernel's
// CIFS client keeps it in its cache. A cache and a mount table of the test's own stand in for the
// kernel's.
#include "core/files/FileCopy.h"

#include "core/paths/TPath.h"
#include "core/paths/TMountTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Written as the kernel's "/proc/fs/cifs/dfscache" writes it.
const char* const cCache =
    "DFS cache\n"
    "---------\n"
    "cache entry: path=\\corp.example\\dfs,type=root,ttl=300,etime=0,hdr_flags=0x3,"
    "ref_flags=0x0,interlink=no,path_consumed=0,expired=no\n"
    "  \\dc1\\dfs (target hint)\n"
    "cache entry: path=\\corp.example\\dfs\\Projekte,type=link,ttl=1800,etime=0,hdr_flags=0x2,"
    "ref_flags=0x0,interlink=no,path_consumed=48,expired=no\n"
    "  \\fs2\\projekte\\2027 (target hint)\n"
    "  \\fs3\\projekte\n"
    "cache entry: path=\\corp.example\\dfs\\Leer,type=link,ttl=1800,etime=0,hdr_flags=0x2,"
    "ref_flags=0x0,interlink=no,path_consumed=40,expired=no\n";

class DfsTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        fMount = fDir.path() + QStringLiteral("/mnt/dfs");
        ASSERT_TRUE(QDir().mkpath(fMount + QStringLiteral("/Projekte")));
        Write(QStringLiteral("mounts"),
              "/dev/sdz9 / ext4 rw 0 0\n//corp.example/dfs " + QFile::encodeName(fMount) +
                  " cifs rw 0 0\n");
        Write(QStringLiteral("dfscache"), cCache);
        TMountTable::SetSourceFile(fDir.path() + QStringLiteral("/mounts"));
        SetDfsCacheFile(fDir.path() + QStringLiteral("/dfscache"));
        TPath::ResetCaches();
    }
    void TearDown() override
    {
        SetDfsCacheFile(QString());
        TMountTable::SetSourceFile(QString());
        TPath::ResetCaches();
    }
    void Write(const QString& pName, const QByteArray& pContent)
    {
        QFile file(fDir.path() + u'/' + pName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    QTemporaryDir fDir;
    QString fMount;
};

TEST_F(DfsTargetTest, ALinkLeadsToTheShareOfItsFirstTarget)
{
    const QString link = fMount + QStringLiteral("/Projekte");
    EXPECT_EQ(GetDfsTarget(link), QStringLiteral("//fs2/projekte"));
    // Asked by its network path, in any letter case, the answer is the same.
    EXPECT_EQ(GetDfsTarget(QStringLiteral("//CORP.example/dfs/projekte")),
              QStringLiteral("//fs2/projekte"));
    // The road of the link helpers: a folder that is no symbolic link but a DFS link.
    EXPECT_EQ(GetLinkTarget(link), QStringLiteral("//fs2/projekte"));
    EXPECT_EQ(GetLinkTarget(link, true), QStringLiteral("//fs2/projekte"));
}

TEST_F(DfsTargetTest, WhatIsNoKnownLinkHasNoTarget)
{
    // A link without targets, a folder the cache does not know, a local folder.
    EXPECT_EQ(GetDfsTarget(QStringLiteral("//corp.example/dfs/Leer")), QString());
    EXPECT_EQ(GetDfsTarget(fMount + QStringLiteral("/Projekte/2027")), QString());
    EXPECT_EQ(GetDfsTarget(fDir.path()), QString());
    EXPECT_EQ(GetLinkTarget(fDir.path()), QString());
    // Without the CIFS client there is no cache.
    SetDfsCacheFile(fDir.path() + QStringLiteral("/fehlt"));
    EXPECT_EQ(GetDfsTarget(fMount + QStringLiteral("/Projekte")), QString());
}
} // namespace
