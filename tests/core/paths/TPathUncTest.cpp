/*
 * Tests how TPath and TMountTable translate between local paths and network paths of the form
 * //server/share, using a mount table and a Samba configuration written into a temporary folder.
 * SetUp writes both files, registers them with TMountTable and TNetwork and clears TPath's caches.
 * TearDown hands empty file names back and clears the caches again, because TPath remembers
 * answers across calls. Tests that need other mounts or shares rewrite a file, and reset the
 * caches where an answer may already be remembered. ApiCallPathTest and the tests after it check
 * that GetUnicodeAPICallPath sends mounted shares to their mount point and unmounted ones below
 * /dev/null, where file calls fail.
 */
#include "core/paths/TPath.h"

#include "core/errors/Exceptions.h"
#include "core/network/TNetwork.h"
#include "core/options/TXMLUtils.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A mount table of our own: the root, a samba share and an nfs export.
class UncTest : public ::testing::Test
{
protected:
    // Both files are registered before the caches are cleared, so the first lookup in a test reads
    // this test's table and shares rather than answers left by an earlier test.
    void SetUp() override
    {
        // Stops the set-up before any file is written when the temporary folder could not be
        // created.
        ASSERT_TRUE(fFolder.isValid());
        // Each line is source, mount point, type and options. The nfs source has the form
        // server:path. The last mount point holds \040, the mount-table escape for a blank, which
        // the first test expects to read back as "/media/usb stick".
        WriteMounts("/dev/sda1 / ext4 rw 0 0\n"
                    "//fileserver/daten /mnt/daten cifs rw 0 0\n"
                    "nas:/export/archiv /mnt/archiv nfs4 rw 0 0\n"
                    "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n");
        // This computer shares nothing unless a test says so.
        WriteShares({});
        TPath::ResetCaches();
    }
    // Clears the caches after the test files are handed back, so no answer built from this folder,
    // which is deleted with the fixture, reaches the next test.
    void TearDown() override
    {
        TMountTable::SetSourceFile(QString());
        TNetwork::SetConfigurationFiles(QString(), QString());
        TPath::ResetCaches();
    }
    // Truncate makes each call replace the whole share list. The sssd.conf name in the same folder
    // is registered but never written by these tests.
    void WriteShares(const QByteArray& pText)
    {
        QFile file(fFolder.path() + "/smb.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pText);
        file.close();
        TNetwork::SetConfigurationFiles(file.fileName(), fFolder.path() + "/sssd.conf");
    }
    // Truncate makes each call replace the whole table, so a test that calls this loses the four
    // mounts from SetUp, the root line included.
    void WriteMounts(const QByteArray& pText)
    {
        QFile file(fFolder.path() + "/mounts");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pText);
        file.close();
        TMountTable::SetSourceFile(file.fileName());
    }

    // QTemporaryDir removes the folder, with its mounts and smb.conf, when the fixture is
    // destroyed.
    QTemporaryDir fFolder;
};

TEST_F(UncTest, MountTableIsReadWithItsEscapes)
{
    // The longest mount point that matches whole segments wins: "/media/usb stick" over "/".
    EXPECT_EQ(TMountTable::MountOf("/media/usb stick/a").fMountPoint, "/media/usb stick");
    // "/mnt/datenx" begins with the text "/mnt/daten" but not at a delimiter, so it falls back to
    // the root mount.
    EXPECT_EQ(TMountTable::MountOf("/mnt/datenx").fMountPoint, "/");
    EXPECT_EQ(TPath::GetDrive("/mnt/daten/x"), "/mnt/daten/");
    // The second argument drops the trailing delimiter, so the root mount comes back as "/".
    EXPECT_EQ(TPath::GetDrive("/mnt/daten/x", true), "/mnt/daten");
    EXPECT_EQ(TPath::GetDrive("/home/x", true), "/");
    // A network path yields //server/share/ as its drive without any mount entry.
    EXPECT_EQ(TPath::GetDrive("//srv/share/x"), "//srv/share/");
    EXPECT_EQ(TPath::GetDrive("relative"), "");
    // ShareSameRoot compares the mounts the paths lie on: /home and /etc are both on "/", while
    // /mnt/daten is a mount of its own.
    EXPECT_TRUE(TPath::ShareSameRoot("/home/a", "/etc/b"));
    EXPECT_FALSE(TPath::ShareSameRoot("/home/a", "/mnt/daten/b"));
    EXPECT_TRUE(TPath::ShareSameRoot(QStringList{"/mnt/daten/a", "/mnt/daten/b/c"}));
}

TEST_F(UncTest, MountedSharesConvertBothWays)
{
    // The mount point prefix is replaced by the mount source: "/mnt/daten" + "/2024/x.xml" becomes
    // "//fileserver/daten" + "/2024/x.xml".
    EXPECT_EQ(TPath::ToUNC("/mnt/daten/2024/x.xml"), "//fileserver/daten/2024/x.xml");
    EXPECT_EQ(TPath::ToUNC("/mnt/daten/2024/"), "//fileserver/daten/2024/");
    // The nfs source "nas:/export/archiv" is turned into "//nas/export/archiv" before the rest of
    // the path is appended.
    EXPECT_EQ(TPath::ToUNC("/mnt/archiv/a"), "//nas/export/archiv/a");
    EXPECT_EQ(TPath::ToLocal("//fileserver/daten/2024/x.xml"), "/mnt/daten/2024/x.xml");
    // The server is matched without case, and the trailing delimiter survives the conversion.
    EXPECT_EQ(TPath::ToLocal("//FileServer/daten/2024/"), "/mnt/daten/2024/");
    // A path that is already in network form is returned unchanged.
    EXPECT_EQ(TPath::ToUNC("//already/network"), "//already/network");
}

TEST_F(UncTest, LocalPathsHaveNoNetworkFormAndTheAnswerIsRemembered)
{
    // With no network mount the path comes back as given; the second argument asks for an empty
    // string instead.
    EXPECT_EQ(TPath::ToUNC("/home/u/x"), "/home/u/x");
    EXPECT_EQ(TPath::ToUNC("/home/u/x", true), "");
    // Mounting a share there afterwards does not change the remembered answer.
    WriteMounts("/dev/sda1 / ext4 rw 0 0\n//srv/home /home cifs rw 0 0\n");
    EXPECT_EQ(TPath::ToUNC("/home/u/x"), "/home/u/x");
    // The new mount is consulted only after the caches are cleared.
    TPath::ResetCaches();
    EXPECT_EQ(TPath::ToUNC("/home/u/x"), "//srv/home/u/x");
}

TEST_F(UncTest, UnmountedNetworkPathsStayNetworkPaths)
{
    // A share that appears in no mount stays in network form; with the second argument the result
    // is empty instead.
    EXPECT_EQ(TPath::ToLocal("//other/share/x"), "//other/share/x");
    EXPECT_EQ(TPath::ToLocal("//other/share/x", true), "");
    // A local path has nothing to convert, so the second argument yields an empty string here as
    // well.
    EXPECT_EQ(TPath::ToLocal("/local/x", true), "");
    // A path with a snapshot marker after the share is left as it is while the share is not
    // mounted.
    EXPECT_EQ(TPath::ToLocal("//srv/share/@GMT-2024.01.01-00.00.00/x"),
              "//srv/share/@GMT-2024.01.01-00.00.00/x");
}

TEST_F(UncTest, RootShareOfThisComputer)
{
    // ROOT$ on localhost or on this computer's host name, in any case, stands for the local root,
    // and the rest of the path is appended to "/".
    EXPECT_EQ(TPath::ToLocal("//LOCALHOST/ROOT$/x"), "/x");
    EXPECT_EQ(TPath::ToLocal("//localhost/root$"), "/");
    EXPECT_EQ(TPath::ToLocal("//" + QSysInfo::machineHostName() + "/ROOT$/etc"), "/etc");
    // Another server's ROOT$ is converted only when the third argument is true.
    EXPECT_EQ(TPath::ToLocal("//othermachine/ROOT$/x"), "//othermachine/ROOT$/x");
    EXPECT_EQ(TPath::ToLocal("//othermachine/ROOT$/x", false, true), "/x");
    // Other shares of localhost stay network paths while the smb.conf from SetUp lists none.
    EXPECT_EQ(TPath::ToLocal("//localhost/other/x"), "//localhost/other/x");
    // A local path that lies on no network mount gets the ROOT$ share of this computer, or of the
    // server given as second argument. A path on a mount gets the mount source.
    EXPECT_EQ(TPath::ToUNCCanonic("/data"), "//" + QSysInfo::machineHostName() + "/ROOT$/data");
    EXPECT_EQ(TPath::ToUNCCanonic("/data", "//srv"), "//srv/ROOT$/data");
    EXPECT_EQ(TPath::ToUNCCanonic("/mnt/daten/x"), "//fileserver/daten/x");
}

TEST_F(UncTest, EqualityAcrossConventionsAndServers)
{
    // With the fourth argument, paths in the two forms are compared after conversion, and a
    // trailing delimiter does not matter.
    EXPECT_TRUE(TPath::Equals("/mnt/daten/x", "//fileserver/daten/x/", false, true));
    EXPECT_FALSE(TPath::Equals("/mnt/daten/x", "//fileserver/daten/y", false, true));
    // The third argument lets the folder and the sub path be given in different forms.
    EXPECT_TRUE(TPath::IsSubPathOf("//fileserver/daten", "/mnt/daten/x", true));
    // The server of a local path comes from its mount source, and the comparison ignores case.
    EXPECT_TRUE(TPath::ServerEquals("/mnt/daten/a", "//FILESERVER/other"));
    EXPECT_FALSE(TPath::ServerEquals("/mnt/daten/a", "//nas/x"));
    // A relative path has no server, so ServerEquals throws.
    EXPECT_THROW(TPath::ServerEquals("relative", "//nas/x"), EInvalidArgumentValue);
    // The dot segments are resolved before the mount table is consulted.
    EXPECT_EQ(TPath::MappedDriveToUNC("/mnt/daten/../daten/x"), "//fileserver/daten/x");
    EXPECT_EQ(TPath::GetUniversalName("/home/x"), "/home/x");
    // NetShareToLocalPath answers only for shares of this computer; a remote share gives an empty
    // string even when it is mounted.
    EXPECT_EQ(TPath::NetShareToLocalPath("//fileserver/daten"), "");
}

// This computer's own Samba shares: their folders convert to share paths on this computer and
// back, and the share names resolve to their folders.
TEST_F(UncTest, SharesOfThisComputerConvertBothWays)
{
    // [global] is no share. [IPC$] names /tmp, yet /tmp/x is expected to get no network form.
    // [leer] has no path, so it resolves to nothing.
    WriteShares("[global]\nworkgroup = BUERO\n[Daten]\npath = /srv/daten\n[IPC$]\npath = /tmp\n"
                "[leer]\ncomment = no path\n");
    const QString self = "//" + QSysInfo::machineHostName();
    // The share name keeps its spelling from smb.conf, "Daten".
    EXPECT_EQ(TPath::ToUNC("/srv/daten/2024/x.xml"), self + "/Daten/2024/x.xml");
    EXPECT_EQ(TPath::ToUNC("/srv/daten/"), self + "/Daten/");
    EXPECT_EQ(TPath::ToUNC("/tmp/x", true), "");
    EXPECT_EQ(TPath::ToLocal(self + "/Daten/2024/x.xml"), "/srv/daten/2024/x.xml");
    // ToLocal does not convert this share when it is addressed through localhost, while
    // NetShareToLocalPath below accepts localhost and any case of the share name.
    EXPECT_EQ(TPath::ToLocal("//localhost/Daten/a", true), "");
    EXPECT_TRUE(TPath::Equals("/srv/daten/a", self + "/Daten/a", false, true));
    EXPECT_TRUE(TPath::IsSubPathOf(self + "/Daten", "/srv/daten/a/b", true));
    EXPECT_EQ(TPath::NetShareToLocalPath(self + "/daten"), "/srv/daten");
    EXPECT_EQ(TPath::NetShareToLocalPath("//LOCALHOST/Daten"), "/srv/daten");
    EXPECT_EQ(TPath::NetShareToLocalPath(self + "/leer"), "");
    // The same share name on another server is not a share of this computer.
    EXPECT_EQ(TPath::NetShareToLocalPath("//fileserver/Daten"), "");
}

// What a file call gets for a path: the local form below the mount point of its share, or a
// path below /dev/null on which every call fails, never "/server/share/..." on the local disk.
struct TApiCallCase
{
    // Names the generated test; fPath is the input and fExpected the result expected from
    // GetUnicodeAPICallPath.
    const char* fName;
    const char* fPath;
    const char* fExpected;
};

// Deriving from UncTest gives each case the mount table and the empty share list from SetUp.
class ApiCallPathTest : public UncTest, public ::testing::WithParamInterface<TApiCallCase>
{
};

TEST_P(ApiCallPathTest, MapsNetworkPathsThroughTheMountTable)
{
    const QString path = QString::fromUtf8(GetParam().fPath);
    const QString mapped = TPath::GetUnicodeAPICallPath(path);
    EXPECT_EQ(mapped, QString::fromUtf8(GetParam().fExpected));
    // The form of an unmounted share, and only that, can be turned back into the network path.
    EXPECT_EQ(TPath::IsUnicodeAPICallPath(mapped), mapped.startsWith("/dev/null//"));
    // The revert is checked only for results below /dev/null; for the others IsUnicodeAPICallPath
    // has just been expected to be false.
    if (TPath::IsUnicodeAPICallPath(mapped))
    {
        EXPECT_TRUE(TPath::RevertUnicodeAPICallPath(mapped).startsWith("//"));
    }
}

// The last argument names each generated test after fName. In DotDotCannotLeaveTheShare the
// expected result keeps only what follows the two "..", as a network path below /dev/null, rather
// than reaching /etc on this computer. BareServer has no share and goes below /dev/null too.
INSTANTIATE_TEST_SUITE_P(
    TPath, ApiCallPathTest,
    ::testing::Values(
        TApiCallCase{"LocalPathUnchanged", "/home/u/x.txt", "/home/u/x.txt"},
        TApiCallCase{"RelativePathUnchanged", "a/b", "a/b"},
        TApiCallCase{"MountedShareFile", "//fileserver/daten/2024/x.xml", "/mnt/daten/2024/x.xml"},
        TApiCallCase{"ServerNameWithoutCase", "//FileServer/daten/x", "/mnt/daten/x"},
        TApiCallCase{"MountedShareRoot", "//fileserver/daten", "/mnt/daten"},
        TApiCallCase{"TrailingDelimiterKept", "//fileserver/daten/2024/", "/mnt/daten/2024/"},
        TApiCallCase{"NfsExport", "//nas/export/archiv/a", "/mnt/archiv/a"},
        TApiCallCase{"DotSegmentsInsideShare", "//fileserver/daten/a/./../b", "/mnt/daten/b"},
        TApiCallCase{"DotDotCannotLeaveTheShare", "//fileserver/daten/../../etc/passwd",
                     "/dev/null//etc/passwd"},
        TApiCallCase{"DoubledDelimitersCollapse", "//fileserver//daten///x", "/mnt/daten/x"},
        TApiCallCase{"UnmountedShare", "//other/share/x", "/dev/null//other/share/x"},
        TApiCallCase{"UnmountedShareOfMountedServer", "//fileserver/other/x",
                     "/dev/null//fileserver/other/x"},
        TApiCallCase{"BareServer", "//fileserver", "/dev/null//fileserver"}),
    [](const ::testing::TestParamInfo<TApiCallCase>& pInfo) { return pInfo.param.fName; });

TEST_F(UncTest, UnmountedShareIsRevertedToItsNetworkPath)
{
    const QString mapped = TPath::GetUnicodeAPICallPath("//other/share/x");
    // RevertUnicodeAPICallPath strips the /dev/null prefix and gives back the network path.
    EXPECT_EQ(TPath::RevertUnicodeAPICallPath(mapped), "//other/share/x");
    // /dev/null alone is not in the mapped form and is returned unchanged.
    EXPECT_EQ(TPath::RevertUnicodeAPICallPath("/dev/null"), "/dev/null");
    // MappedDriveToUNC also undoes the mapping.
    EXPECT_EQ(TPath::MappedDriveToUNC(mapped), "//other/share/x");
}

TEST_F(UncTest, FileCallsOnAnUnmountedShareTouchNothingLocally)
{
    // The assertion below checks that no folder of this name exists at the local root, so the
    // final check can prove that nothing was created there.
    const QString server = QStringLiteral("remitra-unmounted-server");
    const QString share = "//" + server + "/share";
    ASSERT_FALSE(QFileInfo::exists("/" + server));

    // /dev/null is not a folder, so no path below it can be created or opened.
    EXPECT_FALSE(QDir().mkpath(TPath::GetUnicodeAPICallPath(share + "/sub")));
    QFile file(TPath::GetUnicodeAPICallPath(share + "/x.txt"));
    EXPECT_FALSE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(QFileInfo::exists(TPath::GetUnicodeAPICallPath(share)));

    QDomDocument document;
    document.appendChild(document.createElement("Options"));
    // WriteXMLDocumentToFile is given the network path itself and must fail the same way.
    EXPECT_FALSE(TXMLUtils::WriteXMLDocumentToFile(document, share + "/sub/Remitra.config"));

    EXPECT_FALSE(QFileInfo::exists("/" + server));
}

TEST_F(UncTest, FileCallsOnAMountedShareReachItsMountPoint)
{
    // The mount point lies in the temporary folder, so the test may create folders in it.
    const QString mountPoint = fFolder.path() + "/daten";
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // Replaces the table from SetUp, so the share now mounts on the new folder.
    WriteMounts("/dev/sda1 / ext4 rw 0 0\n//fileserver/daten " + mountPoint.toUtf8() +
                " cifs rw 0 0\n");

    // The folder is created below the mount point and not as "/fileserver" on the local disk,
    // which the last check confirms.
    EXPECT_TRUE(QDir().mkpath(TPath::GetUnicodeAPICallPath("//fileserver/daten/2024/q1")));
    EXPECT_TRUE(QFileInfo(mountPoint + "/2024/q1").isDir());
    EXPECT_FALSE(QFileInfo::exists("/fileserver"));
}

TEST_F(UncTest, DotSegmentsNeverLeaveAMountedShare)
{
    const QString mountPoint = fFolder.path() + "/daten";
    ASSERT_TRUE(QDir().mkpath(mountPoint + "/a"));
    // A file beside the mount point, which a lookup that climbed out of the share would find.
    QFile beside(fFolder.path() + "/beside.txt");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    // This table holds the share alone.
    WriteMounts("//fileserver/daten " + mountPoint.toUtf8() + " cifs rw 0 0\n");

    // Dot segments that stay inside the share are resolved: a/../a/./x becomes a/x below the mount
    // point.
    EXPECT_EQ(TMountTable::NetworkToLocal("//fileserver/daten/a/../a/./x"), mountPoint + "/a/x");
    // Climbing above the share root, or above the server, gives an empty string instead of a path
    // beside the mount point.
    EXPECT_EQ(TMountTable::NetworkToLocal("//fileserver/daten/../beside.txt"), "");
    EXPECT_EQ(TMountTable::NetworkToLocal("//fileserver/../../beside.txt"), "");
    // PathExists and GetFileSizeByFind take network paths. A path that climbs out of the share
    // counts as missing, and its size as -1.
    EXPECT_TRUE(PathExists("//fileserver/daten/a/../a"));
    EXPECT_FALSE(PathExists("//fileserver/daten/../beside.txt"));
    EXPECT_EQ(GetFileSizeByFind("//fileserver/daten/../beside.txt"), -1);
}
} // namespace
