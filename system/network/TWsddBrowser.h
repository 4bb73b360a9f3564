#pragma once

#include "system/network/INetworkBrowser.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>

// The computers that answer a WS-Discovery probe, as wsdd's discovery mode finds them: the root
// holds one network, "WS-Discovery" (only where wsdd is installed); the network holds the
// workgroups and domains the computers name, and a computer that names none; a workgroup or
// domain holds its computers as "//name". One wsdd is started for a probe and ended after it; its
// answers are kept for a minute, so one walk of the tree probes once.
class TWsddBrowser : public INetworkBrowser
{
public:
    static constexpr const char* cProvider = "WS-Discovery";

    // pWaitMilliseconds is how long the computers are given to answer the probe.
    explicit TWsddBrowser(int pWaitMilliseconds = 3000) : fWait(pWaitMilliseconds) {}
    bool Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                   QString& pError) override;
    static bool IsInstalled();

private:
    struct TDevice
    {
        QString Name;
        QString Association;
    };
    bool Discover(QList<TDevice>& pDevices, QString& pError);

    int fWait;
    QMutex fLock;
    QList<TDevice> fDevices;
    QDateTime fDiscovered;
};

// DNS-SD and WS-Discovery as one tree: the root holds the networks of both, and each node below
// is asked from the browser that made it.
class TCombinedNetworkBrowser : public INetworkBrowser
{
public:
    TCombinedNetworkBrowser(INetworkBrowserPtr pDnsSd, INetworkBrowserPtr pWsDiscovery)
        : fDnsSd(std::move(pDnsSd)), fWsDiscovery(std::move(pWsDiscovery))
    {}
    bool Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                   QString& pError) override;

private:
    INetworkBrowserPtr fDnsSd;
    INetworkBrowserPtr fWsDiscovery;
};
