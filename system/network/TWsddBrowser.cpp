#include "system/network/TWsddBrowser.h"

#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace
{
constexpr qint64 cKeepAnswersMilliseconds = 60000;

QString WsddProgram()
{
    return QStandardPaths::findExecutable(
        QStringLiteral("wsdd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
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
    // Debian 12's wsdd cannot open its programming interface under Python 3.11 (it hands asyncio
    // an argument that Python 3.10 removed), so the computers are read from its log, where the
    // discovery mode names each one it finds.
    QProcess wsdd;
    wsdd.setProcessChannelMode(QProcess::MergedChannels);
    // Only looking: this computer is not announced.
    wsdd.start(program, {QStringLiteral("--no-host"), QStringLiteral("--discovery"),
                         QStringLiteral("--verbose")});
    if (!wsdd.waitForStarted(5000))
    {
        pError = QStringLiteral("wsdd could not be started: ") + wsdd.errorString();
        return false;
    }
    // The computers answer the probe wsdd sends at its start within the wait; later answers are
    // not waited for.
    const bool ended = wsdd.waitForFinished(fWait);
    if (!ended)
    {
        wsdd.terminate();
        if (!wsdd.waitForFinished(2000))
        {
            wsdd.kill();
            wsdd.waitForFinished(1000);
        }
    }
    const QString output = QString::fromLocal8Bit(wsdd.readAll());
    if (ended && wsdd.exitCode() != 0)
    {
        pError = QStringLiteral("wsdd ended with ") + output.trimmed().right(500);
        return false;
    }
    // "discovered NAME in Workgroup:GROUP on ADDRESS%INTERFACE" or "discovered NAME on ...".
    static const QRegularExpression found(
        QStringLiteral("discovered (.+?)(?: in (\\S+))? on \\S+$"));
    pDevices.clear();
    for (const QString& line : output.split(u'\n'))
    {
        const QRegularExpressionMatch match = found.match(line.trimmed());
        if (!match.hasMatch())
            continue;
        const TDevice device{match.captured(1), match.captured(2).section(u':', 1)};
        const bool known = std::any_of(pDevices.cbegin(), pDevices.cend(), [&](const TDevice& p) {
            return p.Name.compare(device.Name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            pDevices.append(device);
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
