#include "system/network/TWsddBrowser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace
{
constexpr qint64 cKeepAnswersMilliseconds = 60000;

QString WsddProgram()
{
    return QStandardPaths::findExecutable(
        QStringLiteral("wsdd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

// One command of wsdd's programming interface and its answer, up to the line with the single dot
// that ends every list.
bool Ask(QLocalSocket& pSocket, const QByteArray& pCommand, QByteArray& pAnswer, int pWait)
{
    pSocket.write(pCommand + '\n');
    if (!pSocket.waitForBytesWritten(pWait))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!pAnswer.endsWith(".\n") && clock.elapsed() < pWait)
    {
        if (pSocket.bytesAvailable() == 0 && !pSocket.waitForReadyRead(pWait))
            break;
        pAnswer += pSocket.readAll();
    }
    return pAnswer.endsWith(".\n");
}
} // namespace

bool TWsddBrowser::IsInstalled()
{
    return !WsddProgram().isEmpty();
}

bool TWsddBrowser::Discover(QList<TDevice>& pDevices, QString& pError)
{
    const QString program = WsddProgram();
    if (program.isEmpty())
    {
        pError = QStringLiteral("wsdd is not installed");
        return false;
    }
    QTemporaryDir folder;
    if (!folder.isValid())
    {
        pError = QStringLiteral("no folder for wsdd's socket: ") + folder.errorString();
        return false;
    }
    const QString socketPath = folder.filePath(QStringLiteral("wsdd.sock"));
    QProcess wsdd;
    wsdd.setProcessChannelMode(QProcess::MergedChannels);
    // Only looking: this computer is not announced.
    wsdd.start(program, {QStringLiteral("--no-host"), QStringLiteral("--discovery"),
                         QStringLiteral("--listen"), socketPath});
    auto stop = [&wsdd]() {
        wsdd.terminate();
        if (!wsdd.waitForFinished(2000))
        {
            wsdd.kill();
            wsdd.waitForFinished(1000);
        }
    };
    if (!wsdd.waitForStarted(5000))
    {
        pError = QStringLiteral("wsdd could not be started: ") + wsdd.errorString();
        return false;
    }
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    // wsdd opens its socket once it has joined the multicast groups.
    while (socket.state() != QLocalSocket::ConnectedState && clock.elapsed() < fWait &&
           wsdd.state() == QProcess::Running)
    {
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(200))
            wsdd.waitForFinished(100);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
    {
        const QString output = QString::fromLocal8Bit(wsdd.readAll()).trimmed();
        stop();
        pError = QStringLiteral("wsdd did not open its socket") +
                 (output.isEmpty() ? QString() : QStringLiteral(": ") + output);
        return false;
    }
    socket.write("probe\n");
    socket.waitForBytesWritten(1000);
    // The computers answer the probe within the wait; what comes later is not waited for.
    wsdd.waitForFinished(fWait);
    QByteArray answer;
    const bool listed = Ask(socket, "list", answer, fWait);
    socket.disconnectFromServer();
    stop();
    if (!listed)
    {
        pError = QStringLiteral("wsdd did not list the computers it found");
        return false;
    }
    pDevices.clear();
    for (const QByteArray& line : answer.split('\n'))
    {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 3 || fields.at(1).isEmpty())
            continue;
        // "workgroup:NAME" or "domain:NAME".
        const QString association = QString::fromUtf8(fields.at(2)).section(u':', 1);
        pDevices.append({QString::fromUtf8(fields.at(1)), association});
    }
    return true;
}

bool TWsddBrowser::Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                             QString& pError)
{
    pChildren.clear();
    const QString provider = QString::fromLatin1(cProvider);
    if (!pParent)
    {
        if (IsInstalled())
            pChildren.append({provider, rdtNetwork, provider});
        return true;
    }
    if (pParent->DisplayType == rdtServer)
        return true;
    QMutexLocker guard(&fLock);
    if (!fDiscovered.isValid() ||
        fDiscovered.msecsTo(QDateTime::currentDateTimeUtc()) > cKeepAnswersMilliseconds)
    {
        QList<TDevice> devices;
        if (!Discover(devices, pError))
            return false;
        fDevices = devices;
        fDiscovered = QDateTime::currentDateTimeUtc();
    }
    const bool isNetwork = pParent->DisplayType == rdtNetwork;
    QStringList seen;
    for (const TDevice& device : std::as_const(fDevices))
    {
        if (isNetwork && !device.Association.isEmpty())
        {
            if (!seen.contains(device.Association, Qt::CaseInsensitive))
            {
                seen.append(device.Association);
                pChildren.append({device.Association, rdtDomain, provider});
            }
        }
        else if ((isNetwork && device.Association.isEmpty()) ||
                 (!isNetwork &&
                  device.Association.compare(pParent->RemoteName, Qt::CaseInsensitive) == 0))
            pChildren.append({QStringLiteral("//") + device.Name, rdtServer, provider});
    }
    return true;
}

bool TCombinedNetworkBrowser::Enumerate(const TNetResource* pParent,
                                        QList<TNetResource>& pChildren, QString& pError)
{
    if (pParent)
        return (pParent->Provider == QLatin1String(TWsddBrowser::cProvider) ? fWsDiscovery
                                                                              : fDnsSd)
            ->Enumerate(pParent, pChildren, pError);
    QList<TNetResource> more;
    QString moreError;
    const bool dnsSd = fDnsSd->Enumerate(nullptr, pChildren, pError);
    const bool wsDiscovery = fWsDiscovery->Enumerate(nullptr, more, moreError);
    pChildren += more;
    if (!dnsSd && !wsDiscovery)
        pError += QStringLiteral("; ") + moreError;
    return dnsSd || wsDiscovery;
}
