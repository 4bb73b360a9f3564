#pragma once

#include "system/network/INetworkBrowser.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/types.h>

// The computers that answer a WS-Discovery probe, as wsdd's discovery mode finds them: the root
// holds one network, "WS-Discovery" (only where wsdd is installed); the network holds the
// workgroups and domains the computers name, and a computer that names none; a workgroup or
// domain holds its computers as "//name".
//
// One wsdd runs from the first question below the root until the browser is gone; it finds the
// computers that answer its probes and those that announce themselves later, and the browser
// reads each one from wsdd's log as it comes. wsdd waits up to three seconds on every interface
// before it probes, so the first question waits until every interface has been probed and the
// computers have had their time to answer; later questions answer at once with what is known.
class TWsddBrowser : public INetworkBrowser
{
public:
    static constexpr const char* cProvider = "WS-Discovery";

    // pLauncher is put in front of wsdd's command line (a test runs wsdd in a network of its
    // own).
    explicit TWsddBrowser(QStringList pLauncher = {});
    // Ends wsdd.
    ~TWsddBrowser() override;
    TWsddBrowser(const TWsddBrowser&) = delete;
    TWsddBrowser& operator=(const TWsddBrowser&) = delete;

    bool Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                   QString& pError) override;
    static bool IsInstalled();

private:
    using TClock = std::chrono::steady_clock;
    struct TDevice
    {
        QString Name;
        QString Association;
    };

    // Starts wsdd when it does not run and waits until its first probes were answered; false
    // with the reason when it cannot run.
    bool Discover(QString& pError);
    bool FirstProbesAnswered() const;
    // The reader thread: starts wsdd and reads its log until it ends.
    void Run(QStringList pCommand);
    void ReadLine(const QString& pLine);

    QStringList fLauncher;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::thread fReader;
    bool fRunning = false;
    bool fEnded = false;
    // The first probes were sent and their answers were waited for.
    bool fAnswered = false;
    pid_t fPid = -1;
    TClock::time_point fStartTime;
    TClock::time_point fFirstLine;
    // Multicast groups wsdd joined (one per interface and address family) and the probes it sent
    // into them.
    int fJoined = 0;
    int fProbed = 0;
    TClock::time_point fLastProbe;
    // The last lines of wsdd's log, for the reason when it ends.
    QStringList fLastLines;
    QList<TDevice> fDevices;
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
