/*
 * Tests how TNetwork derives the local machine's join state from a Samba file and an SSSD file,
 * both set through SetConfigurationFiles. Parameterised cases write both files into a temporary
 * folder and check that GetJoinInformation, IsPartOfDomain and GetMachineDomainName agree. Further
 * tests show that answers stay cached until ClearCaches, that other computers are not queried, and
 * that two drive operations return fixed codes. TearDown resets both paths to empty, so no case
 * carries its configuration into the next.
 */
#include "system/network/TNetwork.h"

#include "core/errors/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// An empty samba or sssd text means that file is absent; name is the gtest case name, and name_ is
// the expected domain or workgroup.
struct TJoinCase
{
    const char* name;
    QByteArray samba;
    QByteArray sssd;
    TNetSetupJoinStatus status;
    QString name_;
};

class JoinInformationTest : public ::testing::TestWithParam<TJoinCase>
{
protected:
    void TearDown() override { TNetwork::SetConfigurationFiles({}, {}); }

    QString Write(const QString& pName, const QByteArray& pContent)
    {
        // An empty content stands for a missing file: the "missing" path is never created, so the
        // code under test sees no file at all rather than an empty one.
        if (pContent.isEmpty())
            return fFolder.filePath(QStringLiteral("missing"));
        // WriteOnly truncates, so writing the same name again replaces the earlier content, which
        // the cache tests rely on.
        QFile file(fFolder.filePath(pName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        return file.fileName();
    }

    QTemporaryDir fFolder;
};

TEST_P(JoinInformationTest, FromTheConfiguration)
{
    TNetwork::SetConfigurationFiles(Write(QStringLiteral("smb.conf"), GetParam().samba),
                                    Write(QStringLiteral("sssd.conf"), GetParam().sssd));
    const TNetJoinInformation information = TNetwork::GetJoinInformation();
    EXPECT_EQ(information.JoinStatus, GetParam().status);
    EXPECT_EQ(information.DomainOrWorkgroupName, GetParam().name_);
    // IsPartOfDomain holds only for the domain status, and only then is the machine domain name
    // non-empty.
    EXPECT_EQ(TNetwork::IsPartOfDomain(), GetParam().status == jsNetSetupDomainName);
    EXPECT_EQ(TNetwork::GetMachineDomainName(),
              GetParam().status == jsNetSetupDomainName ? GetParam().name_ : QString());
}

// SambaActiveDirectory yields the realm FIRMA.LOCAL, not the workgroup FIRMA. A workgroup outside
// [global] leaves the machine unjoined. For SSSD the first entry of domains ("firma.local") is
// taken. The lambda names each case after its name field.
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
                                jsNetSetupDomainName, "firma.local"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Reuses the fixture's Write and TearDown for plain tests that take no parameter.
class TNetworkTest : public JoinInformationTest
{
};

TEST_F(TNetworkTest, AnswerIsCachedUntilTheCachesAreCleared)
{
    const QString samba = Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = EINS\n");
    TNetwork::SetConfigurationFiles(samba, {});
    EXPECT_EQ(TNetwork::GetJoinInformation().DomainOrWorkgroupName, QStringLiteral("EINS"));
    // The file changes but no ClearCaches follows, so the earlier answer EINS must still be
    // returned.
    Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = ZWEI\n");
    EXPECT_EQ(TNetwork::GetJoinInformation().DomainOrWorkgroupName, QStringLiteral("EINS"));
    TNetwork::ClearCaches();
    EXPECT_EQ(TNetwork::GetJoinInformation().DomainOrWorkgroupName, QStringLiteral("ZWEI"));
}

TEST_F(TNetworkTest, OtherComputersAreNotAsked)
{
    // For another computer, GetJoinInformation throws, GetJoinStatus reports the unknown status
    // instead of throwing, and GetMachineDomainName returns empty. IsWindowsServer rejects an
    // empty name as an invalid argument before any query is made.
    EXPECT_THROW(TNetwork::GetJoinInformation(QStringLiteral("\\\\fileserver")), EOSError);
    EXPECT_EQ(TNetwork::GetJoinStatus(QStringLiteral("\\\\fileserver")), jsNetSetupUnknownStatus);
    EXPECT_EQ(TNetwork::GetMachineDomainName(QStringLiteral("fileserver")), QString());
    EXPECT_THROW(TNetwork::IsWindowsServer(QString()), EInvalidArgumentValue);
    EXPECT_THROW(TNetwork::IsWindowsServer(QStringLiteral("fileserver")), EOSError);
}

TEST_F(TNetworkTest, DomainControllerFromTheConfigurationIsKept)
{
    const QString samba =
        Write(QStringLiteral("smb.conf"),
              "[global]\nsecurity = ads\nrealm = FIRMA.LOCAL\npassword server = dc1.firma.local\n");
    TNetwork::SetConfigurationFiles(samba, {});
    // The password server setting becomes the controller, prefixed with two backslashes.
    EXPECT_EQ(TNetwork::GetDomainController(), QStringLiteral("\\\\dc1.firma.local"));
    Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = X\n");
    // The configuration was rewritten without clearing caches, so the first controller stays.
    EXPECT_EQ(TNetwork::GetDomainController(), QStringLiteral("\\\\dc1.firma.local"));
}

TEST_F(TNetworkTest, DriveLettersAreNeverRemembered)
{
    // Both calls are expected to fail with fixed nonzero codes.
    EXPECT_EQ(TNetwork::RefreshNetworkDriveMapping(u'X', false), 67u);
    EXPECT_EQ(TNetwork::DisconnectNetworkResource(QStringLiteral("\\\\nowhere\\share\\"), false),
              2250u);
}
} // namespace
