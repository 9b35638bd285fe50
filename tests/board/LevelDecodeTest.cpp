// Level building: the code table, the centring gaps, column-major cells and tile slots, the
// 2×2 companions, the string rules of goals, drop rates, covers and scripted drops, "bcr"
// groups, the rocket levels, the plain-cell list, the hand-back to the level session, and
// malformed records that are refused or have their faulty items skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/BoardFixture.h"
#include "board/GenericBlock.h"
#include "board/IngameMapManager.h"
#include "board/TileBase.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Templates.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"

namespace {

using COLOR = BLOCK_COLOR_TYPE;
using OBS = OBSTACLE_BLOCK_TYPE;
using engine::Debug;

// There is no "|" in it, so as a drop_rate it fills column 0 alone. Its weights of 1 add up to 1,
// 2, 3, 4, 5, 6, and it makes the six plain colours droppable.
constexpr const char* kAllColours = "b1_1/b2_1/b3_1/b4_1/b5_1/b6_1/";

// A block string cell by cell, every cell "0" (no tile) unless set; written with the closing "/".
class BoardText {
public:
    // The fill value is the starting content of the 81 cells: "0" gives a bare board to draw on,
    // "b1" a full board to make exceptions in.
    explicit BoardText(const std::string& fill = "0") { cells_.fill(fill); }
    BoardText& Set(int x, int y, std::string code) {
        // The index is the string's own order, so (0, 1) is item 1 and (1, 0) is item 9. Nothing
        // checks the range: x and y must both be 0 to 8. For example, y = 9 would land in the next
        // column.
        cells_[static_cast<std::size_t>(x * 9 + y)] = std::move(code);
        return *this;
    }
    // Both ends of both ranges are included, so Fill(0, 8, 0, 0, ...) covers the nine cells of the
    // bottom row. A later Set or Fill overwrites an earlier one, which is why tests lay the
    // background first.
    BoardText& Fill(int x0, int x1, int y0, int y1, const std::string& code) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) Set(x, y, code);
        return *this;
    }
    std::string str() const {
        std::string text;
        // The slash follows the last cell too, so the text has 81 slashes. Tests that cut the text
        // or append to it count on this.
        for (const std::string& cell : cells_) text += cell + "/";
        return text;
    }

private:
    std::array<std::string, 81> cells_;
};

// Stands in for a block class that is not built yet: records what its SetData received.
class StandInBlock : public BlockBase {
public:
    // The colour and the level start at values no test here expects, so a comparison fails if
    // SetData was not called, instead of passing on a default.
    COLOR givenColor = COLOR::MAX;
    int givenLevel = 99;
    OBS reportedObstacle = OBS::CAN;
    void SetData(COLOR color, int level) override {
        givenColor = color;
        givenLevel = level;
        obstacleType = reportedObstacle;
    }
};

// The map, the level session, the pool and the frame stepper used below come from BoardFixture;
// this class adds ways to write records and look at the board.
class LevelDecodeTest : public BoardFixture {
protected:
    // The base set-up has to run first. Clearing the log after it means that a later HasLine can
    // match only what the test itself caused.
    void SetUp() override {
        BoardFixture::SetUp();
        Debug::ClearCapturedLines();
    }

    // Replaces the template behind a pool object name, so call it before the StartLevel that makes
    // such an object. Block<StandInBlock> then finds the piece and shows the colour and level the
    // decode passed on.
    static void StandIn(const char* poolObject) {
        engine::Templates::Register(poolObject, [](engine::GameObject& root) { root.AddComponent<StandInBlock>(); });
    }

    // The defaults form a level that starts, so a test gives just the strings it is about. The
    // parameters follow the order blocks, goals, rates, covers, drops, and to reach a later one
    // the earlier ones must be written out.
    static GameInfo_Json Record(std::string blocks, std::string goals = "b1_10/", std::string rates = kAllColours,
                                std::string covers = "", std::string drops = "") {
        GameInfo_Json record;
        // The number appears in the refusal lines as "level 7 not started", which the
        // malformed-record test looks for.
        record.gid = 7;
        record.block_data = std::move(blocks);
        record.goal_data = std::move(goals);
        record.drop_rate = std::move(rates);
        record.block_cover_data = std::move(covers);
        record.drop_block_data = std::move(drops);
        // The three thresholds and the 20 moves are distinct values, and the session test compares
        // against exactly these.
        record.star_point_1 = 100;
        record.star_point_2 = 200;
        record.star_point_3 = 300;
        record.move = 20;
        return record;
    }

    // A full board of one colour that is known to start; tests use it to have a level in place
    // before a refusal, or as a second build.
    static GameInfo_Json Plain() { return Record(BoardText("b1").str()); }

    // Asks the map about all 81 cells instead of reading a counter, so tiles left from an earlier
    // level would be counted too.
    int TileCount() const {
        int count = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) count += map->IsTileExist(x, y) ? 1 : 0;
        return count;
    }

    template <class T>
    T* Block(int x, int y) const {
        // The result is null both for a cell without a block and for a block of another class.
        // Tests that use the result without a check rely on the class they placed.
        return dynamic_cast<T*>(map->GetBlock(x, y));
    }

    // The fatal check leaves only this helper, not the calling test, which goes on to its next
    // line. The z value of the expected position is not compared.
    static void ExpectAt(const engine::Component* piece, engine::Vector3 expected) {
        ASSERT_NE(piece, nullptr);
        EXPECT_FLOAT_EQ(piece->transform().localPosition.x, expected.x);
        EXPECT_FLOAT_EQ(piece->transform().localPosition.y, expected.y);
    }
};

TEST_F(LevelDecodeTest, TheCodeTableHoldsTheEightyFiveCodesWithTheirObjectColourAndLevel) {
    const auto& table = IngameMapManager::CodeTable();
    EXPECT_EQ(table.size(), 85u);
    // "0" and "bn" are valid in a block string but make no block: the first means no tile, the
    // second a tile with nothing on it. Hence neither has an entry.
    EXPECT_FALSE(table.contains("0"));
    EXPECT_FALSE(table.contains("bn"));

    // A sample of the table. The level means something different per object: for 2×2 pieces it is
    // the quarter, 0 for "bd2" and 3 for "bd2rt", while for "oc3b5" it is the 3 in the code, next
    // to the colour.
    const struct {
        const char* code;
        const char* object;
        COLOR color;
        int level;
    } rows[] = {
        {"b3", "GenericBlock", COLOR::YELLOW, 1},        {"br", "GenericBlock", COLOR::RANDOM, 1},
        {"rand", "GenericBlock", COLOR::RANDOM, 1},      {"bcr", "GenericBlock", COLOR::RANDOM, -1},
        {"bd1", "BringDownBlock", COLOR::NONE, 1},       {"bd2", "BringDownBlock2x2", COLOR::NONE, 0},
        {"bd2rt", "BringDownBlock2x2", COLOR::NONE, 3},  {"ot", "ToasterBlock", COLOR::NONE, 1},
        {"ojb6", "SaltJamBlock", COLOR::PURPLE, 1},      {"os", "SaltJamBlock", COLOR::NONE, 1},
        {"opc4", "PopcornBlock", COLOR::NONE, 4},        {"oc5", "ChocolateBlock", COLOR::NONE, 5},
        {"oc3b5", "ChocolateBlock", COLOR::BLUE, 3},     {"ojl", "JellyBlock", COLOR::NONE, 0},
        {"srh", "RocketBlock", COLOR::NONE, 1},          {"srv", "RocketBlock", COLOR::NONE, 2},
        {"srr", "RocketBlock", COLOR::NONE, 0},          {"st", "TNTBlock", COLOR::NONE, 1},
        {"su2", "UFOBlock", COLOR::ORANGE, 1},           {"sur", "UFOBlock", COLOR::RANDOM, 1},
        {"obu", "Bubble", COLOR::NONE, 1},               {"oic", "IceCube", COLOR::NONE, 1},
        {"ocarb", "CanBlock", COLOR::NONE, 2},           {"odp", "DomePlateBlock", COLOR::NONE, 1},
        {"opu", "PumpkinBlock", COLOR::NONE, 0},         {"opu2lt", "Pumpkin2x2Block", COLOR::NONE, 1},
    };
    // The fatal check on the key comes before at(), which would throw for a missing code and hide
    // which row was wrong.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_TRUE(table.contains(row.code));
        const IngameMapCode& entry = table.at(row.code);
        EXPECT_EQ(entry.name, row.object);
        EXPECT_EQ(entry.color, row.color);
        EXPECT_EQ(entry.level, row.level);
    }
}

// The gaps centre the used rectangle on world (0, 0); tiles and blocks stand at the formula.
TEST_F(LevelDecodeTest, CentringGapsPlaceEveryTileAndBlockAtItsCellCentre) {
    // A gap is 4 minus the middle of the used range, and a cell stands at its index minus 4 plus
    // the gap. Columns 0 to 5 have their middle at 2.5, so the gap is 1.5 and column 0 stands at 0
    // − 4 + 1.5 = −2.5. Rows 2 to 8 have their middle at 5, so the gap is −1 and row 2 stands at
    // −3.
    const struct {
        int x0, x1, y0, y1;
        float widthGap, heightGap;
        int cellX, cellY;
        float worldX, worldY;
    } cases[] = {
        {0, 8, 0, 8, 0.f, 0.f, 0, 0, -4.f, -4.f},
        {0, 5, 2, 8, 1.5f, -1.f, 0, 2, -2.5f, -3.f},
        {2, 7, 1, 6, -0.5f, 0.5f, 2, 1, -2.5f, -2.5f},
        {4, 4, 4, 4, 0.f, 0.f, 4, 4, 0.f, 0.f},
        {0, 0, 0, 0, 4.f, 4.f, 0, 0, 0.f, 0.f},
        {8, 8, 0, 1, -4.f, 3.5f, 8, 1, 0.f, 0.5f},
    };
    // The cases share one map without a reset between them, so each start must also replace the
    // gaps of the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cols " << c.x0 << ".." << c.x1 << " rows " << c.y0 << ".." << c.y1);
        ASSERT_TRUE(map->StartLevel(Record(BoardText().Fill(c.x0, c.x1, c.y0, c.y1, "b2").str())));
        EXPECT_FLOAT_EQ(GAME_STATIC_VARS::MAP_WIDTH_GAP, c.widthGap);
        EXPECT_FLOAT_EQ(GAME_STATIC_VARS::MAP_HEIGHT_GAP, c.heightGap);
        ExpectAt(map->GetTile(c.cellX, c.cellY), {c.worldX, c.worldY, 0.f});
        ExpectAt(map->GetBlock(c.cellX, c.cellY), {c.worldX, c.worldY, 0.f});
        // The count must equal the area of the rectangle, for example 6 × 7 = 42 in the second
        // case. A tile left over from the previous, larger case would raise it.
        EXPECT_EQ(TileCount(), (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1));
    }
}

// Item x × 9 + y is cell (x, y); blocksPos lists each column's tile rows from the bottom.
TEST_F(LevelDecodeTest, CellsAreReadColumnMajorAndEachColumnListsItsTileRows) {
    BoardText board;
    // The pair (0, 1) and (1, 0) holds different colours, so a decode that swapped rows and
    // columns would be caught.
    board.Set(0, 1, "b2").Set(1, 0, "b3").Set(0, 3, "bn");
    // Leaves rows 4 and 5 of column 3 without tiles, so the row list has to jump from 3 to 6. The
    // upper part is "bn", which shows that tiles are listed, with or without a block.
    board.Fill(3, 3, 0, 3, "b4").Fill(3, 3, 6, 8, "bn");
    // Items after the 81st are ignored.
    ASSERT_TRUE(map->StartLevel(Record(board.str() + "zz/st/")));

    EXPECT_EQ(Block<GenericBlock>(0, 1)->GetColor(), COLOR::ORANGE);
    EXPECT_EQ(Block<GenericBlock>(1, 0)->GetColor(), COLOR::YELLOW);
    EXPECT_FALSE(map->IsTileExist(0, 0));
    EXPECT_TRUE(map->IsTileExist(0, 3));
    EXPECT_EQ(map->GetBlock(0, 3), nullptr);
    EXPECT_EQ(map->GetTile(1, 0)->GetX(), 1);
    EXPECT_EQ(map->GetTile(1, 0)->GetY(), 0);
    EXPECT_EQ(map->GetBlock(3, 2)->GetY(), 2);

    using Slots = std::array<int, 9>;
    // Unused slots stay 0, and 0 is also a row number. Column 1, with one tile in row 0, therefore
    // looks the same as column 5, which has no tile: the list alone does not tell how many entries
    // count.
    EXPECT_EQ(map->blocksPos[0], (Slots{1, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(map->blocksPos[1], (Slots{0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(map->blocksPos[3], (Slots{0, 1, 2, 3, 6, 7, 8, 0, 0}));
    EXPECT_EQ(map->blocksPos[5], (Slots{}));
}

// The anchor writes its three quarters over whatever the cells held, "0" included; every
// quarter gets a tile and its own level; the anchor's object stands at the square's centre.
TEST_F(LevelDecodeTest, TwoByTwoAnchorsWriteTheirCompanionsAndEveryQuarterGetsATile) {
    StandIn("BringDownBlock2x2");
    StandIn("CanBlock");
    StandIn("Pumpkin2x2Block");
    // The held codes cover a plain block, no tile, a tile without a block, and the jelly code. The
    // vertical offset of the anchor is 0.6 for "bd2" and 0.5 for the other two.
    const struct {
        const char* anchor;
        int x, y;
        std::array<const char*, 3> held; // lt, rb, rt before the decode
        float yOffset;
    } cases[] = {
        {"bd2", 2, 3, {"b1", "0", "bn"}, 0.6f},
        {"oca", 0, 0, {"0", "0", "0"}, 0.5f},
        {"opu2", 7, 7, {"b5", "b6", "ojl"}, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        BoardText board;
        // The order matters: the bottom row is laid first, then the anchor and the three held
        // codes go over it. For "oca" at (0, 0) this turns (1, 0) from "b1" into "0", which the
        // companion must then replace.
        board.Fill(0, 8, 0, 0, "b1").Set(c.x, c.y, c.anchor);
        board.Set(c.x, c.y + 1, c.held[0]).Set(c.x + 1, c.y, c.held[1]).Set(c.x + 1, c.y + 1, c.held[2]);

        // Reads the text without building anything, so the written-over codes can be compared
        // directly before the same text goes through a full start.
        const IngameMapManager::BlockCodes read = IngameMapManager::ReadBlockCodes(board.str());
        ASSERT_EQ(read.error, "");
        const std::string anchor = c.anchor;
        EXPECT_EQ(read.codes[c.x][c.y], anchor);
        EXPECT_EQ(read.codes[c.x][c.y + 1], anchor + "lt");
        EXPECT_EQ(read.codes[c.x + 1][c.y], anchor + "rb");
        EXPECT_EQ(read.codes[c.x + 1][c.y + 1], anchor + "rt");

        ASSERT_TRUE(map->StartLevel(Record(board.str())));
        // The position in this list is the expected level: anchor 0, the cell above it 1, the cell
        // to its right 2, the diagonal one 3.
        const std::array<std::pair<int, int>, 4> quarters = {
            {{c.x, c.y}, {c.x, c.y + 1}, {c.x + 1, c.y}, {c.x + 1, c.y + 1}}};
        for (int level = 0; level < 4; ++level) {
            const auto [qx, qy] = quarters[static_cast<std::size_t>(level)];
            auto* quarter = Block<StandInBlock>(qx, qy);
            ASSERT_NE(quarter, nullptr) << qx << "," << qy;
            EXPECT_EQ(quarter->givenLevel, level);
            EXPECT_EQ(quarter->givenColor, COLOR::NONE);
            // Quarters 1 to 3 stand at their own cells. The anchor is left out here because its
            // position is checked after the loop.
            if (level > 0) ExpectAt(quarter, IngameMapManager::CellPosition(qx, qy));
        }
        // The anchor's position is that of a fractional cell: "bd2" at (2, 3) is expected where
        // cell (2.5, 3.6) would be.
        ExpectAt(map->GetBlock(c.x, c.y), IngameMapManager::CellPosition(static_cast<float>(c.x) + 0.5f,
                                                                          static_cast<float>(c.y) + c.yOffset));
        EXPECT_FALSE(map->isJellyLevel); // the jelly code was written over
    }
}

TEST_F(LevelDecodeTest, GoalsAreTheItemsBeforeTheClosingSlashAndOnlyJamSaltAndPopcornMakeDropCaps) {
    // goalNum counts items, not filled slots: "b1_20/x/b3_2/" gives 3 although slot 1 stays empty.
    // Jam makes a cap only through "ojb1": "ojb3_4" is a goal without one.
    const struct {
        const char* goals;
        int goalNum;
        std::vector<std::pair<int, std::string>> slots; // filled slot, its code
        std::map<std::string, int> caps;
    } cases[] = {
        {"b1_20/b2_5/os_4/", 3, {{0, "b1"}, {1, "b2"}, {2, "os"}}, {{"os", 4}}},
        {"b1_20/", 1, {{0, "b1"}}, {}},
        {"", 0, {}, {}},
        {"b1_20/x/b3_2/", 3, {{0, "b1"}, {2, "b3"}}, {}},
        {"ojb1_5/os_3/opc1_2/b1_9/", 4, {{0, "ojb1"}, {1, "os"}, {2, "opc1"}, {3, "b1"}},
         {{"ojb1", 5}, {"os", 3}, {"opc1", 2}}},
        {"ojb3_4/oc1_2/", 2, {{0, "ojb3"}, {1, "oc1"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goals);
        // Every level has a session of its own.
        engine::Destroy(state->gameObject());
        // The frame step lies between destroying the old session and asking for the instance, and
        // the board must be connected to the new session before StartLevel hands the goals over.
        // The old state pointer must not be used after the destroy.
        h.StepFrame();
        state = IngameStateManager::Instance();
        GamePlayScene::ConnectBoard(*map, *state);

        ASSERT_TRUE(map->StartLevel(Record(BoardText("b1").str(), c.goals)));
        EXPECT_EQ(state->goalNum, c.goalNum);
        EXPECT_EQ(GameGlobalData::collectList.size(), c.slots.size());
        // Walks the unfilled slots as well, so a goal that slid into the wrong slot fails twice:
        // once where it is missing and once where nothing was expected.
        for (int slot = 0; slot < IngameStateManager::kGoalSlots; ++slot) {
            const IngameGoalCode* goal = state->GetGoalCode(slot);
            const auto filled = std::find_if(c.slots.begin(), c.slots.end(),
                                             [slot](const auto& s) { return s.first == slot; });
            if (filled == c.slots.end()) {
                EXPECT_EQ(goal, nullptr) << slot;
                continue;
            }
            ASSERT_NE(goal, nullptr) << slot;
            EXPECT_EQ(goal->code, filled->second);
        }
        EXPECT_EQ(map->dropableGoals, c.caps);
    }
    // Reads the session of the last case, whose first goal is "ojb3_4"; adding a case at the end
    // of the table changes what this line sees.
    EXPECT_EQ(state->GetGoalCode(0)->count, 4);
}

// A cap charges its whole family; codes outside the three families always pass.
TEST_F(LevelDecodeTest, DropCapsChargeTheirFamilyAndRefuseOnceSpent) {
    EXPECT_TRUE(map->TryDecreaseDropableGoalCount("ojb1")); // no caps at all
    // A cap of 1 and a cap of 0 set up the two ways to be refused: spent by an earlier draw, or
    // spent from the start.
    map->SetDropableGoalCount("ojb1", 1);
    map->SetDropableGoalCount("os", 0);
    map->SetDropableGoalCount("ojb3", 9); // not a cap
    map->SetDropableGoalCount("ojb1", 5); // a second cap on the same code: the first stays
    EXPECT_TRUE(Debug::HasLine("a second goal 'ojb1'"));
    EXPECT_EQ(map->dropableGoals, (std::map<std::string, int>{{"ojb1", 1}, {"os", 0}}));

    // The order matters, since each draw sees what the former left. "ojb4" takes the only jam, so
    // "ojb1" and "ojb6" are refused; "os" has a cap of 0; "opc3" passes because no popcorn cap was
    // set.
    const std::pair<const char*, bool> draws[] = {{"ojb4", true}, {"ojb1", false}, {"ojb6", false}, {"os", false},
                                                  {"opc3", true}, {"b1", true},    {"srh", true}};
    for (const auto& [code, allowed] : draws) EXPECT_EQ(map->TryDecreaseDropableGoalCount(code), allowed) << code;
    // Two jam draws were refused after the cap reached 0, and neither may push it below.
    EXPECT_EQ(map->dropableGoals.at("ojb1"), 0);
}

// The block decode charges the caps for the blocks it places; the blocks stay regardless.
TEST_F(LevelDecodeTest, TheBlockDecodeChargesTheDropCapsOfTheBlocksItPlaces) {
    StandIn("SaltJamBlock");
    BoardText board("b1");
    // Four jam blocks meet a cap of 3: (0, 0), (1, 0) and (3, 0) bring it to 2, 1 and 0, and (4,
    // 0) finds it spent. The salt at (2, 0) belongs to another family, which has no cap here.
    board.Set(0, 0, "ojb3").Set(1, 0, "ojb1").Set(2, 0, "os").Set(3, 0, "ojb2").Set(4, 0, "ojb5");
    ASSERT_TRUE(map->StartLevel(Record(board.str(), "ojb1_3/")));
    EXPECT_EQ(map->dropableGoals.at("ojb1"), 0);
    // This is the block the spent cap refused; it has to be on the board all the same.
    EXPECT_NE(Block<StandInBlock>(4, 0), nullptr);
}

TEST_F(LevelDecodeTest, DropRateColumnsAreCumulativeAndMarkTheDroppableColours) {
    using Rates = std::vector<std::pair<std::string, int>>;
    // The numbers are running totals, so "b1_10/b2_30/" gives 10 and 40. In the fourth case the
    // two incomplete items add nothing, leaving 2 for "b4" and 2 + 3 = 5 for "rand", which is in
    // the list but marks no colour. "|" separates columns, and an empty text leaves its column
    // without a list.
    const struct {
        const char* rates;
        std::vector<std::optional<Rates>> columns; // from column 0; later columns have none
        std::set<std::string> droppable;
    } cases[] = {
        {"b1_10/b2_30/", {Rates{{"b1", 10}, {"b2", 40}}}, {"b1", "b2"}},
        {"b1_10", {std::nullopt}, {}},                            // one entry without "/": no list
        {"b3_0/", {Rates{{"b3", 0}}}, {"b3"}},                    // weight 0 still drops
        {"b1_/_5/b4_2/rand_3/", {Rates{{"b4", 2}, {"rand", 5}}}, {"b4"}}, // empty code or weight
        {"|b5_1/b6_2/|", {std::nullopt, Rates{{"b5", 1}, {"b6", 3}}, std::nullopt}, {"b5", "b6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rates);
        ASSERT_TRUE(map->StartLevel(Record(BoardText("b1").str(), "b1_10/", c.rates)));
        for (std::size_t x = 0; x < 9; ++x) {
            // Columns the case does not mention are expected to have no list, so all nine are
            // checked and rates from the previous case would show up.
            const std::optional<Rates> expected = x < c.columns.size() ? c.columns[x] : std::nullopt;
            ASSERT_EQ(map->dropRates[x].has_value(), expected.has_value()) << x;
            // Both sides are known to be empty here; going on would read through an optional
            // without a value.
            if (!expected) continue;
            Rates actual;
            for (const IngameDropRate& entry : *map->dropRates[x]) actual.emplace_back(entry.name, entry.number);
            EXPECT_EQ(actual, *expected) << x;
        }
        // A colour is droppable when its level in randCodeDic is 1, so the set is gathered from
        // that mark and not from the lists checked above.
        std::set<std::string> droppable;
        for (const auto& [code, entry] : map->randCodeDic)
            if (entry.level == 1) droppable.insert(code);
        EXPECT_EQ(droppable, c.droppable);
    }
}

TEST_F(LevelDecodeTest, ScriptedDropsNeedTwoCodesInAColumnAndComeFirstToLast) {
    // "_" separates columns and "/" separates codes. In the first case the middle column is just
    // "b3", one code without a slash, so it gives nothing. In the second the texts are "b1/" and
    // "/b2", and each keeps its one real code.
    const struct {
        const char* drops;
        std::array<std::vector<std::string>, 3> columns;
    } cases[] = {
        {"b1/b2_b3_b4/b5/b6", {{{"b1", "b2"}, {}, {"b4", "b5", "b6"}}}},
        {"b1/_/b2", {{{"b1"}, {"b2"}, {}}}}, // an empty code is skipped, the column keeps the rest
        {"", {{{}, {}, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drops);
        ASSERT_TRUE(map->StartLevel(Record(BoardText("b1").str(), "b1_10/", kAllColours, "", c.drops)));
        // The codes are copied into a vector to compare them in order, the first to drop at the
        // front.
        for (std::size_t x = 0; x < 3; ++x)
            EXPECT_EQ(std::vector<std::string>(map->dropBlocks[x].begin(), map->dropBlocks[x].end()), c.columns[x])
                << x;
    }
}

// Each four-connected group of "bcr" blocks takes one colour drawn among the droppable ones;
// separate groups draw separately.
TEST_F(LevelDecodeTest, EachGroupOfClusterColourBlocksTakesOneDroppableColour) {
    BoardText board("b1");
    // An S-shaped chain: (1, 2) touches (1, 1), which touches (2, 1), which touches (2, 0). The
    // ends meet only through the middle, so checking just the direct neighbours of one cell would
    // not colour them all.
    const std::vector<std::pair<int, int>> group = {{1, 1}, {1, 2}, {2, 1}, {2, 0}};
    for (const auto& [x, y] : group) board.Set(x, y, "bcr");
    // None of these touches another one or the group by a side, so each is a group of its own.
    const std::vector<std::pair<int, int>> singles = {{0, 8}, {4, 4}, {4, 6}, {6, 2}, {6, 8}, {8, 0}, {8, 4}, {8, 8}};
    for (const auto& [x, y] : singles) board.Set(x, y, "bcr");
    ASSERT_TRUE(map->StartLevel(Record(board.str(), "b1_10/", "b2_1/b5_7/")));

    const COLOR groupColour = Block<GenericBlock>(1, 1)->GetColor();
    for (const auto& [x, y] : group) EXPECT_EQ(Block<GenericBlock>(x, y)->GetColor(), groupColour) << x << "," << y;
    std::set<COLOR> colours = {groupColour};
    for (const auto& [x, y] : singles) colours.insert(Block<GenericBlock>(x, y)->GetColor());
    // Nine draws, one for the group and eight for the singles, must together show both droppable
    // colours and no other. With fewer singles it would be likelier that one colour does not turn
    // up.
    EXPECT_EQ(colours, (std::set<COLOR>{COLOR::ORANGE, COLOR::BLUE}));
    // No cell may still be waiting for a colour after the build. The board has a block in all 81
    // cells, so the pointer can be used without a check.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_FALSE(map->GetBlock(x, y)->isNeedClusterColorSet());
}

// Rockets of the block string get the levels 1, 2, 0 and turn after every move; from the end
// of the first block decode the table gives later rockets −1, −2, −3, which skip their first turn.
TEST_F(LevelDecodeTest, RocketLevelsChangeAfterTheFirstBlockDecodeAndStaySo) {
    StandIn("RocketBlock");
    BoardText board("b1");
    board.Set(0, 0, "srh").Set(1, 0, "srv").Set(2, 0, "srr");
    ASSERT_TRUE(map->StartLevel(Record(board.str())));
    EXPECT_EQ(Block<StandInBlock>(0, 0)->givenLevel, 1);
    EXPECT_EQ(Block<StandInBlock>(1, 0)->givenLevel, 2);
    EXPECT_EQ(Block<StandInBlock>(2, 0)->givenLevel, 0);
    // Reads the map's table afresh at each call, so the same lambda shows the levels after the
    // first build and after the second.
    const auto levels = [&] {
        return std::array{map->codeDic.at("srh").level, map->codeDic.at("srv").level, map->codeDic.at("srr").level};
    };
    EXPECT_EQ(levels(), (std::array{-1, -2, -3}));

    // The second board has no rockets; what counts is that building it neither restores the levels
    // 1, 2, 0 nor changes them again.
    ASSERT_TRUE(map->StartLevel(Plain()));
    EXPECT_EQ(levels(), (std::array{-1, -2, -3}));
}

TEST_F(LevelDecodeTest, ThePlainCellListLeavesOutEmptyTilesIcedCellsAndObstacles) {
    StandIn("PumpkinBlock");
    BoardText board;
    // Four cells, one per situation: (0, 0) gets ice, (0, 1) is a tile without a block, (1, 0)
    // gets a bubble and (1, 1) holds an obstacle.
    board.Fill(0, 1, 0, 1, "b1").Set(0, 1, "bn").Set(1, 1, "opu");
    ASSERT_TRUE(map->StartLevel(Record(board.str(), "b1_10/", kAllColours, "0_0_oic/1_0_obu/")));
    // The entry is x × 10 + y, unlike the × 9 of the block string, so 10 means (1, 0). That cell
    // is under a bubble: this cover does not take it off the list, while the ice on (0, 0) does.
    EXPECT_EQ(map->genericPosList, (std::vector<int>{10}));
    EXPECT_TRUE(map->GetBlock(0, 0)->HasHardCover());
    EXPECT_NE(map->GetBlockCover(1, 0), nullptr);
}

TEST_F(LevelDecodeTest, TheThresholdsAndTheMovesGoToTheLevelSession) {
    // moves_crystal replaces the 20 moves only when the challenge flag is set and the value is not
    // 0; the other three combinations keep the record's own moves.
    const struct {
        bool challenge;
        int crystal;
        int expected;
    } cases[] = {{false, 0, 20}, {false, 30, 20}, {true, 0, 20}, {true, 30, 30}};
    for (const auto& c : cases) {
        GameGlobalData::isChallenge = c.challenge;
        GameInfo_Json record = Plain();
        record.moves_crystal = c.crystal;
        ASSERT_TRUE(map->StartLevel(record));
        EXPECT_EQ(state->GetMoveCount(), c.expected) << c.challenge << " " << c.crystal;
    }
    EXPECT_EQ(state->goalScore, (std::array{100, 200, 300}));
    EXPECT_EQ(GameGlobalData::star_point_3, 300);
}

TEST_F(LevelDecodeTest, StartLevelTakesTheRecordOfItsNumberFromTheLevelList) {
    EXPECT_FALSE(map->StartLevel(1)); // no level data yet
    EXPECT_TRUE(Debug::HasLine("[MAP] level 1 not started: no such level"));

    GameLevelDataContainer levels;
    for (int gid = 1; gid <= 2; ++gid) {
        // Level 1 gets two tiles and 10 moves, level 2 three tiles and 20 moves, so the checks
        // below tell which record was taken.
        GameInfo_Json record = Record(BoardText().Fill(0, gid, 0, 0, "b3").str());
        record.gid = gid;
        record.move = 10 * gid;
        levels.gameRankList.push_back(record);
    }
    GameDataManager::SetLevelData(std::move(levels));
    // Levels are numbered from 1: number 2 is the second record of the list, and 0 and 3 both lie
    // outside.
    ASSERT_TRUE(map->StartLevel(2));
    EXPECT_EQ(TileCount(), 3);
    EXPECT_EQ(state->GetMoveCount(), 20);
    for (int level : {0, 3, -5}) EXPECT_FALSE(map->StartLevel(level)) << level;
    // The three tiles of level 2 were on the board before the refused starts, so a refusal also
    // clears the level that was there.
    EXPECT_EQ(TileCount(), 0);
}

// A second build starts from an empty board: everything of the first goes back to the pool.
TEST_F(LevelDecodeTest, ASecondBuildGivesTheFirstLevelBackToThePool) {
    BoardText first;
    // The first level sets everything the second must undo: a jelly, a salt cap, drop rates and
    // scripted drops in column 0, two covers, and "b1" as a droppable colour.
    first.Fill(0, 8, 0, 8, "b1").Set(4, 4, "ojl");
    StandIn("JellyBlock");
    ASSERT_TRUE(map->StartLevel(Record(first.str(), "os_3/", "b1_1/b2_1/", "0_0_oic/1_1_obu/", "b1/b2")));
    ASSERT_TRUE(map->isJellyLevel);
    // 81 tiles, 81 blocks and 2 covers, 164 objects in total.
    ASSERT_EQ(pool().spawnedCount(), 81 + 81 + 2);

    // Two tiles without blocks, and drop rates for column 1 only. Column 0 gets nothing new, so
    // anything found there afterwards would come from the first level.
    ASSERT_TRUE(map->StartLevel(Record(BoardText().Fill(2, 3, 2, 2, "bn").str(), "b1_1/", "|b3_1/")));
    EXPECT_EQ(pool().spawnedCount(), 2);
    EXPECT_EQ(TileCount(), 2);
    EXPECT_FALSE(map->isJellyLevel);
    EXPECT_TRUE(map->dropableGoals.empty());
    EXPECT_TRUE(map->dropBlocks[0].empty());
    EXPECT_FALSE(map->dropRates[0].has_value());
    EXPECT_EQ(map->randCodeDic.at("b1").level, 0);
    EXPECT_EQ(map->genericPosList, std::vector<int>{});
}

// Records from the server or a device file may be anything: these never start, leave an
// empty board with nothing out of the pool, and say why.
TEST_F(LevelDecodeTest, MalformedRecordsAreRefusedWithTheBoardLeftEmpty) {
    // Its cells are three characters each, slash included. Cutting four characters also removes
    // the slash of the 80th cell; with that slash kept, the text would end in an empty 81st item.
    const std::string board = BoardText("b1").str();
    const auto withBlocks = [](std::string blocks) { return Record(std::move(blocks)); };
    // One wrong cell in an otherwise good board, so the refusal can have no other cause.
    const auto edited = [](int x, int y, const char* code) { return Record(BoardText("b1").Set(x, y, code).str()); };
    // Some cases lie close together. "x/x/x/x/b1_2" has no closing slash, so it counts as four
    // goals, yet its last item is number 4, past slots 0 to 3. In the overlapping case "oca" at
    // (2, 3) and "opu2" at (3, 2) both claim (3, 3), so one of them loses a quarter.
    const struct {
        const char* name;
        // A function and not a record, so each case builds its text only when its turn comes,
        // through the helpers above.
        std::function<GameInfo_Json()> record;
        const char* line;
    } cases[] = {
        {"short block string", [&] { return withBlocks(board.substr(0, board.size() - 4)); },
         "block_data has 80 of the 81 cells"},
        {"empty block string", [&] { return withBlocks(""); }, "block_data has 1 of the 81 cells"},
        {"unknown code", [&] { return edited(1, 2, "zz"); }, "cell (1, 2) holds 'zz'"},
        {"empty code", [&] { return edited(3, 3, ""); }, "cell (3, 3) holds ''"},
        {"cover code as a block", [&] { return edited(0, 0, "oic"); }, "cell (0, 0) holds 'oic'"},
        {"no tile at all", [&] { return withBlocks(BoardText().str()); }, "block_data has no tile"},
        {"anchor in column 8", [&] { return edited(8, 3, "oca"); }, "'oca' at (8, 3) reaches off the board"},
        {"anchor in row 8", [&] { return edited(2, 8, "bd2"); }, "'bd2' at (2, 8) reaches off the board"},
        {"overlapping pieces",
         [&] { return withBlocks(BoardText("b1").Set(2, 3, "oca").Set(3, 2, "opu2").str()); }, "is not whole"},
        {"quarter without anchor", [&] { return edited(5, 5, "bd2rt"); }, "2x2 piece at (5, 5) is not whole"},
        {"unknown goal code", [&] { return Record(board, "zz_3/"); }, "goal_data 'zz_3/' does not read"},
        {"goal count not a number", [&] { return Record(board, "b1_x/"); }, "does not read"},
        {"five goals", [&] { return Record(board, "b1_1/b2_1/b3_1/b4_1/b5_1/"); }, "5 goals for 4 slots"},
        {"goal past the slots", [&] { return Record(board, "x/x/x/x/b1_2"); }, "goal 4 is past the 4 slots"},
        {"block class not built", [&] { return edited(4, 4, "ojl"); }, "block class not built: ojl"},
        {"drop-rate class not built", [&] { return Record(board, "b1_1/", "b1_1/ojl_5/"); },
         "block class not built: ojl"},
        {"scripted-drop class not built", [&] { return Record(board, "b1_1/", kAllColours, "", "b1/b2_ojl/b1"); },
         "block class not built: ojl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(map->StartLevel(Plain()));
        Debug::ClearCapturedLines();
        // Every class is built now; the jelly's template stands in for one that is not.
        const bool unbuilt = std::string_view(c.line).find("not built") != std::string_view::npos;
        // The jelly template is taken away only after the plain level has started, and is
        // registered again right after the refused start. The check between them is non-fatal, so
        // a failure there cannot leave the template missing for the next case.
        if (unbuilt) engine::Templates::Unregister("JellyBlock");
        EXPECT_FALSE(map->StartLevel(c.record()));
        if (unbuilt) BoardTemplates::Register();
        EXPECT_TRUE(Debug::HasLine("[MAP] level 7 not started: ")) << c.name;
        EXPECT_TRUE(Debug::HasLine(c.line)) << c.name;
        // The plain level started at the top of the loop had 81 tiles, so an empty board shows
        // that the refusal cleared it.
        EXPECT_EQ(TileCount(), 0);
        EXPECT_EQ(pool().spawnedCount(), 0);
    }
}

// A pool object that is not the board piece its code names stops the build half-way; what
// was already placed goes back.
TEST_F(LevelDecodeTest, APoolObjectThatIsNoBlockStopsTheBuildAndGivesEverythingBack) {
    // A template is registered, so this is not the "not built" refusal: the object can be made,
    // but it carries no block component, which comes out only while the board is being filled.
    engine::Templates::Register("ToasterBlock", [](engine::GameObject&) {});
    ASSERT_TRUE(map->StartLevel(Plain()));
    EXPECT_FALSE(map->StartLevel(Record(BoardText("b1").Set(5, 5, "ot").str())));
    EXPECT_TRUE(Debug::HasLine("the in-level pool could not make its objects"));
    EXPECT_EQ(TileCount(), 0);
    EXPECT_EQ(pool().spawnedCount(), 0);
}

// Faulty items of the cover, drop-rate and scripted-drop strings are skipped with a line;
// the level starts with the rest.
TEST_F(LevelDecodeTest, FaultyItemsOfCoversAndDropsAreSkippedAndTheLevelStarts) {
    BoardText board("b1");
    // One cell without a tile, for the cover that names (4, 4). It also makes 80 the expected tile
    // count for every case below.
    board.Set(4, 4, "0");
    // The limits are met exactly. A weight of 2147483647 fills an int alone, so the 5 after it no
    // longer fits. Nine "|" put the rates in column text 9. Eight "_" leave texts 0 to 7 empty, so
    // "b1/b1" is column 8 and "b2/b2" is text 9.
    const struct {
        const char* name;
        const char* covers;
        const char* rates;
        const char* drops;
        const char* line;
    } cases[] = {
        {"cover off the board", "9_0_oic/", kAllColours, "", "names no cell of the board"},
        {"cover at a negative cell", "0_-1_oic/", kAllColours, "", "names no cell of the board"},
        {"cover without a code", "1_1/", kAllColours, "", "names no cover code"},
        {"cover coordinate not a number", "a_1_oic/", kAllColours, "", "names no cell of the board"},
        {"cover code not a cover", "0_0_b1/", kAllColours, "", "names no cover code"},
        {"cover on a cell without a tile", "4_4_obu/", kAllColours, "", "names a cell without a tile"},
        {"second cover on a cell", "2_2_obu/2_2_oic/", kAllColours, "", "names a cell covered already"},
        {"weight not a number", "", "b1_x/b2_5/", "", "weight not a whole number"},
        {"negative weight", "", "b1_-3/b2_5/", "", "weight not a whole number"},
        {"weights past the total", "", "b1_2147483647/b2_5/", "", "weight past the largest total"},
        {"unknown drop-rate code", "", "zz_4/b2_5/", "", "of column 0: unknown code"},
        {"cover code in drop rates", "", "obu_4/b2_5/", "", "a cover, not a block"},
        {"ten drop-rate columns", "", "|||||||||b1_1/b2_5/", "", "drop_rate column text 9 is past column 8"},
        {"unknown scripted drop", "", kAllColours, "zz/b2", "scripted drop 'zz' of column 0: unknown code"},
        {"empty scripted drop", "", kAllColours, "b2//b2", "scripted drop '' of column 0: unknown code"},
        {"2x2 scripted drop", "", kAllColours, "oca/b2", "a 2x2 piece, not a one-cell block"},
        {"ten scripted-drop columns", "", kAllColours, "________b1/b1_b2/b2",
         "drop_block_data column text 9 is past column 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Debug::ClearCapturedLines();
        ASSERT_TRUE(map->StartLevel(Record(board.str(), "b1_10/", c.rates, c.covers, c.drops)));
        EXPECT_TRUE(Debug::HasLine(c.line));
        // The ending tells a skipped item from a refused level, whose line would name the same
        // fault without letting the level start.
        EXPECT_TRUE(Debug::HasLine("; skipped"));
        EXPECT_EQ(TileCount(), 80);
    }

    // What the skipping leaves: one cover, the good drop-rate entries, the good scripted drops.
    ASSERT_TRUE(map->StartLevel(Record(board.str(), "b1_10/", "b1_x/b2_5/zz_1/b3_2/", "2_2_obu/2_2_oic/", "zz/b2/b3")));
    // The first cover on a cell wins: the bubble stays, and the ice that would have been a hard
    // cover is dropped.
    EXPECT_FALSE(map->GetBlock(2, 2)->HasHardCover());
    ASSERT_TRUE(map->dropRates[0].has_value());
    EXPECT_EQ(map->dropRates[0]->size(), 2u);
    // The total is 5 + 2 = 7: the skipped entries before and between the good ones add no weight.
    EXPECT_EQ(map->dropRates[0]->back().number, 7);
    EXPECT_EQ(std::vector<std::string>(map->dropBlocks[0].begin(), map->dropBlocks[0].end()),
              (std::vector<std::string>{"b2", "b3"}));
}

// The refill roll keeps to the caps and never loops: a column whose every code is spent or
// that has no drop rates drops a plain block of a droppable colour.
TEST_F(LevelDecodeTest, TheRefillRollKeepsToTheCapsAndFallsBackToAPlainBlock) {
    StandIn("SaltJamBlock");
    ASSERT_TRUE(map->StartLevel(Record(BoardText("b1").str(), "ojb1_1/", "b2_1/ojb4_1000/|ojb4_5/|")));

    std::vector<std::string> rolled;
    // "ojb4" has 1000 of the 1001 parts, so almost any first roll gives it and spends the cap of
    // 1. From then on the rolls must end at "b2", however much weight the refused code has.
    for (int i = 0; i < 40; ++i) rolled.push_back(map->RollDropRate(0, true));
    EXPECT_EQ(std::count(rolled.begin(), rolled.end(), "ojb4"), 1); // the one the cap allows
    EXPECT_EQ(std::count(rolled.begin(), rolled.end(), "b2"), 39);
    EXPECT_EQ(map->dropableGoals.at("ojb1"), 0);

    // Depends on the loop above having spent the jam cap: column 1 offers only "ojb4", so nothing
    // is left and the answer is "rand".
    EXPECT_EQ(map->RollDropRate(1, true), "rand");
    EXPECT_TRUE(Debug::HasLine("the drop caps refuse every code of column 1"));
    EXPECT_EQ(map->RollDropRate(1, false), "ojb4"); // the sinking after a 2×2 ignores the caps
    // Column 2 has an empty text and column 8 none at all, while 9 and −1 are not columns; all
    // four get the same answer instead of an index error.
    for (int x : {2, 8, 9, -1}) EXPECT_EQ(map->RollDropRate(x, true), "rand") << x;
    EXPECT_TRUE(Debug::HasLine("column 2 has no drop rates"));
}

TEST_F(LevelDecodeTest, RandomColoursComeFromTheDroppableOnesAndNeverHangWithoutAny) {
    ASSERT_TRUE(map->StartLevel(Record(BoardText("b1").str(), "b1_10/", "b4_0/|b6_3/")));
    std::set<COLOR> drawn;
    // Green has weight 0 and purple is listed only in column 1, so both can turn up only if the
    // draw goes by the droppable mark across columns and not by weight.
    for (int i = 0; i < 60; ++i) drawn.insert(map->GetRandomDropRates());
    EXPECT_EQ(drawn, (std::set<COLOR>{COLOR::GREEN, COLOR::PURPLE}));

    // A level that needs random colours but drops none of them still builds, with a line.
    ASSERT_TRUE(map->StartLevel(Record(BoardText("br").Set(0, 0, "bcr").str(), "b1_10/", "")));
    EXPECT_TRUE(Debug::HasLine("no colour drops in this level"));
    // This cell held "bcr", the case coloured by group. Its number must lie between 0 and 5, one
    // of the six plain colours, so it was settled although no colour is droppable.
    const COLOR colour = Block<GenericBlock>(0, 0)->GetColor();
    EXPECT_GE(ToInt(colour), 0);
    EXPECT_LT(ToInt(colour), 6);
}

} // namespace
