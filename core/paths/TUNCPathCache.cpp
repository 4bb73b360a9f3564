/*
 * Maps this computer's shared local folders to their network paths and keeps one process-wide
 * instance of that map. Instance creates the cache under a lock on its first call and fills it at
 * once. Each expired item rebuilds the whole map through Refill, which clears the map and re-adds
 * every share. Reset drops only the shared pointer, so callers still holding the old cache keep
 * using it until they release it.
 */
#include "core/paths/TUNCPathCache.h"

#include "core/network/TNetwork.h"
#include "core/utils/TSystem.h"

#include <QMutex>
#include <QMutexLocker>

namespace
{
QMutex& InstanceLock()
{
    static QMutex lock;
    return lock;
}

std::shared_ptr<TUNCPathCache>& Shared()
{
    static std::shared_ptr<TUNCPathCache> cache;
    return cache;
}
} // namespace

TUNCPathCache::TUNCPathCache() : TThreadSafeCache<QString, QString>(16)
{
    SetTimeToLive(cTimeToLive);
    // One stale entry rebuilds every entry, so all entries are refreshed together.
    SetOnCacheItemExpired([this](const QString&) { Refill(); });
}

std::shared_ptr<TUNCPathCache> TUNCPathCache::Instance()
{
    QMutexLocker lock(&InstanceLock());
    if (!Shared())
    {
        Shared() = std::make_shared<TUNCPathCache>();
        Shared()->Refill();
    }
    return Shared();
}

void TUNCPathCache::Reset()
{
    QMutexLocker lock(&InstanceLock());
    Shared().reset();
}

QList<std::pair<QString, QString>> TUNCPathCache::Entries() const
{
    QList<std::pair<QString, QString>> result;
    const auto keys = GetEnumerator();
    while (keys->MoveNext())
    {
        QString value;
        // Keys whose lookup fails between enumeration and reading are left out of the result.
        if (TryGetValue(keys->GetCurrent(), value))
            result.append({keys->GetCurrent(), value});
    }
    return result;
}

void TUNCPathCache::Refill()
{
    Clear();
    // This computer's shares, as its Samba configuration lists them: local folder -> share path.
    // A later share of the same folder replaces an earlier one.
    const QString computer = TSystem::GetComputerName();
    // Without a computer name no network path can be formed, so the cache stays empty after Clear.
    if (computer.isEmpty())
        return;
    for (const auto& [name, folder] : TNetwork::LocalShares())
    {
        if (folder.isEmpty() || !folder.startsWith(u'/') ||
            name.compare(QLatin1String("IPC$"), Qt::CaseInsensitive) == 0)
            continue;
        // Example: share "data" on folder "/srv/data" of computer PC1 gives key "/srv/data/" and
        // value "//PC1/data/".
        const QString key = folder.endsWith(u'/') ? folder : folder + u'/';
        AddToCache(key, QStringLiteral("//%1/%2/").arg(computer, name));
    }
}
