/*
 * Tests how GameDataManager loads the built-in levels, appends later ones from the cache or a
 * received batch, and copes with damaged files and failed or interrupted writes. The device state
 * is a pair of files: one holds the levels that go beyond the built-in list, the other their
 * number. A merge test puts a built-in list in memory, sets up those files, runs the merge and
 * then compares the list, both files and what is left of the received batch. The fixture resets
 * the singletons and global data around its tests, because the manager, the asset root and the
 * simulated write failure are shared process state.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/ZipUtil.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Resources.h"
#include "support/EngineHarness.h"
#include "support/TempFolder.h"

using engine::Debug;
using engine::FileSystem;

namespace {

// The star points grow with the gid, so the last level of a list also shows how long the list is:
// gid 7 gives 7000, 14000 and 21000.
GameInfo_Json Level(int gid) {
    GameInfo_Json level;
    level.gid = gid;
    level.block_data = "1,1,2,2,3,3,4,4,5";
    level.goal_data = "1_20/5_10";
    level.star_point_1 = 1000 * gid;
    level.star_point_2 = 2000 * gid;
    level.star_point_3 = 3000 * gid;
    level.move = 25;
    return level;
}

// Takes the gids as given, without sorting or checking them, so a test can build a batch with a
// hole or a repeat such as {41, 43}.
std::vector<GameInfo_Json> Levels(std::vector<int> gids) {
    std::vector<GameInfo_Json> out;
    for (int gid : gids) out.push_back(Level(gid));
    return out;
}

// Both ends are included: 41 to 43 gives three levels. A last below first gives an empty list.
std::vector<GameInfo_Json> LevelRange(int first, int last) {
    std::vector<int> gids;
    for (int gid = first; gid <= last; ++gid) gids.push_back(gid);
    return Levels(gids);
}

SubGameInfo_Json SubLevel(int gid) {
    SubGameInfo_Json sub;
    sub.gid = gid;
    sub.order = 1;
    sub.is_drop = true;
    return sub;
}

// Leaves game_sub empty; a test that needs sub-levels adds them itself.
NewGameLevelDataContainer Batch(int first, int last) {
    NewGameLevelDataContainer batch;
    batch.game = LevelRange(first, last);
    return batch;
}

// The number in the count asset and the default length of the list in memory. Batches that should
// fit start at the next gid, written out as 41 in the tests, so a change here has to be carried
// into those literals.
constexpr int kBuiltIn = 40;
// What the data file holds after a refused batch. It is compared as text, so the key order and the
// absence of spaces matter.
constexpr const char* kEmptyBatch = R"({"game":[],"game_sub":[]})";

class LevelDataStoreTest : public ::testing::Test {
protected:
    // A fatal failure in here, including one inside WriteAsset, makes gtest skip the test body, so
    // no test runs on half-prepared assets.
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Resources::SetRoot(assets.path());
        ASSERT_TRUE(FileSystem::CreateDirectory(assets / "InitData").ok());
        WriteAsset("InitData/GameLevelData_Count.txt", std::to_string(kBuiltIn));
    }
    void TearDown() override {
        // The simulated failure is static state and outlives the test object. Clearing it here
        // also covers a test that left early on a failed ASSERT.
        FileSystem::SetWriteFailureForTest(engine::WriteFailure::None);
        engine::Resources::SetRoot({});
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    GameDataManager& manager() { return *GameDataManager::Instance(); }

    // Puts the list straight into memory without reading an asset. It replaces whatever was loaded
    // and leaves the sub-level list empty, which the merge tests count on when they check how many
    // sub-levels were added.
    void LoadBuiltIn(int count = kBuiltIn) {
        GameLevelDataContainer levels;
        levels.gameRankList = LevelRange(1, count);
        manager().gameLevelInfo = std::move(levels);
    }
    // Dereferences the level data without a null check, so a list must be loaded before this is
    // called.
    std::size_t LevelCount() { return GameDataManager::LevelData()->gameRankList.size(); }

    // The ASSERT returns from this helper alone: a failed write is recorded as fatal, but the
    // calling test carries on.
    void WriteAsset(const std::string& name, const std::string& text) {
        ASSERT_TRUE(FileSystem::WriteAllText(assets / name, text).ok());
    }
    // The built-in level asset: the container frame around a one-element array.
    void WriteLevelAsset(const std::string& name, int count) {
        GameLevelDataContainer levels;
        levels.gameRankList = LevelRange(1, count);
        // One sub-level, so a test can see that the loader brings in the second list as well.
        levels.subGameList = {SubLevel(1)};
        // The brackets are required: the reader refuses a bare object, as the record test above
        // the loader tests shows.
        const std::string text = "[" + engine::ToJson(levels) + "]";
        ASSERT_TRUE(ZipUtil::CompressBytesToFile(std::vector<std::uint8_t>(text.begin(), text.end()),
                                                 (assets / name).string(), 9)
                        .ok());
    }

    // The update files as they are on the device; "" when absent.
    std::string DataFile() { return ReadIfThere(manager().PATH_UPDATED_LEVEL_DATA); }
    std::string CountFile() { return ReadIfThere(manager().PATH_UPDATED_LEVEL_DATA_COUNT); }
    // An empty file and a missing one both read as "". Tests that must tell them apart ask
    // FileSystem::Exists instead.
    static std::string ReadIfThere(const std::string& file) {
        return FileSystem::Exists(file) ? FileSystem::ReadAllText(file).value() : "";
    }
    // The count is written as given and not compared with the batch; the caller keeps the two in
    // step.
    void WriteUpdateFiles(const NewGameLevelDataContainer& batch, const std::string& count) {
        ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA, engine::ToJson(batch)).ok());
        ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA_COUNT, count).ok());
    }

    // Declared before the asset folder, so the harness is built first and destroyed last. Both
    // exist by the time SetUp runs.
    testing_support::EngineHarness h;
    testing_support::TempFolder assets;
};

TEST(LevelRecordsTest, RecordsWriteTheBaseFieldsFirstAndReadByName) {
    // Joins the member names in the order the record yields them, so the comparisons below pin the
    // order of the fields as well as their names.
    auto keys = [](const engine::Json& record) {
        std::string out;
        for (const auto& [key, value] : record.items()) out += key + " ";
        return out;
    };
    const std::string base = "gid block_data block_cover_data drop_block_data drop_rate game_mode goal_data ";
    EXPECT_EQ(keys(engine::ToJsonValue(GameInfo_Json{})),
              base + "star_point_1 star_point_2 star_point_3 move moves_crystal ");
    EXPECT_EQ(keys(engine::ToJsonValue(SubGameInfo_Json{})), base + "order is_drop ");

    // The fields come out of order, one is unknown and moves_crystal is absent: reading goes by
    // name, skips the unknown one and leaves the absent one at 0.
    const auto level = engine::FromJson<GameInfo_Json>(R"({"move":30,"gid":7,"unknown":[1],"goal_data":"1_5"})");
    ASSERT_TRUE(level.ok());
    EXPECT_EQ(level.value().gid, 7);
    EXPECT_EQ(level.value().move, 30);
    EXPECT_EQ(level.value().goal_data, "1_5");
    EXPECT_EQ(level.value().moves_crystal, 0);

    // The frame must be an array with an element in it. An empty array and a bare object are
    // refused, while an empty object inside the array is enough, its lists simply staying empty.
    EXPECT_FALSE(GameLevelDataContainer::FromArrayText("[]").ok());
    EXPECT_FALSE(GameLevelDataContainer::FromArrayText(R"({"gameRankList":[]})").ok());
    EXPECT_TRUE(GameLevelDataContainer::FromArrayText("[{}]").ok());
}

TEST_F(LevelDataStoreTest, PathsAreBuiltUnderTheDataFolderWhenTheManagerWakes) {
    const std::string folder = h.dataDir().string();
    // Whole paths are compared because levels saved by an earlier start are found again only under
    // the same names.
    EXPECT_EQ(manager().PATH_PREVIOUS_GAME_INIT, folder + "/gameinit.z");
    EXPECT_EQ(manager().PATH_UPDATED_LEVEL_DATA, folder + "/GameLevelData.txt");
    EXPECT_EQ(manager().PATH_UPDATED_LEVEL_DATA_COUNT, folder + "/GameLevelData_Count.txt");
}

TEST_F(LevelDataStoreTest, DeveloperBuildsLoadTheTsAssets) {
    // The two assets differ in length, 12 against 7, so the size of the loaded list tells which
    // one was read. The count assets differ in the same way.
    WriteLevelAsset("InitData/GameLevelData.bytes", 12);
    WriteLevelAsset("InitData/GameLevelData_TS.bytes", 7);
    WriteAsset("InitData/GameLevelData_Count.txt", "12\n");
    WriteAsset("InitData/GameLevelData_Count_TS.txt", "7");
    struct Case {
        bool developer;
        int levels;
    };
    for (const Case c : {Case{false, 12}, Case{true, 7}}) {
        SCOPED_TRACE(c.developer ? "developer build" : "release build");
        // Without this the second case could pass on the list left by the first.
        manager().gameLevelInfo.reset();
        Version_PL::Instance()->isDevVersion = c.developer;
        manager().SetGameLevelDataFromFile();
        EXPECT_TRUE(Debug::HasLine("Start SetGameLevelDataFromFile start"));
        ASSERT_NE(GameDataManager::LevelData(), nullptr);   // below one slice: set at once
        EXPECT_EQ(LevelCount(), static_cast<std::size_t>(c.levels));
        EXPECT_EQ(GameDataManager::LevelData()->subGameList.size(), 1u);
        // Checks content as well as length: the last level must carry 36000 for 12 levels and
        // 21000 for 7.
        EXPECT_EQ(GameDataManager::LevelData()->gameRankList.back().star_point_3, 3000 * c.levels);
        EXPECT_EQ(manager().LoadFirstInitDataCount().value(), c.levels);
    }
}

// The play scene's and the title's loader: the built-in list at once (the developer one in a
// developer build), a list already loaded kept, a broken asset refused with a line.
TEST_F(LevelDataStoreTest, EnsureLevelDataLoadsTheBuiltInLevelsOnceAndKeepsALoadedList) {
    // SetUp writes the count asset but no level asset, so this first call has nothing to load. It
    // leaves the list unset, which lets the later call try again.
    EXPECT_FALSE(GameDataManager::EnsureLevelData());
    EXPECT_TRUE(Debug::HasLine("[GameDataManager] built-in levels InitData/GameLevelData not loaded: "));
    EXPECT_EQ(GameDataManager::LevelData(), nullptr);

    WriteLevelAsset("InitData/GameLevelData.bytes", 12);
    WriteLevelAsset("InitData/GameLevelData_TS.bytes", 7);
    // Hands back the list without installing it. Had it been installed, the developer call below
    // would have kept 12 levels instead of loading 7.
    EXPECT_EQ(GameDataManager::LoadBuiltInLevels().value().gameRankList.size(), 12u);
    Version_PL::Instance()->isDevVersion = true;
    ASSERT_TRUE(GameDataManager::EnsureLevelData());
    EXPECT_EQ(LevelCount(), 7u);
    // A fresh load would now give 12 levels, so a count that stays at 7 proves the loaded list was
    // kept.
    Version_PL::Instance()->isDevVersion = false;
    ASSERT_TRUE(GameDataManager::EnsureLevelData());
    EXPECT_EQ(LevelCount(), 7u); // loaded already: kept

    // Plain bytes that were never compressed must come back as an error.
    const std::vector<std::uint8_t> notCompressed = {'[', ']'};
    EXPECT_FALSE(GameDataManager::ReadLevelAsset(notCompressed).ok());
}

TEST_F(LevelDataStoreTest, MissingLevelAssetIsLoggedAndLeavesTheLevelDataUnset) {
    manager().SetGameLevelDataFromFile();
    // Two frames go by so that work put off to a later frame would show its effect before the
    // checks.
    h.StepFrames(2);
    EXPECT_EQ(GameDataManager::LevelData(), nullptr);
    EXPECT_TRUE(Debug::HasLine("Failed to load InitData/GameLevelData file"));
}

TEST_F(LevelDataStoreTest, CountsMustBeDecimalIntegers) {
    struct Case {
        const char* text;
        int count;   // -1: a parse error
    };
    // White space around the number is dropped, so " 7\r\n" gives 7. Empty text, a space between
    // digits, a minus sign, a hex prefix and a number too large for an int are errors, never a
    // partial value.
    for (const Case c : {Case{"40", 40}, Case{" 7\r\n", 7}, Case{"", -1}, Case{"4 0", -1}, Case{"-3", -1},
                         Case{"0x10", -1}, Case{"99999999999", -1}}) {
        SCOPED_TRACE(c.text);
        WriteAsset("InitData/GameLevelData_Count.txt", c.text);
        const engine::FileResult<int> builtIn = manager().LoadFirstInitDataCount();
        EXPECT_EQ(builtIn.ok(), c.count >= 0);
        if (c.count >= 0) {
            EXPECT_EQ(builtIn.value(), c.count);
        } else {
            EXPECT_NE(builtIn.error().find("malformed level count"), std::string::npos);
        }
    }
    // A missing built-in count is an error too. The cached count differs: with no update files it
    // is simply 0.
    ASSERT_TRUE(FileSystem::Delete(assets / "InitData/GameLevelData_Count.txt").ok());
    EXPECT_FALSE(manager().LoadFirstInitDataCount().ok());
}

TEST_F(LevelDataStoreTest, FirstRunAppendsTheFollowOnLevelsAndCreatesBothFiles) {
    LoadBuiltIn();
    // The first call counts the levels beyond the built-in ones, the second adds the built-in
    // number: 0 and 40 here, 3 and 43 after the merge.
    EXPECT_EQ(manager().LoadCachedLevelDataCount().value(), 0);
    EXPECT_EQ(manager().GetCachedLevelDataCount().value(), kBuiltIn);

    NewGameLevelDataContainer received = Batch(41, 43);
    received.game_sub = {SubLevel(41)};
    ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());

    EXPECT_EQ(LevelCount(), 43u);
    // The list starts at gid 1 without holes, so index 42 holds gid 43.
    EXPECT_EQ(GameDataManager::LevelData()->gameRankList[42].gid, 43);
    EXPECT_EQ(GameDataManager::LevelData()->subGameList.size(), 1u);
    // The count file holds the number of added levels, not the total: 43 - 40 = 3.
    EXPECT_EQ(CountFile(), "3");
    const auto saved = engine::FromJson<NewGameLevelDataContainer>(DataFile());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().game.size(), 3u);
    EXPECT_EQ(saved.value().game_sub.size(), 1u);
    // A successful merge empties the received batch. A failed one leaves it filled, as the failure
    // tests below check.
    EXPECT_TRUE(received.game.empty() && received.game_sub.empty());
    EXPECT_EQ(manager().GetCachedLevelDataCount().value(), 43);
}

TEST_F(LevelDataStoreTest, SubLevelsAloneWriteNothingAndAppendNothing) {
    LoadBuiltIn();
    NewGameLevelDataContainer received;
    // Sub-levels with no levels beside them are dropped: the call succeeds and empties the batch,
    // yet neither file appears and the list in memory stays as it was.
    received.game_sub = {SubLevel(41), SubLevel(42)};
    ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());
    EXPECT_FALSE(FileSystem::Exists(manager().PATH_UPDATED_LEVEL_DATA));
    EXPECT_FALSE(FileSystem::Exists(manager().PATH_UPDATED_LEVEL_DATA_COUNT));
    EXPECT_EQ(LevelCount(), static_cast<std::size_t>(kBuiltIn));
    EXPECT_TRUE(GameDataManager::LevelData()->subGameList.empty());
    EXPECT_TRUE(received.game_sub.empty());
}

TEST_F(LevelDataStoreTest, LaterStartAppendsTheCachedLevelsWithoutSaving) {
    LoadBuiltIn();
    WriteUpdateFiles(Batch(41, 45), "5");
    const std::string before = DataFile();
    EXPECT_EQ(manager().GetCachedLevelDataCount().value(), 45);

    // An empty batch stands for a start with nothing new to add. The merge still has to append the
    // five cached levels: 40 + 5 = 45.
    NewGameLevelDataContainer received;
    ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());
    EXPECT_EQ(LevelCount(), 45u);
    EXPECT_EQ(DataFile(), before);
    EXPECT_EQ(CountFile(), "5");
}

TEST_F(LevelDataStoreTest, OnlyABatchThatRunsOnFromTheLastLevelIsAppended) {
    struct Case {
        const char* name;
        std::vector<int> gids;
        bool appended;
    };
    // With 40 levels in memory a batch must start at gid 41 and rise by one. A batch that breaks
    // this is refused as a whole: for {41, 43} not even level 41 is kept.
    const Case cases[] = {
        {"next level on", {41, 42}, true},
        {"one level skipped", {42, 43}, false},
        {"repeats the last level", {40, 41}, false},
        {"hole inside the batch", {41, 43}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameGlobalData::ResetForTest();
        // Starts at 500 so that an untouched option can be told from one lowered to the built-in
        // 40. The second entry shows that the rest of the map survives.
        manager().OptionList = {{"MAX_LEVEL", "500"}, {"other", "kept"}};
        ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA).ok());
        ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA_COUNT).ok());
        LoadBuiltIn();

        NewGameLevelDataContainer batch;
        batch.game = Levels(c.gids);
        batch.game_sub = {SubLevel(c.gids.front())};
        // Calls the append step directly, without the merge around it. A refused batch is still
        // reported as ok, so the outcome has to be read from the list and the files.
        ASSERT_TRUE(manager().UpdateNewLevelData(batch).ok());

        if (c.appended) {
            EXPECT_EQ(LevelCount(), static_cast<std::size_t>(kBuiltIn) + c.gids.size());
            EXPECT_EQ(GameDataManager::LevelData()->subGameList.size(), 1u);
            // Appending changes the list in memory and leaves the count file alone; in the merge
            // tests that file is written by the call around this step.
            EXPECT_EQ(CountFile(), "");
            EXPECT_EQ(manager().OptionList["MAX_LEVEL"], "500");
        } else {
            EXPECT_EQ(LevelCount(), static_cast<std::size_t>(kBuiltIn));
            EXPECT_TRUE(GameDataManager::LevelData()->subGameList.empty());
            // A refusal overwrites the files with an empty batch and a zero count, so the next
            // start does not meet the refused levels again. The highest level falls back to the 40
            // that are there, which lie in stage 3.
            EXPECT_EQ(DataFile(), kEmptyBatch);
            EXPECT_EQ(CountFile(), "0");
            EXPECT_EQ(GameGlobalData::GameMaxLevel, kBuiltIn);
            EXPECT_EQ(GameGlobalData::GameMaxStage, 3);
            EXPECT_EQ(manager().OptionList["MAX_LEVEL"], "40");
            EXPECT_EQ(manager().OptionList["other"], "kept");
            EXPECT_TRUE(batch.game.empty());
        }
    }
}

TEST_F(LevelDataStoreTest, OffLineMaximumSetsLevelStageAndOption) {
    struct Case {
        int level;
        int stage;
    };
    // A stage spans 15 levels and a started one counts: 15 is still stage 1 and 16 opens stage 2,
    // just as 60 gives 4 and 61 gives 5.
    for (const Case c : {Case{60, 4}, Case{61, 5}, Case{1, 1}, Case{15, 1}, Case{16, 2}}) {
        SCOPED_TRACE(c.level);
        // Cleared so that at() below throws if the call did not write the option.
        manager().OptionList.clear();
        manager().SetOffLineMaxLevel(c.level);
        EXPECT_EQ(GameGlobalData::GameMaxLevel, c.level);
        EXPECT_EQ(GameGlobalData::GameMaxStage, c.stage);
        EXPECT_EQ(manager().OptionList.at("MAX_LEVEL"), std::to_string(c.level));
    }
}

// A write cut between the two files leaves the count file a batch behind (or missing, or
// unreadable): the levels are those of the data file all the same, and the count file is
// brought in line at the next merge.
TEST_F(LevelDataStoreTest, TheDataFileDecidesWhateverTheCountFileSays) {
    struct Case {
        const char* name;
        const char* count;   // nullptr: no count file
    };
    for (const Case c : {Case{"count behind", "5"}, Case{"count missing", nullptr}, Case{"count unreadable", "x"},
                         Case{"count agrees", "3"}}) {
        SCOPED_TRACE(c.name);
        // The previous pass appended three levels, so the list has to go back to 40 or the same
        // batch would no longer follow on.
        LoadBuiltIn();
        ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA_COUNT).ok());
        ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA, engine::ToJson(Batch(41, 43))).ok());
        if (c.count) {
            ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA_COUNT, c.count).ok());
        }
        // Read before the merge, while the count file may still be wrong, so the 3 can only come
        // from the data file.
        EXPECT_EQ(manager().LoadCachedLevelDataCount().value(), 3);
        EXPECT_EQ(manager().GetCachedLevelDataCount().value(), kBuiltIn + 3);

        const std::string data = DataFile();
        NewGameLevelDataContainer received;
        ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());
        EXPECT_EQ(LevelCount(), 43u);
        EXPECT_EQ(DataFile(), data);
        // After the merge the wrong, missing and unreadable counts have all become 3.
        EXPECT_EQ(CountFile(), "3");
    }

    // A count with no data file beside it holds no levels; the server sends them.
    LoadBuiltIn();
    ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA).ok());
    ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA_COUNT, "3").ok());
    EXPECT_EQ(manager().LoadCachedLevelDataCount().value(), 0);
    // The batch starts at 41, not 44. It is accepted because the leftover count of 3 adds no
    // levels, and the count file then drops to the 2 that were received.
    NewGameLevelDataContainer received = Batch(41, 42);
    ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());
    EXPECT_EQ(LevelCount(), 42u);
    EXPECT_EQ(CountFile(), "2");
}

TEST_F(LevelDataStoreTest, MergeThatCannotStartChangesNothing) {
    struct Case {
        const char* name;
        bool levelsLoaded;
        const char* data;    // nullptr: no data file
        const char* count;   // nullptr: no count file
        const char* error;
    };
    // One case has no list to append to, one has JSON cut off before its closing brackets, and one
    // has valid JSON with a number where the level array belongs. The error is matched as a part
    // of the message, which for the file cases names the file.
    const Case cases[] = {
        {"level list not loaded", false, nullptr, nullptr, "level list is not loaded"},
        {"data file not JSON", true, "{\"game\":[{\"gid\":41}", "1", "GameLevelData.txt: "},
        {"data file of the wrong form", true, "{\"game\":7}", "1", "GameLevelData.txt: game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager().gameLevelInfo.reset();
        if (c.levelsLoaded) LoadBuiltIn();
        ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA).ok());
        ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA_COUNT).ok());
        if (c.data) {
            ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA, c.data).ok());
        }
        if (c.count) {
            ASSERT_TRUE(FileSystem::WriteAllText(manager().PATH_UPDATED_LEVEL_DATA_COUNT, c.count).ok());
        }

        NewGameLevelDataContainer received = Batch(41, 42);
        const engine::FileStatus merged = manager().CompareAndUpdateCachedLevelDataFile(received);
        ASSERT_FALSE(merged.ok());
        EXPECT_NE(merged.error().find(c.error), std::string::npos) << merged.error();
        // The batch is left whole after a failure, so the caller still has the levels for another
        // try.
        EXPECT_EQ(received.game.size(), 2u);
        // The unreadable data file stays exactly as it was; the merge neither deletes nor replaces
        // it.
        EXPECT_EQ(DataFile(), c.data ? c.data : "");
        EXPECT_EQ(CountFile(), c.count ? c.count : "");
        if (c.levelsLoaded) {
            EXPECT_EQ(LevelCount(), static_cast<std::size_t>(kBuiltIn));
        } else {
            EXPECT_EQ(GameDataManager::LevelData(), nullptr);
        }
    }
}

TEST_F(LevelDataStoreTest, FailedSaveKeepsThePreviousFilesAndTheLevelList) {
    LoadBuiltIn();
    WriteUpdateFiles(Batch(41, 42), "2");
    const std::string before = DataFile();
    // Saves stop just before the new file would take over the real name, so the old files must
    // still hold their text.
    FileSystem::SetWriteFailureForTest(engine::WriteFailure::BeforeRename);

    NewGameLevelDataContainer received = Batch(43, 44);
    EXPECT_FALSE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());
    EXPECT_EQ(DataFile(), before);
    EXPECT_EQ(CountFile(), "2");
    // Not even the cached levels 41 and 42 were added: the list changes only after the save has
    // succeeded.
    EXPECT_EQ(LevelCount(), static_cast<std::size_t>(kBuiltIn));
    EXPECT_EQ(received.game.size(), 2u);

    // Once the data file is written the levels are kept, even when the count cannot follow.
    FileSystem::SetWriteFailureForTest(engine::WriteFailure::None);
    ASSERT_TRUE(FileSystem::Delete(manager().PATH_UPDATED_LEVEL_DATA_COUNT).ok());
    // A folder under the count file's name makes that write fail while the data file can still be
    // written.
    std::filesystem::create_directory(manager().PATH_UPDATED_LEVEL_DATA_COUNT);
    // Uses the batch that the failed call left filled. Two cached and two received levels make 4
    // added and 44 in all.
    ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(received).ok());
    EXPECT_EQ(LevelCount(), 44u);
    EXPECT_EQ(manager().LoadCachedLevelDataCount().value(), 4);
}

// A kill at any point of the level-update write leaves the old levels or the new ones:
// a child writes the two sets in turn and is killed after a random time, again and again.
// The files go to memory-backed storage where there is some: a kill does not care about
// the disk, and without its syncs a write is short enough for the random times to fall on
// every step of it.
TEST_F(LevelDataStoreTest, AKillDuringTheUpdateWriteLeavesTheOldLevelsOrTheNew) {
    std::filesystem::path folder = h.dataDir();
    // mkdtemp replaces the six X characters in place, so this must be a writable array. If the
    // call fails, folder keeps pointing at the harness's data folder.
    char shm[] = "/dev/shm/dorvane-kill-XXXXXX";
    if (::mkdtemp(shm) != nullptr) folder = shm;
    // Removes the temporary folder on leaving the test, also when an ASSERT returns early. The
    // harness's own folder is left alone. The error code overload keeps the destructor from
    // throwing.
    struct Remove {
        std::filesystem::path folder;
        bool own;
        ~Remove() {
            std::error_code ignored;
            if (own) std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder, folder != h.dataDir()};
    // The manager writes wherever these members point. They are changed before the fork, so parent
    // and child use the same files.
    manager().PATH_UPDATED_LEVEL_DATA = (folder / "GameLevelData.txt").string();
    manager().PATH_UPDATED_LEVEL_DATA_COUNT = (folder / "GameLevelData_Count.txt").string();

    // The sets differ in size, so the number read back tells which was found. Both start at gid
    // 41, so either can follow the built-in levels.
    const NewGameLevelDataContainer oldSet = Batch(41, 43);
    const NewGameLevelDataContainer newSet = Batch(41, 46);
    using Clock = std::chrono::steady_clock;
    // Ten saves are timed and averaged so that the kill delays suit the speed of the machine. At
    // 20 us a save the delays run up to 400 us; from 280 us a save the limit of 3000 applies.
    const auto started = Clock::now();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(manager().SaveUpdatedLevelDataToFile(newSet).ok());
    const long long pairMicros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count() / 10;

    std::mt19937 random(19);
    // Over several pairs of writes (the first after the fork is slower), at most 3 ms.
    std::uniform_int_distribution<long long> delay(0, std::min<long long>(3000, pairMicros * 10 + 200));
    std::map<int, int> seen;   // levels read back -> runs
    int countBehind = 0;
    constexpr int kKills = 60;
    for (int run = 0; run < kKills; ++run) {
        // Each run starts from a complete old set, so a kill before the child has written anything
        // reads back 3 levels.
        ASSERT_TRUE(manager().SaveUpdatedLevelDataToFile(oldSet).ok());
        // The child reports through this pipe that it is running, so the delay starts then and not
        // at the fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            [[maybe_unused]] auto said = ::write(ready[1], "go", 2);
            // Never ends by itself, so the child cannot fall back into the rest of the test and
            // run its cleanup. It starts with the new set, the one not yet on disk.
            for (bool next = true;; next = !next) manager().SaveUpdatedLevelDataToFile(next ? newSet : oldSet);
        }
        ::close(ready[1]);
        char go[2];
        // Blocks until the child has written. The parent has closed its own write end, so a child
        // that died early gives a short read instead of a hang.
        ASSERT_EQ(::read(ready[0], go, 2), 2);
        ::close(ready[0]);
        const auto until = Clock::now() + std::chrono::microseconds(delay(random));
        // Spins instead of sleeping, as a sleep can overshoot by more than the few microseconds
        // that matter here.
        while (Clock::now() < until) {
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waits until the child is really gone, so that nothing writes to the files while they are
        // read below.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Reads the data file, so a half-written one would show here as an error or as a wrong
        // number.
        const engine::FileResult<int> count = manager().LoadCachedLevelDataCount();
        ASSERT_TRUE(count.ok()) << count.error();
        ++seen[count.value()];
        // Adds 1 when the count file disagrees. That is allowed, since the two files are written
        // one after the other and the data file decides.
        countBehind += CountFile() != std::to_string(count.value());
    }
    for (const auto& [levels, runs] : seen) {
        EXPECT_TRUE(levels == 3 || levels == 6) << runs << " runs read " << levels << " levels";
    }
    // How the kills fell; a count file left behind is the cut between the two writes.
    std::cout << "[          ] " << seen[3] << " runs read the old levels, " << seen[6] << " the new; " << countBehind
              << " left the count file behind (one pair of writes: " << pairMicros << " us)" << std::endl;

    // The next start merges what is there and leaves no temp file of the killed writes.
    LoadBuiltIn();
    // An empty batch merges what the last kill left: 43 levels with a count of 3, or 46 with a
    // count of 6.
    NewGameLevelDataContainer none;
    ASSERT_TRUE(manager().CompareAndUpdateCachedLevelDataFile(none).ok());
    EXPECT_TRUE(LevelCount() == 43u || LevelCount() == 46u);
    EXPECT_EQ(CountFile(), std::to_string(LevelCount() - kBuiltIn));
    // A kill before the rename can leave a temporary file behind; the loop checks that none is
    // left.
    FileSystem::RemoveStaleTempFiles(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

} // namespace
