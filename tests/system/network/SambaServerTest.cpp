#include "core/errors/Exceptions.h"
#include "core/log/TMessageManager.h"
#include "core/paths/TNetwork.h"
#include "core/paths/TSambaClient.h"
#include "system/network/NetworkEnumerators.h"
#include "tests/support/EnvironmentVariable.h"
#include "tests/support/TRecordingMessageHandler.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
QString SambaTool(const QString& pName)
{
    return QStandardPaths::findExecutable(
        pName, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec/samba")});
}

// An address of the loopback network of its own, so that parallel runs never meet on port 445.
QString LoopbackAddress()
{
    QRandomGenerator* random = QRandomGenerator::global();
    return QStringLiteral("127.77.%1.%2").arg(random->bounded(1, 255)).arg(random->bounded(2, 254));
}

// A loopback address where nothing answers.
QString SilentAddress()
{
    return QStringLiteral("127.78.0.9");
}

// One Samba server for the whole suite: smbd with its RPC services (samba-dcerpcd) on a loopback
// address, guests allowed, its configuration, state and sockets in a temporary folder. It
// listens on a free unprivileged port for the share names; libnetapi only speaks to port 445,
// which it also takes where this user may bind it.
class SambaServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString smbd = SambaTool(QStringLiteral("smbd"));
        const QString rpc = SambaTool(QStringLiteral("samba-dcerpcd"));
        if (smbd.isEmpty() || rpc.isEmpty())
        {
            fSkipReason = "smbd or samba-dcerpcd is not installed (scripts/install-deps installs "
                          "samba)";
            return;
        }
        fFolder = std::make_unique<QTemporaryDir>();
        const QString dir = fFolder->path();
        for (const char* sub : {"lock", "state", "cache", "pid", "private", "n", "log", "Daten"})
            QDir(dir).mkpath(QString::fromLatin1(sub));
        fAddress = LoopbackAddress();
        {
            QTcpServer probe;
            if (probe.listen(QHostAddress(fAddress)))
                fPort = probe.serverPort();
        }
        {
            QTcpServer probe;
            f445 = probe.listen(QHostAddress(fAddress), 445);
        }
        QFile config(dir + QStringLiteral("/smb.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(
                         "[global]\n"
                         "server role = standalone server\n"
                         "workgroup = TESTGRUPPE\n"
                         "netbios name = TESTSERVER\n"
                         "server string = Remitra Testserver\n"
                         "interfaces = %1/8\n"
                         "bind interfaces only = yes\n"
                         "smb ports = %2\n"
                         "disable netbios = yes\n"
                         "rpc start on demand helpers = no\n"
                         "lock directory = %3/lock\n"
                         "state directory = %3/state\n"
                         "cache directory = %3/cache\n"
                         "pid directory = %3/pid\n"
                         "private dir = %3/private\n"
                         "ncalrpc dir = %3/n\n"
                         "log file = %3/log/log.%m\n"
                         "passdb backend = tdbsam:%3/private/passdb.tdb\n"
                         "map to guest = bad user\n"
                         "load printers = no\n"
                         "printcap name = /dev/null\n"
                         "[Daten]\npath = %3/Daten\ncomment = Vereinsdaten\nguest ok = yes\n"
                         "[Verborgen$]\npath = %3/Daten\nguest ok = yes\n")
                         .arg(fAddress,
                              f445 ? QStringLiteral("445 %1").arg(fPort) : QString::number(fPort),
                              dir)
                         .toUtf8());
        config.close();
        // The servers' logs go to files in the folder.
        const QStringList common{QStringLiteral("--foreground"), QStringLiteral("--debuglevel=1"),
                                 QStringLiteral("-s"), config.fileName()};
        fRpc = std::make_unique<QProcess>();
        fRpc->setProcessChannelMode(QProcess::MergedChannels);
        fRpc->start(rpc, common + QStringList{QStringLiteral("--libexec-rpcds")});
        fSmbd = std::make_unique<QProcess>();
        fSmbd->setProcessChannelMode(QProcess::MergedChannels);
        // The IPC share lies in the temporary folder, which the guest must be able to enter; the
        // test's own is private.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/"));
        fSmbd->setProcessEnvironment(environment);
        // In a process group of its own: when it ends, it ends its whole group.
        fSmbd->start(smbd, common);
        // Ready when smbd takes connections and the share service's socket is there.
        bool ready = false;
        for (int attempt = 0; attempt < 200 && !ready && fPort != 0; ++attempt)
        {
            if (fSmbd->state() == QProcess::NotRunning || fRpc->state() == QProcess::NotRunning)
                break;
            QTcpSocket socket;
            socket.connectToHost(QHostAddress(fAddress), fPort);
            ready = socket.waitForConnected(100) && QFile::exists(dir + "/n/np/srvsvc");
            if (!ready)
                QThread::msleep(50);
        }
        if (!ready)
            fSkipReason = "the Samba server did not start: " +
                          (fSmbd->readAll() + fRpc->readAll()).right(2000).toStdString();
    }

    static void TearDownTestSuite()
    {
        for (QProcess* process : {fSmbd.get(), fRpc.get()})
            if (process && process->state() != QProcess::NotRunning)
            {
                process->terminate();
                if (!process->waitForFinished(5000))
                {
                    process->kill();
                    process->waitForFinished(2000);
                }
            }
        fSmbd.reset();
        fRpc.reset();
        fFolder.reset();
    }

    void SetUp() override
    {
        if (!fSkipReason.empty())
        {
            if (TTestEnvironment::RequireTestData())
                FAIL() << fSkipReason;
            GTEST_SKIP() << fSkipReason;
        }
        TSambaClient::SetSmbPort(fPort);
    }

    void TearDown() override { TSambaClient::SetSmbPort(0); }

    // libnetapi of Samba 4.17 knows no other port than 445 (and 139).
    void Require445()
    {
        if (f445)
            return;
        // A right of the user running the tests, not data a clone could lack: skipped under CI too.
        GTEST_SKIP() << "port 445 of the loopback network cannot be bound by this user, and "
                        "Samba's libnetapi connects to no other port";
    }

    // No Kerberos ticket of the person running the tests is ever offered.
    TEnvironmentVariable fNoTicket{"KRB5CCNAME", "FILE:/nonexistent/krb5cc"};

    static inline std::unique_ptr<QTemporaryDir> fFolder;
    static inline std::unique_ptr<QProcess> fSmbd;
    static inline std::unique_ptr<QProcess> fRpc;
    static inline QString fAddress;
    static inline quint16 fPort = 0;
    static inline bool f445 = false;
    static inline std::string fSkipReason;
};

TEST_F(SambaServerTest, SharesOfAnotherServer)
{
    TShareEnumerator shares(QStringLiteral("\\\\") + fAddress);
    QStringList names;
    QStringList hidden;
    while (shares.Next())
    {
        names.append(shares.GetObjectName());
        EXPECT_EQ(shares.GetFullPath(), QStringLiteral("//") + fAddress + u'/' + names.last());
        if (shares.GetAttributes() & FileAttribute::cHidden)
            hidden.append(names.last());
        // The folder comes with the names and folders of port 445 only.
        if (names.last() == u"Daten")
        {
            EXPECT_EQ(shares.GetDisplayName().isEmpty(), !f445)
                << shares.GetDisplayName().toStdString();
        }
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"Daten", "Verborgen$"})); // IPC$ is never listed
    EXPECT_EQ(hidden, QStringList{"Verborgen$"});
}

TEST_F(SambaServerTest, SambaIsNoWindowsServer)
{
    Require445();
    const auto log = std::make_shared<TRecordingMessageHandler>();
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
    TEnvironmentVariable noTicket("KRB5CCNAME", "FILE:/nonexistent/krb5cc");
    TShareEnumerator shares(SilentAddress());
    try
    {
        shares.Next();
        ADD_FAILURE() << "no exception";
    }
    catch (const EOSError& e)
    {
        EXPECT_NE(e.ErrorCode(), 0u);
        EXPECT_TRUE(e.Message().contains(SilentAddress())) << e.Message().toStdString();
    }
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
    EXPECT_EQ(TNetwork::IsWindowsServerType(GetParam().type,
                                            QString::fromUtf8(GetParam().comment)),
              GetParam().windows);
}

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
