/*
 * Tests TMulticastEvent: handlers run in the order they were added, adding an empty handler gives
 * handle 0 and leaves the event empty, and a handler may remove itself while the event is firing.
 */
#include "core/utils/TMulticastEvent.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace
{
TEST(MulticastEvent, CallsHandlersInOrderOfAdding)
{
    TMulticastEvent<const QString&> event;
    QStringList calls;
    event.Add([&](const QString& p) { calls << "first " + p; });
    event.Add([&](const QString& p) { calls << "second " + p; });
    event("x");
    EXPECT_EQ(calls, (QStringList{"first x", "second x"}));
}

TEST(MulticastEvent, EmptyEventAndEmptyHandlerAreIgnored)
{
    TMulticastEvent<int> event;
    EXPECT_EQ(event.Add({}), 0u);
    EXPECT_TRUE(event.IsEmpty());
    event.Invoke(1);
}

TEST(MulticastEvent, HandlerMayRemoveItselfWhileFiring)
{
    TMulticastEvent<> event;
    int onceCalls = 0;
    int otherCalls = 0;
    // The handle starts at 0 and is captured by reference, so the handler reads the value that Add
    // returns.
    TMulticastEvent<>::THandle once = 0;
    once = event.Add([&] {
        ++onceCalls;
        event.Remove(once);
    });
    event.Add([&] { ++otherCalls; });
    event();
    // The second firing reaches only the remaining handler, which is why onceCalls stays 1 while
    // otherCalls reaches 2.
    event();
    EXPECT_EQ(onceCalls, 1);
    EXPECT_EQ(otherCalls, 2);
    EXPECT_EQ(event.Count(), 1);
}
} // namespace
