#include "system/network/NetworkEnumerators.h"

#include "core/errors/Exceptions.h"
#include "core/log/TDebug.h"
#include "core/log/TMessageManager.h"
#include "core/utils/TSystem.h"
#include "system/enum/THierarchicalEnumeratorFactory.h"
#include "system/enum/TQuorPathList.h"
#include "system/network/TNetwork.h"
#include "system/shell/ShellApi.h"
#include "system/shell/TMountTable.h"


namespace
{
// "\\server\share" in the form of this system, "//server/share".
QString Slashed(const QString& pPath)
{
    QString path = pPath;
    path.replace(u'\\', u'/');
    return path;
}

QString ServerOf(const QString& pNetworkPath)
{
    return pNetworkPath.mid(2).section(u'/', 0, 0);
}

bool IsThisComputer(const QString& pServer)
{
    return pServer.compare(TSystem::GetComputerName(), Qt::CaseInsensitive) == 0 ||
           pServer.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           pServer == u"127.0.0.1";
}

bool IsBareServer(const QString& pPath)
{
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
    return std::make_shared<TShareEnumerator>(GetFullPath(), fOptions);
}

TNetworkComputerEnumerator::TNetworkComputerEnumerator(
    const QString& pDomain, const THierarchicalEnumeratorOptions& pOptions)
    : TBaseNetworkComputerEnumerator(pOptions)
{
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
    QStringList computers;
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
    return computers + servers;
}

TDomainComputerEnumerator::TDomainComputerEnumerator(quint32 pTypesToList,
                                                     const THierarchicalEnumeratorOptions& pOptions,
                                                     const QString& pDomainName)
    : TBaseNetworkComputerEnumerator(pOptions), fTypeToList(pTypesToList), fDomainName(pDomainName)
{}

IHierarchicalEnumeratorPtr
TDomainComputerEnumerator::CreateForPath(const QString& pPath,
                                         const THierarchicalEnumeratorOptions& pOptions)
{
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

QStringList TDomainComputerEnumerator::Load()
{
    TMessageManager::Write(QStringLiteral("localhost Fallback is used"), mlDebug);
    return {QStringLiteral("localhost")};
}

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
    fLocalPaths.clear();
    const QString server = ServerOf(fServerName);
    auto add = [&](const QString& pName, const QString& pLocalPath) {
        if (pName.isEmpty() || pName.endsWith(QLatin1String("IPC$"), Qt::CaseInsensitive) ||
            names.contains(pName, Qt::CaseInsensitive))
            return;
        names.append(pName);
        fLocalPaths.append(pLocalPath);
    };
    if (IsThisComputer(server))
        for (const auto& [name, path] : TNetwork::LocalShares())
            add(name, path);
    for (const TMountEntry& entry : TMountTable::Entries())
    {
        const QString network = entry.NetworkPath();
        if (!network.isEmpty() && ServerOf(network).compare(server, Qt::CaseInsensitive) == 0)
            add(network.mid(3 + server.size()), entry.fMountPoint);
    }
    return names;
}

QString TShareEnumerator::GetFullPath()
{
    return fServerName + u'/' + GetObjectName();
}

QString TShareEnumerator::GetDisplayName()
{
    const int index = Current();
    return index >= 0 && index < fLocalPaths.size() ? fLocalPaths.at(index) : QString();
}

TAttributes TShareEnumerator::GetAttributes()
{
    return GetObjectName().endsWith(u'$')
               ? TAttributes(FileAttribute::cDirectory | FileAttribute::cHidden)
               : TAttributes(FileAttribute::cDirectory);
}

IHierarchicalEnumeratorPtr TShareEnumerator::GetChildHierachicalEnumerator()
{
    return THierarchicalEnumeratorFactory::CreateForPath(GetFullPath(), fOptions);
}
