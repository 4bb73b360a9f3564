#pragma once

#include "core/utils/TThreadSafeCache.h"

#include <QString>

#include <memory>

// The process-wide cache of local folders (with trailing "/") and their network form (with
// trailing "/"). A value equal to its key remembers that the folder has no network form. Entries
// live one hour; meeting a stale one refills the whole cache.
class TUNCPathCache : public TThreadSafeCache<QString, QString>
{
public:
    static constexpr quint64 cTimeToLive = 3600000;

    TUNCPathCache();
    ~TUNCPathCache() override { Clear(); }

    // The shared cache, created and filled on first use.
    static std::shared_ptr<TUNCPathCache> Instance();
    // Drops the shared cache; the next use makes and fills a new one.
    static void Reset();

    // The fresh entries of this moment.
    QList<std::pair<QString, QString>> Entries() const;
    void Refill();
};
