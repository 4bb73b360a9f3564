#pragma once

#include "core/utils/TCollectionNotification.h"
#include "core/utils/TDeletionSafeEnumerator.h"
#include "core/utils/TMultiReadExclusiveWriteSynchronizer.h"
#include "core/utils/TSystem.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

// The library's one caching mechanism: a dictionary of values with a time stamp per entry, guarded
// by a multi-reader, single-writer lock that one thread may nest. Entries count as stale once the
// time to live has passed since they were stored; staleness only changes what the reads report,
// entries end only by Remove, Clear or destruction. No sweep thread exists.
//
// Hash and KeyEqual choose the key comparison (a case-insensitive cache passes its own pair).
// Subclasses that free what a value owns in ValueNotify must call Clear() in their own destructor:
// by the time the base destructor runs, the subclass's hooks are no longer reachable.
template <typename K, typename V, typename Hash = std::hash<K>,
          typename KeyEqual = std::equal_to<K>>
class TThreadSafeCache
{
public:
    struct TCacheItem
    {
        // TSystem::TickCount when the entry was stored, in milliseconds.
        quint64 TickCount = 0;
        V Value{};
    };

    using TOnCacheItemExpired = std::function<void(const V& pSender)>;

    static constexpr quint64 cDefaultTimeToLive = 86400000; // 24 hours, in milliseconds

    TThreadSafeCache() = default;
    explicit TThreadSafeCache(std::size_t pCapacity, const Hash& pHash = Hash(),
                              const KeyEqual& pKeyEqual = KeyEqual())
        : fDictionary(pCapacity, pHash, pKeyEqual)
    {}
    virtual ~TThreadSafeCache() { Clear(); }

    TThreadSafeCache(const TThreadSafeCache&) = delete;
    TThreadSafeCache& operator=(const TThreadSafeCache&) = delete;

    int Count() const
    {
        TMultiReadExclusiveWriteSynchronizer::TReadGuard guard(fLock);
        return static_cast<int>(fDictionary.size());
    }

    quint64 TimeToLive() const { return fTimeToLive.load(); }
    void SetTimeToLive(quint64 pMilliseconds) { fTimeToLive = pMilliseconds; }

    TOnCacheItemExpired OnCacheItemExpired() const
    {
        TMultiReadExclusiveWriteSynchronizer::TReadGuard guard(fLock);
        return fOnCacheItemExpired;
    }
    void SetOnCacheItemExpired(TOnCacheItemExpired pHandler)
    {
        TMultiReadExclusiveWriteSynchronizer::TWriteGuard guard(fLock);
        fOnCacheItemExpired = std::move(pHandler);
    }

    void Add(const K& pKey, const V& pValue) { AddToCache(pKey, pValue); }

    // Adds the entry or replaces the value of an existing key; replacing renews the time stamp.
    virtual void AddToCache(const K& pKey, const V& pValue)
    {
        TMultiReadExclusiveWriteSynchronizer::TWriteGuard guard(fLock);
        const TCacheItem item{CurrentTick(), pValue};
        auto existing = fDictionary.find(pKey);
        if (existing == fDictionary.end())
        {
            fDictionary.emplace(pKey, item);
            KeyNotify(pKey, cnAdded);
            ValueNotify(pValue, cnAdded);
            return;
        }
        const V old = std::exchange(existing->second, item).Value;
        ValueNotify(old, cnRemoved);
        ValueNotify(pValue, cnAdded);
    }

    // A missing key is no error.
    void Remove(const K& pKey)
    {
        TMultiReadExclusiveWriteSynchronizer::TWriteGuard guard(fLock);
        auto existing = fDictionary.find(pKey);
        if (existing == fDictionary.end())
            return;
        const K key = existing->first;
        const V value = existing->second.Value;
        fDictionary.erase(existing);
        KeyNotify(key, cnRemoved);
        ValueNotify(value, cnRemoved);
    }

    // True only for a fresh entry. A stale entry's value is still handed out (with false), and the
    // expiry handler receives it on the calling thread, inside the read lock; the handler may
    // refill, remove or clear the cache.
    bool TryGetValue(const K& pKey, V& pValue) const
    {
        TMultiReadExclusiveWriteSynchronizer::TReadGuard guard(fLock);
        auto existing = fDictionary.find(pKey);
        if (existing == fDictionary.end())
        {
            pValue = V{};
            return false;
        }
        // Copied before the handler runs: a handler that clears the cache must not pull the value
        // out from under us.
        pValue = existing->second.Value;
        if (IsFresh(existing->second))
            return true;
        if (fOnCacheItemExpired)
        {
            const TOnCacheItemExpired handler = fOnCacheItemExpired;
            const V expired = pValue;
            handler(expired);
        }
        return false;
    }

    // Same result and effect as TryGetValue; the entry stays in the cache.
    bool TryExtractFromCache(const K& pKey, V& pValue) const { return TryGetValue(pKey, pValue); }

    // The key of the first fresh entry (in dictionary order) whose value equals pValue. Matching
    // stale entries are reported to the expiry handler; the handlers run after the walk, so one
    // that changes the cache cannot break the walk.
    bool LookupKeyForValue(const V& pValue, K& pKey) const
    {
        pKey = K{};
        TMultiReadExclusiveWriteSynchronizer::TReadGuard guard(fLock);
        QList<V> expired;
        bool found = false;
        for (const auto& [key, item] : fDictionary)
        {
            if (!(item.Value == pValue))
                continue;
            if (IsFresh(item))
            {
                pKey = key;
                found = true;
                break;
            }
            expired.append(item.Value);
        }
        if (fOnCacheItemExpired && !expired.isEmpty())
        {
            const TOnCacheItemExpired handler = fOnCacheItemExpired;
            for (const V& value : expired)
                handler(value);
        }
        return found;
    }

    // Whether the key is held, stale or not.
    bool ContainsKey(const K& pKey) const
    {
        TMultiReadExclusiveWriteSynchronizer::TReadGuard guard(fLock);
        return fDictionary.find(pKey) != fDictionary.end();
    }

    // Removes every entry; each removal reaches the notification hooks. Takes the write side, which
    // an expiry handler may do from inside a read.
    void Clear()
    {
        TMultiReadExclusiveWriteSynchronizer::TWriteGuard guard(fLock);
        while (!fDictionary.empty())
        {
            auto first = fDictionary.begin();
            const K key = first->first;
            const V value = first->second.Value;
            fDictionary.erase(first);
            KeyNotify(key, cnRemoved);
            ValueNotify(value, cnRemoved);
        }
    }

    // The keys of this moment, stale ones included, in dictionary order; walking them needs no
    // lock and is not disturbed by later changes.
    std::shared_ptr<IEnumerator<K>> GetEnumerator() const
    {
        QList<K> keys;
        {
            TMultiReadExclusiveWriteSynchronizer::TReadGuard guard(fLock);
            keys.reserve(static_cast<qsizetype>(fDictionary.size()));
            for (const auto& entry : fDictionary)
                keys.append(entry.first);
        }
        return std::make_shared<TDeletionSafeEnumerator<K>>(std::move(keys));
    }

protected:
    // Hooks for subclasses; they run inside the caller's lock, on the caller's thread.
    virtual void KeyNotify(const K& pKey, TCollectionNotification pAction) {}
    virtual void ValueNotify(const V& pValue, TCollectionNotification pAction) {}

    // The clock of the freshness test; tests replace it to step time by hand.
    virtual quint64 CurrentTick() const { return TSystem::TickCount(); }

    // The lock, for subclasses that extend an operation and must hold it across their own steps.
    TMultiReadExclusiveWriteSynchronizer& Lock() const { return fLock; }

private:
    // Fresh while strictly less than the time to live has passed: stored at t with time to live
    // L, an entry is fresh up to t + L - 1 and stale from t + L on.
    bool IsFresh(const TCacheItem& pItem) const
    {
        return CurrentTick() - pItem.TickCount < fTimeToLive.load();
    }

    std::unordered_map<K, TCacheItem, Hash, KeyEqual> fDictionary;
    std::atomic<quint64> fTimeToLive = cDefaultTimeToLive;
    TOnCacheItemExpired fOnCacheItemExpired;
    mutable TMultiReadExclusiveWriteSynchronizer fLock;
};
