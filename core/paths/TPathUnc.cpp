// Conversions between the local form of a path and its network form "//server/share/...".
// A network path is local only while its share is mounted; nothing here asks the network.
#include "core/paths/TPath.h"

#include "core/errors/Exceptions.h"
#include "core/network/TNetwork.h"
#include "core/paths/Nodewalk.h"
#include "core/paths/TMountTable.h"
#include "core/paths/TQuorPathList.h"
#include "core/paths/TUNCPathCache.h"
#include "core/utils/TSystem.h"

#include <QDir>

namespace
{
// The share under which this computer's root file system is reached in network form, as the
// administrative share of a drive is elsewhere.
const QString& RootShare()
{
    // The name is built once, on the first call, and shared by every later call.
    static const QString name = QStringLiteral("ROOT$");
    return name;
}

// A path that already ends in "/" comes back unchanged, so applying this twice adds no second
// delimiter.
QString WithTrailingDelimiter(const QString& pPath)
{
    return pPath.endsWith(u'/') ? pPath : pPath + u'/';
}

QString ComputerName()
{
    return TSystem::GetComputerName();
}

// The server of a path; raises for relative paths and local paths without network form.
QString GetServerName(const QString& pPath)
{
    if (!IsFileSystemPath(WithTrailingDelimiter(pPath)))
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("Parameter is no absolute path."));
    // A path that is already in network form, or names only a server, is used as it is; any other
    // path goes through the mount table first.
    const QString network = TQuorPathList::IsUNCPath(pPath) || TQuorPathList::IsUncServer(pPath)
                                ? pPath
                                : TPath::MappedDriveToUNC(pPath);
    if (!network.startsWith(QLatin1String("//")))
    {
        // An absolute local path with no mounted share behind it is served by this computer, so
        // its server is the local computer name.
        if (TQuorPathList::StartsWithDriveLetter(pPath))
            return ComputerName();
        throw EInvalidArgumentValue(QStringLiteral("pPath"), pPath,
                                    QStringLiteral("Parameter is no valid path."));
    }
    return TPath::GetDomain(network);
}
} // namespace

void TPath::InitializeUNCPathCache()
{
    // Instance is called only for its side effect of creating the shared cache, so later lookups
    // find it ready.
    TUNCPathCache::Instance();
}

// Cache keys always end in "/". A cached value is either the network form or, after a failed
// lookup, the key itself, so failures are not looked up again.
QString TPath::ToUNC(const QString& pPath, bool pRetunEmptyStringIfFails)
{
    if (TQuorPathList::IsUNCPath(pPath) || pPath == QLatin1String("//"))
        return pPath;
    const std::shared_ptr<TUNCPathCache> cache = TUNCPathCache::Instance();
    const bool keepDelimiter = pPath.endsWith(u'/');
    const QString key = WithTrailingDelimiter(pPath);
    const QString failure = pRetunEmptyStringIfFails ? QString() : pPath;

    QString value;
    if (cache->TryGetValue(key, value))
    {
        // A cached value that is not in network form is a remembered failure.
        if (pRetunEmptyStringIfFails && !TQuorPathList::IsUNCPath(value))
            return {};
        if (SamePath(value, pPath))
            return pPath;
        return keepDelimiter ? value : ExcludeTrailingPathDelimiter(value);
    }

    // The loop climbs towards the root until some ancestor folder has a cache entry; it stops at
    // the root, where the parent is empty or equal to the folder.
    QString folder = pPath;
    bool found = false;
    while (true)
    {
        const QString parent = GetParentFolder(folder);
        if (parent.isEmpty() || parent == folder)
            break;
        folder = parent;
        if (cache->TryGetValue(WithTrailingDelimiter(folder), value))
        {
            found = true;
            break;
        }
    }
    if (found)
    {
        // The nearest cached ancestor had no network form, so its subfolders have none either, and
        // this path is not cached.
        if (SamePath(value, folder))
            return failure;
        // For example, with "/mnt/data/" cached as "//srv/share/", the path "/mnt/data/a/b" gives
        // rest "a/b" and result "//srv/share/a/b/".
        const QString rest = pPath.mid(WithTrailingDelimiter(folder).size());
        const QString result = WithTrailingDelimiter(WithTrailingDelimiter(value) + rest);
        cache->AddToCache(key, result);
        return keepDelimiter ? result : ExcludeTrailingPathDelimiter(result);
    }

    const QString mapped = MappedDriveToUNC(pPath);
    if (TQuorPathList::IsUNCPath(mapped))
    {
        const QString result = WithTrailingDelimiter(mapped);
        cache->AddToCache(key, result);
        return keepDelimiter ? result : ExcludeTrailingPathDelimiter(result);
    }
    cache->AddToCache(key, key); // remembered: this folder has no network form
    return failure;
}

// A path that has no mounted share still gets a network form through the root share of a host.
// With host "pc", "/home/x" becomes "//pc/ROOT$/home/x", because mapped already begins with "/".
QString TPath::ToUNCCanonic(const QString& pPath, const QString& pHostName)
{
    if (TQuorPathList::IsUNCPath(pPath))
        return pPath;
    const QString mapped = MappedDriveToUNC(pPath);
    if (TQuorPathList::IsUNCPath(mapped))
        return mapped;
    QString host = pHostName.isEmpty() ? ComputerName() : pHostName;
    while (host.startsWith(u'/'))
        host.remove(0, 1);
    return QStringLiteral("//") + host + u'/' + RootShare() + mapped;
}

// Lookups run in this order: reverse lookup in the cache, then the mount table, then the root
// share of this computer. pForceConvertion also accepts the root share of any other server.
QString TPath::ToLocal(const QString& pPath, bool pRetunEmptyStringIfFails, bool pForceConvertion)
{
    const QString failure = pRetunEmptyStringIfFails ? QString() : pPath;
    if (!TQuorPathList::IsUNCPath(pPath) || IsShadowCopy(pPath))
        return failure;
    const bool keepDelimiter = pPath.endsWith(u'/');
    for (const auto& [key, value] : TUNCPathCache::Instance()->Entries())
    {
        if (!value.startsWith(QLatin1String("//")))
            continue; // a remembered failure
        if (SamePath(value, pPath))
            return keepDelimiter ? key : ExcludeTrailingPathDelimiter(key);
        if (IsSubPathOf(value, pPath, false))
            return WithTrailingDelimiter(key) + pPath.mid(WithTrailingDelimiter(value).size());
    }
    const QString mounted = TMountTable::NetworkToLocal(pPath);
    if (!mounted.isEmpty())
        return keepDelimiter ? WithTrailingDelimiter(mounted) : mounted;

    const QString server = GetDomain(pPath);
    if (!pForceConvertion && server.compare(ComputerName(), Qt::CaseInsensitive) != 0 &&
        server.compare(QLatin1String("LOCALHOST"), Qt::CaseInsensitive) != 0)
        return failure;
    // The offset skips "//", the server name and the "/" after it. For example,
    // "//pc/ROOT$/home/x" leaves "ROOT$/home/x", the share "ROOT$" and the rest "/home/x".
    const QString afterServer = pPath.mid(2 + server.size() + 1);
    const QString share = afterServer.section(u'/', 0, 0);
    if (share.compare(RootShare(), Qt::CaseInsensitive) != 0)
        return failure;
    const QString rest = afterServer.mid(share.size());
    // "//pc/ROOT$" on its own maps to the root folder "/".
    return rest.isEmpty() ? QStringLiteral("/") : rest;
}

QString TPath::MappedDriveToUNC(const QString& pPath)
{
    const QString path = RevertUnicodeAPICallPath(pPath);
    if (path.startsWith(QLatin1String("//")))
        return path;
    // Relative paths are resolved against the current directory, and cleanPath removes "." and
    // ".." parts.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (TQuorPathList::StartsWithDriveLetter(absolute))
        return GetUniversalName(absolute);
    return absolute;
}

QString TPath::GetUniversalName(const QString& pPath)
{
    const QString network = TMountTable::LocalToNetwork(pPath);
    return network.isEmpty() ? pPath : network;
}

// The last segment of the path is taken as the share name. An empty result means either a foreign
// server or no matching share.
QString TPath::NetShareToLocalPath(const QString& pPath)
{
    const QString server = GetServerName(pPath);
    // Only this computer's file server configuration can be read; another server's folders are
    // its own business.
    if (server.compare(ComputerName(), Qt::CaseInsensitive) != 0 &&
        server.compare(QLatin1String("LOCALHOST"), Qt::CaseInsensitive) != 0)
        return {};
    const QString share = ExcludeTrailingPathDelimiter(pPath).section(u'/', -1);
    for (const auto& [name, folder] : TNetwork::LocalShares())
        if (name.compare(share, Qt::CaseInsensitive) == 0)
            return folder;
    return {};
}

bool TPath::ServerEquals(const QString& pUNCPath1, const QString& pUNCPath2)
{
    // When ToUNC fails it hands back its input, and GetServerName then resolves a local absolute
    // path to this computer's name.
    const QString path1 = TQuorPathList::IsUNCPath(pUNCPath1) ? pUNCPath1 : ToUNC(pUNCPath1);
    const QString path2 = TQuorPathList::IsUNCPath(pUNCPath2) ? pUNCPath2 : ToUNC(pUNCPath2);
    return GetServerName(path1).compare(GetServerName(path2), Qt::CaseInsensitive) == 0;
}
