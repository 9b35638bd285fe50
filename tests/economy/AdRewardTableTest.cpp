// The ad reward tables: parsing the server's parallel comma lists and the weighted draw.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/records/AdRewardTable.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "support/EngineHarness.h"

namespace {

using engine::Debug;

// Builds reward tables from parallel comma lists of ids, amounts and weights, then checks which
// positions survive parsing and which id a draw returns. TableOf fills an AdRewardTable_Json and
// runs it through Initialize, so the rows under test come out of the table's own parsing. The
// parsing tests read them back from listInfos. BoosterAt takes the roll as an argument and can be
// checked exactly, while GetRandomBooster rolls for itself and needs a seed.
AdRewardTable TableOf(const char* rid, const char* count, const char* rate, int type = 0) {
    AdRewardTable_Json json;
    json.type = type;
    json.rid = rid;
    json.count = count;
    json.rate = rate;
    AdRewardTable table;
    table.Initialize(json);
    return table;
}

class AdRewardTableTest : public ::testing::Test {
protected:
    testing_support::EngineHarness h;
};

TEST_F(AdRewardTableTest, PositionsWithoutANumberIdOrWeightOrAmountAreSkippedQuietly) {
    struct Case {
        const char *name, *rid, *count, *rate;
        std::vector<int> ids;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"all there", "1,2,3", "5,6,7", "10,20,30", {1, 2, 3}, {5, 6, 7}},
        {"a missing weight", "1,2,3", "1,1,1", "10,20", {1, 2}, {1, 1}},
        {"an id that is no number", "1,x,3", "1,1,1", "10,20,30", {1, 3}, {1, 1}},
        {"a missing amount", "1,2", "4", "10,20", {1}, {4}},
        {"a weight that is no number", "1,2", "1,1", "10,y", {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so that a line logged for one case cannot fail the next.
        Debug::ClearCapturedLines();
        const AdRewardTable table = TableOf(c.rid, c.count, c.rate);
        std::vector<int> ids, counts;
        for (const AdRewardTable::RewardInfo& info : table.listInfos) {
            ids.push_back(info.rid);
            counts.push_back(info.count);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(counts, c.counts);
        EXPECT_FALSE(Debug::HasLine("parsing error"));
    }
}

// Unlike a missing amount, which drops its position, unreadable text keeps the row: "many" becomes
// 1 and the weight of 50 still counts.
TEST_F(AdRewardTableTest, AnAmountThatIsNoNumberCountsOneAndIsLogged) {
    const AdRewardTable table = TableOf("2,3", "1,many", "50,50", 1);
    ASSERT_EQ(table.RewardTableCount(), 2);
    EXPECT_EQ(table.listInfos[1].count, 1);
    EXPECT_EQ(table.listInfos[1].rate, 50);
    EXPECT_TRUE(Debug::HasLine("[AdRewardTAble] type 1 : rid 3's count parsing error "));
}

TEST_F(AdRewardTableTest, TheDrawWalksTheWeightsInTableOrder) {
    struct Case {
        const char* name;
        AdRewardTable table;
        int r;
        int id;
    };
    // The roll picks the first row whose running total of weights exceeds it: with 70/30 the
    // totals are 70 and 100, so 69 gives id 1 and 70 gives id 2. With 5,0,5 they are 5, 5 and 10,
    // so a roll of 5 passes over id 2.
    const Case cases[] = {
        {"weights 0 and 0 give the first id", TableOf("2,3", "1,1", "0,0"), 0, 2},
        {"70/30, r = 0", TableOf("1,2", "1,1", "70,30"), 0, 1},
        {"70/30, r = 69", TableOf("1,2", "1,1", "70,30"), 69, 1},
        {"70/30, r = 70", TableOf("1,2", "1,1", "70,30"), 70, 2},
        {"70/30, r = 99", TableOf("1,2", "1,1", "70,30"), 99, 2},
        {"a row of weight 0 is never drawn", TableOf("1,2,3", "1,1,1", "5,0,5"), 5, 3},
        {"empty", TableOf("", "", ""), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.BoosterAt(c.r), c.id);
    }
}

TEST_F(AdRewardTableTest, TheRandomDrawKeepsToTheWeightsWithAFixedSeed) {
    EXPECT_EQ(TableOf("", "", "").GetRandomBooster(), -1);
    EXPECT_EQ(TableOf("2,3", "1,1", "0,0").GetRandomBooster(), 2);

    // Seeded so that the 1000 draws repeat from run to run. About 700 should be id 1, with a
    // standard deviation near 14.5, so 60 allows roughly four deviations.
    engine::Random::InitState(7);
    const AdRewardTable table = TableOf("1,2,3", "1,1,1", "70,30,0");
    std::map<int, int> drawn;
    for (int i = 0; i < 1000; ++i) ++drawn[table.GetRandomBooster()];
    EXPECT_EQ(drawn.count(3), 0u) << "weight 0";
    EXPECT_EQ(drawn[1] + drawn[2], 1000);
    EXPECT_NEAR(drawn[1], 700, 60);
}

} // namespace
