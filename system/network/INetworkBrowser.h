#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>

// Display types of the nodes of the network tree.
enum TNetResourceDisplayType : quint8
{
    rdtGeneric = 0,
    rdtDomain = 1,
    rdtServer = 2,
    rdtNetwork = 6
};

// One node of the network tree: a network, a domain in it or a server in a domain. RemoteName
// is "//server" for a server and the plain name for the others.
struct TNetResource
{
    TNetResource() = default;
    TNetResource(QString pRemoteName, TNetResourceDisplayType pDisplayType,
                 QString pProvider = {})
        : RemoteName(std::move(pRemoteName)), DisplayType(pDisplayType),
          Provider(std::move(pProvider))
    {}

    QString RemoteName;
    TNetResourceDisplayType DisplayType = rdtGeneric;
    // The browser that knows what lies below the node; empty for DNS-SD.
    QString Provider;

    bool operator==(const TNetResource& pOther) const = default;
};

// What the network tree holds below a node (the root when pParent is null). False with the
// reason in pError when the network cannot be asked at all.
class INetworkBrowser
{
public:
    virtual ~INetworkBrowser() = default;
    virtual bool Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                           QString& pError) = 0;
};
using INetworkBrowserPtr = std::shared_ptr<INetworkBrowser>;

// The browser the network enumerators use: DNS-SD (TDnsSdBrowser) and, where wsdd is installed,
// WS-Discovery (TWsddBrowser) side by side, unless a test installed its own. Reset with null.
INetworkBrowserPtr NetworkBrowser();
void SetNetworkBrowser(INetworkBrowserPtr pBrowser);
