/*
 * Tests the network enumerators without touching the network. A mount table file and an smb.conf
 * written to a temporary folder supply mounted servers and local shares, and a TFakeBrowser tree
 * installed with SetNetworkBrowser supplies a network with two domains. SetUp installs all three
 * before any enumerator is made, and TearDown undoes them in reverse. The cases cover IPv4 ranges,
 * shares of mounted and local servers, the computer list, domain paths and the walk over browsed
 * domains, including branches that fail.
 */
#include "system/network/NetworkEnumerators.h"

#include "core/errors/Exceptions.h"
#include "core/network/TNetwork.h"
#include "core/paths/TMountTable.h"
#include "core/utils/TSystem.h"
#include "system/network/TDnsSdBrowser.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/system/network/FakeNetworkBrowser.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// Drains the enumerator from where it stands and returns the names in order.
QStringList Names(IHierarchicalEnumerator& pEnumerator)
{
    QStringList names;
    while (pEnumerator.Next())
        names.append(pEnumerator.GetObjectName());
    return names;
}

class NetworkEnumeratorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        // Three SMB mounts of one server and one NFS mount, all on 127.78.x.x loopback addresses;
        // the ext4 root is not a network share.
        Write(QStringLiteral("mounts"), "/dev/sda1 / ext4 rw 0 0\n"
                                        "//127.78.0.7/Daten /mnt/daten cifs rw 0 0\n"
                                        "//127.78.0.7/C$ /mnt/c cifs rw 0 0\n"
                                        "//127.78.0.7/IPC$ /mnt/ipc cifs rw 0 0\n"
                                        "127.78.0.8:/export/backup /mnt/backup nfs4 rw 0 0\n");
        TMountTable::SetSourceFile(fFolder.filePath(QStringLiteral("mounts")));
        // VEREIN is a workgroup, not a domain. [homes] is marked not browseable, while [Kasse] and
        // [admin$] are shares.
        Write(QStringLiteral("smb.conf"), "[global]\nworkgroup = VEREIN\n[homes]\nbrowseable = no\n"
                                          "[Kasse]\npath = /srv/kasse\n[admin$]\npath = /srv/a\n");
        TNetwork::SetConfigurationFiles(fFolder.filePath(QStringLiteral("smb.conf")),
                                        fFolder.filePath(QStringLiteral("none")),
                                        fFolder.filePath(QStringLiteral("none")));
        // Root network, two domains, and two servers under "local", one of them also mounted.
        fBrowser->tree[QString()] = {{QStringLiteral("DNS-SD"), rdtNetwork}};
        fBrowser->tree[QStringLiteral("DNS-SD")] = {{QStringLiteral("local"), rdtDomain},
                                                    {QStringLiteral("firma.example"), rdtDomain}};
        fBrowser->tree[QStringLiteral("local")] = {{QStringLiteral("//nas.local"), rdtServer},
                                                   {QStringLiteral("//127.78.0.7"), rdtServer}};
        fBrowser->tree[QStringLiteral("firma.example")] = {
            {QStringLiteral("//srv1.firma.example"), rdtServer}};
        SetNetworkBrowser(fBrowser);
    }
    void TearDown() override
    {
        SetNetworkBrowser(nullptr);
        TMountTable::SetSourceFile({});
        TNetwork::SetConfigurationFiles({}, {}, {});
    }

    void Write(const QString& pName, const QByteArray& pContent)
    {
        QFile file(fFolder.filePath(pName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    QTemporaryDir fFolder;
    std::shared_ptr<TFakeBrowser> fBrowser = std::make_shared<TFakeBrowser>();
};

struct TRangeCase
{
    const char* name;
    QString path;
    QStringList first;
    // A count of 0 means CreateForPath must refuse the path and return null.
    qsizetype count;
};

class IpV4RangeTest : public ::testing::TestWithParam<TRangeCase>
{
};

TEST_P(IpV4RangeTest, GeneratesTheMatchingHosts)
{
    const IHierarchicalEnumeratorPtr enumerator =
        TIpV4ClassCNetEnumerator::CreateForPath(GetParam().path, {});
    if (GetParam().count == 0)
    {
        EXPECT_EQ(enumerator, nullptr);
        return;
    }
    ASSERT_NE(enumerator, nullptr);
    const QStringList names = Names(*enumerator);
    EXPECT_EQ(names.size(), GetParam().count);
    EXPECT_EQ(names.mid(0, GetParam().first.size()), GetParam().first);
}

// A '*' in the last octet gives 253 hosts starting at .2, so .2 to .254. "1?" gives .10 to .19,
// ten hosts. A full address or a host name is not a range. Both backslashes and slashes are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    NetworkEnumerators, IpV4RangeTest,
    ::testing::Values(
        TRangeCase{"WholeNetwork", "\\\\192.168.10.*", {"192.168.10.2", "192.168.10.3"}, 253},
        TRangeCase{"Tens", "//192.168.10.1?", {"192.168.10.10", "192.168.10.11"}, 10},
        TRangeCase{"FullAddressIsNoRange", "//192.168.10.7", {}, 0},
        TRangeCase{"NoAddress", "//fileserver", {}, 0}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Shares are read from the mount table. The display name is the mount point, a name ending in '$'
// is marked hidden, IPC$ is skipped, and Next stays false after the end.
TEST_F(NetworkEnumeratorsTest, SharesOfAMountedServer)
{
    TShareEnumerator shares(QStringLiteral("127.78.0.7"));
    EXPECT_EQ(shares.GetEnumeratedPath(), QStringLiteral("//127.78.0.7"));
    ASSERT_TRUE(shares.Next());
    EXPECT_EQ(shares.GetObjectName(), QStringLiteral("Daten"));
    EXPECT_EQ(shares.GetFullPath(), QStringLiteral("//127.78.0.7/Daten"));
    EXPECT_EQ(shares.GetDisplayName(), QStringLiteral("/mnt/daten"));
    EXPECT_EQ(shares.GetAttributes(), FileAttribute::cDirectory);
    ASSERT_TRUE(shares.Next());
    EXPECT_EQ(shares.GetObjectName(), QStringLiteral("C$"));
    EXPECT_EQ(shares.GetAttributes(), FileAttribute::cDirectory | FileAttribute::cHidden);
    EXPECT_FALSE(shares.Next()); // IPC$ is never listed
    EXPECT_FALSE(shares.Next());
    shares.Reset();
    EXPECT_EQ(Names(shares), (QStringList{"Daten", "C$"}));
}

// For localhost the shares come from smb.conf, with the non-browseable [homes] left out. An empty
// server name throws.
TEST_F(NetworkEnumeratorsTest, SharesOfThisComputerFromSamba)
{
    TShareEnumerator shares(QStringLiteral("\\\\localhost"));
    EXPECT_EQ(Names(shares), (QStringList{"Kasse", "admin$"}));
    EXPECT_THROW(TShareEnumerator{QString()}, EArgumentNilException);
}

// This computer comes first when its name is known, then the mounted servers, SMB and NFS, then
// the browsed ones. The server that is both mounted and browsed appears once.
TEST_F(NetworkEnumeratorsTest, ComputersAreThisOneAndTheMountedServers)
{
    const IHierarchicalEnumeratorPtr computers =
        TNetworkComputerEnumerator::CreateForPath(QStringLiteral("\\\\*"), {});
    ASSERT_NE(computers, nullptr);
    QStringList expected;
    if (!TSystem::GetComputerName().isEmpty())
        expected.append(TSystem::GetComputerName());
    // The walk's "//127.78.0.7" is the mounted one, listed once.
    expected << QStringLiteral("127.78.0.7") << QStringLiteral("127.78.0.8")
             << QStringLiteral("nas.local") << QStringLiteral("srv1.firma.example");
    EXPECT_EQ(Names(*computers), expected);
    EXPECT_EQ(computers->GetEnumeratedPath(), QStringLiteral("//*"));
}

// An NFS share's name is the exported path without its leading slash.
TEST_F(NetworkEnumeratorsTest, ComputerLeadsToItsShares)
{
    TNetworkComputerEnumerator computers;
    while (computers.Next() && computers.GetObjectName() != u"127.78.0.8")
    {}
    ASSERT_EQ(computers.GetObjectName(), QStringLiteral("127.78.0.8"));
    const IHierarchicalEnumeratorPtr shares = computers.GetChildHierachicalEnumerator();
    ASSERT_NE(shares, nullptr);
    EXPECT_EQ(Names(*shares), QStringList{"export/backup"});
}

// The workgroup from smb.conf is not a domain, so no enumerator is made for it, and the domain
// list falls back to localhost.
TEST_F(NetworkEnumeratorsTest, DomainOfAComputerInNoDomainIsNotAsked)
{
    EXPECT_EQ(TDomainComputerEnumerator::CreateForPath(QStringLiteral("//VEREIN"), {}), nullptr);
    TDomainComputerEnumerator domain;
    EXPECT_EQ(Names(domain), QStringList{"localhost"});
}

TEST_F(NetworkEnumeratorsTest, DomainPathOfAJoinedComputer)
{
    Write(QStringLiteral("sssd.conf"), "[sssd]\ndomains = firma.local\n");
    TNetwork::SetConfigurationFiles(fFolder.filePath(QStringLiteral("smb.conf")),
                                    fFolder.filePath(QStringLiteral("sssd.conf")),
                                    fFolder.filePath(QStringLiteral("none")));
    EXPECT_NE(TDomainComputerEnumerator::CreateForPath(QStringLiteral("//FIRMA.local/"), {}),
              nullptr);
    EXPECT_EQ(TShareEnumerator::CreateForPath(QStringLiteral("//*"), {}), nullptr);
}
// The walk yields the servers of every domain in tree order. After Reset, the first server's child
// enumerator lists that server's shares.
TEST_F(NetworkEnumeratorsTest, WalkYieldsTheServersOfEveryDomain)
{
    TNetworkResourceEnumerator walk(std::nullopt, QString());
    EXPECT_EQ(walk.GetEnumeratedPath(), QStringLiteral("//*"));
    QStringList paths;
    while (walk.Next())
        paths.append(walk.GetFullPath());
    EXPECT_EQ(paths, (QStringList{"//nas.local", "//127.78.0.7", "//srv1.firma.example"}));

    walk.Reset();
    ASSERT_TRUE(walk.Next());
    const IHierarchicalEnumeratorPtr shares = walk.GetChildHierachicalEnumerator();
    ASSERT_NE(shares, nullptr);
    EXPECT_EQ(shares->GetEnumeratedPath(), QStringLiteral("//nas.local"));
}

// The domain filter ignores case and accepts backslashes, and the "local" branch is never even
// asked for. A computer enumerator for a domain leaves out this computer and the mounts.
TEST_F(NetworkEnumeratorsTest, WalkOfOneDomainSkipsTheOthers)
{
    TNetworkResourceEnumerator walk(std::nullopt, QStringLiteral("\\\\FIRMA.example"));
    EXPECT_EQ(Names(walk), QStringList{"srv1.firma.example"});
    EXPECT_FALSE(fBrowser->Asked().contains(QStringLiteral("local")));

    TNetworkComputerEnumerator computers(QStringLiteral("firma.example"));
    EXPECT_EQ(Names(computers), QStringList{"srv1.firma.example"}); // nothing of this computer
    EXPECT_EQ(computers.GetEnumeratedPath(), QStringLiteral("//firma.example"));
}

// A failing domain ends only its own branch. A failing root leaves nothing to walk.
TEST_F(NetworkEnumeratorsTest, NetworkThatCannotBeAskedEndsOnlyItsBranch)
{
    fBrowser->failing = {QStringLiteral("local")};
    TNetworkResourceEnumerator walk(std::nullopt, QString());
    EXPECT_EQ(Names(walk), QStringList{"srv1.firma.example"});
    fBrowser->failing = {QString()};
    TNetworkResourceEnumerator root(std::nullopt, QString());
    EXPECT_FALSE(root.Next());
}

// With the bus unreachable, the root still gives one network node. Asking that node fails, leaves
// the children empty and gives the reason in pError.
TEST(TDnsSdBrowser, WithoutTheDaemonTheTreeIsEmptyAndTheReasonTold)
{
    // No message bus, so no daemon can answer, whatever runs on this machine.
    TEnvironmentVariable bus("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    TDnsSdBrowser browser(500);
    QList<TNetResource> children;
    QString error;
    ASSERT_TRUE(browser.Enumerate(nullptr, children, error));
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children.first().DisplayType, rdtNetwork);
    const TNetResource network = children.first();
    EXPECT_FALSE(browser.Enumerate(&network, children, error));
    EXPECT_TRUE(children.isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("the DNS-SD daemon cannot be asked: ")))
        << error.toStdString();
}

} // namespace
