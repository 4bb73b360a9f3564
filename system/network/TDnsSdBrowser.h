#pragma once

#include "system/network/INetworkBrowser.h"

// The network tree as DNS-SD shows it through the Avahi daemon: the root holds one network,
// "DNS-SD"; the network holds the browse domains ("local" and those the daemon learns); a
// domain holds the hosts that announce a file service (SMB) in it, each as "//host" with the
// host's full name. Without a running daemon there is no tree, and the error says so.
class TDnsSdBrowser : public INetworkBrowser
{
public:
    // pWaitMilliseconds bounds each question; the daemon usually answers "all for now" sooner.
    explicit TDnsSdBrowser(int pWaitMilliseconds = 3000) : fWait(pWaitMilliseconds) {}
    bool Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                   QString& pError) override;

private:
    int fWait;
};
