/*
 * Checks the list of hard levels held by the HardLevelManager singleton. Entries parsed from JSON
 * go in through Initialize, are looked up by level, and are printed when Version_PL marks a
 * developer build. Both singletons outlive a single test, so the fixture resets them before and
 * after each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "session/HardLevelManager.h"
#include "support/EngineHarness.h"

namespace {

class HardLevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }

    testing_support::EngineHarness h;
};

TEST_F(HardLevelManagerTest, ARecordWithoutTheListKeepsTheOneHeldAndTheFirstEntryOfALevelWins) {
    HardLevelManager* hard = HardLevelManager::Instance();
    EXPECT_FALSE(hard->IsHardLevel(31)); // nothing is hard before the game data

    const auto list = engine::FromJsonArray<HardLevelInfo>(R"([{"gid": 31, "best_iid": 8}, {"gid": 31, "best_iid": 6},
                                                              {"gid": 44, "best_iid": 7}])");
    ASSERT_TRUE(list.ok()) << list.error();
    // The manager gets the address of a local that lives to the end of the test, so the lookups
    // below hold whether it copies the rows or not.
    hard->Initialize(&list.value());
    hard->Initialize(nullptr);

    EXPECT_TRUE(hard->IsHardLevel(31));
    EXPECT_TRUE(hard->IsHardLevel(44));
    EXPECT_FALSE(hard->IsHardLevel(32));
    ASSERT_NE(hard->GetHardLevelInfo(31), nullptr);
    // Level 31 is listed with item 8 and then item 6; the earlier row answers.
    EXPECT_EQ(hard->GetHardLevelInfo(31)->best_iid, 8);
    EXPECT_EQ(hard->GetHardLevelInfo(32), nullptr);
}

TEST_F(HardLevelManagerTest, OnlyADeveloperBuildPrintsTheList) {
    HardLevelManager* hard = HardLevelManager::Instance();
    hard->listInfos = {{31, 8}, {44, 7}};
    hard->PrintHardLevel();
    EXPECT_FALSE(engine::Debug::HasLine("--- Hard Level List ---"));

    Version_PL::Instance()->isDevVersion = true;
    // With earlier output dropped, the comparison below can demand exactly these four lines.
    engine::Debug::ClearCapturedLines();
    hard->PrintHardLevel();
    std::vector<std::string> lines;
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"--- Hard Level List ---", "Level 31 - item 8", "Level 44 - item 7",
                                               "--- End ---"}));
}

} // namespace
