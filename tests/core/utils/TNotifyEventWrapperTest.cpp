/*
 * Tests TNotifyEventWrapper<bool, QString>. MakeEvent turns a closure without arguments into an
 * event that takes a QString. A wrapper calls whichever handler is set and does nothing when none
 * is. The last test shows the closure lives as long as the cache that holds its event.
 */
#include "core/utils/TNotifyEventWrapper.h"

#include "core/utils/TThreadSafeCache.h"

#include <QString>

#include <gtest/gtest.h>

namespace
{
using TWrapper = TNotifyEventWrapper<bool, QString>;

TEST(NotifyEventWrapper, EventCallsTheClosureOncePerFiringWhateverTheArgument)
{
    int calls = 0;
    const TWrapper::TEvent event = TWrapper::MakeEvent([&calls] { ++calls; });
    event(QStringLiteral("first"));
    event(QString());
    EXPECT_EQ(calls, 2);
}

TEST(NotifyEventWrapper, ClosureWithArgumentComesFirstAndEmptyWrapperIgnoresFiring)
{
    TWrapper wrapper;
    EXPECT_NO_THROW(wrapper.Invoke(QStringLiteral("nobody")));

    QStringList seen;
    int withoutArgument = 0;
    // The "a" firing calls this function, raising the count to 1.
    wrapper.SetFuncNoParam([&withoutArgument] { return ++withoutArgument > 0; });
    wrapper.Invoke(QStringLiteral("a"));
    wrapper.SetClosureNoParam([&withoutArgument] { withoutArgument += 10; });
    wrapper.Invoke(QStringLiteral("b"));
    // The "b" firing used the closure without arguments, adding 10. The "c" firing goes only to
    // this closure, so the count stays 11.
    wrapper.SetClosureObjectParam([&seen](const QString& pSender) { seen << pSender; });
    wrapper.Invoke(QStringLiteral("c"));
    EXPECT_EQ(withoutArgument, 11);
    EXPECT_EQ(seen, QStringList{QStringLiteral("c")});
}

TEST(NotifyEventWrapper, WrapperGoesWithTheLastCopyOfItsEvent)
{
    auto closureState = std::make_shared<int>(0);
    std::weak_ptr<int> watch = closureState;
    {
        TThreadSafeCache<QString, QString> cache;
        cache.SetOnCacheItemExpired(
            TWrapper::MakeEvent([state = std::move(closureState)] { ++*state; }));
        // With a time to live of 0 the entry expires at once, so TryGetValue fails and the expiry
        // event fires a single time.
        cache.SetTimeToLive(0);
        cache.Add(QStringLiteral("key"), QStringLiteral("value"));
        QString value;
        EXPECT_FALSE(cache.TryGetValue(QStringLiteral("key"), value));
        ASSERT_FALSE(watch.expired());
        EXPECT_EQ(*watch.lock(), 1);
    }
    // Destroying the cache released its copy of the event, and with it the moved-in closure state.
    EXPECT_TRUE(watch.expired());
}
} // namespace
