// The social-network manager: its session as every reader sees it, the first-run flag,
// the parameter blocks the event catalogue shares, and the developer event mirror.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/events/AppEventParameters.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using platform::EventParameters;
using platform::EventValue;

// Makes the expected value a std::string, the type the parameter blocks store for text, so that
// equality compares like with like.
std::string Text(const char* text) { return text; }

// Fixture for the manager against a scripted social network. Tests set up the player's state, call
// a block or a send method, and compare what was added or what reached the network's event list.
class FacebookManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Version_PL::Instance();
        h.StepFrame(); // the build information wakes as the android build
    }
    void TearDown() override { ResetAll(); }

    // Clears the singletons and the static state that outlives them, both before and after each
    // test, so that flags such as the treasure level do not leak into the next one.
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    // A manager after its first frame.
    FacebookManager& StartManager() {
        // Asking for the instance creates the manager; the frame after it lets its start-up run,
        // which includes starting the SDK and reading the first-run flag.
        FacebookManager* manager = FacebookManager::Instance();
        h.StepFrame();
        return *manager;
    }

    // Runs one block on an empty parameter set and returns the outcome, so an equality check also
    // catches a parameter that should not be there.
    template <class Fill>
    static EventParameters Block(Fill fill) {
        EventParameters parameters;
        fill(parameters);
        return parameters;
    }

    // Declared before the harness, so it is built first and destroyed last: the scripted network
    // is in place for as long as the engine lives.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
};

TEST_F(FacebookManagerTest, EveryReaderSeesAGuestAndOnlyTheFirstRunOnTheDeviceIsMarked) {
    // Taken before the manager starts, to compare with the launch time it writes into its scratch
    // record.
    const LocalDateTime launched = AppEventParam::LocalNow();
    // Has to be set before StartManager, since the manager starts the SDK by itself during its
    // first frame.
    sdk->initSucceeds = false;   // the manager starts the SDK, which does not come up here
    FacebookManager& first = StartManager();
    EXPECT_FALSE(first.isFBLogin);
    EXPECT_TRUE(first.fbAccessToken.empty());
    EXPECT_FALSE(first.Permission_User_Friends);
    EXPECT_FALSE(first.Permission_Publish_Actions);
    EXPECT_FALSE(first.isLaunchFunnel);
    EXPECT_TRUE(first.isFirstAppEvent);
    // The mark is already stored after the first start. It is what tells the next run that it is
    // not the first.
    EXPECT_EQ(LocalDataManager::Instance()->getAppEventFirstLaunchFunnel(), 1);
    // The scratch record keeps the launch time for the first-run funnel.
    EXPECT_EQ(FacebookManager::TempBox().dateTimeLoadGame, launched);
    EXPECT_EQ(FacebookManager::TempBox().didClearLastPlayedLevel, -1);

    // The next run on the same device.
    engine::Destroy(first.gameObject());
    // The old manager must be gone before the singletons are reset, so the next run gets a new
    // one. Stored data is deliberately left alone, as it would be on a real device.
    h.StepFrame();
    ResetSingletonsForTest();
    FacebookManager::ResetStaticsForTest();
    EXPECT_FALSE(StartManager().isFirstAppEvent);
}

// Levels 1 to 50 fall in range 1, 51 opens range 2, and level 0 has range 0. The range must be a
// double while the level number stays an int, because values of different types do not compare
// equal even when the number is the same.
TEST_F(FacebookManagerTest, TheLevelBlockRangesLevelsByFiftyAsADouble) {
    for (const auto& [level, range] : std::vector<std::pair<int, double>>{{0, 0.0}, {1, 1.0}, {50, 1.0}, {51, 2.0}}) {
        SCOPED_TRACE(level);
        GameGlobalData::NowPlayLevel = level;
        EXPECT_EQ(Block(FacebookManager::AddLevelBlock),
                  (EventParameters{{"LEVEL_RANGE_50", range}, {"LEVEL_NUMBER", level}, {"LEVEL_PLAY_TYPE", Text("Normal")},
                                   {"LEVEL_GAME_MODE", Text("Normal")}}));
    }
}

// An unknown device adds no parameter at all to the first two blocks, rather than an empty one.
// The short form always has a value: android gives "Mobile Android", and the other devices here,
// iOS included, fall back to "Mobile Amazon".
TEST_F(FacebookManagerTest, PlatformBlocksNameTheDeviceAndLeaveAnUnknownOneUnset) {
    struct Case {
        const char* device;
        std::optional<std::string> devicePlatform, longPlatform;
        std::string shortPlatform;
    };
    const std::vector<Case> cases = {
        {"iOS", "iOS", "Mobile iOS", "Mobile Amazon"},
        {"android", "Android", "Mobile android", "Mobile Android"},
        {"aws", "Amazon", "Mobile Amazon", "Mobile Amazon"},
        {"N/A", std::nullopt, std::nullopt, "Mobile Amazon"},
    };
    // Builds the expected set: one entry when there is a value, an empty set when the block should
    // add nothing.
    auto only = [](const char* key, const std::optional<std::string>& value) {
        return value ? EventParameters{{key, *value}} : EventParameters{};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Version_PL::Instance()->deviceText = c.device;
        EXPECT_EQ(Block(FacebookManager::AddDevicePlatformBlock), only("DEVICE_PLATFORM", c.devicePlatform));
        EXPECT_EQ(Block(FacebookManager::AddLongPlatformBlock), only("PLATFORM", c.longPlatform));
        EXPECT_EQ(Block(FacebookManager::AddShortPlatformBlock), only("PLATFORM", c.shortPlatform));
    }
}

TEST_F(FacebookManagerTest, PlayerBlocksReadLivesGradeLoginAndTheStoredUserId) {
    LifeManager* life = LifeManager::Instance();
    life->life = 2;
    // AddLifeBlock has an optional second argument, and a default is lost when a function is
    // passed by name, so the call is wrapped in a lambda.
    EXPECT_EQ(Block([](EventParameters& p) { FacebookManager::AddLifeBlock(p); }), (EventParameters{{"PLAYER_LIFE_REMAINS", 2}}));
    // The second argument is added back to the current lives, 2 + 1 = 3, for an event sent after a
    // life has already been taken.
    EXPECT_EQ(Block([](EventParameters& p) { FacebookManager::AddLifeBlock(p, 1); }),
              (EventParameters{{"PLAYER_LIFE_REMAINS", 3}}));
    life->isFreeLife = 1; // unlimited lives: the text 100, whatever is counted back
    EXPECT_EQ(Block([](EventParameters& p) { FacebookManager::AddLifeBlock(p, 1); }),
              (EventParameters{{"PLAYER_LIFE_REMAINS", Text("100")}}));

    EXPECT_EQ(Block(FacebookManager::AddPlayerUID), (EventParameters{{"PLAYER_UID", Text("none")}}));
    LocalDataManager::Instance()->SetHVUID("4321");
    EXPECT_EQ(Block(FacebookManager::AddPlayerUID), (EventParameters{{"PLAYER_UID", Text("4321")}}));

    EXPECT_EQ(Block(FacebookManager::AddLoginBlock), (EventParameters{{"PLAYER_LOGGED_IN_AS", Text("Guest")}}));
    FacebookManager::Instance()->isFBLogin = true;
    EXPECT_EQ(Block(FacebookManager::AddLoginBlock), (EventParameters{{"PLAYER_LOGGED_IN_AS", Text("Facebook")}}));

    // There is no game data yet at this point, and the block must cope with that by reporting a
    // non-payer. The record is created on the next line.
    EXPECT_EQ(Block(FacebookManager::AddVipBlock), (EventParameters{{"PLAYER_VIP_TIER", Text("Non-payer")}}));
    GameDataManager::Instance()->gameDataContainer.emplace();
    GameDataManager::GameData()->userInfo.vip_grade = "2";
    EXPECT_EQ(Block(FacebookManager::AddVipBlock), (EventParameters{{"PLAYER_VIP_TIER", Text("VIP 2")}}));

    h.clock().SetUtcMicros(std::int64_t{1'772'668'032} * 1'000'000); // Wednesday 23:47:12 UTC
    // The time of day is cut down to the half hour it falls in, so 23:47:12 is reported as 23:30.
    EXPECT_EQ(Block(FacebookManager::AddTimeStampBlock),
              (EventParameters{{"TIME_STAMP_DAY", Text("Wednesday")}, {"TIME_STAMP_TIME_IN_A_DAY", Text("23:30")}}));
}

// The pairs 5 to 10 and 25 to 30 matter most: rounding halves to the even neighbour would give 0
// and 20. Values just below a half, such as 4.9 and 24.9, still go down.
TEST_F(FacebookManagerTest, DurationsRoundToTensWithFivesUp) {
    for (const auto& [seconds, rounded] : std::vector<std::pair<double, int>>{
             {0, 0}, {4, 0}, {4.9, 0}, {5, 10}, {14, 10}, {15, 20}, {24.9, 20}, {25, 30}, {600, 600}}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(FacebookManager::RoundToTenSeconds(seconds), rounded);
    }
}

// The message always opens with the user id and the event value, and the parameters follow in the
// order they were given. Without a game record the id is an empty text, and a missing value is
// written as "null". A whole double prints without decimals and a bool as "True".
TEST_F(FacebookManagerTest, TheMirrorMessageHasOneLinePerUserIdValueAndParameter) {
    const EventParameters parameters{{"LEVEL_NUMBER", 7},     {"LEVEL_RANGE_50", 1.0}, {"RATIO", 0.25f},
                                     {"IS_HARD", true},       {"WHERE", Text("Lobby")}};
    const engine::Json noRecord = FacebookManager::BuildJandiMessage("LEVEL_FAILED", std::nullopt, parameters);
    EXPECT_EQ(engine::DumpJson(noRecord),
              R"({"body":"LEVEL_FAILED","connectColor":"#FAC11B","connectInfo":[)"
              R"({"title":"HV_UID","description":""},{"title":"_vts","description":"null"},)"
              R"({"title":"LEVEL_NUMBER","description":"7"},{"title":"LEVEL_RANGE_50","description":"1"},)"
              R"({"title":"RATIO","description":"0.25"},{"title":"IS_HARD","description":"True"},)"
              R"({"title":"WHERE","description":"Lobby"}]})");

    GameDataManager::Instance()->gameDataContainer.emplace();
    GameDataManager::GameData()->userInfo.hv_uid = "4321";
    const engine::Json withRecord = FacebookManager::BuildJandiMessage("LEVEL_CLEARED", 0.f, {});
    EXPECT_EQ(withRecord["connectInfo"][0]["description"], "4321");
    // A value of 0 is written as "0" and so stays distinct from a missing one, which reads "null".
    EXPECT_EQ(withRecord["connectInfo"][1]["description"], "0");
    EXPECT_EQ(withRecord["connectInfo"].size(), 2u);
}

// Events go to a local server that stands in for the webhook. Two conditions must hold for a post:
// a developer build and a listed event name. The test breaks each of them in turn before meeting
// both.
TEST_F(FacebookManagerTest, TheMirrorPostsOnlyListedEventsOfADeveloperBuild) {
    testing_support::LoopbackServer server;
    ASSERT_TRUE(server.Start());
    server.On("POST", "/connect-api/webhook/1/abc", testing_support::Reply::Text("ok"));
    // The address is in the settings before the manager starts, so it is there whichever moment
    // the manager reads it.
    engine::Settings::Set(FacebookManager::kMirrorWebhookSetting, server.Url("/connect-api/webhook/1/abc"));
    FacebookManager& manager = StartManager();
    sdk->Init([] {}, [](bool) {});
    // The request travels over a real socket, so stepping the manual clock alone is not enough.
    // Each round also sleeps for a millisecond of real time, and the loop gives up after 2000
    // rounds.
    auto settle = [this] {
        for (int i = 0; i < 2000 && h.engine().http().Pending() > 0; ++i) {
            h.StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };

    // A live build never posts, listed or not; a developer build with the list as the
    // game leaves it (empty) never posts either.
    FacebookManager::listSendToJandiAppEvents = {"LEVEL_FAILED"};
    // The event is on the list, so only the live build keeps it from being posted.
    manager.SendAppEvent("LEVEL_FAILED", 0.f, {});
    Version_PL::Instance()->isDevVersion = true;
    FacebookManager::InitSendToJandi();
    manager.SendAppEvent("LEVEL_FAILED", 0.f, {});
    EXPECT_EQ(h.engine().http().Pending(), 0u);

    // Filled again because InitSendToJandi has just put the list back to its empty state.
    FacebookManager::listSendToJandiAppEvents = {"LEVEL_FAILED"};
    manager.SendAppEvent("LEVEL_STARTED", std::nullopt, {}); // not listed
    manager.SendAppEvent("LEVEL_FAILED", 0.f, {{"LEVEL_NUMBER", 7}});
    settle();
    const std::vector<testing_support::Received> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("Accept"), "application/vnd.tosslab.jandi-v2+json");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    const engine::Json posted = engine::ParseJson(requests[0].body).value();
    EXPECT_EQ(posted["body"], "LEVEL_FAILED");
    // Entries 0 and 1 are the user id and the value, so the first parameter sits at index 2.
    EXPECT_EQ(posted["connectInfo"][2], (engine::Json{{"title", "LEVEL_NUMBER"}, {"description", "7"}}));
}

} // namespace

namespace {

// An event sent before the SDK is up is lost, not queued: after the later Init the list holds just
// the second call. The duration travels as the event's value and the state text as its only
// parameter.
TEST_F(FacebookManagerTest, AServerCallCarriesItsStateTextAndDuration) {
    sdk->initSucceeds = false;
    FacebookManager& manager = StartManager();
    manager.SendAppEventSerVerCall("[user_info]_0_ServerCall_0", 0.f);
    EXPECT_TRUE(sdk->events.empty()) << "dropped while the social SDK is not initialised";
    sdk->initSucceeds = true;
    sdk->Init([] {}, [](bool) {});
    manager.SendAppEventSerVerCall("[user_info]_1_Success_0", 1.25f);
    ASSERT_EQ(sdk->events.size(), 1u);
    EXPECT_EQ(sdk->events[0].name, "SERVER_CALL");
    EXPECT_EQ(sdk->events[0].valueToSum, 1.25f);
    EXPECT_EQ(sdk->events[0].parameters.size(), 1u);
    const EventValue* state = sdk->events[0].parameters.Find("SERVER_STATE");
    // Stops the test here if the parameter is missing, since the next line reads through the
    // pointer.
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::get<std::string>(*state), "[user_info]_1_Success_0");
}

} // namespace

namespace {

// The reached level, the played level and the stored fail tracker all point at level 12, so the
// clear event can report the two failures counted here. Each later event is read by its position
// in the list, which is why the list is emptied first.
TEST_F(FacebookManagerTest, TheLevelClearAndFailSkipEvents) {
    FacebookManager& manager = StartManager();
    sdk->Init([] {}, [](bool) {});
    GameDataManager::Instance()->gameDataContainer.emplace();
    GameDataManager::GameData()->userInfo.game_level = 12;
    LifeManager::Instance()->life = 4;
    GameGlobalData::NowPlayLevel = 12;
    LocalDataManager* local = LocalDataManager::Instance();
    local->SetLocalNowLevel(12);
    // Sets the count to a known start before the two failures are added.
    local->InitLocalNowLevelFailCount();
    local->SetLocalNowLevelFailCount();
    local->SetLocalNowLevelFailCount();
    sdk->events.clear(); // the manager's own start-up events

    manager.SendAppEventLevelClear(7);
    ASSERT_EQ(sdk->events.size(), 1u);
    EXPECT_EQ(sdk->events[0].name, "LEVEL_CLEARED");
    EXPECT_EQ(sdk->events[0].valueToSum, 0.f) << "the item history is empty";
    const EventParameters& clear = sdk->events[0].parameters;
    EXPECT_EQ(std::get<int>(*clear.Find("LEVEL_NUMBER")), 12);
    EXPECT_EQ(std::get<int>(*clear.Find("PREVIOUSLY_FAIL_COUNT")), 2);
    EXPECT_EQ(std::get<int>(*clear.Find("NUMBER_OF_MOVES_LEFT")), 7);
    // The four lives are reported as they are, unlike an event that passes a life to add back.
    EXPECT_EQ(std::get<int>(*clear.Find("PLAYER_LIFE_REMAINS")), 4) << "no life counted back";
    EXPECT_EQ(local->GetLocalNowLevelFailCount(), 2) << "a clear only reads the tracker";
    ASSERT_TRUE(clear.Find("PLAYER_UID"));

    GameGlobalData::NowPlayLevel = 13;   // not the frontier
    manager.SendAppEventLevelClear(0);
    // The fail count is kept for one level only. For level 13 there is none, and -1 says so, where
    // 0 would claim a level never failed.
    EXPECT_EQ(std::get<int>(*sdk->events.back().parameters.Find("PREVIOUSLY_FAIL_COUNT")), -1);

    manager.SendAppEventFailSkip("Click Skip Animation");
    GameGlobalData::isTreauseLevel = true;
    // In a treasure level the number comes from its own counter and gets a "T" suffix, "3T", so it
    // cannot be mistaken for normal level 3. This is why FAIL_LEVEL is a text.
    GameGlobalData::NowPlayTreasureLevel = 3;
    manager.SendAppEventFailSkip("Click Skip Animation");
    ASSERT_EQ(sdk->events.size(), 4u);
    EXPECT_EQ(sdk->events[2].name, "FAIL_ANIMATION_SKIP_M");
    EXPECT_EQ(std::get<std::string>(*sdk->events[2].parameters.Find("FAIL_LEVEL")), "13");
    EXPECT_EQ(std::get<std::string>(*sdk->events[3].parameters.Find("FAIL_LEVEL")), "3T");
    EXPECT_EQ(std::get<std::string>(*sdk->events[3].parameters.Find("CLICK_INFO")), "Click Skip Animation");
}

// Sends each kind of event in turn and reads it back by position. The count is asserted after each
// group, so an event that was wrongly sent or left out shows up before its parameters are read.
TEST_F(FacebookManagerTest, TheLevelExtraEventsAndTheItemHistories) {
    FacebookManager& manager = StartManager();
    sdk->Init([] {}, [](bool) {});
    GameDataManager::Instance()->gameDataContainer.emplace();
    GameDataManager::GameData()->userInfo.coin = 340;
    GameGlobalData::NowPlayLevel = 22;
    GameGlobalData::remainMoveCount = 4;
    sdk->events.clear();
    const auto text = [this](std::size_t at, const char* key) {
        return std::get<std::string>(*sdk->events.at(at).parameters.Find(key));
    };
    const auto number = [this](std::size_t at, const char* key) {
        return std::get<int>(*sdk->events.at(at).parameters.Find(key));
    };

    // The first argument tells a click from a mere showing, CLICK or IMPRESSION, and the second
    // whether the moves were free, YES or NO.
    manager.SendAppEventFreeMove(false, true);
    GameGlobalData::isChallenge = true;
    manager.SendAppEventFreeMove(true, false);
    // The challenge flag is still set here. The third row expects "Treasure" with level 3, so a
    // treasure level takes precedence over a challenge.
    GameGlobalData::isTreauseLevel = true;
    GameGlobalData::NowPlayTreasureLevel = 3;
    manager.SendAppEventFreeMove(true, true);
    // Both flags go back to false so that the events below report level 22 again.
    GameGlobalData::isTreauseLevel = false;
    GameGlobalData::isChallenge = false;
    ASSERT_EQ(sdk->events.size(), 3u);
    EXPECT_EQ(sdk->events[0].name, "FIRST_FAIL_MOVE_M");
    struct FreeMoveRow {
        int level;
        const char* playType;
        const char* state;
        const char* freeGet;
    };
    const FreeMoveRow rows[] = {{22, "Normal", "IMPRESSION", "YES"}, {22, "Crystal", "CLICK", "NO"},
                                {3, "Treasure", "CLICK", "YES"}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(number(i, "LEVEL_NUMBER"), rows[i].level);
        EXPECT_EQ(text(i, "LEVEL_PLAY_TYPE"), rows[i].playType);
        EXPECT_EQ(text(i, "STATE"), rows[i].state);
        EXPECT_EQ(text(i, "FREE_GET"), rows[i].freeGet);
        EXPECT_EQ(number(i, "PLAYER_COIN_BALANCE_BEFORE"), 340);
        EXPECT_TRUE(sdk->events[i].parameters.Find("PLAYER_UID"));
    }

    manager.SendAppEventFinaleTime(1);
    ASSERT_EQ(sdk->events.size(), 4u);
    EXPECT_EQ(sdk->events[3].name, "FINALE_TIME_EARNED");
    EXPECT_EQ(number(3, "FINALE_TIME"), 1);
    EXPECT_EQ(number(3, "LEVEL_INFO"), 22);
    // Read from the global remaining move count set at the top of the test, not passed in with the
    // call.
    EXPECT_EQ(number(3, "REMAIN_MOVE"), 4);

    // Bought during failed attempts: five punch guns (bundle 2) and one net gun.
    LocalDataManager* local = LocalDataManager::Instance();
    // The second argument picks the item, 0 for the punch gun and 3 for the net gun, and the third
    // is the amount.
    local->UpdateInGameItemPurchaseHistory(22, 0, 5);
    local->UpdateInGameItemPurchaseHistory(22, 3, 1);
    manager.SendAppeventBoosterUseHistory(22);     // nothing stored: nothing sent
    manager.SendAppeventInGameItemUseHistory(22);  // nor here
    manager.SendAppeventInGameItemPurchaseHistory(22);
    ASSERT_EQ(sdk->events.size(), 5u);
    EXPECT_EQ(sdk->events[4].name, "INGAME_ITEM_PURCHASED_M");
    EXPECT_EQ(number(4, "LEVEL_NUMBER"), 22);
    EXPECT_EQ(number(4, "STAGE_NUMBER"), 2);
    EXPECT_EQ(number(4, "PUNCHGUN"), 5);
    EXPECT_EQ(number(4, "SHOVEL"), 0);
    EXPECT_EQ(number(4, "NETGUN"), 1);
    // The sum adds up the amounts over all items, 5 + 0 + 1, rather than counting the kinds
    // bought.
    EXPECT_EQ(number(4, "SUM"), 6);
    EXPECT_EQ(number(4, "IS_HARD_LEVEL"), 0);
    EXPECT_TRUE(sdk->events[4].parameters.Find("IS_PARTY_TIME"));

    // The three amounts after the level are stored by position: the first comes back as PLUS3 and
    // the last as TURTLE, giving a sum of 1 + 0 + 2 = 3.
    local->UpdateStartItemUseHistory(22, 1, 0, 2);
    manager.SendAppeventBoosterUseHistory(22);
    ASSERT_EQ(sdk->events.size(), 6u);
    EXPECT_EQ(sdk->events[5].name, "ITEM_BOOSTER_USED_FOR_CLEAR");
    EXPECT_EQ(number(5, "PLUS3"), 1);
    EXPECT_EQ(number(5, "TURTLE"), 2);
    EXPECT_EQ(number(5, "SUM"), 3);

    // Cleared once reported; a history the store cannot split reads as none.
    local->ClearInGameItemPurchaseHistory(22);
    // Writes a text with too few parts straight into the store, bypassing the update methods, to
    // stand for a damaged entry. Neither call below may send an event, so the count stays at six.
    engine::Prefs::SetString(std::string(LocalDataManager::KEY_INGAME_ITEM_HISTORY) + "22", "1_2");
    manager.SendAppeventInGameItemPurchaseHistory(22);
    manager.SendAppeventInGameItemUseHistory(22);
    EXPECT_EQ(sdk->events.size(), 6u);
}

} // namespace
