/*
 * Runs the directory enumerators against a real slapd on the loopback address, one server per
 * test. SetUp writes a slapd.conf with an LDIF database in a temporary folder, loads the test data
 * with slapadd, and starts slapd on a free port. It then waits until the port accepts connections
 * and joins the computer to example.test through an sssd.conf installed with
 * TNetwork::SetConfigurationFiles. TearDown clears those files and stops the server. Without slapd
 * the tests are skipped, or fail when test data is required.
 */
#include "core/errors/Exceptions.h"
#include "core/network/TNetwork.h"
#include "system/network/NetworkEnumerators.h"
#include "system/network/TLdapSearch.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// The groups and computers of a domain, read from a directory server that the test starts on
// the loopback address with a throw-away configuration and database of its own.
namespace
{
// Drains the enumerator from where it stands and returns the names in the order they came.
QStringList Names(IHierarchicalEnumerator& pEnumerator)
{
    QStringList names;
    while (pEnumerator.Next())
        names.append(pEnumerator.GetObjectName());
    return names;
}

// Looks only in the sbin folders, since a user's PATH often leaves them out; an empty result means
// not installed.
QString SlapdTool(const QString& pName)
{
    return QStandardPaths::findExecutable(
        pName, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

// A port nobody listens on right now.
quint16 FreePort()
{
    // Port 0 lets the system pick a free port. The probe closes when it goes out of scope, and 0
    // comes back if listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

class DirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        if (SlapdTool(QStringLiteral("slapd")).isEmpty() ||
            SlapdTool(QStringLiteral("slapadd")).isEmpty())
        {
            if (TTestEnvironment::RequireTestData())
                FAIL() << "slapd is not installed (scripts/install-deps installs it)";
            GTEST_SKIP() << "slapd is not installed (scripts/install-deps installs it)";
        }
        const QString dir = fFolder.path();
        // The ldif backend keeps its entries under this db folder, which must exist before slapadd
        // runs.
        ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("db")));
        Write(QStringLiteral("slapd.conf"),
              // Quoted, so that a folder with a blank in its name stays one argument.
              QStringLiteral("include /etc/ldap/schema/core.schema\n"
                             "include \"" REMITRA_SOURCE_DIR
                             "/tests/data/network/directory.schema\"\n"
                             "pidfile \"%1/slapd.pid\"\n"
                             "database ldif\n"
                             "directory \"%1/db\"\n"
                             "suffix \"dc=example,dc=test\"\n")
                  .arg(dir)
                  .toUtf8());
        // The data is loaded offline before the server starts. -1 waits without a time limit.
        QProcess load;
        load.start(SlapdTool(QStringLiteral("slapadd")),
                   {QStringLiteral("-f"), dir + QStringLiteral("/slapd.conf"), QStringLiteral("-l"),
                    QStringLiteral(REMITRA_SOURCE_DIR "/tests/data/network/directory.ldif")});
        ASSERT_TRUE(load.waitForFinished(-1));
        ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();

        fPort = FreePort();
        ASSERT_NE(fPort, 0);
        // Merged channels let the failure message below show everything slapd printed.
        fServer.setProcessChannelMode(QProcess::MergedChannels);
        // -d keeps slapd in the foreground, so QProcess keeps hold of the process it can later
        // terminate.
        fServer.start(SlapdTool(QStringLiteral("slapd")),
                      {QStringLiteral("-f"), dir + QStringLiteral("/slapd.conf"),
                       QStringLiteral("-h"), Uri(), QStringLiteral("-d"), QStringLiteral("0")});
        ASSERT_TRUE(fServer.waitForStarted(-1));
        // Tries to connect for up to cHangLimitMs, 100 ms per attempt with 50 ms pauses, and gives
        // up early if slapd has exited.
        bool listening = false;
        const QDeadlineTimer deadline(cHangLimitMs);
        while (!listening && !deadline.hasExpired() && fServer.state() == QProcess::Running)
        {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, fPort);
            listening = socket.waitForConnected(100);
            if (!listening)
                QThread::msleep(50);
        }
        ASSERT_TRUE(listening) << fServer.readAll().toStdString();
        Join(Uri());
    }

    void TearDown() override
    {
        // Resets the configuration files first, so no later test finds this test's domain.
        TNetwork::SetConfigurationFiles({}, {}, {});
        if (fServer.state() != QProcess::NotRunning)
        {
            // A polite stop first, then a kill if slapd has not ended within 5 seconds.
            fServer.terminate();
            if (!fServer.waitForFinished(5000))
            {
                fServer.kill();
                fServer.waitForFinished(2000);
            }
        }
    }

    QString Uri() const { return QStringLiteral("ldap://127.0.0.1:%1/").arg(fPort); }

    // The computer joined to example.test, whose directory answers at pUri.
    void Join(const QString& pUri)
    {
        // The other two configuration paths name a file "none" that is never written, so only
        // sssd.conf makes the computer a domain member.
        Write(QStringLiteral("sssd.conf"), QStringLiteral("[sssd]\ndomains = example.test\n"
                                                          "[domain/example.test]\nldap_uri = %1\n")
                                               .arg(pUri)
                                               .toUtf8());
        TNetwork::SetConfigurationFiles(fFolder.filePath(QStringLiteral("none")),
                                        fFolder.filePath(QStringLiteral("sssd.conf")),
                                        fFolder.filePath(QStringLiteral("none")));
    }

    void Write(const QString& pName, const QByteArray& pContent)
    {
        QFile file(fFolder.filePath(pName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
    }

    QTemporaryDir fFolder;
    // No Kerberos ticket of the person running the tests is ever offered.
    TEnvironmentVariable fNoTicket{"KRB5CCNAME", "FILE:/nonexistent/krb5cc"};
    quint16 fPort = 0;
    // A member, so that TearDown can stop the server even when a test ends early.
    QProcess fServer;
};

struct TGroupsCase
{
    const char* name;
    // Selects the group-of-group enumerator instead of the user one.
    bool ofGroup;
    QString account;
    QStringList groups;
};

class DirectoryGroupsTest : public DirectoryTest, public ::testing::WithParamInterface<TGroupsCase>
{
};

// The names come sorted. Next stays false after the end, and Reset restarts with the same list.
// The enumerated path is built from the domain named in sssd.conf.
TEST_P(DirectoryGroupsTest, CommonNamesOfTheGroupsSorted)
{
    std::unique_ptr<TBaseGroupsEnumerator> enumerator;
    if (GetParam().ofGroup)
        enumerator = std::make_unique<TADGroupGroupsEnumerator>(GetParam().account, QString());
    else
        enumerator = std::make_unique<TUserGroupsEnumerator>(GetParam().account, QString());
    EXPECT_EQ(Names(*enumerator), GetParam().groups);
    EXPECT_FALSE(enumerator->Next()); // no wrap-around after the end
    EXPECT_EQ(enumerator->GetEnumeratedPath(), QStringLiteral("LDAP://example.test"));
    enumerator->Reset();
    EXPECT_EQ(Names(*enumerator), GetParam().groups);
}

// Unknown accounts, users without groups and a user asked for as a group all give an empty list,
// not an error.
INSTANTIATE_TEST_SUITE_P(
    Directory, DirectoryGroupsTest,
    ::testing::Values(TGroupsCase{"UserInTwoGroups", false, "anna", {"Domain Users", "Kasse"}},
                      TGroupsCase{"UserInNone", false, "ben", {}},
                      TGroupsCase{"UnknownUser", false, "nobody", {}},
                      TGroupsCase{"GroupInAGroup", true, "kasse", {"Buchhaltung"}},
                      TGroupsCase{"UserIsNoGroup", true, "anna", {}}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// The new free port has no listener. By default the enumerator only ends, and with
// SetRaiseADSIException it throws ELdapSearchError.
TEST_F(DirectoryTest, UnreachableDirectoryIsLoggedOrRaised)
{
    Join(QStringLiteral("ldap://127.0.0.1:%1/").arg(FreePort()));
    TUserGroupsEnumerator quiet(QStringLiteral("anna"), QString());
    EXPECT_FALSE(quiet.Next());

    TUserGroupsEnumerator raising(QStringLiteral("anna"), QString());
    raising.SetRaiseADSIException(true);
    EXPECT_THROW(raising.Next(), ELdapSearchError);
}

// With no domain joined, no directory is asked, so even with raising on and a domain given, Next
// returns false without throwing. The computer list falls back to localhost.
TEST_F(DirectoryTest, ComputerInNoDomainAsksNoDirectory)
{
    TNetwork::SetConfigurationFiles(fFolder.filePath(QStringLiteral("none")),
                                    fFolder.filePath(QStringLiteral("none")),
                                    fFolder.filePath(QStringLiteral("none")));
    TUserGroupsEnumerator groups(QStringLiteral("anna"), QStringLiteral("example.test"));
    groups.SetRaiseADSIException(true);
    EXPECT_FALSE(groups.Next());
    TDomainComputerEnumerator computers;
    EXPECT_EQ(Names(computers), QStringList{"localhost"});
}

TEST_F(DirectoryTest, DomainComputersFromTheDirectory)
{
    const IHierarchicalEnumeratorPtr computers =
        TDomainComputerEnumerator::CreateForPath(QStringLiteral("//example.test"), {});
    ASSERT_NE(computers, nullptr);
    // The cast relies on CreateForPath returning a TDomainComputerEnumerator for a domain path.
    auto& domain = static_cast<TDomainComputerEnumerator&>(*computers);
    QStringList names;
    QList<TImageIndex> images;
    while (domain.Next())
    {
        names.append(domain.GetObjectName());
        images.append(domain.GetImageIndex());
    }
    EXPECT_EQ(names, (QStringList{"DC1", "nas", "PC-07"}));
    EXPECT_EQ(images, (QList<TImageIndex>{imgServer, imgComputer, imgComputer}));

    // A second pass answers from what the first one read.
    TearDown();
    domain.Reset();
    ASSERT_TRUE(domain.Next());
    // The full path is built from the computer name, not from the domain.
    EXPECT_EQ(domain.GetFullPath(), QStringLiteral("//DC1"));
}

// The type flag filters the entries: domain controller gives DC1 and Unix server gives nas.
TEST_F(DirectoryTest, DomainComputersOfTheAskedTypes)
{
    TDomainComputerEnumerator controllers(SV_TYPE_DOMAIN_CTRL);
    EXPECT_EQ(Names(controllers), QStringList{"DC1"});
    TDomainComputerEnumerator unixServers(SV_TYPE_SERVER_UNIX);
    EXPECT_EQ(Names(unixServers), QStringList{"nas"});
}

// A joined domain whose directory cannot be reached falls back to localhost, not to an empty list.
TEST_F(DirectoryTest, DomainWhoseDirectoryFailsFallsBackToLocalhost)
{
    Join(QStringLiteral("ldap://127.0.0.1:%1/").arg(FreePort()));
    TDomainComputerEnumerator computers;
    EXPECT_EQ(Names(computers), QStringList{"localhost"});
}
} // namespace
