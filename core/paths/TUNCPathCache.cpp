#include "core/paths/TUNCPathCache.h"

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
        if (TryGetValue(keys->GetCurrent(), value))
            result.append({keys->GetCurrent(), value});
    }
    return result;
}

void TUNCPathCache::Refill()
{
    Clear();
    // This computer's own shares would be entered here. No share list is read on this platform
    // (that would take the file server's own configuration), so the cache starts empty and holds
    // only what the conversions found.
}
