/*
 * Checks how a level's goal string becomes a list of goals with type, count and icon. A string
 * such as "b1_20/ojb3_5/" is split at "/" into goals and at "_" into code and count; the code is
 * looked up in a table that DataParsingManager builds from the sprite tables of
 * IngameImageManager. The fixture builds both managers in a fresh scene, with made-up sprite names
 * that show which table and index an icon came from. The tests go from good strings through the
 * whole code table to skipped pieces, rejected strings, the life of the table and missing images.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/DataParsingManager.h"
#include "board/IngameImageManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

using engine::Debug;
using testing_support::EngineHarness;

namespace {

// The number in a name is its index: Numbered("ufo_", 7) gives ufo_0 to ufo_6, so a wrong index
// shows up directly in a failed comparison.
IngameImageManager::SpriteTable Numbered(const std::string& prefix, int count) {
    IngameImageManager::SpriteTable table;
    for (int i = 0; i < count; ++i) table.push_back(prefix + std::to_string(i));
    return table;
}

// Each table must be long enough for the icon the goal table takes from it: saltjam_7 needs 8
// entries and chocolate_35 needs 36. A table that is too short is reported in the log and would
// break the tests that expect no log lines.
void FillTables(IngameImageManager& images) {
    images.GenericBlock = Numbered("generic_", 24);
    images.UFOBlock = Numbered("ufo_", 7);
    images.TNTBlock = Numbered("tnt_", 1);
    images.RocketBlock = Numbered("rocket_", 2);
    images.SaltJamBlock = Numbered("saltjam_", 8);
    images.PopcornBlock = Numbered("popcorn_", 5);
    images.ChocolateBlock = Numbered("chocolate_", 36);
    images.ToasterBlock = Numbered("toaster_", 2);
    images.BringDownBlock = Numbered("bringdown_", 2);
    images.BubbleBlock = Numbered("bubble_", 2);
    images.IceCubeBlock = Numbered("icecube_", 2);
    images.JellyBlock = Numbered("jelly_", 1);
    images.CanBlock = Numbered("can_", 1);
    images.DomePlateBlock = Numbered("domeplate_", 1);
    images.PumpkinBlock = Numbered("pumpkin_", 1);
    images.Pumpkin2x2Block = Numbered("pumpkin2x2_", 4);
}

class GoalCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Singletons outlive a test, so they are reset before the scene creates new managers and
        // again in TearDown; otherwise Instance could lead to an object of an earlier test.
        ResetSingletonsForTest();
        h.LoadScene("GamePlay_Dorvane", [this](engine::Scene&) {
            engine::GameObject::Create("DataParsingManager")->AddComponent<DataParsingManager>();
            // Read while the scene loads, so a derived fixture has to change withImages before it
            // calls this SetUp.
            if (withImages) FillTables(*engine::GameObject::Create("ImageManager")->AddComponent<IngameImageManager>());
        });
        parser = DataParsingManager::Instance();
        ASSERT_NE(parser, nullptr);
        Debug::ClearCapturedLines();
    }
    void TearDown() override { ResetSingletonsForTest(); }

    EngineHarness h;
    bool withImages = true;
    DataParsingManager* parser = nullptr;
};

TEST_F(GoalCodeTest, GoalStringGivesTheGoalsInOrderWithTheirIcons) {
    // The slash at the end closes the last piece and adds no third goal.
    const auto goals = parser->ConvertCollectObjectString("b1_20/ojb3_5/");
    ASSERT_TRUE(goals.has_value());
    ASSERT_EQ(goals->size(), 2u);

    // A plain colour goal: b1 is colour 0 and has obstacle −1.
    const CollectObject& red = (*goals)[0];
    EXPECT_EQ(red.collectObjectType.specialType, 1);
    EXPECT_EQ(red.collectObjectType.colorType, 0);
    EXPECT_EQ(red.collectObjectType.obstacleType, -1);
    EXPECT_EQ(red.collectCount, 20);
    EXPECT_EQ(red.sprite, "generic_0");

    // An obstacle goal with a colour: ojb3 gives obstacle 2 and colour 2, and its icon is the same
    // for all six ojb codes.
    const CollectObject& jam = (*goals)[1];
    EXPECT_EQ(jam.collectObjectType.specialType, 1);
    EXPECT_EQ(jam.collectObjectType.colorType, 2);
    EXPECT_EQ(jam.collectObjectType.obstacleType, 2);
    EXPECT_EQ(jam.collectCount, 5);
    EXPECT_EQ(jam.sprite, "saltjam_7");
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

TEST_F(GoalCodeTest, GoalCodeTable) {
    struct Row {
        const char* code;
        std::int32_t obstacle;
        std::int32_t color;
        const char* icon;
    };
    // Obstacle −1 marks plain blocks and colour −2 marks codes without a colour. Plain icons lie
    // four apart, so b3, colour 2, takes generic_8. bd1 and bd2 give the same result.
    const std::vector<Row> expected = {
        {"b1", -1, 0, "generic_0"},        {"b2", -1, 1, "generic_4"},        {"b3", -1, 2, "generic_8"},
        {"b4", -1, 3, "generic_12"},       {"b5", -1, 4, "generic_16"},       {"b6", -1, 5, "generic_20"},
        {"bd1", 8, -2, "bringdown_1"},     {"bd2", 8, -2, "bringdown_1"},     {"ot", 11, -2, "toaster_1"},
        {"ojb1", 0, 0, "saltjam_7"},       {"ojb2", 1, 1, "saltjam_7"},       {"ojb3", 2, 2, "saltjam_7"},
        {"ojb4", 3, 3, "saltjam_7"},       {"ojb5", 4, 4, "saltjam_7"},       {"ojb6", 5, 5, "saltjam_7"},
        {"os", 6, -2, "saltjam_6"},        {"opc1", 7, -2, "popcorn_4"},      {"oc1", 10, -2, "chocolate_4"},
        {"oc1b1", 13, 0, "chocolate_35"},  {"obu", 12, -2, "bubble_1"},       {"oic", 14, -2, "icecube_1"},
        {"ojl", 15, -2, "jelly_0"},        {"srr", 16, -2, "rocket_0"},       {"st", 17, -2, "tnt_0"},
        {"sur", 18, -2, "ufo_6"},          {"oca", 19, -2, "can_0"},          {"odp", 20, -2, "domeplate_0"},
        {"opu", 21, -2, "pumpkin_0"},
    };

    // The table is empty until it is built, and this test reads it directly before any string has
    // been parsed.
    parser->SetGoalImageDic();
    const auto& table = parser->goalImageDic();
    // Comparing sizes also catches codes that the table has but the list above lacks.
    EXPECT_EQ(table.size(), expected.size());
    for (const Row& row : expected) {
        SCOPED_TRACE(row.code);
        const auto it = table.find(row.code);
        ASSERT_NE(it, table.end());
        EXPECT_EQ(it->second.obstacle, row.obstacle);
        EXPECT_EQ(it->second.color, row.color);
        EXPECT_EQ(it->second.sprite, row.icon);
        // Table entries carry no count or code of their own; the count of a goal comes from the
        // string, as the parse below shows with 3.
        EXPECT_EQ(it->second.count, 0);
        EXPECT_EQ(it->second.code, "");

        const auto goals = parser->ConvertCollectObjectString(std::string(row.code) + "_3");
        ASSERT_TRUE(goals.has_value());
        ASSERT_EQ(goals->size(), 1u);
        EXPECT_EQ(goals->front().collectObjectType.specialType, 1) << "goals never name a special";
        EXPECT_EQ(goals->front().collectObjectType.obstacleType, row.obstacle);
        EXPECT_EQ(goals->front().collectObjectType.colorType, row.color);
        EXPECT_EQ(goals->front().collectCount, 3);
        EXPECT_EQ(goals->front().sprite, row.icon);
    }
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

// A piece without "_" is dropped without a log line, and only the part right after the first "_"
// is the count: "b1_7_9_x" gives 7. Both ends of the 16-bit range are accepted, as are spaces
// around the number and a plus sign, and a count of 0 still makes a goal.
TEST_F(GoalCodeTest, PiecesWithoutACountAreSkippedAndExtraPartsIgnored) {
    struct Case {
        const char* data;
        std::vector<std::int16_t> counts;
    };
    for (const Case& c : {Case{"", {}}, Case{"/", {}}, Case{"b1", {}}, Case{"b1/b2_4", {4}},
                          Case{"b1_7_9_x", {7}}, Case{"b2_1//b3_2/", {1, 2}}, Case{"b1_-32768/b2_32767", {-32768, 32767}},
                          Case{"b1_ 12 /b2_+3", {12, 3}}, Case{"b1_0", {0}}}) {
        SCOPED_TRACE(std::string("'") + c.data + "'");
        const auto goals = parser->ConvertCollectObjectString(c.data);
        ASSERT_TRUE(goals.has_value());
        std::vector<std::int16_t> counts;
        for (const CollectObject& goal : *goals) counts.push_back(goal.collectCount);
        EXPECT_EQ(counts, c.counts);
    }
    // Different from the empty string above, which gives a list with no goals in it.
    EXPECT_FALSE(parser->ConvertCollectObjectString(std::nullopt).has_value()) << "no data, no list";
    EXPECT_TRUE(Debug::CapturedLines().empty());
}

// One bad piece throws away the whole list, even the good "b1_20" before "b7_5". Codes are
// case-sensitive. "b1_" has the separator but no number, so it is an error, while "b1" alone is
// skipped. 32768 and −32769 lie one past the 16-bit limits, and the twenty-digit number is too
// large even for 64 bits.
TEST_F(GoalCodeTest, AnUnknownCodeOrABadCountGivesNoListAtAll) {
    struct Case {
        const char* data;
        const char* logged;
    };
    for (const Case& c : {Case{"b1_20/b7_5", "unknown goal code 'b7'"}, Case{"B1_3", "unknown goal code 'B1'"},
                          Case{"_3", "unknown goal code ''"}, Case{"b1_", "goal count '' of 'b1'"},
                          Case{"b1_x", "goal count 'x' of 'b1'"}, Case{"b1_32768", "goal count '32768'"},
                          Case{"b1_-32769", "goal count '-32769'"}, Case{"b1_2.5", "goal count '2.5'"},
                          Case{"b1_+-3", "goal count '+-3'"}, Case{"b1_99999999999999999999", "goal count"}}) {
        SCOPED_TRACE(c.data);
        // Without this, a line from an earlier case could satisfy a later one: the last case looks
        // only for "goal count".
        Debug::ClearCapturedLines();
        EXPECT_FALSE(parser->ConvertCollectObjectString(c.data).has_value());
        EXPECT_TRUE(Debug::HasLine(c.logged));
    }
}

TEST_F(GoalCodeTest, TableIsBuiltOnFirstUseAndKept) {
    EXPECT_TRUE(parser->goalImageDic().empty());
    ASSERT_TRUE(parser->ConvertCollectObjectString("b1_1").has_value());
    // Parsing one code builds the entire table, all 28 codes, not just the entry asked for.
    EXPECT_EQ(parser->goalImageDic().size(), 28u);

    // The table holds its own copy of the sprite name, so this change stays unseen until
    // SetGoalImageDic builds the table again.
    IngameImageManager::Instance()->GenericBlock[0] = "changed";
    EXPECT_EQ(parser->ConvertCollectObjectString("b1_1")->front().sprite, "generic_0");
    parser->SetGoalImageDic();
    EXPECT_EQ(parser->ConvertCollectObjectString("b1_1")->front().sprite, "changed");
}

class GoalCodeWithoutImagesTest : public GoalCodeTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which loads the scene and decides there whether to
        // create the image manager.
        withImages = false;
        GoalCodeTest::SetUp();
    }
};

TEST_F(GoalCodeWithoutImagesTest, MissingIconsAreEmptyAndReportedOncePerTable) {
    // Two codes from the same sprite table and one from another, so a report made for each goal
    // would log GenericBlock more than once.
    const auto goals = parser->ConvertCollectObjectString("b1_2/b2_3/ojb1_1");
    ASSERT_TRUE(goals.has_value());
    ASSERT_EQ(goals->size(), 3u);
    for (const CollectObject& goal : *goals) EXPECT_EQ(goal.sprite, "");
    EXPECT_EQ(goals->at(1).collectObjectType.colorType, 1) << "the goal itself still reads";

    int genericLines = 0;
    // Counts matching lines instead of using HasLine, which could not tell one report from six,
    // one for each plain colour in the table.
    for (const auto& line : Debug::CapturedLines())
        if (line.text.find("[IngameImageManager] GenericBlock holds 0 sprites") != std::string::npos) ++genericLines;
    EXPECT_EQ(genericLines, 1);
}

} // namespace
