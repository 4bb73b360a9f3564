/*
 * Tests TThreadSafeCache, a key-value store with a time to live, an expiry handler and key and
 * value hooks, through TTestCache. TTestCache replaces the clock with the settable fNow and
 * records hook calls as text. Each fixture test starts with one entry, "path" to "stored", added
 * at tick 5000 with a time to live of 1000, and collects every expired value in fExpired. Later
 * tests check that handlers may write into the cache from inside a read, that a throwing handler
 * releases the lock, and that a subclass can nest its own write lock around AddToCache under eight
 * threads.
 */
#include "core/utils/TThreadSafeCache.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// A cache whose clock the test sets by hand, and which records what reaches its hooks.
class TTestCache : public TThreadSafeCache<QString, QString>
{
public:
    // Clearing here, while the object is still a TTestCache, sends any hook calls Clear makes to
    // these overrides and a live fNotifications. From the base destructor they would reach the
    // base versions instead.
    ~TTestCache() override { Clear(); }

    quint64 fNow = 0;
    QStringList fNotifications;

protected:
    quint64 CurrentTick() const override { return fNow; }
    void KeyNotify(const QString& pKey, TCollectionNotification pAction) override
    {
        // The action is recorded as its integer, so the expected lists read 0 for an addition and
        // 1 for a removal.
        fNotifications << QStringLiteral("key %1 %2").arg(pKey).arg(int(pAction));
    }
    void ValueNotify(const QString& pValue, TCollectionNotification pAction) override
    {
        fNotifications << QStringLiteral("value %1 %2").arg(pValue).arg(int(pAction));
    }
};

QStringList Keys(const TThreadSafeCache<QString, QString>& pCache)
{
    QStringList keys;
    auto enumerator = pCache.GetEnumerator();
    while (enumerator->MoveNext())
        keys << enumerator->GetCurrent();
    // Sorted so that comparisons do not depend on enumeration order.
    keys.sort();
    return keys;
}

class ThreadSafeCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fCache.SetTimeToLive(1000);
        fCache.fNow = 5000;
        fCache.Add("path", "stored");
        fCache.SetOnCacheItemExpired([this](const QString& pValue) { fExpired << pValue; });
    }

    TTestCache fCache;
    QStringList fExpired;
};

TEST_F(ThreadSafeCache, FreshUpToOneTickBeforeTheTimeToLive)
{
    QString value;
    // Age 999 is below the time to live, but age 1000 is stale: the read then fails, yet still
    // writes the stored value out and hands it to the handler.
    fCache.fNow = 5999;
    EXPECT_TRUE(fCache.TryGetValue("path", value));
    EXPECT_EQ(value, "stored");
    EXPECT_TRUE(fExpired.isEmpty());

    fCache.fNow = 6000;
    EXPECT_FALSE(fCache.TryGetValue("path", value));
    EXPECT_EQ(value, "stored");
    EXPECT_EQ(fExpired, QStringList{"stored"});
}

TEST_F(ThreadSafeCache, StaleReadWithoutHandlerChangesNothing)
{
    // With no handler, the stale entry is neither removed nor reported; it stays counted, found
    // and enumerated.
    fCache.SetOnCacheItemExpired({});
    fCache.fNow = 7000;
    QString value;
    EXPECT_FALSE(fCache.TryExtractFromCache("path", value));
    EXPECT_EQ(value, "stored");
    EXPECT_EQ(fCache.Count(), 1);
    EXPECT_TRUE(fCache.ContainsKey("path"));
    EXPECT_EQ(Keys(fCache), QStringList{"path"});
}

TEST_F(ThreadSafeCache, MissingKeyGivesDefaultValue)
{
    // A miss overwrites the caller's value with the default, here an empty QString.
    QString value = "left over";
    EXPECT_FALSE(fCache.TryGetValue("other", value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(fExpired.isEmpty());
}

TEST_F(ThreadSafeCache, AddOfExistingKeyReplacesAndRenews)
{
    fCache.fNotifications.clear();
    // Replacing reports removal of the old value before addition of the new one, keeps a single
    // entry, and restarts its age at 5900.
    fCache.fNow = 5900;
    fCache.Add("path", "newer");
    EXPECT_EQ(fCache.Count(), 1);
    EXPECT_EQ(fCache.fNotifications, (QStringList{"value stored 1", "value newer 0"}));

    fCache.fNow = 6500; // stale for the first store, fresh for the second
    QString value;
    EXPECT_TRUE(fCache.TryGetValue("path", value));
    EXPECT_EQ(value, "newer");
}

TEST_F(ThreadSafeCache, RemoveAndClearReachTheHooksAndIgnoreMissingEntries)
{
    fCache.fNotifications.clear();
    // An unknown key triggers no hook, while a real removal reports the key first and then the
    // value.
    fCache.Remove("missing");
    EXPECT_TRUE(fCache.fNotifications.isEmpty());
    fCache.Remove("path");
    EXPECT_EQ(fCache.fNotifications, (QStringList{"key path 1", "value stored 1"}));
    EXPECT_EQ(fCache.Count(), 0);

    fCache.fNotifications.clear();
    // With the cache already empty, Clear has nothing to report.
    fCache.Clear();
    EXPECT_TRUE(fCache.fNotifications.isEmpty());
}

TEST_F(ThreadSafeCache, LookupSkipsStaleMatchAndFindsLaterFreshOne)
{
    fCache.fNow = 5500;
    fCache.Add("fresh", "stored");
    // "path" is now 1200 old and stale, while "fresh" is 700 old. The search passes the stale
    // match and returns the later key; at 9000 both are stale, the key is reset to empty, and the
    // handler has seen "stored".
    fCache.fNow = 6200; // "path" stale, "fresh" still fresh
    QString key;
    EXPECT_TRUE(fCache.LookupKeyForValue("stored", key));
    EXPECT_EQ(key, "fresh");

    fCache.fNow = 9000;
    EXPECT_FALSE(fCache.LookupKeyForValue("stored", key));
    EXPECT_TRUE(key.isEmpty());
    EXPECT_TRUE(fExpired.contains("stored"));
}

TEST_F(ThreadSafeCache, ExpiryHandlerMayClearAndRefillTheCache)
{
    // The handler runs inside the read lock and takes the write side: the lock must allow it.
    fCache.SetOnCacheItemExpired([this](const QString&) {
        fCache.Clear();
        fCache.Add("path", "refilled");
    });
    // The first read still returns the stale value and false. The refilled entry was added at 6000
    // with age 0, so the second read succeeds.
    fCache.fNow = 6000;
    QString value;
    EXPECT_FALSE(fCache.TryGetValue("path", value));
    EXPECT_EQ(value, "stored");
    EXPECT_TRUE(fCache.TryGetValue("path", value));
    EXPECT_EQ(value, "refilled");
}

TEST_F(ThreadSafeCache, RaisingExpiryHandlerLeavesTheLockFree)
{
    fCache.SetOnCacheItemExpired([](const QString&) { throw std::runtime_error("handler"); });
    fCache.fNow = 6000;
    QString value;
    // Both the value lookup and the key lookup must give back the read lock as the exception
    // leaves them.
    EXPECT_THROW(fCache.TryGetValue("path", value), std::runtime_error);
    EXPECT_THROW(fCache.LookupKeyForValue("stored", value), std::runtime_error);
    // Another thread can only write when both reads gave their lock back.
    std::thread([this] { fCache.Add("other", "written"); }).join();
    EXPECT_EQ(fCache.Count(), 2);
}

TEST_F(ThreadSafeCache, EnumeratedKeysAreThoseOfTheMoment)
{
    fCache.Add("second", "x");
    // The enumerator holds the keys present when it was created, so clearing afterwards still
    // yields both.
    auto enumerator = fCache.GetEnumerator();
    fCache.Clear();
    QStringList keys;
    while (enumerator->MoveNext())
        keys << enumerator->GetCurrent();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"path", "second"}));
}

// A subclass that extends AddToCache under its own write lock and reads Count inside it, as the
// security caches do.
class TBoundedCache : public TThreadSafeCache<int, int>
{
public:
    // Takes the write lock itself and keeps it across Count, Clear and the base AddToCache, so the
    // size check and the insert happen as one step.
    void AddToCache(const int& pKey, const int& pValue) override
    {
        TMultiReadExclusiveWriteSynchronizer::TWriteGuard guard(Lock());
        if (Count() >= 1000)
            Clear();
        TThreadSafeCache::AddToCache(pKey, pValue);
    }
};

TEST(ThreadSafeCacheConcurrency, ReadersWritersAndNestingHandlersFinish)
{
    TBoundedCache cache;
    cache.SetTimeToLive(0); // every read is stale, so every read runs the handler
    std::atomic<int> expiries = 0;
    cache.SetOnCacheItemExpired([&](const int& pValue) {
        ++expiries;
        cache.Add(pValue, pValue); // from inside the read lock
    });

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 2000; ++i)
            {
                // (i * 7 + t) % 50 keeps every key in 0..49, which bounds Count at 50 and makes
                // threads collide on the same keys.
                const int key = (i * 7 + t) % 50;
                int value = 0;
                // Per thread, a third of the steps add, some of the rest remove, the others read,
                // and every 101st step also enumerates.
                if (i % 3 == 0)
                    cache.Add(key, key);
                else if (i % 7 == 0)
                    cache.Remove(key);
                else
                    cache.TryGetValue(key, value);
                if (i % 101 == 0)
                {
                    auto keys = cache.GetEnumerator();
                    while (keys->MoveNext())
                        keys->GetCurrent();
                }
            }
        });
    // That the joins return at all shows there is no deadlock between readers, writers and the
    // nested handler writes.
    for (auto& thread : threads)
        thread.join();
    EXPECT_GT(expiries.load(), 0);
    EXPECT_LE(cache.Count(), 50);
}
} // namespace
