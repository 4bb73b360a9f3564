#include "files/export/TWrittenIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct TIdsCase
{
    const char* Name;
    std::vector<qint64> Ids;
    // Whether each id was new when it came.
    std::vector<bool> New;
};

class WrittenIdsTest : public ::testing::TestWithParam<TIdsCase>
{
};

// An id is new exactly once, in whatever order the ids come.
TEST_P(WrittenIdsTest, EachIdIsNewOnlyTheFirstTime)
{
    const TIdsCase& c = GetParam();
    TWrittenIds ids;
    std::vector<bool> fresh;
    for (const qint64 id : c.Ids)
        fresh.push_back(ids.Insert(id));
    EXPECT_EQ(c.New, fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WrittenIdsTest,
    ::testing::Values(TIdsCase{"Ascending", {1, 2, 5, 9}, {true, true, true, true}},
                      TIdsCase{"RepeatedRow", {1, 2, 2, 3}, {true, true, false, true}},
                      TIdsCase{"EarlierIdAgain", {1, 5, 9, 5, 1}, {true, true, true, false, false}},
                      TIdsCase{"GapFilledLater", {1, 9, 5, 5, 7}, {true, true, true, false, true}},
                      TIdsCase{"Descending", {9, 5, 1, 5, 9}, {true, true, true, false, false}},
                      TIdsCase{"NegativeAndZero", {-3, 0, -3, 0}, {true, true, false, false}},
                      // Runs of consecutive ids with gaps between them, each edge asked again.
                      TIdsCase{"RunsAskedAtTheirEdges",
                               {3, 4, 5, 8, 9, 3, 5, 6, 7, 8, 9, 2, 10},
                               {true, true, true, true, true, false, false, true, true, false,
                                false, true, true}}),
    [](const auto& pInfo) { return std::string(pInfo.param.Name); });
} // namespace
