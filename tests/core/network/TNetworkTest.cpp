/*
 * Tests how TNetwork reads the machine's join state from Samba, SSSD and Kerberos configuration
 * files named through SetConfigurationFiles, and how it caches that answer until ClearCaches. It
 * also tests how TNetwork finds domain controllers and directory servers, and that other computers
 * are not asked. A second fixture puts a scripted gio first on PATH that records its arguments and
 * the answers fed to it on standard input. Connecting and disconnecting shares are then checked
 * through the codes TNetwork returns.
 */
#include "core/network/TNetwork.h"

#include "core/errors/Exceptions.h"
#include "tests/support/EnvironmentVariable.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace
{
// One configuration scenario. Empty file content means that file is missing, name_ is the expected
// domain or workgroup name, and kerberos is empty unless a case sets it.
struct TJoinCase
{
    const char* name;
    QByteArray samba;
    QByteArray sssd;
    TNetSetupJoinStatus status;
    QString name_;
    // "@DIR@" stands for the test's folder, which holds a file "krb5.keytab".
    QByteArray kerberos = {};
};

class JoinInformationTest : public ::testing::TestWithParam<TJoinCase>
{
protected:
    // Resetting the files after each test keeps later tests from reading paths in this test's
    // temporary folder, which is removed together with the fixture.
    void TearDown() override { TNetwork::SetConfigurationFiles({}, {}, {}); }

    QString Write(const QString& pName, const QByteArray& pContent)
    {
        // Empty content gives a path that is never written, so the reader finds no file there.
        if (pContent.isEmpty())
            return fFolder.filePath(QStringLiteral("missing"));
        QFile file(fFolder.filePath(pName));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        // The QFile closes when it goes out of scope, so the content is on disk before the caller
        // uses the path.
        return file.fileName();
    }

    QTemporaryDir fFolder;
};

TEST_P(JoinInformationTest, FromTheConfiguration)
{
    // The keytab that the Kerberos case reaches through @DIR@ exists in every case. The case
    // without a join names another, absent file.
    Write(QStringLiteral("krb5.keytab"), "keys");
    TNetwork::SetConfigurationFiles(
        Write(QStringLiteral("smb.conf"), GetParam().samba),
        Write(QStringLiteral("sssd.conf"), GetParam().sssd),
        Write(QStringLiteral("krb5.conf"),
              QByteArray(GetParam().kerberos).replace("@DIR@", fFolder.path().toUtf8())));
    // The three queries must agree: a domain name is reported only when the status is a domain
    // join.
    const TNetJoinInformation information = TNetwork::GetJoinInformation();
    EXPECT_EQ(information.JoinStatus, GetParam().status);
    EXPECT_EQ(information.DomainOrWorkgroupName, GetParam().name_);
    EXPECT_EQ(TNetwork::IsPartOfDomain(), GetParam().status == jsNetSetupDomainName);
    EXPECT_EQ(TNetwork::GetMachineDomainName(),
              GetParam().status == jsNetSetupDomainName ? GetParam().name_ : QString());
}

// A Samba workgroup counts only in the [global] section, and security ADS makes the realm the
// domain name. The first SSSD domain is taken. A Kerberos default realm counts as a domain join
// only when its default keytab file exists; otherwise the Samba workgroup stays.
INSTANTIATE_TEST_SUITE_P(
    TNetwork, JoinInformationTest,
    ::testing::Values(TJoinCase{"NothingConfigured", "", "", jsNetSetupUnjoined, ""},
                      TJoinCase{"SambaWorkgroup", "[global]\n  workgroup = VEREIN\n", "",
                                jsNetSetupWorkgroupName, "VEREIN"},
                      TJoinCase{
                          "SambaActiveDirectory",
                          "[global]\nworkgroup = FIRMA\nsecurity = ADS\nrealm = FIRMA.LOCAL\n", "",
                          jsNetSetupDomainName, "FIRMA.LOCAL"},
                      TJoinCase{"SambaOtherSectionIgnored", "[homes]\nworkgroup = X\n", "",
                                jsNetSetupUnjoined, ""},
                      TJoinCase{"Sssd", "", "[sssd]\ndomains = firma.local, other\n",
                                jsNetSetupDomainName, "firma.local"},
                      TJoinCase{"KerberosRealmWithMachineKeytab", "", "", jsNetSetupDomainName,
                                "FIRMA.LOCAL",
                                "[libdefaults]\n default_realm = FIRMA.LOCAL\n"
                                " default_keytab_name = FILE:@DIR@/krb5.keytab\n"},
                      TJoinCase{"KerberosRealmAloneIsNoJoin", "[global]\nworkgroup = VEREIN\n", "",
                                jsNetSetupWorkgroupName, "VEREIN",
                                "[libdefaults]\n default_realm = FIRMA.LOCAL\n"
                                " default_keytab_name = @DIR@/missing.keytab\n"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

class TNetworkTest : public JoinInformationTest
{
};

TEST_F(TNetworkTest, AnswerIsCachedUntilTheCachesAreCleared)
{
    const QString samba = Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = EINS\n");
    TNetwork::SetConfigurationFiles(samba, {}, fFolder.filePath(QStringLiteral("missing")));
    EXPECT_EQ(TNetwork::GetJoinInformation().DomainOrWorkgroupName, QStringLiteral("EINS"));
    Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = ZWEI\n");
    // smb.conf has changed, but the cached answer stays until ClearCaches drops it.
    EXPECT_EQ(TNetwork::GetJoinInformation().DomainOrWorkgroupName, QStringLiteral("EINS"));
    TNetwork::ClearCaches();
    EXPECT_EQ(TNetwork::GetJoinInformation().DomainOrWorkgroupName, QStringLiteral("ZWEI"));
}

TEST_F(TNetworkTest, OtherComputersAreNotAsked)
{
    // A computer name other than the local one makes GetJoinInformation throw, while GetJoinStatus
    // answers with the unknown status and GetMachineDomainName with an empty string.
    EXPECT_THROW(TNetwork::GetJoinInformation(QStringLiteral("\\\\fileserver")), EOSError);
    EXPECT_EQ(TNetwork::GetJoinStatus(QStringLiteral("\\\\fileserver")), jsNetSetupUnknownStatus);
    EXPECT_EQ(TNetwork::GetMachineDomainName(QStringLiteral("fileserver")), QString());
}

TEST_F(TNetworkTest, DomainControllerFromTheConfigurationIsKept)
{
    const QString samba =
        Write(QStringLiteral("smb.conf"),
              "[global]\nsecurity = ads\nrealm = FIRMA.LOCAL\npassword server = dc1.firma.local\n");
    TNetwork::SetConfigurationFiles(samba, {}, fFolder.filePath(QStringLiteral("missing")));
    // The password server gets a leading double backslash. Once found, the controller is still
    // returned after the file changes, with no ClearCaches call in between.
    EXPECT_EQ(TNetwork::GetDomainController(), QStringLiteral("\\\\dc1.firma.local"));
    Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = X\n");
    EXPECT_EQ(TNetwork::GetDomainController(), QStringLiteral("\\\\dc1.firma.local"));
}

TEST_F(TNetworkTest, DirectoryServersConfiguredFirstElseTheDomainName)
{
    const QString samba = Write(QStringLiteral("smb.conf"),
                                "[global]\nsecurity = ads\nrealm = firma.local\n"
                                "password server = dc2.firma.local, *\n");
    const QString sssd = Write(QStringLiteral("sssd.conf"),
                               "[sssd]\ndomains = firma.local\n[domain/firma.local]\n"
                               "ldap_uri = ldaps://dc1.firma.local, _srv_\nad_server = dc1\n");
    TNetwork::SetConfigurationFiles(samba, sssd, fFolder.filePath(QStringLiteral("missing")));
    EXPECT_EQ(TNetwork::GetDirectoryServers(QStringLiteral("firma.local")),
              (QStringList{"ldaps://dc1.firma.local", "ldap://dc1", "ldap://dc2.firma.local"}));
    EXPECT_EQ(TNetwork::GetDirectoryServers(QStringLiteral("other.example")),
              QStringList{"ldap://other.example"});
    EXPECT_EQ(TNetwork::GetDirectoryServers(QString()), QStringList());
}

TEST_F(TNetworkTest, DriveLettersAreNeverRemembered)
{
    // The result is 67, the same code that an unknown share gets in the connection cases.
    EXPECT_EQ(TNetwork::RefreshNetworkDriveMapping(u'X', false), 67u);
}

// The desktop's mount service played by a stand-in "gio" on a search path of the test's own: it
// mounts any share but "missing", refuses the password "falsch", and notes its arguments and the
// answers it was given.
class NetworkConnections : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fDir.isValid());
        QFile gio(fDir.filePath(QStringLiteral("gio")));
        ASSERT_TRUE(gio.open(QIODevice::WriteOnly));
        // The script appends each argument list to calls. For an unmount it fails with exit 2
        // unless the mounted marker exists, and otherwise removes the marker. For a mount it
        // appends standard input to answers, fails for a path containing missing or when any
        // answer so far contains falsch, and otherwise creates the marker.
        gio.write(
            QStringLiteral(
                "#!/bin/sh\n"
                "state='%1/mounted'\n"
                "echo \"$@\" >> '%1/calls'\n"
                "if [ \"$2\" = --unmount ]; then\n"
                "  [ -e \"$state\" ] || { echo \"gio: $3: The specified location is not "
                "mounted\" >&2; exit 2; }\n"
                "  rm \"$state\"; exit 0\n"
                "fi\n"
                "cat >> '%1/answers'\n"
                "case \"$2\" in *missing*) echo \"gio: $2: Failed to mount Windows share: No "
                "such file or directory\" >&2; exit 2;; esac\n"
                "grep -q falsch '%1/answers' 2>/dev/null && { echo \"gio: $2: Failed to mount "
                "Windows share: Permission denied\" >&2; exit 2; }\n"
                "touch \"$state\"\n")
                .arg(fDir.path())
                .toLocal8Bit());
        gio.close();
        // Only the owner may run the script, which is enough for the test process to start it by
        // name.
        gio.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script's folder comes first on PATH so that gio resolves to it. The system folders
        // follow for sh, grep and the other tools the script calls.
        fPath = std::make_unique<TEnvironmentVariable>(
            "PATH", QFile::encodeName(fDir.path() + QStringLiteral(":/usr/bin:/bin")).constData());
    }
    QString Read(const char* pName) const
    {
        QFile file(fDir.filePath(QString::fromLatin1(pName)));
        // A file the script never wrote reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir fDir;
    std::unique_ptr<TEnvironmentVariable> fPath;
};

TEST_F(NetworkConnections, ShareIsMountedAndUnmountedByTheMountService)
{
    EXPECT_EQ(TNetwork::ConnectToNetworkResource(QStringLiteral("\\\\srv\\daten\\"),
                                                 QStringLiteral("BUERO\\anna"),
                                                 QStringLiteral("geheim"), QString(), 4),
              0u);
    // The account is split at the backslash and fed to the mount as the user, then the domain,
    // then the password, each on its own line.
    EXPECT_EQ(Read("answers"), QStringLiteral("anna\nBUERO\ngeheim\n"));
    // Unmounted once, then found no longer mounted.
    EXPECT_EQ(TNetwork::DisconnectNetworkResource(QStringLiteral("//srv/daten/"), false), 2250u);
    // Every call goes through gio mount, with --unmount for disconnecting. The backslash and slash
    // forms of the resource reach it as the same smb URL.
    EXPECT_EQ(Read("calls"), QStringLiteral("mount smb://srv/daten/\n"
                                            "mount --unmount smb://srv/daten/\n"
                                            "mount --unmount smb://srv/daten/\n"));
}

struct TConnectCase
{
    const char* name;
    const char* resource;
    const char* password;
    quint32 result;
};

class ConnectFailureTest : public NetworkConnections,
                           public ::testing::WithParamInterface<TConnectCase>
{
};

TEST_P(ConnectFailureTest, AnswersWithTheWindowsCode)
{
    const TConnectCase& tc = GetParam();
    EXPECT_EQ(TNetwork::ConnectToNetworkResource(QString::fromLatin1(tc.resource),
                                                 QStringLiteral("anna"),
                                                 QString::fromLatin1(tc.password), QString(), 4),
              tc.result);
}

// A failed mount of an unknown share gives 67 and a refused password gives 1326. A path with only
// a server name, or without the leading double slash, also gives 67.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectFailureTest,
    ::testing::Values(TConnectCase{"UnknownShare", "//srv/missing", "geheim", 67},
                      TConnectCase{"WrongPassword", "//srv/daten", "falsch", 1326},
                      TConnectCase{"NoShareName", "//srv", "geheim", 67},
                      TConnectCase{"NoNetworkPath", "/srv/daten", "geheim", 67}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

TEST_F(NetworkConnections, WithoutAMountServiceTheAnswerIsNotSupported)
{
    // Resetting first ends the old object's lifetime before the new one is built. A direct
    // assignment would build the new object first and destroy the old one after it.
    fPath.reset();
    fPath = std::make_unique<TEnvironmentVariable>("PATH", "/nonexistent");
    // With no gio on PATH, both connecting and disconnecting answer 50.
    EXPECT_EQ(TNetwork::ConnectToNetworkResource(QStringLiteral("//srv/daten"), QString(),
                                                 QString(), QString(), 4),
              50u);
    EXPECT_EQ(TNetwork::DisconnectNetworkResource(QStringLiteral("//srv/daten"), false), 50u);
}
} // namespace
