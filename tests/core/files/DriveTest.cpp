/*
 * Checks how the drive helpers classify paths against a mount table written by the fixture instead
 * of the system's: which paths are drive roots, what kind of drive each is, which drives count as
 * removable, and how volume information is cached per drive. SetUp writes the table into a
 * temporary folder, points TMountTable at it and clears TPath's caches; TearDown undoes both, so
 * each test sees only these drives. The root and type cases run as a parameter table through
 * DriveRootTest. The cache test is one ordered sequence in which each step relies on the state the
 * one before it left.
 */
#include "core/files/Drive.h"

#include "core/files/TVolumeInformationCache.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TPath.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Drives of a mount table of the test's own, all folders of its temporary folder: a disk, a
// network share, a memory file system and a disc.
class DriveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        // Each mount point is made as a real folder; "disk/sub" is a plain folder inside a mounted
        // one and serves as the case that is no root.
        for (const char* name : {"disk/sub", "share", "ram", "disc"})
            ASSERT_TRUE(QDir().mkpath(PathOf(name)));
        QFile table(PathOf("mounts"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // One line per drive in the kernel's mount format. The file system types ext4, cifs, tmpfs
        // and iso9660 are what the cases below expect to come back as fixed, remote, RAM-disk and
        // CD-ROM drives.
        table.write(QFile::encodeName(
            QStringLiteral("/dev/sdz9 / ext4 rw 0 0\n"
                           "/dev/sdz8 %1 ext4 rw 0 0\n"
                           "//fileserver/daten %2 cifs rw 0 0\n"
                           "tmpfs %3 tmpfs rw 0 0\n"
                           "/dev/sr9 %4 iso9660 ro 0 0\n")
                .arg(PathOf("disk"), PathOf("share"), PathOf("ram"), PathOf("disc"))));
        table.close();
        TMountTable::SetSourceFile(table.fileName());
        // Cleared after the source changes so that no answer cached from another table is reused
        // for these paths.
        TPath::ResetCaches();
    }

    void TearDown() override
    {
        // Putting the source back and clearing the caches again keeps these drives out of every
        // later test.
        TMountTable::SetSourceFile(QString());
        TPath::ResetCaches();
    }

    QString PathOf(const QString& pName) const { return fDir.path() + u'/' + pName; }

    QTemporaryDir fDir;
};

struct TDriveRootCase
{
    const char* fName;
    const char* fPath; // below the temporary folder; a leading "//" is taken as it stands
    bool fExcludeNetwork;
    bool fRoot;
    TDriveType fType;
};

class DriveRootTest : public DriveTest, public ::testing::WithParamInterface<TDriveRootCase>
{
};

TEST_P(DriveRootTest, MountPointsAreDriveRoots)
{
    const TDriveRootCase& tc = GetParam();
    const QString raw = QString::fromUtf8(tc.fPath);
    // A network path such as "//fileserver/daten" is used unchanged; any other path is joined
    // below the temporary folder, so "disk/" becomes "<temporary>/disk/".
    const QString path = raw.startsWith(QLatin1String("//")) ? raw : PathOf(raw);
    EXPECT_EQ(IsDriveRoot(path, tc.fExcludeNetwork), tc.fRoot);
    // The drive type is compared only when network drives are not excluded, so the fType of
    // NetworkShareExcluded is never checked.
    if (!tc.fExcludeNetwork)
    {
        EXPECT_EQ(GetDriveType(path), tc.fType);
    }
}

// TrailingDelimiter expects the same answer as Disk. A share's mount point stops being a root once
// network drives are excluded, and a share that appears in no line has no root directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveRootTest,
    ::testing::Values(
        TDriveRootCase{"Disk", "disk", false, true, dtFixed},
        TDriveRootCase{"TrailingDelimiter", "disk/", false, true, dtFixed},
        TDriveRootCase{"FolderOnADisk", "disk/sub", false, false, dtNoRootDir},
        TDriveRootCase{"NetworkShare", "share", false, true, dtRemote},
        TDriveRootCase{"NetworkShareExcluded", "share/", true, false, dtRemote},
        TDriveRootCase{"ShareByItsNetworkPath", "//fileserver/daten", false, true, dtRemote},
        TDriveRootCase{"UnmountedShare", "//fileserver/other", false, false, dtNoRootDir},
        TDriveRootCase{"MemoryFileSystem", "ram", false, true, dtRamDisk},
        TDriveRootCase{"Disc", "disc", false, true, dtCdRom}),
    [](const auto& pInfo) { return std::string(pInfo.param.fName); });

TEST_F(DriveTest, NetworkAndMemoryDrivesAreNotRemovable)
{
    EXPECT_FALSE(IsRemovableOrUsbDrive(PathOf("share/x.txt")));
    EXPECT_FALSE(IsRemovableOrUsbDrive(PathOf("ram/x.txt")));
    // A network share has no volume that can be opened, and -1 is the answer for that.
    EXPECT_EQ(OpenVolume(PathOf("share/x.txt")), -1);
}

TEST_F(DriveTest, VolumeInformationIsCachedPerDrive)
{
    using TInfo = TVolumeInformationCache::TVolumeInformation;
    // Drops any entry an earlier run left behind, so that the first lookup has to ask the system.
    TVolumeInformationCache::RemoveDriveInformation(PathOf("disk"));
    TInfo info;
    // A path deep inside the drive, "disk/sub/x.txt", resolves to the "disk" mount. The last
    // argument, true, lets a cached entry answer the lookup.
    ASSERT_TRUE(TVolumeInformationCache::GetDriveInformation(PathOf("disk/sub/x.txt"), info, true));
    EXPECT_EQ(info.FileSystem, "ext4");
    EXPECT_GE(info.ClusterSize, 1);

    // The drive goes away: a path anywhere on it still finds the drive's cached entry ...
    ASSERT_TRUE(TTestEnvironment::RemoveTree(PathOf("disk")));
    // With the folder gone, the cached entry can still be found through the drive's path written
    // with a trailing delimiter.
    EXPECT_TRUE(TVolumeInformationCache::GetDriveInformation(PathOf("disk/"), info, true));
    EXPECT_EQ(info.FileSystem, "ext4");
    // ... while asking the system fails, gives the default cluster size and caches nothing.
    EXPECT_FALSE(TVolumeInformationCache::GetDriveInformation(PathOf("disk"), info, false));
    // On failure the cluster size falls back to 4096 and the file system name stays empty.
    EXPECT_EQ(info.ClusterSize, 4096);
    EXPECT_TRUE(info.FileSystem.isEmpty());
    EXPECT_TRUE(TVolumeInformationCache::GetDriveInformation(PathOf("disk"), info, true));

    // Removing by a path far below the drive still drops the drive's own entry. With the folder
    // gone, the next cached lookup therefore fails.
    TVolumeInformationCache::RemoveDriveInformation(PathOf("disk/sub/y"));
    EXPECT_FALSE(TVolumeInformationCache::GetDriveInformation(PathOf("disk"), info, true));
    // A later call asks the system again and finds the drive back.
    ASSERT_TRUE(QDir().mkpath(PathOf("disk")));
    EXPECT_TRUE(TVolumeInformationCache::GetDriveInformation(PathOf("disk"), info, true));
}

TEST_F(DriveTest, AnUnmountedShareHasNoVolume)
{
    TVolumeInformationCache::TVolumeInformation info;
    // A share that appears in no mount line fails even when the cache may answer, and it still
    // reports the default cluster size.
    EXPECT_FALSE(TVolumeInformationCache::GetDriveInformation("//fileserver/other/x", info, true));
    EXPECT_EQ(info.ClusterSize, 4096);
}
} // namespace
