#include "core/paths/TPath.h"

#include "core/errors/Exceptions.h"
#include "system/shell/TMountTable.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A mount table of our own: the root, a samba share and an nfs export.
class UncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        WriteMounts("/dev/sda1 / ext4 rw 0 0\n"
                    "//fileserver/daten /mnt/daten cifs rw 0 0\n"
                    "nas:/export/archiv /mnt/archiv nfs4 rw 0 0\n"
                    "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n");
        TPath::ResetCaches();
    }
    void TearDown() override
    {
        TMountTable::SetSourceFile(QString());
        TPath::ResetCaches();
    }
    void WriteMounts(const QByteArray& pText)
    {
        QFile file(fFolder.path() + "/mounts");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pText);
        file.close();
        TMountTable::SetSourceFile(file.fileName());
    }

    QTemporaryDir fFolder;
};

TEST_F(UncTest, MountTableIsReadWithItsEscapes)
{
    EXPECT_EQ(TMountTable::MountOf("/media/usb stick/a").fMountPoint, "/media/usb stick");
    EXPECT_EQ(TMountTable::MountOf("/mnt/datenx").fMountPoint, "/");
    EXPECT_EQ(TPath::GetDrive("/mnt/daten/x"), "/mnt/daten/");
    EXPECT_EQ(TPath::GetDrive("/mnt/daten/x", true), "/mnt/daten");
    EXPECT_EQ(TPath::GetDrive("/home/x", true), "/");
    EXPECT_EQ(TPath::GetDrive("//srv/share/x"), "//srv/share/");
    EXPECT_EQ(TPath::GetDrive("relative"), "");
    EXPECT_TRUE(TPath::ShareSameRoot("/home/a", "/etc/b"));
    EXPECT_FALSE(TPath::ShareSameRoot("/home/a", "/mnt/daten/b"));
    EXPECT_TRUE(TPath::ShareSameRoot(QStringList{"/mnt/daten/a", "/mnt/daten/b/c"}));
}

TEST_F(UncTest, MountedSharesConvertBothWays)
{
    EXPECT_EQ(TPath::ToUNC("/mnt/daten/2024/x.xml"), "//fileserver/daten/2024/x.xml");
    EXPECT_EQ(TPath::ToUNC("/mnt/daten/2024/"), "//fileserver/daten/2024/");
    EXPECT_EQ(TPath::ToUNC("/mnt/archiv/a"), "//nas/export/archiv/a");
    EXPECT_EQ(TPath::ToLocal("//fileserver/daten/2024/x.xml"), "/mnt/daten/2024/x.xml");
    EXPECT_EQ(TPath::ToLocal("//FileServer/daten/2024/"), "/mnt/daten/2024/");
    EXPECT_EQ(TPath::ToUNC("//already/network"), "//already/network");
}

TEST_F(UncTest, LocalPathsHaveNoNetworkFormAndTheAnswerIsRemembered)
{
    EXPECT_EQ(TPath::ToUNC("/home/u/x"), "/home/u/x");
    EXPECT_EQ(TPath::ToUNC("/home/u/x", true), "");
    // Mounting a share there afterwards does not change the remembered answer.
    WriteMounts("/dev/sda1 / ext4 rw 0 0\n//srv/home /home cifs rw 0 0\n");
    EXPECT_EQ(TPath::ToUNC("/home/u/x"), "/home/u/x");
    TPath::ResetCaches();
    EXPECT_EQ(TPath::ToUNC("/home/u/x"), "//srv/home/u/x");
}

TEST_F(UncTest, UnmountedNetworkPathsStayNetworkPaths)
{
    EXPECT_EQ(TPath::ToLocal("//other/share/x"), "//other/share/x");
    EXPECT_EQ(TPath::ToLocal("//other/share/x", true), "");
    EXPECT_EQ(TPath::ToLocal("/local/x", true), "");
    EXPECT_EQ(TPath::ToLocal("//srv/share/@GMT-2024.01.01-00.00.00/x"),
              "//srv/share/@GMT-2024.01.01-00.00.00/x");
}

TEST_F(UncTest, RootShareOfThisComputer)
{
    EXPECT_EQ(TPath::ToLocal("//LOCALHOST/ROOT$/x"), "/x");
    EXPECT_EQ(TPath::ToLocal("//localhost/root$"), "/");
    EXPECT_EQ(TPath::ToLocal("//" + QSysInfo::machineHostName() + "/ROOT$/etc"), "/etc");
    EXPECT_EQ(TPath::ToLocal("//othermachine/ROOT$/x"), "//othermachine/ROOT$/x");
    EXPECT_EQ(TPath::ToLocal("//othermachine/ROOT$/x", false, true), "/x");
    EXPECT_EQ(TPath::ToLocal("//localhost/other/x"), "//localhost/other/x");
    EXPECT_EQ(TPath::ToUNCCanonic("/data"), "//" + QSysInfo::machineHostName() + "/ROOT$/data");
    EXPECT_EQ(TPath::ToUNCCanonic("/data", "//srv"), "//srv/ROOT$/data");
    EXPECT_EQ(TPath::ToUNCCanonic("/mnt/daten/x"), "//fileserver/daten/x");
}

TEST_F(UncTest, EqualityAcrossConventionsAndServers)
{
    EXPECT_TRUE(TPath::Equals("/mnt/daten/x", "//fileserver/daten/x/", false, true));
    EXPECT_FALSE(TPath::Equals("/mnt/daten/x", "//fileserver/daten/y", false, true));
    EXPECT_TRUE(TPath::IsSubPathOf("//fileserver/daten", "/mnt/daten/x", true));
    EXPECT_TRUE(TPath::ServerEquals("/mnt/daten/a", "//FILESERVER/other"));
    EXPECT_FALSE(TPath::ServerEquals("/mnt/daten/a", "//nas/x"));
    EXPECT_THROW(TPath::ServerEquals("relative", "//nas/x"), EInvalidArgumentValue);
    EXPECT_EQ(TPath::MappedDriveToUNC("/mnt/daten/../daten/x"), "//fileserver/daten/x");
    EXPECT_EQ(TPath::GetUniversalName("/home/x"), "/home/x");
    EXPECT_EQ(TPath::NetShareToLocalPath("//fileserver/daten"), "");
}
} // namespace
