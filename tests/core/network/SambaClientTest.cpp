/*
 * Tests the check for a Windows server against the Samba server of the fixture, against an address
 * that does not answer, and with an empty address. It also tests the classification that works
 * from a type word and a comment alone. The live test records the log lines to see what the server
 * reported.
 */
#include "core/network/TNetwork.h"

#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/SambaServerFixture.h"
#include "tests/support/TRecordingMessageHandler.h"

#include <gtest/gtest.h>

namespace
{
using SambaTest::SilentAddress;

class SambaClientTest : public SambaServerFixture
{
};

TEST_F(SambaClientTest, SambaIsNoWindowsServer)
{
    Require445();
    const auto log = std::make_shared<TRecordingMessageHandler>();
    // Deregistered right after the call, so that only lines from this one call are filtered.
    TMessageManager::Enregister(log);
    const bool windows = TNetwork::IsWindowsServer(fAddress);
    TMessageManager::Deregister(log);
    EXPECT_FALSE(windows);
    const QStringList lines = log->lines.filter(QStringLiteral("TNetwork.IsWindowsServer:"));
    ASSERT_EQ(lines.size(), 1);
    // Samba announces itself as an NT server that is a Unix server and no domain controller.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("INFO TNetwork.IsWindowsServer: "
                                                        "Buffer.sv101_type=")));
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("  Buffer.sv101_comment=Remitra Testserver")))
        << lines.first().toStdString();
}

TEST(SambaClient, AServerThatDoesNotAnswer)
{
    // Points the Kerberos credential cache at a missing file, so the call cannot use a ticket held
    // by the account running the tests.
    TEnvironmentVariable noTicket("KRB5CCNAME", "FILE:/nonexistent/krb5cc");
    EXPECT_THROW(TNetwork::IsWindowsServer(SilentAddress()), EOSError);
    EXPECT_THROW(TNetwork::IsWindowsServer(QString()), EInvalidArgumentValue);
}

struct TServerTypeCase
{
    const char* name;
    quint32 type;
    const char* comment;
    bool windows;
};

class ServerTypeTest : public ::testing::TestWithParam<TServerTypeCase>
{
};

TEST_P(ServerTypeTest, TellsAWindowsServer)
{
    EXPECT_EQ(TNetwork::IsWindowsServerType(GetParam().type, QString::fromUtf8(GetParam().comment)),
              GetParam().windows);
}

// The comment counts as well as the type word: the same type 0x9003 is a Windows server with an
// ordinary comment, but not with the comment samba 3.6.25.
INSTANTIATE_TEST_SUITE_P(
    TNetwork, ServerTypeTest,
    ::testing::Values(TServerTypeCase{"NtServer", 0x9003, "Dateiserver", true},
                      TServerTypeCase{"NtWorkstation", 0x1003, "", false},
                      TServerTypeCase{"BackupController", 0x1013, "", true},
                      TServerTypeCase{"Samba3AsNtServer", 0x9003, "samba 3.6.25", false},
                      TServerTypeCase{"SambaUnixServer", 0x809a03, "Samba 4.17.12-Debian", false},
                      TServerTypeCase{"SambaDomainController", 0x80980b, "Samba 4.17", true}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });
} // namespace
