// WS-Discovery against a computer of its own: a wsdd host in one network namespace, the browser's
// wsdd in a second one, joined by a virtual cable. Nothing reaches a real network.
#include "system/network/TWsddBrowser.h"

#include "tests/support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
QString Program(const QString& pName)
{
    return QStandardPaths::findExecutable(pName,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/bin")});
}

// Two network namespaces named after this process, each with one end of a virtual cable and an
// IPv4 address on it; removed again however the test ends.
class TNamespacePair
{
public:
    TNamespacePair()
        : fIp(Program(QStringLiteral("ip"))),
          fHost(QStringLiteral("remitra-wsdd-host-%1").arg(::getpid())),
          fClient(QStringLiteral("remitra-wsdd-client-%1").arg(::getpid())),
          fHostLink(QStringLiteral("rwh%1").arg(::getpid())),
          fClientLink(QStringLiteral("rwc%1").arg(::getpid()))
    {}
    ~TNamespacePair()
    {
        for (const QString& name : fMade)
            Ip({QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
    TNamespacePair(const TNamespacePair&) = delete;
    TNamespacePair& operator=(const TNamespacePair&) = delete;

    // Empty when made; else why not.
    QString Make()
    {
        if (fIp.isEmpty())
            return QStringLiteral("the ip command (iproute2) is not installed");
        for (const QString& name : {fHost, fClient})
        {
            if (!Ip({QStringLiteral("netns"), QStringLiteral("add"), name}))
                return QStringLiteral("network namespaces cannot be made here: ") + fLastError;
            fMade << name;
            // IPv4 only: no address waits for its duplicate check before wsdd may use it.
            for (const char* scope : {"all", "default"})
                if (!Ip({QStringLiteral("netns"), QStringLiteral("exec"), name,
                         QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("echo 1 > /proc/sys/net/ipv6/conf/%1/disable_ipv6")
                             .arg(QLatin1String(scope))}))
                    return QStringLiteral("IPv6 cannot be switched off: ") + fLastError;
        }
        const bool made =
            Ip({QStringLiteral("-n"), fHost, QStringLiteral("link"), QStringLiteral("add"),
                fHostLink, QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                QStringLiteral("name"), fClientLink, QStringLiteral("netns"), fClient}) &&
            Ip({QStringLiteral("-n"), fHost, QStringLiteral("addr"), QStringLiteral("add"),
                QStringLiteral("10.213.7.1/24"), QStringLiteral("dev"), fHostLink}) &&
            Ip({QStringLiteral("-n"), fClient, QStringLiteral("addr"), QStringLiteral("add"),
                QStringLiteral("10.213.7.2/24"), QStringLiteral("dev"), fClientLink}) &&
            Up(fHost, QStringLiteral("lo")) && Up(fHost, fHostLink) &&
            Up(fClient, QStringLiteral("lo")) && Up(fClient, fClientLink) &&
            MulticastRoute(fHost, fHostLink) && MulticastRoute(fClient, fClientLink);
        return made ? QString() : QStringLiteral("the virtual cable cannot be laid: ") + fLastError;
    }

    // The command that runs a program in the namespace.
    QStringList In(const QString& pName) const
    {
        return {fIp, QStringLiteral("netns"), QStringLiteral("exec"), pName};
    }
    const QString& Host() const { return fHost; }
    const QString& Client() const { return fClient; }
    const QString& HostLink() const { return fHostLink; }

private:
    // A namespace has no default route: the probes' multicast group is reached over the cable.
    bool MulticastRoute(const QString& pNamespace, const QString& pLink)
    {
        return Ip({QStringLiteral("-n"), pNamespace, QStringLiteral("route"), QStringLiteral("add"),
                   QStringLiteral("224.0.0.0/4"), QStringLiteral("dev"), pLink});
    }
    bool Up(const QString& pNamespace, const QString& pLink)
    {
        return Ip({QStringLiteral("-n"), pNamespace, QStringLiteral("link"), QStringLiteral("set"),
                   pLink, QStringLiteral("up")});
    }
    bool Ip(const QStringList& pArguments)
    {
        QProcess ip;
        ip.setProcessChannelMode(QProcess::MergedChannels);
        ip.start(fIp, pArguments);
        const bool done = ip.waitForFinished(30000) && ip.exitStatus() == QProcess::NormalExit &&
                          ip.exitCode() == 0;
        fLastError = QString::fromLocal8Bit(ip.readAll()).trimmed();
        return done;
    }

    QString fIp;
    QString fHost;
    QString fClient;
    QString fHostLink;
    QString fClientLink;
    QStringList fMade;
    QString fLastError;
};

class WsddBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        if (Program(QStringLiteral("wsdd")).isEmpty())
            reason = QStringLiteral("wsdd is not installed (scripts/install-deps installs it)");
        else if (::geteuid() != 0)
            reason = QStringLiteral("network namespaces need the superuser");
        else
            reason = fNetwork.Make();
        if (reason.isEmpty())
            return;
        // CI runs as the superuser on machines that can make namespaces: there it must run.
        if (TTestEnvironment::RequireTestData())
            FAIL() << reason.toStdString();
        GTEST_SKIP() << reason.toStdString();
    }

    void TearDown() override
    {
        fBrowser.reset();
        if (fHost.state() != QProcess::NotRunning)
        {
            fHost.terminate();
            if (!fHost.waitForFinished(10000))
            {
                fHost.kill();
                fHost.waitForFinished(5000);
            }
        }
    }

    // A computer that answers probes and announces itself, as a file server does.
    void StartHost()
    {
        fHost.setProcessChannelMode(QProcess::MergedChannels);
        fHost.start(fNetwork.In(fNetwork.Host()).first(),
                    fNetwork.In(fNetwork.Host()).mid(1) +
                        QStringList{Program(QStringLiteral("wsdd")), QStringLiteral("-v"),
                                    QStringLiteral("-i"),
                                    fNetwork.HostLink(), QStringLiteral("-n"),
                                    QStringLiteral("PRUEFRECHNER"), QStringLiteral("-w"),
                                    QStringLiteral("TESTGRUPPE"), QStringLiteral("-U"),
                                    QUuid::createUuid().toString(QUuid::WithoutBraces)});
        ASSERT_TRUE(fHost.waitForStarted(10000));
    }

    // Until the computer listens on the cable (Python starts slowly on a loaded machine).
    void WaitUntilHostListens()
    {
        QByteArray log;
        QDeadlineTimer deadline(120000);
        while (!log.contains("joined multicast group") && !deadline.hasExpired() &&
               fHost.state() == QProcess::Running)
            if (fHost.waitForReadyRead(1000))
                log += fHost.readAll();
        ASSERT_TRUE(log.contains("joined multicast group")) << log.toStdString();
    }

    // What the browser lists below pParent once pDone is true of it; generous bound, as wsdd
    // takes its time on a loaded machine.
    QList<TNetResource> ListUntil(const TNetResource& pParent,
                                  const std::function<bool(const QList<TNetResource>&)>& pDone)
    {
        QList<TNetResource> children;
        QDeadlineTimer deadline(120000);
        do
        {
            QString error;
            EXPECT_TRUE(fBrowser->Enumerate(&pParent, children, error)) << error.toStdString();
            if (pDone(children))
                break;
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        return children;
    }

    TNamespacePair fNetwork;
    QProcess fHost;
    std::unique_ptr<TWsddBrowser> fBrowser;
};

const TNetResource cNetwork{QString::fromLatin1(TWsddBrowser::cProvider), rdtNetwork,
                            QString::fromLatin1(TWsddBrowser::cProvider)};
const TNetResource cWorkgroup{QStringLiteral("TESTGRUPPE"), rdtDomain,
                              QString::fromLatin1(TWsddBrowser::cProvider)};

// The computer is up before the browser starts (its announcement is gone): the browser's probes
// find it, whatever wsdd's start-up delay.
TEST_F(WsddBrowserTest, ProbeFindsAComputerOfTheWorkgroup)
{
    StartHost();
    WaitUntilHostListens();
    fBrowser = std::make_unique<TWsddBrowser>(fNetwork.In(fNetwork.Client()));
    const QList<TNetResource> groups = ListUntil(
        cNetwork, [](const QList<TNetResource>& pChildren) { return !pChildren.isEmpty(); });
    EXPECT_EQ(groups, QList<TNetResource>{cWorkgroup});
    const QList<TNetResource> computers = ListUntil(
        cWorkgroup, [](const QList<TNetResource>& pChildren) { return !pChildren.isEmpty(); });
    EXPECT_EQ(computers, (QList<TNetResource>{{QStringLiteral("//PRUEFRECHNER"), rdtServer,
                                               QString::fromLatin1(TWsddBrowser::cProvider)}}));
}

// A computer that comes up while the browser runs announces itself and is listed.
TEST_F(WsddBrowserTest, ComputerThatComesLaterIsListed)
{
    fBrowser = std::make_unique<TWsddBrowser>(fNetwork.In(fNetwork.Client()));
    QList<TNetResource> before;
    QString error;
    ASSERT_TRUE(fBrowser->Enumerate(&cNetwork, before, error)) << error.toStdString();
    EXPECT_TRUE(before.isEmpty());
    StartHost();
    const QList<TNetResource> groups = ListUntil(
        cNetwork, [](const QList<TNetResource>& pChildren) { return !pChildren.isEmpty(); });
    EXPECT_EQ(groups, QList<TNetResource>{cWorkgroup});
}
} // namespace
