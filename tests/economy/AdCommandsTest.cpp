// The advertisement reward commands and the one-time gifts against our game server: allowances
// lowered at send, the params with and without an account, the two statistics form posts, the
// coin video granted and refused, the one-time gifts kept. Against the double: failed reports
// and the coin video's odd replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "lobby/Lobby.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "support/SceneRun.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using server_tests::ServerTest;
using testing_support::GameServerDouble;
using testing_support::Reply;

// A player at level 12 with 100 coins and five of each video allowance on the device.
UserGameDataContainer AdRecord() {
    UserGameDataContainer record;
    record.userInfo.game_level = 12;
    record.userInfo.coin = 100;
    record.ad_life_available_cnt = 5;
    record.ad_booster_available_cnt = 5;
    record.ad_game_fail_tbox_available_cnt = 5;
    record.ad_coin_available_cnt = 5;
    return record;
}

UserGameDataContainer& Data() { return *GameDataManager::GameData(); }

class AdCommandsTest : public testing_support::GameServerRunTest {
protected:
    void SetUp() override {
        GameServerRunTest::SetUp();
        ASSERT_TRUE(SignInAs(12, 100));
        network->retry = 0;
        GameDataManager::Instance()->gameDataContainer = AdRecord();
    }
    // A new account with 100 coins, the device signed in to it.
    std::string Login() {
        EXPECT_TRUE(SignInAs(12, 100));
        return accountId;
    }
    bool WaitFor(const std::string& cmd, int count = 1) {
        return PumpUntil([&] { return Sent(cmd) >= count; });
    }
    testing_support::ScopedSocialNetwork social;
};

TEST_F(AdCommandsTest, ReportsLowerTheirAllowanceWhenSentBeforeAnyReply) {
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE; // where the wait display is
    int succeeded = 0;
    network->WatchingAdForLife(nullptr, nullptr);
    network->WatchingAdForLife([&] { ++succeeded; }, nullptr);
    EXPECT_EQ(Data().ad_life_available_cnt, 3) << "two life videos, no reply yet";
    network->WatchingAdForBooster(2, nullptr, nullptr);
    network->WatchingAdForBooster_Treasure(3, nullptr, nullptr);
    network->WatchingInterstitial("game_continue_success_view_ad");
    EXPECT_EQ(Data().ad_booster_available_cnt, 4);
    EXPECT_EQ(Data().ad_game_fail_tbox_available_cnt, 4);
    EXPECT_EQ(Data().ad_coin_available_cnt, 5) << "the interstitial report lowers nothing";
    EXPECT_TRUE(network->isNetWorking) << "the wait display is up";
    ASSERT_TRUE(PumpUntil([&] { return succeeded == 1 && !network->isNetWorking; }));
    ASSERT_TRUE(WaitFor("game_continue_success_view_ad"));
    EXPECT_EQ(Sent("life_view_ad"), 2);
    EXPECT_EQ(Data().ad_life_available_cnt, 3) << "a reply does not give them back";
}

// "reward_id" goes only with the common params, which go only with an account.
TEST_F(AdCommandsTest, TheBoosterRewardIdGoesOnlyWithAnAccount) {
    for (const bool account : {true, false}) {
        SCOPED_TRACE(account ? "account" : "no account");
        const std::string id = Login();
        if (!account) LocalDataManager::Instance()->SetHVUID("none");
        network->WatchingAdForBooster(2, nullptr, nullptr);
        network->WatchingAdForBooster_Treasure(3, nullptr, nullptr);
        ASSERT_TRUE(WaitFor("game_fail_tbox_view_ad"));
        ASSERT_TRUE(WaitFor("game_fail_view_ad"));
        for (const char* cmd : {"game_fail_view_ad", "game_fail_tbox_view_ad"}) {
            const engine::Json params = ParamsOf(cmd).front();
            if (account) {
                EXPECT_EQ(params.value("hv_uid", ""), id) << cmd;
                EXPECT_EQ(params.value("reward_id", 0), std::string(cmd) == "game_fail_view_ad" ? 2 : 3) << cmd;
            } else {
                EXPECT_TRUE(params.is_null()) << cmd << ": " << params.dump();
            }
        }
        PumpUntil([&] { return !network->isNetWorking; });
    }
}

// The two form posts: "action_ad" with the common params of an account, "set_ad_log" with
// them always, and "log_type" 0 only for the start of an advertisement.
TEST_F(AdCommandsTest, TheStatisticsPostsCarryTheirFields) {
    const std::string id = accountId;
    network->Statistics_WatchingAD(GameConstant::ADType::R_COIN_ADD_1, GameConstant::ADActionType::START, 17);
    ASSERT_TRUE(WaitFor("action_ad"));
    LocalDataManager::Instance()->SetHVUID("none");
    network->Statistics_WatchingAD(GameConstant::ADType::R_COIN_ADD_1, GameConstant::ADActionType::FAILED, 17);
    network->SetAdLog(GameConstant::ADType::R_QUEST_ADD_1, true, "a", "b", "c");
    network->SetAdLog(GameConstant::ADType::R_QUEST_ADD_1, false, "a", "b", "c");
    ASSERT_TRUE(WaitFor("set_ad_log", 2));
    ASSERT_TRUE(WaitFor("action_ad", 2));
    const engine::Json stats = ParamsOf("action_ad").front();
    EXPECT_EQ(stats.value("hv_uid", ""), id);
    const engine::Json guest = ParamsOf("action_ad").back();
    EXPECT_FALSE(guest.contains("hv_uid")) << "no common params without an account";
    EXPECT_EQ(guest.value("action_act", 0), 3);
    EXPECT_EQ(stats.value("action_type", 0), 4);
    EXPECT_EQ(stats.value("action_act", 0), 2);
    EXPECT_EQ(stats.value("gid", 0), 17);
    std::vector<int> logTypes;
    for (const engine::Json& params : ParamsOf("set_ad_log")) {
        EXPECT_EQ(params.value("hv_uid", ""), "none");
        EXPECT_TRUE(params.contains("device") && params.contains("version"));
        EXPECT_EQ(params.value("game_level", 0), 12);
        EXPECT_EQ(params.value("ad_type", 0), 1);
        EXPECT_EQ(params.value("log_1", ""), "a");
        EXPECT_EQ(params.value("log_3", ""), "c");
        logTypes.push_back(params.value("log_type", -1));
    }
    std::sort(logTypes.begin(), logTypes.end()); // two posts: either may arrive first
    EXPECT_EQ(logTypes, (std::vector<int>{0, 1}));
}

TEST_F(AdCommandsTest, TheStartBoosterGrantSendsTheStoredIdAndReportsItsOutcome) {
    std::vector<bool> finished;
    network->SendEarnIngameBoosterByAD(3, 1, [&](bool ok) { finished.push_back(ok); });
    ASSERT_TRUE(PumpUntil([&] { return finished.size() == 1; }));
    const engine::Json params = ParamsOf("game_booster_view_ad").front();
    EXPECT_EQ(params.value("hv_uid", ""), accountId);
    EXPECT_EQ(params.value("flag", -1), 1);
    EXPECT_EQ(params.value("reward_id", 0), 3);
    EXPECT_EQ(finished, (std::vector<bool>{true}));
}

// The coin video pays the server's reward, and the device's coins become the server's; past the
// day's allowance the server refuses and the coins stay.
TEST_F(AdCommandsTest, ACoinVideoPaysTheServersRewardUntilTheDaysVideosAreUsed) {
    social->Init([] {}, [](bool) {});
    int succeeded = 0, failed = 0;
    for (int video = 1; video <= 6; ++video) {
        SCOPED_TRACE(video);
        const std::int64_t before = Account("coin");
        Data().userInfo.coin = 100;
        social->events.clear();
        const int outcomes = succeeded + failed;
        network->WatchingAdForCOIN([&] { ++succeeded; }, [&] { ++failed; });
        ASSERT_TRUE(PumpUntil([&] { return succeeded + failed == outcomes + 1; }));
        const bool granted = video <= 5;
        EXPECT_EQ(succeeded, granted ? video : 5);
        EXPECT_EQ(Account("coin"), granted ? before + 20 : before);
        EXPECT_EQ(Data().userInfo.coin, granted ? Account("coin") : 100);
        EXPECT_FALSE(network->isNetWorking);
        bool earned = false;
        for (const auto& event : social->events) earned |= event.name == "COIN_EARNED_M_1";
        EXPECT_EQ(earned, granted);
        PumpFrames(2);
        EXPECT_EQ(succeeded + failed, outcomes + 1) << "one outcome";
    }
}

// The one-time gifts: marked in the record and on the device at once, then told to the
// server, which keeps them for the next "user_info".
TEST_F(AdCommandsTest, TheOneTimeGiftsAreMarkedHereAndReachTheServer) {
    EXPECT_FALSE(network->IsEarnFreeLifeForFirstZeroLife());
    EXPECT_FALSE(network->IsEarnFreeMoveForFirstFail());
    network->SetEarnFreeLifeForFirstZeroLife();
    int finished = 0;
    network->SetEarnFreeMoveForFirstFail([&] { ++finished; });
    EXPECT_TRUE(network->IsEarnFreeLifeForFirstZeroLife());
    EXPECT_TRUE(network->IsEarnFreeMoveForFirstFail());
    EXPECT_TRUE(LocalDataManager::Instance()->GetFirstZeroLifeEarned());
    EXPECT_TRUE(LocalDataManager::Instance()->GetFirstFreeMoveEarned());
    ASSERT_TRUE(PumpUntil([&] { return finished == 1 && Sent("set_life_once") == 1; }));
    EXPECT_EQ(ParamsOf("set_life_once").front().value("iid", 0), 7);
    const engine::Json move = ParamsOf("set_move_once").front();
    EXPECT_EQ(move.value("iid", 0), 1);
    EXPECT_EQ(move.value("bundle_id", 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return Account("life_once_received") == 1; }));
    EXPECT_EQ(Account("move_once_received"), 1);
}

// At each lobby start the one-time gifts agree: a flag the server has is stored on the
// device; one only the device has is told to the server.
TEST_F(AdCommandsTest, TheLobbyStartReconcilesTheGiftsBothWays) {
    struct Case {
        const char* name;
        bool serverHas;
        bool deviceHas;
        bool sent;
    };
    const Case cases[] = {
        {"the server has them", true, false, false},
        {"the device has them", false, true, true},
        {"both have them", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Login();
        engine::Prefs::DeleteKey("FirstZeroLife");
        engine::Prefs::DeleteKey("free_move");
        if (c.deviceHas) {
            LocalDataManager::Instance()->SetFirstZeroLifeEarned();
            LocalDataManager::Instance()->SetFirstFreeMoveEarned();
        }
        SetAccount("life_once_received", c.serverHas ? 1 : 0);
        SetAccount("move_once_received", c.serverHas ? 1 : 0);
        Data().userInfo.life_once_received = c.serverHas ? 1 : 0; // as its "user_info" said
        Data().userInfo.move_once_received = c.serverHas ? 1 : 0;
        engine::Debug::ClearCapturedLines();
        // Asleep: only its flag sync runs, not the whole scene start.
        engine::GameObject* object = engine::GameObject::Create("Lobby");
        object->SetActive(false);
        Lobby* lobby = object->AddComponent<Lobby>();
        lobby->SyncLocalFlagData();
        EXPECT_TRUE(LocalDataManager::Instance()->GetFirstZeroLifeEarned());
        EXPECT_TRUE(LocalDataManager::Instance()->GetFirstFreeMoveEarned());
        EXPECT_TRUE(network->IsEarnFreeLifeForFirstZeroLife());
        EXPECT_TRUE(network->IsEarnFreeMoveForFirstFail());
        const std::string line = std::string("[ONCE_MOVE] Local :") + (c.deviceHas ? "True" : "False") +
                                 "  Server:" + (c.serverHas ? "True" : "False");
        EXPECT_TRUE(engine::Debug::HasLine(line)) << line;
        if (c.sent) {
            ASSERT_TRUE(WaitFor("set_life_once"));
            ASSERT_TRUE(WaitFor("set_move_once"));
            ASSERT_TRUE(PumpUntil([&] { return Account("move_once_received") == 1; }));
            EXPECT_EQ(Account("life_once_received"), 1);
        } else {
            PumpFrames(20);
            EXPECT_EQ(Sent("set_life_once"), 0);
            EXPECT_EQ(Sent("set_move_once"), 0);
        }
        engine::Destroy(lobby->gameObject());
        h.StepFrame();
    }
}

// ---- against the double: failures and replies our server never sends ----

class AdCommandsFaultTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        GameDataManager::Instance()->gameDataContainer = AdRecord();
    }
    std::string Login() {
        const std::string id = server.CreateAccount();
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.coin = 100; });
        LocalDataManager::Instance()->SetHVUID(id);
        return id;
    }
    testing_support::ScopedSocialNetwork social;
};

TEST_F(AdCommandsFaultTest, AFailedReportCallsItsFailureAndKeepsTheAllowanceLowered) {
    Login();
    server.QueueRaw(Reply::Status(500), 3);
    int failed = 0, succeeded = 0;
    network->WatchingAdForLife([&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(PumpUntil([&] { return failed == 1; }));
    EXPECT_EQ(succeeded, 0);
    EXPECT_FALSE(network->isNetWorking);
    EXPECT_EQ(Data().ad_life_available_cnt, 4);
}

TEST_F(AdCommandsFaultTest, AFailedStartBoosterGrantReportsFailure) {
    Login();
    server.QueueRaw(Reply::Status(500), 3);
    std::vector<bool> finished;
    network->SendEarnIngameBoosterByAD(3, 0, [&](bool ok) { finished.push_back(ok); });
    ASSERT_TRUE(PumpUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished, (std::vector<bool>{false}));
}

// Only a reply that grants and carries the user record (position 1, id 1) succeeds. Anything
// else fails and leaves the coins as they were.
TEST_F(AdCommandsFaultTest, ACoinVideoFailsWithoutTheGrantAndTheRecord) {
    const std::string otherId = R"([{"success":true,"id":0},{"success":true,"id":2,"result":{"coin":"999"}}])";
    const std::string noRecord = R"([{"success":true,"id":0}])";
    const std::pair<const char*, Reply> cases[] = {
        {"position 1 with another id", Reply::Json(otherId)},
        {"no record at position 1", Reply::Json(noRecord)},
        {"unreadable reply", Reply::Json("{not json")},
        {"no connection", Reply::Status(500)},
    };
    social->Init([] {}, [](bool) {});
    for (const auto& [name, raw] : cases) {
        SCOPED_TRACE(name);
        Login();
        Data().userInfo.coin = 100;
        // The odd reply goes to the coin video alone: earlier reports are answered first.
        ASSERT_TRUE(PumpUntil([&] { return h.engine().http().Pending() == 0; }));
        social->events.clear();
        server.QueueRaw(raw);
        int succeeded = 0, failed = 0;
        network->WatchingAdForCOIN([&] { ++succeeded; }, [&] { ++failed; });
        ASSERT_TRUE(PumpUntil([&] { return succeeded + failed == 1; }));
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(Data().userInfo.coin, 100);
        EXPECT_FALSE(network->isNetWorking);
        for (const auto& event : social->events) EXPECT_NE(event.name, "COIN_EARNED_M_1");
        PumpFrames(2);
        EXPECT_EQ(succeeded + failed, 1) << "one outcome";
    }
}

} // namespace
