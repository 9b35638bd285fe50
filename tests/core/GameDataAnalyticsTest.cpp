// What a game-data set-up reports to analytics: the daily status when the server asks for
// it, each quest's state once, the session start, the first-coin grants once per device,
// and the payment attributes refreshed from the new record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "progression/STMManger.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using engine::Json;
using platform::EventValue;

std::string Reply(const Json& result) {
    return "[" + engine::DumpJson(Json{{"success", true}, {"result", result}}) + "]";
}

// A new player at level 1 with the first-run 30 coins, two quests and the status asked for.
Json NewPlayerResult() {
    return Json::parse(R"({
        "appevent_daily_status": "1",
        "userInfo": {"hv_uid": "u-5", "game_level": 1, "coin": 30, "pay_count": 2, "pay_price": 998},
        "questProcessList": [
            {"qid": "q7", "q_order": 1, "q_goal": 2, "q_goal_num": 10, "process_value": 3,
             "q_reward_1": 0, "q_reward_1_num": 50},
            {"qid": "q8", "q_order": 2, "q_goal": 4, "q_goal_num": 5, "process_value": 0,
             "q_reward_1": 1, "q_reward_1_num": 20}]
    })");
}

class GameDataAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Version_PL::Instance();
        harness.StepFrame();
        sdk->Init([] {}, [](bool) {});
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        STMManger::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    GameDataManager& manager() { return *GameDataManager::Instance(); }

    // Names of the events sent since the last call, with each quest's id and each grant's source.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> names;
        for (const auto& event : sdk->events) {
            std::string name = event.name;
            for (const char* detail : {"QUEST_QID", "EARNED_BY"})
                if (const EventValue* value = event.parameters.Find(detail)) name += " " + platform::EventValueText(*value);
            names.push_back(name);
        }
        sdk->events.clear();
        return names;
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness harness;
};

TEST_F(GameDataAnalyticsTest, AReplyReportsTheStatusQuestsSessionAndFirstCoinsOnlyOnce) {
    ASSERT_TRUE(manager().SetAllGameData(Reply(NewPlayerResult())).ok());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"DAILY_PLAYER_STATUS_M_1", "QUEST_INFO_NEW_M_2 q7",
                                                      "QUEST_INFO_NEW_M_2 q8", "DAILY_PLAYER_SESSION_START_M",
                                                      "COIN_EARNED_M_1 Initial Coin for New Player"}));
    EXPECT_EQ(GameGlobalData::questProcessBy, 1);
    EXPECT_TRUE(GameGlobalData::SessionStartTime.has_value());

    // The same reply again: the quests' states and the new player's coins were reported.
    ASSERT_TRUE(manager().SetAllGameData(Reply(NewPlayerResult())).ok());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"DAILY_PLAYER_STATUS_M_1", "DAILY_PLAYER_SESSION_START_M"}));

    Json noStatus = NewPlayerResult();
    noStatus["appevent_daily_status"] = "0";
    noStatus["questProcessList"][0]["process_value"] = 4;
    ASSERT_TRUE(manager().SetAllGameData(Reply(noStatus)).ok());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"QUEST_INFO_NEW_M_2 q7", "DAILY_PLAYER_SESSION_START_M"}));
}

TEST_F(GameDataAnalyticsTest, ASocialLoginReportsTheNewPlayerCoinsAndItsRewardOncePerDevice) {
    FacebookManager::Instance()->isFBLogin = true;
    Json result = NewPlayerResult();
    result.erase("appevent_daily_status");
    result.erase("questProcessList");

    ASSERT_TRUE(manager().SetAllGameData(Reply(result)).ok());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"DAILY_PLAYER_SESSION_START_M",
                                                      "COIN_EARNED_M_1 Initial Coin for New Player",
                                                      "COIN_EARNED_M_1 Facebook Login Reward"}));
    ASSERT_TRUE(manager().SetAllGameData(Reply(result)).ok());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"DAILY_PLAYER_SESSION_START_M"}));
}

TEST_F(GameDataAnalyticsTest, EveryLoadStoresThePaymentAttributesOfItsRecord) {
    ASSERT_TRUE(manager().SetAllGameData(Reply(NewPlayerResult())).ok());
    LocalDataManager& device = *LocalDataManager::Instance();
    EXPECT_EQ(device.GetTotalPaymentCount(), 2);
    EXPECT_FLOAT_EQ(device.GetTotalPaymentAmount(), 998.0f);
    EXPECT_TRUE(device.GetIsPayer());
    EXPECT_EQ(device.GetLastSessionGameLevel(), 1);

    // The offline start from the first-run state: a new player who never paid.
    engine::Prefs::DeleteAll();
    manager().SetOfflineGameData();
    EXPECT_EQ(device.GetTotalPaymentCount(), 0);
    EXPECT_FALSE(device.GetIsPayer());
    EXPECT_EQ(device.GetLastSessionGameLevel(), GameDataManager::GameData()->userInfo.game_level);
}

} // namespace
