#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "support/EngineHarness.h"

namespace {

class GameUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }

    testing_support::EngineHarness h;
};

TEST_F(GameUtilsTest, TheAnalyticsTimeOfDayRoundsDownToTheHalfHourOnTheLocalClock) {
    // 2026-01-01 00:00 UTC plus the offset and the minutes below.
    const std::vector<std::tuple<int, int, const char*>> cases = {
        {0, 0, "00:00"}, {0, 29 * 60 + 59, "00:00"}, {0, 30 * 60, "00:30"}, {0, 23 * 3600 + 59 * 60, "23:30"},
        {9 * 3600, 29 * 60, "09:00"}, {9 * 3600, 30 * 60, "09:30"}, {-3600, 0, "23:00"},
    };
    for (const auto& [offset, seconds, expected] : cases) {
        SCOPED_TRACE(expected);
        h.clock().SetUtcOffsetSeconds(offset);
        h.clock().SetUtcMicros((std::int64_t{1'767'225'600} + seconds) * 1'000'000);
        EXPECT_EQ(GameUtils::GetAppEventNowLocalTime(), expected);
    }
}

TEST_F(GameUtilsTest, MainCountriesIgnoreLetterCaseAndNoCountryIsNone) {
    LocalDataManager* local = LocalDataManager::Instance();
    for (const auto& [code, main] : std::vector<std::pair<const char*, bool>>{
             {"GB", true}, {"gb", true}, {"Us", true}, {"KR", false}, {"", false}, {"GBR", false}}) {
        SCOPED_TRACE(code);
        local->SetCountryCode(code);
        EXPECT_EQ(GameUtils::IsUserMainCountry(), main);
    }
}

TEST_F(GameUtilsTest, ItemCountsComeFromTheInventoryAndAreZeroWithoutOne) {
    EXPECT_EQ(GameUtils::GetPunchGunCount(), 0); // no game data yet
    GameDataManager::Instance()->gameDataContainer.emplace();
    GameDataManager::GameData()->userInfo.myItemList = {{2, 3}, {15, 1}, {2, 9}};
    EXPECT_EQ(GameUtils::GetPunchGunCount(), 3); // the first entry of an id
    EXPECT_EQ(GameUtils::GetScissorsCount(), 1);
    EXPECT_EQ(GameUtils::GetTurtleCount(), 0);
}

} // namespace
