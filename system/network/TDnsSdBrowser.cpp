/*
 * Asks the Avahi daemon for DNS-SD answers and turns them into children of the network tree: below
 * the root one "DNS-SD" network, below that network its browse domains, and below a domain the
 * hosts offering SMB file services, as "//host" servers. Each call builds its own poll loop and
 * client, lets the callbacks fill one TBrowseState, and runs the loop until a failure, until the
 * first answers are complete with no resolver outstanding, or until fWait elapsed milliseconds
 * pass. The lower part keeps one process-wide browser behind a mutex.
 */
#include "system/network/TDnsSdBrowser.h"

#include "system/network/TWsddBrowser.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

namespace
{
// The service that marks a host as a file server of the neighbourhood.
constexpr const char* cFileServiceType = "_smb._tcp";

// Shared with every callback of one Enumerate through the user pointer; pendingResolvers counts
// resolvers started but not yet reported, and a non-empty error stops the loop.
struct TBrowseState
{
    AvahiClient* client = nullptr;
    QStringList found;
    int pendingResolvers = 0;
    bool allForNow = false;
    QString error;
};

// Names are compared without case, so "NAS" after "nas" is dropped; empty names are never added.
void AddOnce(TBrowseState& pState, const char* pName)
{
    const QString name = QString::fromUtf8(pName);
    if (!name.isEmpty() && !pState.found.contains(name, Qt::CaseInsensitive))
        pState.found.append(name);
}

// Only a failure is recorded; the other client states change nothing.
void OnClient(AvahiClient* pClient, AvahiClientState pClientState, void* pUser)
{
    auto& state = *static_cast<TBrowseState*>(pUser);
    if (pClientState == AVAHI_CLIENT_FAILURE)
        state.error = QString::fromUtf8(avahi_strerror(avahi_client_errno(pClient)));
}

// Runs once per resolver, found or failed, so the count always drops and the loop can end; the
// host name is kept, not the service's instance name.
void OnResolved(AvahiServiceResolver* pResolver, AvahiIfIndex, AvahiProtocol,
                AvahiResolverEvent pEvent, const char*, const char*, const char*,
                const char* pHostName, const AvahiAddress*, uint16_t, AvahiStringList*,
                AvahiLookupResultFlags, void* pUser)
{
    auto& state = *static_cast<TBrowseState*>(pUser);
    if (pEvent == AVAHI_RESOLVER_FOUND && pHostName)
        AddOnce(state, pHostName);
    --state.pendingResolvers;
    avahi_service_resolver_free(pResolver);
}

// What every browser reports besides a new entry: the end of the first answers or a failure.
void NoteBrowserEvent(TBrowseState& pState, AvahiBrowserEvent pEvent)
{
    if (pEvent == AVAHI_BROWSER_ALL_FOR_NOW)
        pState.allForNow = true;
    else if (pEvent == AVAHI_BROWSER_FAILURE)
        pState.error = QString::fromUtf8(avahi_strerror(avahi_client_errno(pState.client)));
}

// A new service needs a resolver to learn its host; the count rises only when the resolver was
// made, so a failed creation never holds the loop open. Removals fall through to NoteBrowserEvent
// and are ignored.
void OnService(AvahiServiceBrowser*, AvahiIfIndex pInterface, AvahiProtocol pProtocol,
               AvahiBrowserEvent pEvent, const char* pName, const char* pType,
               const char* pDomain, AvahiLookupResultFlags, void* pUser)
{
    auto& state = *static_cast<TBrowseState*>(pUser);
    if (pEvent != AVAHI_BROWSER_NEW)
        NoteBrowserEvent(state, pEvent);
    else if (avahi_service_resolver_new(state.client, pInterface, pProtocol, pName, pType, pDomain,
                                        AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), OnResolved,
                                        &state))
        ++state.pendingResolvers;
}

// Domains need no resolving and are added as they are reported.
void OnDomain(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent pEvent,
              const char* pDomain, AvahiLookupResultFlags, void* pUser)
{
    auto& state = *static_cast<TBrowseState*>(pUser);
    if (pEvent == AVAHI_BROWSER_NEW)
        AddOnce(state, pDomain);
    else
        NoteBrowserEvent(state, pEvent);
}
} // namespace

bool TDnsSdBrowser::Enumerate(const TNetResource* pParent, QList<TNetResource>& pChildren,
                              QString& pError)
{
    pChildren.clear();
    // No parent is the root of the tree.
    if (!pParent)
    {
        pChildren.append({QStringLiteral("DNS-SD"), rdtNetwork});
        return true;
    }
    // Servers have no children; the empty list counts as success.
    if (pParent->DisplayType == rdtServer)
        return true;

    std::unique_ptr<AvahiSimplePoll, decltype(&avahi_simple_poll_free)> poll(
        avahi_simple_poll_new(), avahi_simple_poll_free);
    if (!poll)
    {
        pError = QStringLiteral("the DNS-SD event loop could not be made");
        return false;
    }
    TBrowseState state;
    int error = 0;
    std::unique_ptr<AvahiClient, decltype(&avahi_client_free)> client(
        avahi_client_new(avahi_simple_poll_get(poll.get()), AvahiClientFlags(0), OnClient, &state,
                         &error),
        avahi_client_free);
    if (!client)
    {
        pError = QStringLiteral("the DNS-SD daemon cannot be asked: ") +
                 QString::fromUtf8(avahi_strerror(error));
        return false;
    }
    state.client = client.get();

    // The browsers belong to the client and go with it.
    const bool isNetwork = pParent->DisplayType == rdtNetwork;
    if (isNetwork)
    {
        // "local" is always listed first; a "local" the browser reports again is dropped by
        // AddOnce.
        state.found.append(QStringLiteral("local"));
        if (!avahi_domain_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                      AVAHI_DOMAIN_BROWSER_BROWSE, AvahiLookupFlags(0), OnDomain,
                                      &state))
            state.error = QString::fromUtf8(avahi_strerror(avahi_client_errno(client.get())));
    }
    else if (!avahi_service_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                        cFileServiceType,
                                        pParent->RemoteName.toUtf8().constData(),
                                        AvahiLookupFlags(0), OnService, &state))
        state.error = QString::fromUtf8(avahi_strerror(avahi_client_errno(client.get())));

    QElapsedTimer clock;
    clock.start();
    // Each iteration waits at most 100 ms; a non-zero result ends the loop. Reaching the time
    // limit is no error: whatever was found so far is returned.
    while (state.error.isEmpty() && !(state.allForNow && state.pendingResolvers == 0) &&
           clock.elapsed() < fWait)
        if (avahi_simple_poll_iterate(poll.get(), 100) != 0)
            break;
    // A failure discards any names already found.
    if (!state.error.isEmpty())
    {
        pError = QStringLiteral("DNS-SD browsing failed: ") + state.error;
        return false;
    }
    // Below a network the names are domains; below a domain they are hosts, written "//host".
    for (const QString& name : std::as_const(state.found))
        pChildren.append(isNetwork ? TNetResource{name, rdtDomain}
                                   : TNetResource{QStringLiteral("//") + name, rdtServer});
    return true;
}

namespace
{
QMutex& BrowserLock()
{
    static QMutex lock;
    return lock;
}

INetworkBrowserPtr& InstalledBrowser()
{
    static INetworkBrowserPtr browser;
    return browser;
}
} // namespace

// The combined DNS-SD and WSD browser is built only when none is installed, so after
// SetNetworkBrowser with an empty pointer the next call builds it again.
INetworkBrowserPtr NetworkBrowser()
{
    QMutexLocker guard(&BrowserLock());
    if (!InstalledBrowser())
        InstalledBrowser() = std::make_shared<TCombinedNetworkBrowser>(
            std::make_shared<TDnsSdBrowser>(), std::make_shared<TWsddBrowser>());
    return InstalledBrowser();
}

void SetNetworkBrowser(INetworkBrowserPtr pBrowser)
{
    QMutexLocker guard(&BrowserLock());
    InstalledBrowser() = std::move(pBrowser);
}
