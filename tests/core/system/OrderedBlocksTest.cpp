#include "core/system/TOrderedWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace
{
// Blocks finish out of order (later ones sooner), yet come back in order; no more than the
// capacity is taken ahead of the caller; a failure surfaces at its own block, after every block
// before it.
TEST(OrderedBlocksTest, ResultsComeInBlockOrderAndFailuresAtTheirBlock)
{
    struct TCase
    {
        int Workers;
        int Capacity;
        std::size_t Count;
        // The block whose work raises; Count for none.
        std::size_t Failing;
    };
    for (const TCase c :
         {TCase{4, 6, 500, 500}, TCase{1, 1, 50, 50}, TCase{3, 5, 200, 77}, TCase{2, 3, 10, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.Workers << " workers, capacity " << c.Capacity
                                        << ", failing " << c.Failing);
        std::atomic<std::size_t> popped{0};
        std::atomic<std::size_t> mostAhead{0};
        TOrderedBlocks<std::size_t> blocks(
            c.Workers, c.Capacity, c.Count, [&](int, std::size_t pBlock, std::size_t& pResult) {
                const std::size_t ahead = pBlock - popped;
                for (std::size_t most = mostAhead; ahead > most;)
                    if (mostAhead.compare_exchange_weak(most, ahead))
                        break;
                if (pBlock == c.Failing)
                    throw std::runtime_error("block failed");
                // Every fourth block takes longer, so the ones after it are done first.
                if (pBlock % 4 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                pResult = pBlock * 3;
            });
        std::size_t next = 0;
        try
        {
            while (blocks.Next())
            {
                EXPECT_EQ(next * 3, blocks.Front());
                ++next;
                ++popped;
                blocks.Pop();
            }
            EXPECT_EQ(c.Count, c.Failing) << "no failure was raised";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ("block failed", e.what());
        }
        EXPECT_EQ(std::min(c.Count, c.Failing), next);
        EXPECT_LT(mostAhead.load(), std::size_t(c.Capacity));
    }
}

// The caller that stops early ends the workers with the object, without the blocks nobody took.
TEST(OrderedBlocksTest, StoppingEarlyLeavesTheRestUndone)
{
    std::atomic<std::size_t> done{0};
    {
        TOrderedBlocks<int> blocks(3, 4, 1'000'000, [&](int, std::size_t, int& pResult) {
            pResult = 1;
            ++done;
        });
        for (int i = 0; i < 5 && blocks.Next(); ++i)
            blocks.Pop();
    }
    EXPECT_GE(done.load(), 5u);
    EXPECT_LE(done.load(), 5u + 4u);
}
} // namespace
