// The level decoder on its own: a record becomes a plan or a refusal with no engine, pool or
// manager behind it, and the plan holds what the board places and the session applies.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/LevelDecoder.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace {

using engine::Debug;

// Every cell `fill`, with `cells` set by their index x × 9 + y.
std::string Board(const std::string& fill, const std::vector<std::pair<int, std::string>>& cells = {}) {
    std::vector<std::string> items(81, fill);
    for (const auto& [at, code] : cells) items[static_cast<std::size_t>(at)] = code;
    std::string text;
    for (const std::string& item : items) text += item + "/";
    return text;
}

GameInfo_Json Record() {
    GameInfo_Json record;
    record.gid = 12;
    record.goal_data = "b1_20/x/os_4/";
    record.drop_rate = "b1_10/b2_30/|b3_5";
    record.block_data = Board("b1", {{0, "0"}, {10, "bn"}, {20, "os"}});
    record.block_cover_data = "1_1_oic/2_0_obu/";
    record.drop_block_data = "b1/b2__b3";
    record.star_point_1 = 100;
    record.star_point_2 = 250;
    record.star_point_3 = 400;
    record.move = 25;
    record.moves_crystal = 18;
    return record;
}

class LevelDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::CaptureLines(true);
        Debug::ClearCapturedLines();
    }
    void TearDown() override { Debug::ClearCapturedLines(); }
};

} // namespace

TEST_F(LevelDecoderTest, ARecordBecomesThePlanOfItsBoardAndItsSessionWithoutAnEngine) {
    ASSERT_FALSE(engine::Engine::HasCurrent());
    const LevelDecoder::Result decoded = LevelDecoder::Decode(Record());
    ASSERT_TRUE(decoded.plan) << decoded.refusal;
    EXPECT_EQ(decoded.refusal, "");
    const LevelPlan& plan = *decoded.plan;

    EXPECT_EQ(plan.gid, 12);
    // Three items before the closing "/", the middle one without a count: two goals in slots 0 and 2.
    EXPECT_EQ(plan.goalNum, 3);
    ASSERT_EQ(plan.goals.size(), 2u);
    EXPECT_EQ(plan.goals[0].slot, 0);
    EXPECT_EQ(plan.goals[0].code, "b1");
    EXPECT_EQ(plan.goals[0].count, 20);
    EXPECT_EQ(plan.goals[1].slot, 2);
    EXPECT_EQ(plan.goals[1].code, "os");
    ASSERT_EQ(plan.collectList.size(), 2u);
    EXPECT_EQ(plan.collectList[1].collectCount, 4);
    EXPECT_EQ(plan.collectList[1].sprite, ""); // the board adds the icons

    ASSERT_TRUE(plan.dropRates[0]);
    ASSERT_EQ(plan.dropRates[0]->size(), 2u);
    EXPECT_EQ((*plan.dropRates[0])[1].name, "b2");
    EXPECT_EQ((*plan.dropRates[0])[1].number, 40);
    EXPECT_FALSE(plan.dropRates[1]); // one entry without "/": no list

    EXPECT_EQ(plan.blocks.codes[0][0], "0");
    EXPECT_EQ(plan.blocks.codes[1][1], "bn");
    EXPECT_EQ(plan.blocks.codes[2][2], "os");
    ASSERT_EQ(plan.covers.size(), 2u);
    EXPECT_EQ(plan.covers[0].x, 1);
    EXPECT_EQ(plan.covers[0].code, "oic");
    EXPECT_EQ(plan.dropBlocks[0], (std::vector<std::string>{"b1", "b2"}));
    EXPECT_TRUE(plan.dropBlocks[1].empty());

    EXPECT_EQ(plan.goalScore, (std::array{100, 250, 400}));
    EXPECT_EQ(plan.StartMoves(false), 25);
    EXPECT_EQ(plan.StartMoves(true), 18);
    GameInfo_Json noCrystal = Record();
    noCrystal.moves_crystal = 0;
    EXPECT_EQ(LevelDecoder::Decode(noCrystal).plan->StartMoves(true), 25);
}

// A refusal comes back as its reason and is logged once as the board's line; the class check
// is asked for every code that places a piece, in decoding order.
TEST_F(LevelDecoderTest, ARefusalComesBackWithItsReasonAndTheClassCheckStopsAtTheFirstUnbuiltCode) {
    GameInfo_Json broken = Record();
    broken.block_data = "b1/b1/";
    LevelDecoder::Result decoded = LevelDecoder::Decode(broken);
    EXPECT_FALSE(decoded.plan);
    EXPECT_EQ(decoded.refusal, "block_data has 3 of the 81 cells");
    EXPECT_TRUE(Debug::HasLine("[MAP] level 12 not started: block_data has 3 of the 81 cells"));

    std::vector<std::string> asked;
    const LevelDecoder::ClassCheck noSaltJam = [&asked](const std::string& object) {
        asked.push_back(object);
        return object != "SaltJamBlock";
    };
    decoded = LevelDecoder::Decode(Record(), noSaltJam);
    EXPECT_FALSE(decoded.plan);
    EXPECT_EQ(decoded.refusal, "block class not built: os");
    // The drop rates' three codes, then the cells up to the salt at (2, 2).
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked.front(), "GenericBlock");
    EXPECT_EQ(asked.back(), "SaltJamBlock");

    // Without a check every class counts as built.
    EXPECT_TRUE(LevelDecoder::Decode(Record()).plan);
}

TEST_F(LevelDecoderTest, OnlyTheThreeTwoByTwoAnchorsStandRaisedFromTheirCell) {
    EXPECT_EQ(LevelDecoder::AnchorYOffset("bd2"), 0.6f);
    EXPECT_EQ(LevelDecoder::AnchorYOffset("oca"), 0.5f);
    EXPECT_EQ(LevelDecoder::AnchorYOffset("opu2"), 0.5f);
    for (const char* code : {"bd2lt", "ocarb", "opu", "b1", ""}) EXPECT_EQ(LevelDecoder::AnchorYOffset(code), std::nullopt);
}
