#pragma once

#include "core/network/TSambaClient.h"
#include "tests/support/EnvironmentVariable.h"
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

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace SambaTest
{
inline QString SambaTool(const QString& pName)
{
    return QStandardPaths::findExecutable(
        pName, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec/samba")});
}

// An address of the loopback network of its own, so that parallel runs never meet on port 445.
inline QString LoopbackAddress()
{
    QRandomGenerator* random = QRandomGenerator::global();
    return QStringLiteral("127.77.%1.%2").arg(random->bounded(1, 255)).arg(random->bounded(2, 254));
}

// A loopback address where nothing answers.
inline QString SilentAddress()
{
    return QStringLiteral("127.78.0.9");
}
} // namespace SambaTest

// One Samba server for each suite that derives from this fixture: smbd with its RPC services
// (samba-dcerpcd) on a loopback address, guests allowed, its configuration, state and sockets in a
// temporary folder. It listens on a free unprivileged port for the share names; libnetapi only
// speaks to port 445, which it also takes where this user may bind it.
class SambaServerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        fSkipReason.clear();
        fPort = 0;
        f445 = false;
        const QString smbd = SambaTest::SambaTool(QStringLiteral("smbd"));
        const QString rpc = SambaTest::SambaTool(QStringLiteral("samba-dcerpcd"));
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
        fAddress = SambaTest::LoopbackAddress();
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
        config.write(
            QStringLiteral("[global]\n"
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
                .arg(fAddress, f445 ? QStringLiteral("445 %1").arg(fPort) : QString::number(fPort),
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
