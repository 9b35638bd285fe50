// The tutorial rows against the levels they name: the first-run rows pass on the built-in
// levels; rows on a random, missing or mixed cell, a lone block, a gap in the orders, an item
// step without a block, a taught tap that pops more than its group or other than its text says,
// or a level that does not exist are refused with a line naming them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/Engine.h"
#include "tools/levelcheck/LevelChecker.h"
#include "tools/levelcheck/TutorialChecker.h"

using levelcheck::TutorialChecker;
using levelcheck::TutorialCheckReport;

namespace {

// Level 1: random blocks, with the fixed cells given (x, y, code), x 8 a column without tiles.
GameInfo_Json Board(const std::vector<std::tuple<int, int, std::string>>& fixed) {
    GameInfo_Json record;
    record.gid = 1;
    std::vector<std::string> cells(81, "br");
    // Column 8 gets no tiles, which gives the refusal cases a cell that is on the board but cannot
    // be tapped. The fixed cells are written afterwards and would win over this.
    for (int y = 0; y < 9; ++y) cells[static_cast<std::size_t>(8 * 9 + y)] = "0";
    for (const auto& [x, y, code] : fixed) cells[static_cast<std::size_t>(x * 9 + y)] = code;
    // Each cell closes with "/", the last one included.
    for (const std::string& code : cells) record.block_data += code + "/";
    return record;
}

// Builds an action row for level 1. Cells are written x_y and joined with '^'; the first list is
// what is highlighted, the second what may be touched. Fields not set here keep their defaults, so
// a test adds what it needs.
TutorialInfo_Json Action(int order, std::string cells, std::string touch) {
    TutorialInfo_Json row;
    row.gid = 1;
    row.order = order;
    row.is_action = 1;
    row.coordination = std::move(cells);
    row.touch_position = std::move(touch);
    // Copies from the row because touch has already been moved from and its content can no longer
    // be relied on.
    row.finger_position = row.touch_position;
    return row;
}

// Three reds in a row at y 4, fenced by fixed yellows and blues so that no red can join them.
const std::vector<std::tuple<int, int, std::string>> kFencedReds = {
    {3, 4, "b1"}, {4, 4, "b1"}, {5, 4, "b1"}, {6, 4, "b5"}, {2, 4, "b3"}, {3, 5, "b5"},
    {4, 5, "b3"}, {5, 5, "b5"}, {3, 3, "b5"}, {4, 3, "b3"}, {5, 3, "b5"}, {2, 2, "bn"}};
// Must stay below kFencedReds: globals of one source file are initialised in the order they are
// defined, and this one reads that list.
const GameInfo_Json kLevel = Board(kFencedReds);

// Looks for a part of a message in any of the errors, so a case need not spell out the full line
// and other errors may stand beside it.
bool Says(const TutorialCheckReport& report, const std::string& text) {
    for (const std::string& error : report.errors)
        if (error.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(TutorialCheckTest, TheFirstRunRowsFitTheBuiltInLevels) {
    const engine::Engine scratch;
    const auto rows = TutorialChecker::ReadFirstRunData();
    // Each read is asserted before its value is used, and a failure prints the reader's own error.
    ASSERT_TRUE(rows) << rows.error();
    const auto levels = levelcheck::LevelChecker::ReadBuiltInAsset();
    ASSERT_TRUE(levels) << levels.error();
    const auto texts = TutorialChecker::ReadBuiltInTexts();
    ASSERT_TRUE(texts) << texts.error();
    const TutorialCheckReport report = TutorialChecker::Check(rows.value(), levels.value(), texts.value());
    EXPECT_TRUE(report.ok()) << report.Text();
    // Guards against a pass on too little data: a read that yields fewer than six rows fails here.
    EXPECT_GE(report.rows, 6);
}

TEST(TutorialCheckTest, AFittingStepPasses) {
    TutorialInfo_Json step = Action(1, "3_4^4_4^5_4", "4_4");
    // 5_4 is one of the highlighted cells, as a booster's cell has to be.
    step.booster_position = "5_4";
    TutorialInfo_Json text;
    text.gid = 1;
    // The text row takes order 2 because the orders of a level must run from 1 without a gap.
    text.order = 2;
    text.location = 4;
    const TutorialCheckReport report = TutorialChecker::Check({step, text}, {kLevel});
    EXPECT_TRUE(report.ok()) << report.Text();
    EXPECT_EQ(report.rows, 2);
}

struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    TutorialInfo_Json row;
    const char* says;
};

class TutorialRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Checks one row alone against the fenced level. The message is checked as well as the refusal, so
// a row turned down for some other reason does not pass.
TEST_P(TutorialRefusalTest, ARowThatCannotBePassedIsRefused) {
    const RefusalCase& c = GetParam();
    const TutorialCheckReport report = TutorialChecker::Check({c.row}, {kLevel});
    EXPECT_FALSE(report.ok());
    EXPECT_TRUE(Says(report, c.says)) << report.Text();
}

// Edits its own copy and returns it, which lets a table entry be written as one expression. The
// parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
TutorialInfo_Json With(TutorialInfo_Json row, void (*edit)(TutorialInfo_Json&)) {
    edit(row);
    return row;
}

// The cases play on the three reds at 3_4, 4_4 and 5_4. Highlighting only 3_4 and 4_4 fails
// because a tap pops all three, and 5_4 is refused as a touch or booster cell when it is not
// highlighted, red or not. 3_4 with 5_4 fails because the cell between them is left out. A lone
// row must carry order 1, so order 2 is a gap.
INSTANTIATE_TEST_SUITE_P(
    Rows, TutorialRefusalTest,
    ::testing::Values(
        RefusalCase{"RandomCell", Action(1, "4_6^4_5^4_4", "4_4"),
                    "highlighted cell 4_6 holds \"br\", not a block of a fixed colour"},
        RefusalCase{"PopsMoreThanHighlighted", Action(1, "3_4^4_4", "4_4"),
                    "the taught tap pops 3 blocks, not the 2 highlighted"},
        RefusalCase{"MixedColours", Action(1, "4_4^5_4^6_4", "5_4"), "highlighted cells mix colours"},
        RefusalCase{"MissingCell", Action(1, "3_4^4_4", "8_4"), "touch_position cell 8_4 has no tile"},
        RefusalCase{"OffTheBoard", Action(1, "3_4^4_4", "4_9"), "touch_position cell 4_9 is off the board"},
        RefusalCase{"LoneBlock", Action(1, "4_4", "4_4"), "fewer than two cells"},
        RefusalCase{"NotJoined", Action(1, "3_4^5_4", "3_4"), "highlighted cell 5_4 is not joined"},
        RefusalCase{"AllowedOutsideTheGroup", Action(1, "3_4^4_4", "5_4"), "touch_position cell 5_4 is not among"},
        RefusalCase{"NoAllowedCell", Action(1, "3_4^4_4", ""), "allows no cell"},
        RefusalCase{"NotACell", Action(1, "3_4^4_4", "4"), "touch_position part \"4\" is not a cell"},
        RefusalCase{"ArrowOffTheBoard",
                    With(Action(1, "3_4^4_4", "4_4"), [](TutorialInfo_Json& r) { r.finger_position = "19_14"; }),
                    "finger_position cell 9_4 is off the board"},
        RefusalCase{"BoosterOutsideTheGroup",
                    With(Action(1, "3_4^4_4", "4_4"), [](TutorialInfo_Json& r) { r.booster_position = "5_4"; }),
                    "booster_position cell 5_4 is not among"},
        RefusalCase{"UnknownLevel", With(Action(1, "3_4^4_4", "4_4"), [](TutorialInfo_Json& r) { r.gid = 2; }),
                    "level 2: a tutorial row names a level that is not built in"},
        RefusalCase{"GapInTheOrders", With(Action(1, "3_4^4_4", "4_4"), [](TutorialInfo_Json& r) { r.order = 2; }),
                    "must carry the orders 1..1"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TutorialCheckTest, ARandomBlockBesideTheTaughtGroupMayJoinIt) {
    // The first level as it was: "Tap the three red blocks" over reds with random blocks around them.
    const GameInfo_Json open = Board({{3, 4, "b1"}, {4, 4, "b1"}, {5, 4, "b1"}});
    // The whole group is highlighted, so the count of popped blocks is right and only the
    // neighbours are at fault.
    const TutorialCheckReport report = TutorialChecker::Check({Action(1, "3_4^4_4^5_4", "4_4")}, {open});
    for (const char* cell : {"2_4", "6_4", "3_5", "4_5", "5_5", "3_3", "4_3", "5_3"})
        EXPECT_TRUE(Says(report, std::string("cell ") + cell + " beside the taught group is of a random colour"))
            << cell << "\n"
            << report.Text();
    // Two cells at the ends, three above and three below make 8; one more would be a repeated or
    // unrelated error.
    EXPECT_EQ(report.errors.size(), 8u) << report.Text();
}

TEST(TutorialCheckTest, TheTaughtGroupIsTheOneItsTextNames) {
    TutorialInfo_Json step = Action(1, "3_4^4_4^5_4", "4_4");
    // The key under which the checker finds the sentence in the texts passed as the third
    // argument.
    step.text_key = "Tutorial_Test";
    const struct {
        const char* text;
        const char* says; // nullptr: passes
    } cases[] = {
        {"Tap the three red blocks to pop them together!", nullptr},
        {"Tap the blocks!", nullptr},
        {"Tap the four red blocks!", "the text names 4 blocks, the taught tap pops 3"},
        {"Tap the three Blue blocks!", "the text names blue blocks, the taught group holds \"b1\""},
    };
    // A sentence without a number or a colour passes, as there is nothing to compare, and "Blue"
    // with a capital is still taken as a colour.
    for (const auto& c : cases) {
        const TutorialCheckReport report = TutorialChecker::Check({step}, {kLevel}, {{"Tutorial_Test", c.text}});
        if (!c.says)
            EXPECT_TRUE(report.ok()) << c.text << "\n" << report.Text();
        else
            EXPECT_TRUE(Says(report, c.says)) << c.text << "\n" << report.Text();
    }
}

// After a row that gives an item, the next step is judged by other rules: 0_0 is a single cell of
// random colour, which an ordinary taught tap may not use, yet it passes. What counts is that the
// cell holds a block; 2_2 is "bn", a tile without one.
TEST(TutorialCheckTest, TheFreeItemsStepMustHitABlock) {
    TutorialInfo_Json give = Action(1, "", "");
    give.item_id = 2;
    const TutorialInfo_Json onBlock = Action(2, "0_0", "0_0");
    const TutorialInfo_Json onEmptyTile = Action(2, "2_2", "2_2");
    EXPECT_TRUE(TutorialChecker::Check({give, onBlock}, {kLevel}).ok())
        << TutorialChecker::Check({give, onBlock}, {kLevel}).Text();
    const TutorialCheckReport report = TutorialChecker::Check({give, onEmptyTile}, {kLevel});
    EXPECT_TRUE(Says(report, "the free item's cell 2_2 holds no block")) << report.Text();
}

TEST(TutorialCheckTest, GameDataThatDoesNotReadIsAnError) {
    EXPECT_FALSE(TutorialChecker::ReadGameDataText("{not json"));
    // The rows sit in tutorialList inside the result of the first array entry. A row with nothing
    // but a gid still reads, so the other fields may be absent.
    const auto rows = TutorialChecker::ReadGameDataText(R"([{"success": true, "result": {"tutorialList": [{"gid": 3}]}}])");
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows.value().size(), 1u);
    EXPECT_EQ(rows.value()[0].gid, 3);
}
