// The level checker: the built-in levels all pass the board's decoder, a broken record is
// caught with the decoder's own line, and a level held back only by an unbuilt block class
// waits without failing the check.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/BoardTemplates.h"
#include "board/IngameMapManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/records/LevelRecords.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Templates.h"
#include "tools/levelcheck/LevelChecker.h"
#include "tools/levelpack/LevelSource.h"

namespace fs = std::filesystem;
using levelcheck::CheckReport;
using levelcheck::LevelChecker;
using levelcheck::LevelVerdict;
using levelcheck::Verdict;

namespace {

std::vector<GameInfo_Json> LevelCheckSourceLevels() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DORVANE_LEVEL_SOURCE_DIR))
        if (entry.path().filename().string().starts_with("stage") && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    const levelpack::LevelSourceReader reader(levelpack::LevelSourceReader::GameGoalCodes());
    const levelpack::LevelSet set = reader.ReadFiles(files);
    for (const auto& error : set.errors) ADD_FAILURE() << error.Text();
    return set.Records();
}

// A small playable level: plain blocks of three colours on a full board.
GameInfo_Json PlainLevel(int gid = 1) {
    GameInfo_Json record;
    record.gid = gid;
    for (int cell = 0; cell < 81; ++cell) record.block_data += "br/";
    for (int x = 0; x < 9; ++x) record.drop_rate += (x > 0 ? "|" : "") + std::string("b1_1/b2_1/b3_1/");
    record.goal_data = "b1_10/";
    record.star_point_1 = 100;
    record.star_point_2 = 200;
    record.star_point_3 = 300;
    record.move = 20;
    return record;
}

std::string SetCell(std::string blockData, int cell, const std::string& code) {
    std::size_t at = 0;
    for (int i = 0; i < cell; ++i) at = blockData.find('/', at) + 1;
    return blockData.replace(at, blockData.find('/', at) - at, code);
}

// A map code whose block class has no template yet, if any is left.
std::optional<std::string> UnbuiltCode() {
    engine::Engine scratch;
    BoardTemplates::Register();
    for (const auto& [code, entry] : IngameMapManager::CodeTable())
        if (!engine::Templates::Has(entry.name) && code != "obu" && code != "oic" && !code.starts_with("bd2") &&
            !code.starts_with("oca") && !code.starts_with("opu2"))
            return code;
    return std::nullopt;
}

class LevelCheckTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        engine::Resources::SetRoot({});   // the built-in roots, the generated one first
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
    }
};

} // namespace

TEST_F(LevelCheckTest, TheBuiltInLevelsAllPassTheDecoderAsPackedAndAsWritten) {
    const auto packed = LevelChecker::ReadBuiltInAsset();
    ASSERT_TRUE(packed) << packed.error();
    const CheckReport fromAsset = LevelChecker::Check(packed.value());
    const CheckReport fromSources = LevelChecker::Check(LevelCheckSourceLevels());

    EXPECT_TRUE(fromAsset.ok()) << fromAsset.Text();
    ASSERT_EQ(fromAsset.levels.size(), fromSources.levels.size());
    EXPECT_EQ(fromAsset.Text(), fromSources.Text());
    EXPECT_GT(fromAsset.Count(Verdict::Playable), 0);
    for (const LevelVerdict& level : fromAsset.levels) {
        if (level.verdict == Verdict::NotPlayableYet) {
            EXPECT_NE(level.line.find("not started: block class not built: "), std::string::npos) << level.line;
        }
        EXPECT_TRUE(level.notes.empty()) << "level " << level.gid << ": " << level.notes.front();
    }

    EXPECT_EQ(fromAsset.mapCodes.total(), 85u);
    EXPECT_EQ(fromAsset.goalCodes.total(), 28u);
    for (const char* code : {"b1", "b3", "br", "obu", "oic", "srh", "st"}) {
        EXPECT_NE(std::find(fromAsset.mapCodes.used.begin(), fromAsset.mapCodes.used.end(), code),
                  fromAsset.mapCodes.used.end())
            << code;
    }
    const std::string text = fromAsset.Text();
    EXPECT_NE(text.find("map codes used: " + std::to_string(fromAsset.mapCodes.used.size()) + "/85\n"),
              std::string::npos);
    EXPECT_NE(text.find("goal codes used: " + std::to_string(fromAsset.goalCodes.used.size()) + "/28\n"),
              std::string::npos);
}

TEST_F(LevelCheckTest, ABrokenRecordIsRefusedWithTheDecodersLine) {
    struct Case {
        const char* name;
        void (*breakIt)(GameInfo_Json&);
        const char* line;   // part of the refusal line
    };
    const Case cases[] = {
        {"unknown cell code", [](GameInfo_Json& r) { r.block_data = SetCell(r.block_data, 40, "zz"); },
         "[MAP] level 2 not started: cell (4, 4) holds 'zz', not a block code"},
        {"short board", [](GameInfo_Json& r) { r.block_data = "br/br/"; },
         "[MAP] level 2 not started: block_data has 3 of the 81 cells"},
        {"unknown goal", [](GameInfo_Json& r) { r.goal_data = "nope_5/"; }, "[MAP] level 2 not started: goal_data"},
        {"2x2 off the board", [](GameInfo_Json& r) { r.block_data = SetCell(r.block_data, 8, "oca"); },
         "[MAP] level 2 not started: 2x2 piece 'oca' at (0, 8) reaches off the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInfo_Json broken = PlainLevel(2);
        c.breakIt(broken);
        const CheckReport report = LevelChecker::Check({PlainLevel(1), broken, PlainLevel(3)});

        EXPECT_FALSE(report.ok());
        ASSERT_EQ(report.levels.size(), 3u);
        EXPECT_EQ(report.levels[0].verdict, Verdict::Playable);
        EXPECT_EQ(report.levels[1].verdict, Verdict::Refused);
        EXPECT_EQ(report.levels[2].verdict, Verdict::Playable);
        EXPECT_NE(report.levels[1].line.find(c.line), std::string::npos) << report.levels[1].line;
        EXPECT_NE(report.Text().find("level 2: " + report.levels[1].line + "\n"), std::string::npos) << report.Text();
        EXPECT_NE(report.Text().find("3 levels: 2 playable, 0 not playable yet, 1 refused\n"), std::string::npos);
    }
}

TEST_F(LevelCheckTest, AnUnbuiltBlockClassWaitsButHidesNoFaultOfTheCells) {
    const std::optional<std::string> unbuilt = UnbuiltCode();
    if (!unbuilt) GTEST_SKIP() << "every block class is built";

    GameInfo_Json waiting = PlainLevel(1);
    waiting.block_data = SetCell(waiting.block_data, 40, *unbuilt);
    const CheckReport report = LevelChecker::Check({waiting});
    EXPECT_TRUE(report.ok()) << report.Text();
    ASSERT_EQ(report.levels.size(), 1u);
    EXPECT_EQ(report.levels[0].verdict, Verdict::NotPlayableYet);
    EXPECT_EQ(report.levels[0].line, "[MAP] level 1 not started: block class not built: " + *unbuilt);
    EXPECT_NE(report.Text().find("not playable yet (a level refused only because its block class is not built yet"),
              std::string::npos);

    // An unbuilt class in the drop rates stops the decoder before the cells; a short board
    // behind it is still refused.
    GameInfo_Json hidden = PlainLevel(1);
    hidden.drop_rate = "b1_1/" + *unbuilt + "_1/" + hidden.drop_rate.substr(hidden.drop_rate.find('|'));
    hidden.block_data = "br/br/";
    const CheckReport behind = LevelChecker::Check({hidden});
    EXPECT_FALSE(behind.ok());
    EXPECT_EQ(behind.levels[0].verdict, Verdict::Refused);
    EXPECT_NE(behind.levels[0].line.find("block_data has 3 of the 81 cells"), std::string::npos)
        << behind.levels[0].line;
}

TEST_F(LevelCheckTest, TheListMustRunFromGidOne) {
    EXPECT_FALSE(LevelChecker::Check({}).ok());
    const CheckReport gap = LevelChecker::Check({PlainLevel(1), PlainLevel(3)});
    EXPECT_EQ(gap.Count(Verdict::Refused), 0);
    EXPECT_FALSE(gap.ok());
    EXPECT_NE(gap.Text().find("level list: position 2 holds gid 3"), std::string::npos) << gap.Text();
}

TEST_F(LevelCheckTest, CodesAreCountedWhereverARecordNamesThem) {
    GameInfo_Json record = PlainLevel(1);
    record.block_data = SetCell(SetCell(record.block_data, 0, "oca"), 80, "ojl");
    record.block_cover_data = "3_3_obu/4_4_oic/";
    record.drop_rate = "b1_1/st_2/|b2_1/||||||zz_1/|";
    record.drop_block_data = "srh/srv_____su2/b6___";
    record.goal_data = "b1_10/ojb3_5/obu_4/nope_2/";

    std::vector<std::string> map = LevelChecker::MapCodesOf(record);
    std::sort(map.begin(), map.end());
    EXPECT_EQ(map, (std::vector<std::string>{"b1", "b2", "b6", "br", "obu", "oca", "ocalt", "ocarb", "ocart", "oic",
                                             "ojl", "srh", "srv", "st", "su2"}));
    EXPECT_EQ(LevelChecker::GoalCodesOf(record), (std::vector<std::string>{"b1", "ojb3", "obu", "nope"}));

    // Only the tables' codes count: "nope" is no goal code, "zz" no map code.
    const CheckReport report = LevelChecker::Check({record});
    EXPECT_EQ(report.goalCodes.used, (std::vector<std::string>{"b1", "obu", "ojb3"}));
    EXPECT_EQ(report.goalCodes.total(), 28u);
    EXPECT_EQ(report.mapCodes.used.size(), map.size());
}
