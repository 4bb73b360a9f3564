/*
 * Implements the hierarchical enumerators that list the network: computers found through mounts
 * and the network browser, computers of the directory domain, the addresses of an IPv4 range, the
 * shares of one server, and directory groups. RegisterNetworkEnumerators hands the first four
 * classes to THierarchicalEnumeratorFactory, each with a CreateForPath that accepts or declines a
 * path. The computer lists share TBaseNetworkComputerEnumerator: Load fills a name list on the
 * first Next, and an index then walks that list. A computer's child lists its shares, and a
 * share's child comes from the factory again. Paths take the form "//server/share", and
 * backslashes are turned into slashes first.
 */
#include "system/network/NetworkEnumerators.h"

#include "core/enum/THierarchicalEnumeratorFactory.h"
#include "core/errors/Exceptions.h"
#include "core/log/TDebug.h"
#include "core/log/TMessageManager.h"
#include "core/network/TNetwork.h"
#include "core/network/TSambaClient.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TQuorPathList.h"
#include "core/utils/TSystem.h"
#include "core/utils/TThread.h"
#include "system/network/TLdapSearch.h"
#include "system/shell/ShellApi.h"

#include <QRegularExpression>

#include <algorithm>


namespace
{
// "\\server\share" in the form of this system, "//server/share".
QString Slashed(const QString& pPath)
{
    QString path = pPath;
    path.replace(u'\\', u'/');
    return path;
}

// Expects a leading "//": "//srv/data/x" gives "srv", and "//srv" gives "srv" too.
QString ServerOf(const QString& pNetworkPath)
{
    return pNetworkPath.mid(2).section(u'/', 0, 0);
}

bool IsThisComputer(const QString& pServer)
{
    // Matches only this computer's name (ignoring case) and the loopback names; other local
    // addresses count as other computers.
    return pServer.compare(TSystem::GetComputerName(), Qt::CaseInsensitive) == 0 ||
           pServer.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           pServer == u"127.0.0.1";
}

bool IsBareServer(const QString& pPath)
{
    // Backslash paths are accepted as well.
    return TQuorPathList::IsUncServer(Slashed(pPath));
}
} // namespace

void RegisterNetworkEnumerators()
{
    // Each in front of the earlier ones: the range, the neighbourhood and the domain are asked
    // before the drives and files, the shares after everything else.
    THierarchicalEnumeratorFactory::RegisterEnumerator(
        THierarchicalEnumeratorClass::Of<TIpV4ClassCNetEnumerator>(
            QStringLiteral("TIpV4ClassCNetEnumerator")),
        true);
    THierarchicalEnumeratorFactory::RegisterEnumerator(
        THierarchicalEnumeratorClass::Of<TNetworkComputerEnumerator>(
            QStringLiteral("TNetworkComputerEnumerator")),
        true);
    THierarchicalEnumeratorFactory::RegisterEnumerator(
        THierarchicalEnumeratorClass::Of<TDomainComputerEnumerator>(
            QStringLiteral("TDomainComputerEnumerator")),
        true);
    THierarchicalEnumeratorFactory::RegisterEnumerator(
        THierarchicalEnumeratorClass::Of<TShareEnumerator>(QStringLiteral("TShareEnumerator")),
        false);
}

// The list is loaded on the first call and kept across Reset, which only rewinds. After the end,
// fIndex sits one past the last item, so GetObjectName returns an empty text.
bool TBaseNetworkComputerEnumerator::Next()
{
    if (!fLoaded)
    {
        fItems = Load();
        fLoaded = true;
    }
    if (fIndex + 1 < fItems.size())
    {
        ++fIndex;
        return true;
    }
    fIndex = int(fItems.size());
    return false;
}

void TBaseNetworkComputerEnumerator::Reset()
{
    fIndex = -1;
}

QString TBaseNetworkComputerEnumerator::GetObjectName()
{
    return fIndex >= 0 && fIndex < fItems.size() ? fItems.at(fIndex) : QString();
}

QString TBaseNetworkComputerEnumerator::GetFullPath()
{
    return QStringLiteral("//") + GetObjectName();
}

TAttributes TBaseNetworkComputerEnumerator::GetAttributes()
{
    return FileAttribute::cDirectory;
}

IHierarchicalEnumeratorPtr TBaseNetworkComputerEnumerator::GetChildHierachicalEnumerator()
{
    // The child lists the shares of the current computer.
    return std::make_shared<TShareEnumerator>(GetFullPath(), fOptions);
}

TNetworkComputerEnumerator::TNetworkComputerEnumerator(
    const QString& pDomain, const THierarchicalEnumeratorOptions& pOptions)
    : TBaseNetworkComputerEnumerator(pOptions)
{
    // "\\dom" and "dom" both become "//dom". An empty domain stays empty and stands for the whole
    // network.
    const QString domain = Slashed(pDomain);
    fDomain = domain.isEmpty() || domain.startsWith(QLatin1String("//"))
                  ? domain
                  : QStringLiteral("//") + domain;
}

IHierarchicalEnumeratorPtr
TNetworkComputerEnumerator::CreateForPath(const QString& pPath,
                                          const THierarchicalEnumeratorOptions& pOptions)
{
    const QString path = Slashed(pPath);
    if (path == u"//*" || path == u"//")
        return std::make_shared<TNetworkComputerEnumerator>(QString(), pOptions);
    return nullptr;
}

QString TNetworkComputerEnumerator::GetEnumeratedPath()
{
    return fDomain.isEmpty() ? QStringLiteral("//*") : fDomain;
}

QStringList TNetworkComputerEnumerator::Load()
{
    // Without a domain, this computer comes first, followed by the servers of mounted network
    // shares, each named once and sorted case-insensitively, never this computer. The browser's
    // servers follow in the browser's own order. With a domain, only the browser is asked. In both
    // cases names already present and this computer are skipped.
    QStringList computers;
    if (fDomain.isEmpty())
    {
        const QString own = TSystem::GetComputerName();
        if (!own.isEmpty())
            computers.append(own);
        QStringList servers;
        for (const TMountEntry& entry : TMountTable::Entries())
        {
            const QString network = entry.NetworkPath();
            const QString server = network.isEmpty() ? QString() : ServerOf(network);
            if (!server.isEmpty() && !IsThisComputer(server) &&
                !servers.contains(server, Qt::CaseInsensitive))
                servers.append(server);
        }
        servers.sort(Qt::CaseInsensitive);
        computers += servers;
    }
    // The walk descends the browser's tree and yields server nodes only, kept to fDomain when one
    // is set.
    TNetworkResourceEnumerator walk(std::nullopt, fDomain, fOptions);
    while (walk.Next())
    {
        const QString server = walk.GetObjectName();
        if (!computers.contains(server, Qt::CaseInsensitive) && !IsThisComputer(server))
            computers.append(server);
    }
    return computers;
}

TNetworkResourceEnumerator::TNetworkResourceEnumerator(
    const std::optional<TNetResource>& pNetNode, const QString& pDomain,
    const THierarchicalEnumeratorOptions& pOptions)
    : TBaseVisualHierarchicalEnumerator(pOptions), fDomain(Slashed(pDomain)),
      fParentNetNode(pNetNode)
{
    TDebug::Write(
        QStringLiteral("TNetworkComputerEnumerator.TNetworkResourceEnumerator created for domain: ") +
        pDomain);
}

bool TNetworkResourceEnumerator::Load()
{
    QString error;
    const TNetResource* parent = fParentNetNode ? &*fParentNetNode : nullptr;
    // Set before asking, so a failed enumeration is not retried until Reset. After a failure
    // fNodes is empty, so the next Next ends at once.
    fLoaded = true;
    fCurrent = -1;
    if (!NetworkBrowser()->Enumerate(parent, fNodes, error))
    {
        fNodes.clear();
        TDebug::Write(QStringLiteral("TNetworkComputerEnumerator.TNetworkResourceEnumerator."
                                     "Initialize(): the network cannot be browsed: ") +
                      error);
        return false;
    }
    TDebug::Write(parent ? QStringLiteral("TNetworkComputerEnumerator.TNetworkResourceEnumerator."
                                          "Initialize(): Successful for node \"%1\".")
                               .arg(parent->RemoteName)
                         : QStringLiteral("TNetworkComputerEnumerator.TNetworkResourceEnumerator."
                                          "Initialize(): Successful for root node (parrent nil))"));
    return true;
}

bool TNetworkResourceEnumerator::Next()
{
    // A depth-first walk: a pending child is drained first. Then each node is taken in turn: a
    // server is yielded itself, a domain other than fDomain is skipped, and any other node gets a
    // child enumerator that is kept only if it yields something. The getters forward to that child
    // while it is kept. The walk stops early when the current thread was asked to terminate.
    if (TThread::IsCurrentThreadTerminated())
        return false;
    if (!fLoaded && !Load())
        return false;
    if (fChildEnumerator)
    {
        if (fChildEnumerator->Next())
            return true;
        fChildEnumerator.reset();
    }
    while (++fCurrent < fNodes.size())
    {
        const TNetResource& node = fNodes.at(fCurrent);
        if (node.DisplayType == rdtServer)
        {
            TDebug::Write(QStringLiteral("TNetworkComputerEnumerator.TNetworkResourceEnumerator."
                                         "Next(): Computer found: Local na \"%1\".")
                              .arg(node.RemoteName));
            return true;
        }
        // fDomain has the form "//name", so the node's plain name gets that prefix before the
        // comparison. With "//dom", the domain "dom" is entered and "other" is skipped.
        if (node.DisplayType == rdtDomain && !fDomain.isEmpty() &&
            fDomain.compare(QStringLiteral("//") + node.RemoteName, Qt::CaseInsensitive) != 0)
            continue;
        auto child = std::make_shared<TNetworkResourceEnumerator>(node, fDomain, fOptions);
        // Next loads the child's nodes. A branch that yields nothing is dropped without being
        // reported.
        if (child->Next())
        {
            fChildEnumerator = std::move(child);
            return true;
        }
    }
    // Pinned past the end, so later calls return false without running the loop again.
    fCurrent = fNodes.size();
    TDebug::Write(QStringLiteral("TNetworkComputerEnumerator.TNetworkResourceEnumerator."
                                 "LoadNextEnumResource(): No more items."));
    return false;
}

void TNetworkResourceEnumerator::Reset()
{
    fChildEnumerator.reset();
    fNodes.clear();
    fLoaded = false;
    fCurrent = -1;
}

QString TNetworkResourceEnumerator::GetObjectName()
{
    if (fChildEnumerator)
        return fChildEnumerator->GetObjectName();
    if (fCurrent < 0 || fCurrent >= fNodes.size())
        return {};
    QString name = fNodes.at(fCurrent).RemoteName;
    // Leading slashes are stripped, so a server's "//srv" reads "srv".
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name;
}

QString TNetworkResourceEnumerator::GetFullPath()
{
    return QStringLiteral("//") + GetObjectName();
}

QString TNetworkResourceEnumerator::GetEnumeratedPath()
{
    if (!fParentNetNode)
        return QStringLiteral("//*");
    const QString name = fParentNetNode->RemoteName;
    return name.startsWith(QLatin1String("//")) ? name : QStringLiteral("//") + name;
}

TAttributes TNetworkResourceEnumerator::GetAttributes()
{
    return fChildEnumerator ? fChildEnumerator->GetAttributes()
                            : TAttributes(FileAttribute::cDirectory);
}

IHierarchicalEnumeratorPtr TNetworkResourceEnumerator::GetChildHierachicalEnumerator()
{
    if (fChildEnumerator)
        return fChildEnumerator->GetChildHierachicalEnumerator();
    // A share enumerator for the server found; TShareEnumerator adds the "//" to the bare name.
    return std::make_shared<TShareEnumerator>(GetObjectName(), fOptions);
}

TImageIndex TNetworkResourceEnumerator::GetImageIndex()
{
    // While a child is active, the computer image is returned without asking the child.
    if (fChildEnumerator)
        return imgComputer;
    return fCurrent >= 0 && fCurrent < fNodes.size() &&
                   fNodes.at(fCurrent).DisplayType == rdtServer
               ? imgServer
               : imgComputer;
}

// pTypesToList is a mask of SV_TYPE flags; a computer is listed when its type shares any bit with
// the mask.
TDomainComputerEnumerator::TDomainComputerEnumerator(quint32 pTypesToList,
                                                     const THierarchicalEnumeratorOptions& pOptions,
                                                     const QString& pDomainName)
    : TBaseNetworkComputerEnumerator(pOptions), fTypeToList(pTypesToList), fDomainName(pDomainName)
{}

IHierarchicalEnumeratorPtr
TDomainComputerEnumerator::CreateForPath(const QString& pPath,
                                         const THierarchicalEnumeratorOptions& pOptions)
{
    // Accepts only "//" followed by the machine's own domain, ignoring case and trailing slashes:
    // "\\dom\" is accepted when the machine belongs to "dom". The enumerator then lists computers
    // of every type.
    if (!IsBareServer(pPath))
        return nullptr;
    const QString domain = TNetwork::GetMachineDomainName();
    QString path = Slashed(pPath);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (domain.isEmpty() || path.compare(QStringLiteral("//") + domain, Qt::CaseInsensitive) != 0)
        return nullptr;
    return std::make_shared<TDomainComputerEnumerator>(0xFFFFFFFF, pOptions, QString());
}

quint32 TDomainComputerEnumerator::ServerTypeOf(const QStringList& pAttributes)
{
    // Attributes come as "name=value", and every computer starts as workstation and server.
    // "operatingSystem=Windows 10 Pro" adds NT, a Windows value containing "Server" also adds the
    // NT server flag, and a non-Windows system adds the Unix flag. "userAccountControl=8192" adds
    // the controller flags.
    quint32 type = SV_TYPE_WORKSTATION | SV_TYPE_SERVER;
    for (const QString& attribute : pAttributes)
    {
        const QString name = attribute.section(u'=', 0, 0);
        // Everything after the first "=" is kept, so a value that itself contains "=" stays whole.
        const QString value = attribute.section(u'=', 1);
        // A controller's account carries the server trust flag.
        if (name.compare(QLatin1String("userAccountControl"), Qt::CaseInsensitive) == 0 &&
            (value.toUInt() & 0x2000) != 0)
            type |= SV_TYPE_DOMAIN_CTRL | SV_TYPE_SERVER_NT | SV_TYPE_NT;
        if (name.compare(QLatin1String("operatingSystem"), Qt::CaseInsensitive) != 0)
            continue;
        if (value.startsWith(QLatin1String("Windows"), Qt::CaseInsensitive))
            type |= SV_TYPE_NT;
        else
            type |= SV_TYPE_SERVER_UNIX;
        if (value.contains(QLatin1String("Server"), Qt::CaseInsensitive))
            type |= SV_TYPE_SERVER_NT;
    }
    return type;
}

QStringList TDomainComputerEnumerator::Load()
{
    // fTypes runs parallel to the returned names, index by index, for GetImageIndex. The fallback
    // is the single entry "localhost" typed as NT server. It is used when the machine is in no
    // domain, when the search raises ELdapSearchError, or when no computer matched.
    fTypes.clear();
    auto fallback = [this]() {
        TMessageManager::Write(QStringLiteral("localhost Fallback is used"), mlDebug);
        fTypes = {SV_TYPE_SERVER_NT};
        return QStringList{QStringLiteral("localhost")};
    };
    if (!TNetwork::IsPartOfDomain())
        return fallback();
    const QString domain =
        fDomainName.isEmpty() ? TNetwork::GetMachineDomainName() : fDomainName;
    TLdapSearch search(QStringLiteral("LDAP://") + domain, QStringLiteral("(objectClass=computer)"),
                       {QStringLiteral("cn"), QStringLiteral("operatingSystem"),
                        QStringLiteral("userAccountControl")});
    QList<QPair<QString, quint32>> computers;
    try
    {
        search.Search();
        QStringList row;
        for (bool found = search.GetFirstRow(row); found; found = search.GetNextRow(row))
        {
            const quint32 type = ServerTypeOf(row);
            // The name comes from the "cn=" attribute with its three-character prefix cut off. A
            // row without one, or whose type shares no bit with fTypeToList, is left out.
            const QStringList names = row.filter(QRegularExpression(
                QStringLiteral("^cn="), QRegularExpression::CaseInsensitiveOption));
            if (!names.isEmpty() && (type & fTypeToList) != 0)
                computers.append({names.first().mid(3), type});
        }
    }
    catch (const ELdapSearchError& e)
    {
        TMessageManager::Write(QStringLiteral("TDomainComputerEnumerator.DoApiCall: the directory "
                                              "of %1 could not be asked: %2")
                                   .arg(domain, e.Message()),
                               mlDebug);
        return fallback();
    }
    TMessageManager::Write(QStringLiteral("TDomainComputerEnumerator.DoApiCall: total:") +
                               QString::number(computers.size()),
                           mlDebug);
    if (computers.isEmpty())
        return fallback();
    // Each name is sorted together with its type, so fTypes stays in line with the names.
    std::sort(computers.begin(), computers.end(), [](const auto& pA, const auto& pB) {
        return pA.first.compare(pB.first, Qt::CaseInsensitive) < 0;
    });
    QStringList names;
    for (const auto& [name, type] : computers)
    {
        names.append(name);
        fTypes.append(type);
    }
    return names;
}

TImageIndex TDomainComputerEnumerator::GetImageIndex()
{
    const int index = Current();
    const quint32 type = index >= 0 && index < fTypes.size() ? fTypes.at(index) : 0;
    return (type & (SV_TYPE_SERVER_NT | SV_TYPE_DOMAIN_CTRL | 0x10)) != 0 ? imgServer
                                                                         : imgComputer;
}

// Splits at the last dot: "192.168.1.*" gives the prefix "192.168.1." and the last part "*".
// Without a dot, the prefix is empty and the whole text is the last part.
TIpV4ClassCNetEnumerator::TIpV4ClassCNetEnumerator(const QString& pNetwork,
                                                   const THierarchicalEnumeratorOptions& pOptions)
    : TBaseNetworkComputerEnumerator(pOptions)
{
    const int dot = pNetwork.lastIndexOf(u'.');
    fLastPart = pNetwork.mid(dot + 1);
    fNetworkPrefix = pNetwork.left(dot + 1);
}

IHierarchicalEnumeratorPtr
TIpV4ClassCNetEnumerator::CreateForPath(const QString& pPath,
                                        const THierarchicalEnumeratorOptions& pOptions)
{
    const QString rest = THierarchicalEnumeratorFactory::IpV4RangeOfPath(pPath);
    // Only ranges with a wildcard are taken; a plain address is left to the other enumerators.
    if (!rest.contains(u'*') && !rest.contains(u'?'))
        return nullptr;
    return std::make_shared<TIpV4ClassCNetEnumerator>(rest, pOptions);
}

QString TIpV4ClassCNetEnumerator::GetEnumeratedPath()
{
    return QStringLiteral("//") + fNetworkPrefix + fLastPart;
}

QStringList TIpV4ClassCNetEnumerator::Load()
{
    QStringList addresses;
    // Hosts 2 to 254 are tried, so 0, 1 and 255 are never listed. Each number is matched against
    // the wildcard: "1?" gives 10 to 19, and "*" gives 2 to 254.
    for (int host = 2; host <= 254; ++host)
        if (PathMatchSpec(QString::number(host), fLastPart))
            addresses.append(fNetworkPrefix + QString::number(host));
    return addresses;
}

TShareEnumerator::TShareEnumerator(const QString& pServerName,
                                   const THierarchicalEnumeratorOptions& pOptions)
    : TBaseNetworkComputerEnumerator(pOptions)
{
    if (pServerName.isEmpty())
        throw EArgumentNilException(
            QStringLiteral("TShareEnumerator.Create: Parameter \"aServerName\" must not be empty"));
    // "\\srv\" and "srv" both become "//srv". Trailing slashes are removed, but a bare "//" is
    // kept.
    QString server = Slashed(pServerName);
    while (server.size() > 2 && server.endsWith(u'/'))
        server.chop(1);
    fServerName = server.startsWith(u'/') ? server : QStringLiteral("//") + server;
    TDebug::Write(QStringLiteral("TShareEnumerator created for path: ") + fServerName);
}

IHierarchicalEnumeratorPtr
TShareEnumerator::CreateForPath(const QString& pPath,
                                const THierarchicalEnumeratorOptions& pOptions)
{
    if (!IsBareServer(pPath) || Slashed(pPath) == u"//*")
        return nullptr;
    return std::make_shared<TShareEnumerator>(pPath, pOptions);
}

QStringList TShareEnumerator::Load()
{
    QStringList names;
    // fLocalPaths runs parallel to the names. It holds the share's folder on the server, or the
    // local mount point for a share that is only mounted, and GetDisplayName shows it.
    fLocalPaths.clear();
    const QString server = ServerOf(fServerName);
    auto add = [&](const QString& pName, const QString& pLocalPath) {
        // Each name is kept once, ignoring case, and IPC$ is dropped. The first source wins, so a
        // share the server lists keeps the server's path rather than a mount point.
        if (pName.isEmpty() || pName.endsWith(QLatin1String("IPC$"), Qt::CaseInsensitive) ||
            names.contains(pName, Qt::CaseInsensitive))
            return;
        names.append(pName);
        fLocalPaths.append(pLocalPath);
    };
    // This computer's shares are read from its configuration, so they are known whether or not
    // its Samba server runs; another server is asked.
    std::optional<EOSError> failure;
    if (IsThisComputer(server))
        for (const auto& [name, path] : TNetwork::LocalShares())
            add(name, path);
    else
    {
        QList<TSambaClient::TShare> shares;
        QString error;
        // The call with paths is tried first, and the plain list only after it fails; only a
        // second failure is remembered.
        quint32 status = TSambaClient::EnumSharesWithPaths(fServerName, shares, error);
        if (status != 0)
        {
            TDebug::Write(QStringLiteral("TShareEnumerator: API function NetShareEnum() failed on "
                                         "level 2 for path \"%1\" with error %2: %3. Now trying "
                                         "level 1.")
                              .arg(fServerName, QString::number(status), error));
            status = TSambaClient::EnumShares(fServerName, shares, error);
        }
        if (status != 0)
        {
            TDebug::Write(QStringLiteral("TShareEnumerator: API function NetShareEnum() failed for "
                                         "path \"%1\" with error %2: %3")
                              .arg(fServerName, QString::number(status), error));
            failure = EOSError::CreateWithPath(status, fServerName);
        }
        for (const TSambaClient::TShare& share : std::as_const(shares))
            add(share.Name, share.Path);
    }
    // Shares mounted here from a server that SMB cannot ask (an NFS server, one gone offline)
    // are still listed, with the folder they are mounted on.
    for (const TMountEntry& entry : TMountTable::Entries())
    {
        const QString network = entry.NetworkPath();
        if (!network.isEmpty() && ServerOf(network).compare(server, Qt::CaseInsensitive) == 0)
            add(network.mid(3 + server.size()), entry.fMountPoint);
    }
    // The server's error is raised only when no source gave any share.
    if (failure && names.isEmpty())
        throw *failure;
    return names;
}

QString TShareEnumerator::GetFullPath()
{
    // "//srv" and "data" give "//srv/data".
    return fServerName + u'/' + GetObjectName();
}

QString TShareEnumerator::GetDisplayName()
{
    const int index = Current();
    return index >= 0 && index < fLocalPaths.size() ? fLocalPaths.at(index) : QString();
}

TAttributes TShareEnumerator::GetAttributes()
{
    // A name ending in "$" is marked hidden, following the SMB convention for administrative
    // shares.
    return GetObjectName().endsWith(u'$')
               ? TAttributes(FileAttribute::cDirectory | FileAttribute::cHidden)
               : TAttributes(FileAttribute::cDirectory);
}

IHierarchicalEnumeratorPtr TShareEnumerator::GetChildHierachicalEnumerator()
{
    // Inside a share, the factory picks the enumerator for a path such as "//srv/data".
    return THierarchicalEnumeratorFactory::CreateForPath(GetFullPath(), fOptions);
}

TBaseADSISearchEnumerator::TBaseADSISearchEnumerator() = default;

TBaseADSISearchEnumerator::~TBaseADSISearchEnumerator() = default;

bool TBaseADSISearchEnumerator::Next()
{
    // Results load on the first call. If LoadResults returns without setting fAddresses (outside a
    // domain), every later Next loads again and returns false.
    if (!fAddresses)
        LoadResults();
    if (!fAddresses || fCurrentAddressIndex + 1 >= fAddresses->size())
        return false;
    ++fCurrentAddressIndex;
    return true;
}

QString TBaseADSISearchEnumerator::GetObjectName()
{
    return fAddresses && fCurrentAddressIndex >= 0 && fCurrentAddressIndex < fAddresses->size()
               ? fAddresses->at(fCurrentAddressIndex)
               : QString();
}

QString TBaseADSISearchEnumerator::GetEnumeratedPath()
{
    return fADSISearch ? fADSISearch->BasePath() : QString();
}

void TBaseADSISearchEnumerator::LoadResults()
{
    fAddresses = QStringList();
    QStringList row;
    // Rows are collected through the subclass's AddResultRow and then sorted case-insensitively.
    // removeDuplicates compares exactly, so names that differ only in case both stay.
    for (bool found = fADSISearch->GetFirstRow(row); found; found = fADSISearch->GetNextRow(row))
        AddResultRow(row);
    fAddresses->sort(Qt::CaseInsensitive);
    fAddresses->removeDuplicates();
}

// An empty domain means the machine's own. The search is prepared now but runs only on the first
// Next.
TBaseGroupsEnumerator::TBaseGroupsEnumerator(const QString& pFilter, const QString& pDomain)
    : fDomain(pDomain.isEmpty() ? TNetwork::GetMachineDomainName() : pDomain), fFilter(pFilter)
{
    PrepareSearch();
}

void TBaseGroupsEnumerator::PrepareSearch()
{
    fADSISearch = std::make_unique<TLdapSearch>(QStringLiteral("LDAP://") + fDomain, fFilter,
                                                QStringList{QStringLiteral("memberof")});
}

void TBaseGroupsEnumerator::LoadResults()
{
    if (!TNetwork::IsPartOfDomain())
        return;
    try
    {
        fADSISearch->Search();
    }
    catch (const ELdapSearchError& e)
    {
        TMessageManager::Write(QStringLiteral("Unable to get user groups because this machine is "
                                              "not part of the domain %1:")
                                   .arg(fDomain),
                               e);
        fAddresses = QStringList();
        if (fRaiseADSIException)
            throw;
        return;
    }
    TBaseADSISearchEnumerator::LoadResults();
}

void TBaseGroupsEnumerator::AddResultRow(const QStringList& pRow)
{
    // Takes the text after the first "=CN=" up to the next comma:
    // "memberof=CN=Admins,OU=Groups,DC=dom" gives "Admins".
    static const QRegularExpression commonName(QStringLiteral("=CN=(.*)"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (const QString& value : pRow)
    {
        const QString group = commonName.match(value).captured(1);
        if (!group.trimmed().isEmpty())
            fAddresses->append(group.section(u',', 0, 0));
    }
}

// The user name goes into the filter as given: "user1" gives
// (&(objectClass=user)(sAMAccountName=user1)).
TUserGroupsEnumerator::TUserGroupsEnumerator(const QString& pUserName, const QString& pDomain)
    : TBaseGroupsEnumerator(
          QStringLiteral("(&(objectClass=user)(sAMAccountName=%1))").arg(pUserName), pDomain)
{}

// Lists the groups that the named group is itself a member of, through the same memberof search.
TADGroupGroupsEnumerator::TADGroupGroupsEnumerator(const QString& pGroupName,
                                                   const QString& pDomain)
    : TBaseGroupsEnumerator(
          QStringLiteral("(&(objectClass=group)(sAMAccountName=%1))").arg(pGroupName), pDomain)
{}
