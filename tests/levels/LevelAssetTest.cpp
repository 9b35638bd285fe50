// The built-in level asset the build packs: the game reads back exactly what the sources say.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/DataParsingManager.h"
#include "core/GameDataManager.h"
#include "core/Version_PL.h"
#include "core/ZipUtil.h"
#include "core/records/LevelRecords.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "support/EngineHarness.h"
#include "tools/levelpack/LevelSource.h"

namespace fs = std::filesystem;
using levelpack::LevelSourceReader;

namespace {

std::vector<fs::path> StageFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(DORVANE_LEVEL_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("stage") && entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<GameInfo_Json> SourceLevels() {
    const levelpack::LevelSet set = LevelSourceReader(LevelSourceReader::GameGoalCodes()).ReadFiles(StageFiles());
    for (const auto& error : set.errors) ADD_FAILURE() << error.Text();
    return set.Records();
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == separator)
            items.emplace_back();
        else
            items.back().push_back(c);
    }
    return items;
}

class LevelAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetRoot({});   // the built-in roots, the generated one first
        ResetSingletonsForTest();
    }
    void TearDown() override { ResetSingletonsForTest(); }

    testing_support::EngineHarness h;
};

// Ten stages of fifteen.
constexpr int kBuiltInLevels = 150;

} // namespace

TEST_F(LevelAssetTest, PackedAssetAndItsDeveloperTwinHoldTheSourcesInTheContainerFormat) {
    const std::vector<GameInfo_Json> sources = SourceLevels();
    ASSERT_EQ(sources.size(), static_cast<std::size_t>(kBuiltInLevels));

    for (const std::string suffix : {"", "_TS"}) {
        SCOPED_TRACE("asset suffix '" + suffix + "'");
        const auto packed = engine::Resources::LoadBytes("InitData/GameLevelData" + suffix);
        ASSERT_TRUE(packed) << packed.error();
        const auto text = ZipUtil::DecompressBytes(packed.value());
        ASSERT_TRUE(text) << text.error();

        // One container in an array, its two lists in this order.
        const auto json = engine::ParseJson(AsText(text.value()));
        ASSERT_TRUE(json.ok());
        ASSERT_TRUE(json.value().is_array());
        ASSERT_EQ(json.value().size(), 1u);
        std::vector<std::string> keys;
        for (const auto& [key, value] : json.value()[0].items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"gameRankList", "subGameList"}));

        const auto levels = GameLevelDataContainer::FromArrayText(AsText(text.value()));
        ASSERT_TRUE(levels.ok()) << levels.error();
        EXPECT_TRUE(levels.value().subGameList.empty());
        ASSERT_EQ(levels.value().gameRankList.size(), sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(levels.value().gameRankList[i].gid, static_cast<int>(i) + 1);
            EXPECT_EQ(engine::ToJson(levels.value().gameRankList[i]), engine::ToJson(sources[i])) << "level " << i + 1;
        }

        const auto count = engine::Resources::LoadText("InitData/GameLevelData_Count" + suffix);
        ASSERT_TRUE(count) << count.error();
        EXPECT_EQ(count.value(), std::to_string(sources.size()));
    }
}

// Read back with the board's rules, not the packer's: what the game would make of each string.
TEST_F(LevelAssetTest, EveryPackedLevelReadsAsTheBoardReadsIt) {
    DataParsingManager* parser = DataParsingManager::Instance();
    ASSERT_NE(parser, nullptr);
    engine::Debug::CaptureLines(true);
    for (const GameInfo_Json& level : SourceLevels()) {
        SCOPED_TRACE("level " + std::to_string(level.gid));
        EXPECT_EQ(Split(level.block_data, '/').size(), 81u);

        // The goal count is the number of "/" items minus one, so the string must close with "/".
        const auto goals = parser->ConvertCollectObjectString(level.goal_data);
        ASSERT_TRUE(goals.has_value());
        EXPECT_EQ(goals->size() + 1, Split(level.goal_data, '/').size());
        EXPECT_GE(goals->size(), 1u);

        // Nine drop-rate columns; one with entries ends in "/", or a single entry would be dropped.
        const auto rates = Split(level.drop_rate, '|');
        EXPECT_EQ(rates.size(), 9u);
        for (const std::string& column : rates) {
            if (!column.empty()) {
                EXPECT_EQ(column.back(), '/') << column;
            }
        }

        // Scripted-drop columns hold none or two and more codes, none of them empty.
        if (!level.drop_block_data.empty())
            for (const std::string& column : Split(level.drop_block_data, '_')) {
                if (column.empty()) continue;
                const auto codes = Split(column, '/');
                EXPECT_GE(codes.size(), 2u) << column;
                EXPECT_TRUE(std::none_of(codes.begin(), codes.end(), [](const auto& c) { return c.empty(); }));
            }

        EXPECT_GT(level.move, 0);
        EXPECT_LT(level.star_point_1, level.star_point_2);
        EXPECT_LT(level.star_point_2, level.star_point_3);
    }
    EXPECT_FALSE(engine::Debug::HasLine("[DataParsingManager]"));
    engine::Debug::CaptureLines(false);
}

TEST_F(LevelAssetTest, TheGameLoadsTheBuiltInLevelsThroughItsOwnLoader) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer build" : "release build");
        ResetSingletonsForTest();
        Version_PL::Instance()->isDevVersion = developer;
        GameDataManager* manager = GameDataManager::Instance();
        const auto count = manager->LoadFirstInitDataCount();
        ASSERT_TRUE(count.ok()) << count.error();
        EXPECT_EQ(count.value(), kBuiltInLevels);

        manager->SetGameLevelDataFromFile();
        for (int frame = 0; frame < 10 && GameDataManager::LevelData() == nullptr; ++frame) h.StepFrame();
        ASSERT_NE(GameDataManager::LevelData(), nullptr);
        const auto& levels = GameDataManager::LevelData()->gameRankList;
        ASSERT_EQ(static_cast<int>(levels.size()), count.value());
        EXPECT_EQ(levels.front().gid, 1);
        EXPECT_EQ(levels.back().gid, kBuiltInLevels);
    }
}
