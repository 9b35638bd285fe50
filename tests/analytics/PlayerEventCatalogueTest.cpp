// The catalogue's player, quest and coin events: each one's name, value and parameters in
// order against one fixture player, and the once-only rules they keep in the device store.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analytics/events/AppEventParameters.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedDeviceBridge.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using platform::EventParameters;
using platform::EventValue;

// Turns a literal into a std::string, so that an expected value is built from text and not from a
// bare character pointer. It must not be given nullptr; the one table with a null text checks for
// it first.
std::string PlayerEventCatalogueText(const char* text) { return text; }

// Wednesday 4 March 2026, 23:47:12 UTC (the harness's local clock is UTC).
constexpr std::int64_t kPlayerEventCatalogueNowSeconds = 1'772'668'032;

// Sets up one known player and records what the event senders hand to the scripted social network.
// Tests change single fields of that player, call a sender, and compare the recorded event by
// name, summed value and parameters.
class PlayerEventCatalogueTest : public ::testing::Test {
protected:
    // The version object has to exist before the frame that wakes it, and the game data has to be
    // filled before user() can be called. The numbers are chosen to differ from each other where
    // possible, so a parameter filled from the wrong field shows up.
    void SetUp() override {
        ResetAll();
        Version_PL::Instance();
        h.StepFrame(); // the build information wakes as the android build
        h.clock().SetUtcMicros(kPlayerEventCatalogueNowSeconds * 1'000'000);
        sdk->Init([] {}, [](bool) {});
        LifeManager::Instance()->life = 4;
        // The player id is put in the device store as well as in the game data below, so both
        // places agree whichever one a sender reads.
        LocalDataManager::Instance()->SetHVUID("4321");
        GameDataManager::Instance()->gameDataContainer.emplace();
        UserInfo_Jons& u = user();
        u.hv_uid = "4321";
        u.coin = 1200;
        // Payments are kept in cents: 1000 is reported as 10.0 dollars, and over 3 purchases
        // averages 333.33 cents.
        u.pay_price = 1000;
        u.pay_count = 3;
        u.reg_since_ago = 40;
        u.last_pay_since_ago = 5;
        u.last_login_since_ago = 1;
        u.game_level = 77;
        u.star_point = 150;
        u.vip_grade = "2";
    }
    // The screen size is static and not part of ResetAll, so it is put back here for the tests
    // that follow.
    void TearDown() override {
        engine::Screen::ResetForTest();
        ResetAll();
    }
    // Clears the process-wide state a sender can read or mark. The once-only quest marks and claim
    // counts are expected to start empty in each test.
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    // Gives a reference into the optional game data, so it needs the container to be filled and
    // must not be used after a reset of it.
    static UserInfo_Jons& user() { return GameDataManager::GameData()->userInfo; }
    static FacebookManager& social() { return *FacebookManager::Instance(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& event : sdk->events) names.push_back(event.name);
        return names;
    }
    // Reports a wrong count and carries on, since a fatal assertion cannot return a value. It
    // reads the last event, so one must have been sent. The reference points into the recorded
    // list and ends with the next clear, which is why tests fetch it again after each send.
    const testing_support::ScriptedSocialNetwork::LoggedEvent& Only() const {
        EXPECT_EQ(sdk->events.size(), 1u);
        return sdk->events.back();
    }
    // Keeps the order of insertion, so tests can pin the order of parameters without spelling out
    // every value.
    static std::vector<std::string> Keys(const EventParameters& parameters) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : parameters) keys.push_back(key);
        return keys;
    }
    // An absent key gives a default value instead of a crash, so the comparison that follows fails
    // with a readable message.
    static EventValue At(const EventParameters& parameters, const char* key) {
        const EventValue* value = parameters.Find(key);
        return value ? *value : EventValue{};
    }

    // The scripted services are declared before the harness. They therefore exist when it starts
    // and are destroyed only after it has gone.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedDeviceBridge device;
    testing_support::EngineHarness h;
};

TEST_F(PlayerEventCatalogueTest, ThePlayerStatusReportsTheProfileAndStocksAndSumsTheCoins) {
    // Item 2 appears twice, and the expected count of 4 shows that the first row wins over the
    // later 99. Item 3 is present with a count of 0. The rows are out of order, so each count has
    // to be found by item id and not by position.
    user().myItemList = {{2, 4}, {3, 0}, {4, 1}, {5, 2}, {15, 3}, {8, 5}, {6, 6}, {7, 7}, {2, 99}};
    GameDataManager::GameData()->friendsList.resize(2);
    // The language comes from the preference key and the country from the device store, two
    // separate sources.
    engine::Prefs::SetString(GameConstant::LOCALE_CODE, "de");
    LocalDataManager::Instance()->SetCountryCode("KR");
    social().isFBLogin = true;

    social().SendAppEventPlayerState();

    const auto& event = Only();
    EXPECT_EQ(event.name, "DAILY_PLAYER_STATUS_M_1");
    EXPECT_EQ(event.valueToSum, 1200.0f);
    // The average is written as a division of floats because the comparison is exact: 1000 / 3
    // rounds to 333.33 cents and is then divided by 100. A literal 3.3333 need not give the same
    // bits.
    EXPECT_EQ(event.parameters, (EventParameters{
                                    {"PLAYER_UID", PlayerEventCatalogueText("4321")},
                                    {"PLAYER_LOGGED_IN_AS", PlayerEventCatalogueText("Facebook")},
                                    {"PLATFORM", PlayerEventCatalogueText("Mobile Android")},
                                    {"PLAYER_APP_VERSION", Version_PL::Instance()->versionAndroid},
                                    {"PLAYER_COIN_BALANCE_BEFORE_EVENT", 1200},
                                    {"PLAYER_TOTAL_SPENT_IN_DOLLAR", 10.0f},
                                    {"PLAYER_TOTAL_PURCHASE_COUNT", 3},
                                    {"PLAYER_AVERAGE_PRICE_PER_PURCHASE", 333.33f / 100.0f},
                                    {"PLAYER_DAYS_SINCE_INSTALL", 40},
                                    {"PLAYER_DAYS_SINCE_LAST_PURCHASE", 5},
                                    {"PLAYER_DAYS_SINCE_LAST_LOGIN", 1},
                                    {"PLAYER_LEVEL_HIGHEST_PLAYABLE", 77},
                                    {"PLAYER_LANGUAGE", PlayerEventCatalogueText("de")},
                                    {"PLAYER_COUNTRY", PlayerEventCatalogueText("KR")},
                                    {"PLAYER_NUMBER_OF_GAME_FIRENDS", 2},
                                    {"DID_PLAYER_EVER_PAY", PlayerEventCatalogueText("YES")},
                                    {"COUNT_STARS_EARNED_IN_TOTAL", 150},
                                    {"PLAYER_ITEM_REMAINS_PUNCHGUN", 4},
                                    {"PLAYER_ITEM_REMAINS_SANDSHOVEL", 0},
                                    {"PLAYER_ITEM_REMAINS_DART", 1},
                                    {"PLAYER_ITEM_REMAINS_NETGUN", 2},
                                    {"PLAYER_ITEM_REMAINS_SCISSORS", 3},
                                    {"PLAYER_ITEM_REMAINS_START_PLUS3MOVE", 5},
                                    {"PLAYER_ITEM_REMAINS_START_UFO", 6},
                                    {"PLAYER_ITEM_REMAINS_START_TURTLE", 7},
                                }));
}

// The counterpart of the full profile: no login, no payments, no locale key and one item row. The
// average has to be 0 rather than a division by zero, and an item without a row counts as 0.
TEST_F(PlayerEventCatalogueTest, ANewGuestHasNoPaymentsNoLanguageAndNoneOfAnItemWithoutARow) {
    user().pay_price = 0;
    user().pay_count = 0;
    user().myItemList = {{2, 4}};

    social().SendAppEventPlayerState();

    const EventParameters& p = Only().parameters;
    EXPECT_EQ(At(p, "PLAYER_LOGGED_IN_AS"), EventValue(PlayerEventCatalogueText("Guest")));
    EXPECT_EQ(At(p, "PLAYER_AVERAGE_PRICE_PER_PURCHASE"), EventValue(0.0f));
    EXPECT_EQ(At(p, "DID_PLAYER_EVER_PAY"), EventValue(PlayerEventCatalogueText("NO")));
    EXPECT_EQ(At(p, "PLAYER_LANGUAGE"), EventValue(PlayerEventCatalogueText("UNKNOWN")));
    EXPECT_EQ(At(p, "PLAYER_COUNTRY"), EventValue(PlayerEventCatalogueText("")));
    EXPECT_EQ(At(p, "PLAYER_NUMBER_OF_GAME_FIRENDS"), EventValue(0));
    EXPECT_EQ(At(p, "PLAYER_ITEM_REMAINS_PUNCHGUN"), EventValue(4));
    EXPECT_EQ(At(p, "PLAYER_ITEM_REMAINS_SCISSORS"), EventValue(0));
}

// The average is rounded to hundredths of a cent before it becomes dollars. 1/8 and 3/8 are exact
// in binary, so they are true ties and tell rounding to even apart from rounding up, which would
// give 0.13 for the first.
TEST_F(PlayerEventCatalogueTest, TheAveragePurchaseRoundsWholeCentsHalvesToEven) {
    struct Case {
        int price, count;
        float dollars;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0.0f},
                                           {500, 0, 0.0f},
                                           {1000, 3, 333.33f / 100.0f},
                                           {499, 1, 499.0f / 100.0f},
                                           {1, 8, 0.12f / 100.0f},    // 0.125 cents: down to the even 0.12
                                           {3, 8, 0.38f / 100.0f}}) { // 0.375 cents: up to the even 0.38
        SCOPED_TRACE(testing::Message() << c.price << " over " << c.count);
        // Exact equality is intended. Each expected value repeats the final division by 100, so
        // both sides carry the same float rounding.
        EXPECT_EQ(FacebookManager::AveragePricePerPurchase(c.price, c.count), c.dollars);
    }
}

TEST_F(PlayerEventCatalogueTest, TheStatusIsSkippedOfflineAndBothWaitForTheGameData) {
    // Offline, the two daily events differ: the status is dropped while the session start is still
    // handed over.
    reachability->SetOnline(false);
    social().SendAppEventPlayerState();
    EXPECT_TRUE(sdk->events.empty()) << "the status waits for the network";
    social().SendAppEventPlayerSessionState();
    EXPECT_EQ(Names(), std::vector<std::string>{"DAILY_PLAYER_SESSION_START_M"}) << "the session start goes out offline";

    // The network is back before the game data goes, so the missing data is the only reason left
    // for silence. From here on user() cannot be used.
    reachability->SetOnline(true);
    GameDataManager::Instance()->gameDataContainer.reset();
    sdk->events.clear();
    social().SendAppEventPlayerState();
    social().SendAppEventPlayerSessionState();
    social().SendAppEventCoinEarned(30, "Initial Coin for New Player", false, false);
    social().SendAppEventQuestInfo("q7", 1, 2, 0, 10, 50, 0, false, false);
    EXPECT_TRUE(sdk->events.empty());
    EXPECT_TRUE(engine::Debug::HasLine("[PL] DAILY_PLAYER_SESSION_START_M needs the game data; not sent"));
    // The quest mark must stay unset when nothing went out. Otherwise this state would be taken as
    // reported and never sent once the data is there.
    EXPECT_EQ(LocalDataManager::Instance()->GetFBQuestAppEventLog("q7_1_0_10"), 0) << "nothing marked that was not sent";
}

TEST_F(PlayerEventCatalogueTest, TheSessionStartPutsTheScreenHeightFirstAndEndsWithTheTimeStamp) {
    // The width is given first and the height second, while the reported text reverses them: 1920
    // x 1080.
    engine::Screen::SetResolution(1080, 1920);
    device->buildFields[platform::BuildField::Model] = "Pixel 7";
    engine::Prefs::SetString(GameConstant::LOCALE_CODE, "ko");

    social().SendAppEventPlayerSessionState();

    const auto& event = Only();
    EXPECT_EQ(event.name, "DAILY_PLAYER_SESSION_START_M");
    EXPECT_EQ(event.valueToSum, 0.0f);
    // The time of day is rounded down to the half hour, so 23:47:12 becomes 23:30. The weekday
    // comes from the same local clock.
    EXPECT_EQ(event.parameters, (EventParameters{
                                    {"PLAYER_UID", PlayerEventCatalogueText("4321")},
                                    {"PLATFORM", PlayerEventCatalogueText("Mobile Android")},
                                    {"PLAYER_APP_VERSION", Version_PL::Instance()->versionAndroid},
                                    {"DEVICE_MODEL", PlayerEventCatalogueText("Pixel 7")},
                                    {"SCREEN_RESOLUTION", PlayerEventCatalogueText("1920 x 1080")},
                                    {"PLAYER_LOGGED_IN_AS", PlayerEventCatalogueText("Guest")},
                                    {"PLAYER_LANGUAGE", PlayerEventCatalogueText("ko")},
                                    {"PLAYER_COUNTRY", PlayerEventCatalogueText("")},
                                    {"PLAYER_TOTAL_SPENT_IN_DOLLAR", 10.0f},
                                    {"PLAYER_TOTAL_PURCHASE_COUNT", 3},
                                    {"PLAYER_DAYS_SINCE_INSTALL", 40},
                                    {"PLAYER_DAYS_SINCE_LAST_PURCHASE", 5},
                                    {"PLAYER_DAYS_SINCE_LAST_LOGIN", 1},
                                    {"PLAYER_LEVEL_HIGHEST_PLAYABLE", 77},
                                    {"PLAYER_STAGE_HIGHEST_PLAYABLE", 6},
                                    {"DID_PLAYER_EVER_PAY", PlayerEventCatalogueText("YES")},
                                    {"TIME_STAMP_DAY", PlayerEventCatalogueText("Wednesday")},
                                    {"TIME_STAMP_TIME_IN_A_DAY", PlayerEventCatalogueText("23:30")},
                                }));

    // Without a model field the event still goes out, with a fixed word in its place.
    device->buildFields.clear();
    sdk->events.clear();
    social().SendAppEventPlayerSessionState();
    EXPECT_EQ(At(Only().parameters, "DEVICE_MODEL"), EventValue(PlayerEventCatalogueText("Unknown"))) << "no build description here";
}

TEST_F(PlayerEventCatalogueTest, AQuestStateIsReportedOncePerDeviceWhileCancelsAndClaimsAlwaysGoOut) {
    // One call to the quest sender and the status it should report. An empty status means that the
    // call must send nothing.
    struct Step {
        int progress, goal;
        bool claim, cancel;
        std::optional<std::string> status; // none: nothing sent
    };
    // The order of the steps matters, because the marks in the device store carry over from one to
    // the next. Progress 0 is a new quest, progress below the goal is ongoing, and progress equal
    // to the goal is ready for claim. The claim and cancel flags override that and skip the
    // once-only check, so the repeated cancel and claim both go out.
    const std::vector<Step> steps = {
        {0, 10, false, false, "Receive Quest"},
        {3, 10, false, false, "Ongoing"},
        {3, 10, false, false, std::nullopt}, // the same state after the next game-data set-up
        {4, 10, false, false, "Ongoing"},
        {4, 10, false, true, "Cancel Quest"}, // reported before, cancelled all the same
        {4, 10, false, true, "Cancel Quest"},
        {10, 10, false, false, "Ready for Claim"},
        {10, 10, true, false, "Claim Reward"},
        {10, 10, true, false, "Claim Reward"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.progress << "/" << step.goal << (step.claim ? " claim" : "")
                                        << (step.cancel ? " cancel" : ""));
        // Only the recorded events are cleared. The marks in the device store stay, since the
        // repeated 3 of 10 depends on them.
        sdk->events.clear();
        social().SendAppEventQuestInfo("q7", 1, 2, step.progress, step.goal, 50, 0, step.claim, step.cancel);
        if (!step.status) {
            EXPECT_TRUE(sdk->events.empty());
            continue;
        }
        ASSERT_EQ(sdk->events.size(), 1u);
        EXPECT_EQ(sdk->events[0].name, "QUEST_INFO_NEW_M_2");
        EXPECT_EQ(At(sdk->events[0].parameters, "QUEST_STATUS"), EventValue(*step.status));
    }
    // The mark's key includes the progress, which is why 4 of 10 was reported again after 3 of 10.
    EXPECT_EQ(LocalDataManager::Instance()->GetFBQuestAppEventLog("q7_1_3_10"), 1) << "qid, order, progress, goal";
    // Both claim steps were counted, although they describe the same quest; the cancels and
    // progress reports added nothing.
    EXPECT_EQ(LocalDataManager::Instance()->GetClaimQuestNumber(), 2);
}

TEST_F(PlayerEventCatalogueTest, AProgressReportAndAMedalClaimCarryTheirParametersInOrder) {
    // Neither claimed nor cancelled, so the reward and claim-count parameters are sent as the text
    // NULL. They are not left out, and the list keeps its full length.
    social().SendAppEventQuestInfo("q7", 1, 2, 3, 10, 50, 0, false, false);
    EXPECT_EQ(Only().valueToSum, 0.0f);
    EXPECT_EQ(Only().parameters, (EventParameters{
                                     {"QUEST_REWARD_TYPE", PlayerEventCatalogueText("NULL")},
                                     {"QUEST_REWARD_INFO", PlayerEventCatalogueText("NULL")},
                                     {"QUEST_STATUS", PlayerEventCatalogueText("Ongoing")},
                                     {"ACCESSED_BY", PlayerEventCatalogueText("etc")},
                                     {"QUEST_CLAIM_COUNT", PlayerEventCatalogueText("NULL")},
                                     {"QUEST_CLAIM_COUNT_ALL", PlayerEventCatalogueText("NULL")},
                                     {"QUEST_GOAL_TYPE", 2},
                                     {"QUEST_QID", PlayerEventCatalogueText("q7")},
                                     {"QUEST_ORDER", 1},
                                     {"QUEST_LEVEL_INFO", 77},
                                     {"QUEST_TIME", PlayerEventCatalogueText("03/04/2026 23:47:12")},
                                     {"PLAYER_UID", PlayerEventCatalogueText("4321")},
                                     {"PLAYER_DAYS_SINCE_INSTALL", PlayerEventCatalogueText("D+40")},
                                     {"DID_PLAYER_EVER_PAY", PlayerEventCatalogueText("YES")},
                                 }));

    // Raises the stored claim count to 1, so that the claim sent below has to report 2. Starting
    // from 0 would not show whether the current claim is included.
    LocalDataManager::Instance()->SetClaimedQuestNumber(); // one claimed earlier today
    // The way the quest screen was reached is read from this global. Its value after a reset gave
    // "etc" above; 2 gives "After Level Success".
    GameGlobalData::questProcessBy = 2;
    sdk->events.clear();
    social().SendAppEventQuestInfo("q9", 2, 4, 5, 5, 30, 1, true, false);
    const EventParameters& claim = Only().parameters;
    const std::vector<std::string> keys = Keys(claim);
    // Fatal, because the range taken below would run past the end of a shorter list.
    ASSERT_GE(keys.size(), 6u);
    // A claim puts the status in front of the reward type and info, whereas a progress report puts
    // it after them. The two kinds of report do not share one order.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 6),
              (std::vector<std::string>{"QUEST_STATUS", "QUEST_REWARD_TYPE", "QUEST_REWARD_INFO", "ACCESSED_BY",
                                        "QUEST_CLAIM_COUNT", "QUEST_CLAIM_COUNT_ALL"}));
    EXPECT_EQ(At(claim, "QUEST_REWARD_TYPE"), EventValue(PlayerEventCatalogueText("Medal")));
    // For a claim the reward is a number, not the text used while the quest is running.
    EXPECT_EQ(At(claim, "QUEST_REWARD_INFO"), EventValue(30));
    EXPECT_EQ(At(claim, "ACCESSED_BY"), EventValue(PlayerEventCatalogueText("After Level Success")));
    EXPECT_EQ(At(claim, "QUEST_CLAIM_COUNT"), EventValue(2)) << "today's claims, this one included";
    EXPECT_EQ(At(claim, "QUEST_CLAIM_COUNT_ALL"), EventValue(2));

    sdk->events.clear();
    // The seventh argument picks the kind of reward: 1 was a medal above, and 0 is coins.
    social().SendAppEventQuestInfo("q9", 2, 4, 5, 5, 30, 0, true, false);
    EXPECT_EQ(At(Only().parameters, "QUEST_REWARD_TYPE"), EventValue(PlayerEventCatalogueText("Coin")));
}

TEST_F(PlayerEventCatalogueTest, CoinsEarnedReportTheBalanceAroundTheGrantAndThePaymentsBeforeIt) {
    // The two flags decide how the balance and the purchase count around the grant are worked out;
    // the last four columns are the numbers expected in the event.
    struct Case {
        const char* source;
        int coins;
        bool notYetAdded, realMoney;
        int before, after;
        float spent;
        int purchases;
    };
    // The player holds 1200 coins throughout. A grant not yet added gives 1200 before and 1200 +
    // 500 = 1700 after. One already added is taken off again: 1200 - 1 = 1199 before, 1200 after.
    // Real money also lowers the purchase count by one, 3 - 1 = 2, while the amount spent stays at
    // 10.0.
    const std::vector<Case> cases = {
        {"Legue Reward", 500, true, false, 1200, 1700, 10.0f, 3},
        {"First Quest Reward", 500, true, false, 1200, 1700, 10.0f, 3},
        {"AD Watching Reward", 1, false, false, 1199, 1200, 10.0f, 3},
        {"Purchased with Real Money", 400, false, true, 800, 1200, 10.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        sdk->events.clear();
        social().SendAppEventCoinEarned(c.coins, c.source, c.notYetAdded, c.realMoney);
        const auto& event = Only();
        EXPECT_EQ(event.name, "COIN_EARNED_M_1");
        EXPECT_EQ(event.valueToSum, static_cast<float>(c.coins));
        // The strings must match exactly. This event writes "Mobile android" with a small a,
        // unlike the status and session events, and the VIP tier puts a prefix before the stored
        // grade.
        EXPECT_EQ(event.parameters, (EventParameters{
                                        {"PLAYER_UID", PlayerEventCatalogueText("4321")},
                                        {"PLAYER_COIN_BALANCE_BEFORE_EVENT", c.before},
                                        {"PLAYER_COIN_BALANCE_AFTER_EVENT", c.after},
                                        {"PLAYER_LIFE_REMAINS", 4},
                                        {"PLAYER_TOTAL_SPENT_IN_DOLLAR", c.spent},
                                        {"PLAYER_TOTAL_PURCHASE_COUNT", c.purchases},
                                        {"PLAYER_DAYS_SINCE_INSTALL", 40},
                                        {"PLAYER_DAYS_SINCE_LAST_LOGIN", 1},
                                        {"PLAYER_LEVEL_HIGHEST_PLAYABLE", 77},
                                        {"PLAYER_STAGE_HIGHEST_PLAYABLE", 6},
                                        {"HOW_MANY_COIN", c.coins},
                                        {"EARNED_BY", PlayerEventCatalogueText(c.source)},
                                        {"PLATFORM", PlayerEventCatalogueText("Mobile android")},
                                        {"PLAYER_VIP_TIER", PlayerEventCatalogueText("VIP 2")},
                                    }));
    }

    // With free life running, the remaining lives are sent as the text 100 in place of the number
    // 4, so the parameter changes its type as well as its value.
    LifeManager::Instance()->isFreeLife = 1;
    sdk->events.clear();
    social().SendAppEventCoinEarned(30, "Initial Coin for New Player", false, false);
    EXPECT_EQ(At(Only().parameters, "PLAYER_LIFE_REMAINS"), EventValue(PlayerEventCatalogueText("100"))) << "the life block's text form";
}

// The sender runs after the payment has been taken, so it has to add the price back: 1100 + 100 =
// 1200 before and 1100 after. The order of all keys is pinned, but only the values this setup
// determines are compared.
TEST_F(PlayerEventCatalogueTest, CoinsConsumedReportTheBalanceBeforeThePaymentAndWhatItBought) {
    // The scene decides both the place and the level: in the lobby the place is "Lobby" and the
    // level number is -1.
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    user().coin = 1100; // already lowered by the payment

    social().SendAppEventConsumeCoin(100, "In-Game Item", "Punch-gun Pack 3 : 10 Items(2)",
                                     COIN_CONSUME_SUBCATEGORY::PUNCH_GUN);

    const auto& event = Only();
    EXPECT_EQ(event.name, "COIN_CONSUMED_M_1");
    EXPECT_EQ(event.valueToSum, 100.0f);
    EXPECT_EQ(Keys(event.parameters),
              (std::vector<std::string>{
                  "PLAYER_UID", "PLATFORM", "PLAYER_VIP_TIER", "PLAYER_TOTAL_SPENT_IN_DOLLAR",
                  "PLAYER_TOTAL_PURCHASE_COUNT", "STAGE_NUMBER", "LEVEL_NUMBER", "PLAYER_COIN_BALANCE_BEFORE_EVENT",
                  "PLAYER_COIN_BALANCE_AFTER_EVENT", "PLAYER_LIFE_REMAINS", "IS_THIS_LEVEL_EVER_CLEARED", "CATEGORY",
                  "SUB_CATEGORY", "COIN_CONSUMED_SPECIFIC_TYPE", "HOW_MANY_COIN", "WHERE", "LEVEL_PLAY_TYPE",
                  "SESSION_TIME_IN_SECONDS", "SESSION_COUNT_PLAY", "SESSION_COUNT_CLEAR", "SESSION_COUNT_FAIL",
                  "IS_PARTY_TIME"}));
    const EventParameters& p = event.parameters;
    EXPECT_EQ(At(p, "PLAYER_UID"), EventValue(PlayerEventCatalogueText("4321")));
    EXPECT_EQ(At(p, "PLAYER_COIN_BALANCE_BEFORE_EVENT"), EventValue(1200));
    EXPECT_EQ(At(p, "PLAYER_COIN_BALANCE_AFTER_EVENT"), EventValue(1100));
    EXPECT_EQ(At(p, "LEVEL_NUMBER"), EventValue(-1)) << "the lobby, not pretending to be in a level";
    EXPECT_EQ(At(p, "CATEGORY"), EventValue(PlayerEventCatalogueText("In-Game Item")));
    EXPECT_EQ(At(p, "SUB_CATEGORY"), EventValue(PlayerEventCatalogueText("PUNCH_GUN")));
    EXPECT_EQ(At(p, "COIN_CONSUMED_SPECIFIC_TYPE"), EventValue(PlayerEventCatalogueText("Punch-gun Pack 3 : 10 Items(2)")));
    EXPECT_EQ(At(p, "HOW_MANY_COIN"), EventValue(100));
    EXPECT_EQ(At(p, "WHERE"), EventValue(PlayerEventCatalogueText("Lobby")));
}

// The names are what the events carry, so a renamed enumerator would change reported data. The
// value 13 has no name and falls back to its number as text.
TEST(CoinConsumeSubcategoryTest, EachValueIsReportedByItsName) {
    using S = COIN_CONSUME_SUBCATEGORY;
    for (const auto& [value, name] : std::vector<std::pair<S, std::string>>{
             {S::ETC, "ETC"}, {S::SCISSORS, "SCISSORS"}, {S::SPECIAL_MOVE_PLUS_3, "SPECIAL_MOVE_PLUS_3"},
             {S::LIFE, "LIFE"}, {S::MOVE_PLUS, "MOVE_PLUS"}, {S::LEVEL_AD_BOOSTER, "LEVEL_AD_BOOSTER"},
             {static_cast<S>(13), "13"}})
        EXPECT_EQ(CoinConsumeSubcategoryName(value), name);
}

// Here the key is spelled FRIENDS, while the player status sends its own FIRENDS key; both count
// the same list. Setting the parameter a second time in the same set must give the new count, 3,
// and not keep the earlier 0.
TEST_F(PlayerEventCatalogueTest, TheStandardFriendCountIsTheGameDataFriendsList) {
    EventParameters parameters;
    AppEventParam::AppEventParameters::SetParam(parameters, AppEventParam::ParamType::PLAYER_NUMBER_OF_GAME_FRIENDS);
    EXPECT_EQ(At(parameters, "PLAYER_NUMBER_OF_GAME_FRIENDS"), EventValue(0));
    GameDataManager::GameData()->friendsList.resize(3);
    AppEventParam::AppEventParameters::SetParam(parameters, AppEventParam::ParamType::PLAYER_NUMBER_OF_GAME_FRIENDS);
    EXPECT_EQ(At(parameters, "PLAYER_NUMBER_OF_GAME_FRIENDS"), EventValue(3));
}

// ---- coin purchases of items and moves, store purchases, lives and the clear popup ----

TEST_F(PlayerEventCatalogueTest, ItemSpendAndItemBuyNameTheChallengeOrTheTreasureHunt) {
    // One setup for two events, the use of an item and its purchase. The use is compared in full,
    // while for the purchase only the WHEN text varies between cases.
    struct Case {
        const char* name;
        bool treasure, challenge;
        const char* item;
        EventParameters spend;
        std::string buyWhen;
    };
    // The treasure row shows where the two events part. The use reports "Treasure hunt" and adds
    // the treasure level right after WHEN, while the purchase looks only at the challenge flag and
    // still says gold. Start Rocket is the item that counts as rewarded by an advertisement.
    const std::vector<Case> cases = {
        {"gold", false, false, "OutOfMove plus 5",
         {{"PLAYER_HVUID", PlayerEventCatalogueText("4321")}, {"PLAYER_UID", PlayerEventCatalogueText("4321")}, {"LEVEL_INFO", 33},
          {"WHEN", PlayerEventCatalogueText("Gold trophy challenge")}, {"IS_REWARDED_BY_AD", PlayerEventCatalogueText("NO")},
          {"ITEM_ID", PlayerEventCatalogueText("OutOfMove plus 5")}},
         "Gold trophy challenge"},
        {"crystal, an advertised booster", false, true, "Start Rocket",
         {{"PLAYER_HVUID", PlayerEventCatalogueText("4321")}, {"PLAYER_UID", PlayerEventCatalogueText("4321")}, {"LEVEL_INFO", 33},
          {"WHEN", PlayerEventCatalogueText("Crystal trophy challenge")}, {"IS_REWARDED_BY_AD", PlayerEventCatalogueText("YES")},
          {"ITEM_ID", PlayerEventCatalogueText("Start Rocket")}},
         "Crystal trophy challenge"},
        {"treasure", true, false, "OutOfMove plus 5",
         {{"PLAYER_HVUID", PlayerEventCatalogueText("4321")}, {"PLAYER_UID", PlayerEventCatalogueText("4321")}, {"LEVEL_INFO", 33},
          {"WHEN", PlayerEventCatalogueText("Treasure hunt")}, {"TREASURE_LEVEL_INFO", 4}, {"IS_REWARDED_BY_AD", PlayerEventCatalogueText("NO")},
          {"ITEM_ID", PlayerEventCatalogueText("OutOfMove plus 5")}},
         "Gold trophy challenge"},
    };
    // LEVEL_INFO stays 33 even in the treasure hunt; the treasure level 4 travels in its own
    // parameter.
    GameGlobalData::NowPlayLevel = 33;
    GameGlobalData::NowPlayTreasureLevel = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are written for every case, so that none is left over from the one before.
        GameGlobalData::isTreauseLevel = c.treasure;
        GameGlobalData::isChallenge = c.challenge;
        sdk->events.clear();
        social().SendAppEventItemSpend(c.item);
        social().SendAppEventItemBuy(c.item);
        // Fatal, because the checks below index both events. It also fixes that each call sends
        // exactly one.
        ASSERT_EQ(Names(), (std::vector<std::string>{"ITEM_SPEND_M_1", "CRYSTAL_TROPHY_ITEM_BUY_M"}));
        EXPECT_EQ(sdk->events[0].parameters, c.spend);
        EXPECT_EQ(sdk->events[0].valueToSum, 0.0f);
        EXPECT_EQ(sdk->events[1].parameters,
                  (EventParameters{{"PLAYER_UID", PlayerEventCatalogueText("4321")}, {"LEVEL_INFO", 33}, {"WHEN", PlayerEventCatalogueText(c.buyWhen.c_str())},
                                   {"ITEM_ID", PlayerEventCatalogueText(c.item)}}));
    }
}

TEST_F(PlayerEventCatalogueTest, TheMovePackPurchaseAddsThePriceBackAndCountsOnlyUnpaidBoosters) {
    // The price is read from the item list, so the list holds just this entry, with id 1 and a
    // single-bundle price of 900.
    ItemList_Json movePack;
    movePack.iid = 1;
    movePack.bundle_1_price = 900;
    GameDataManager::GameData()->itemList = {movePack};
    user().coin = 1000;   // the reply has taken the 900
    // The count already includes the purchase being reported, so it is sent as it stands: 2.
    GameGlobalData::move5ItemCount = 2;
    // Items used during play and boosters are summed separately. Punch gun 1 and scissors 2 make 3
    // in-game items. Of the boosters only the turtle counts, giving 1, since the two uses of +3
    // moves were covered by the buff.
    GameGlobalData::quest_punchgun_use = 1;
    GameGlobalData::quest_scissors_use = 2;
    GameGlobalData::quest_3move_use = 2;   // paid by the running +3-moves buff
    GameGlobalData::quest_turtle_use = 1;
    LifeManager::Instance()->isRocketBuff = 1;

    // The player's highest playable level is 77, so 10 has been cleared. Level 77 itself is still
    // open and level 0 is no level, so both are reported as not cleared.
    for (const auto& [level, cleared] : std::vector<std::pair<int, const char*>>{{0, "NO"}, {10, "YES"}, {77, "NO"}}) {
        SCOPED_TRACE(level);
        GameGlobalData::NowPlayLevel = level;
        sdk->events.clear();
        social().SendAppEventMovePurchase();
        const auto& event = Only();
        EXPECT_EQ(event.name, "MOVE_PACK_PURCHASED_M");
        EXPECT_EQ(event.valueToSum, 900.0f);
        EXPECT_EQ(Keys(event.parameters),
                  (std::vector<std::string>{"PLAYER_UID", "ITEM_PRICE_IN_COIN", "PURCHASE_COUNT_INCLUDING_THIS", "WHERE",
                                            "LEVEL_PLAY_TYPE", "LEVEL_NUMBER", "STAGE_NUMBER", "PLATFORM",
                                            "PLAYER_VIP_TIER", "PLAYER_LOGGED_IN_AS", "IS_PARTY_TIME",
                                            "PLAYER_LIFE_REMAINS", "PLAYER_COIN_BALANCE_BEFORE_EVENT",
                                            "COUNT_ALREADY_SPENT_INAGAME_ITEM", "COUNT_ALREADY_SPENT_BOOSTER",
                                            "PLAYER_DAYS_SINCE_LAST_PURCHASE", "IS_TIMED_BUFF_APPLIED",
                                            "IS_THIS_LEVEL_EVER_CLEARED"}));
        const EventParameters& p = event.parameters;
        EXPECT_EQ(At(p, "ITEM_PRICE_IN_COIN"), EventValue(900));
        EXPECT_EQ(At(p, "PURCHASE_COUNT_INCLUDING_THIS"), EventValue(2));
        // The balance before the purchase is rebuilt from the current coins and the price: 1000 +
        // 900 = 1900.
        EXPECT_EQ(At(p, "PLAYER_COIN_BALANCE_BEFORE_EVENT"), EventValue(1900));
        EXPECT_EQ(At(p, "COUNT_ALREADY_SPENT_INAGAME_ITEM"), EventValue(3));
        EXPECT_EQ(At(p, "COUNT_ALREADY_SPENT_BOOSTER"), EventValue(1));
        EXPECT_EQ(At(p, "PLAYER_DAYS_SINCE_LAST_PURCHASE"), EventValue(5));
        EXPECT_EQ(At(p, "IS_TIMED_BUFF_APPLIED"), EventValue(PlayerEventCatalogueText("YES")));
        EXPECT_EQ(At(p, "IS_THIS_LEVEL_EVER_CLEARED"), EventValue(PlayerEventCatalogueText(cleared)));
    }
}

TEST_F(PlayerEventCatalogueTest, AFirstPurchaseNeedsTheSnapshotAndAFailedOneNamesItsReason) {
    // With no snapshot of the purchase there is nothing to describe, so the call returns without
    // sending.
    social().SendAppEventPlayerFirstPurchase(500, "0", 0, false, false);
    EXPECT_TRUE(sdk->events.empty()) << "no purchase snapshot";

    user().pay_count = 1;
    user().pay_price = 499;
    // The snapshot copies the player's coins when it is made. The balance before the purchase is
    // worked out from it, so it has to be taken while the coins are at the value the test expects,
    // 1200.
    GameGlobalData::coinPurchaseInfo.emplace(500, "4.99", 2, "click", true);
    EXPECT_EQ(GameGlobalData::coinPurchaseInfo->currentCoin, 1200) << "the snapshot takes the coins now";
    GameGlobalData::productType = GameGlobalData::eProductType::LABOR_PACK;
    GameGlobalData::productSpecific = "Labor 1";
    GameGlobalData::productTypeSpecific = "kept until read";
    GameGlobalData::productID = "pkg.labor.1";
    GameGlobalData::positionList = 2;
    GameGlobalData::CoinShopLocation = 3;
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    // The price text and the position passed here differ from the snapshot's on purpose. The event
    // has to show 4.99, which proves that the price comes from the snapshot and not from the
    // argument.
    social().SendAppEventPlayerFirstPurchase(500, "ignored", 9, true, false);
    const auto& event = Only();
    EXPECT_EQ(event.name, "FIRST_TIME_PURCHASE");
    EXPECT_EQ(event.valueToSum, 40.0f) << "the days since install";
    EXPECT_EQ(Keys(event.parameters),
              (std::vector<std::string>{
                  "TIME_STAMP_DAY", "TIME_STAMP_TIME_IN_A_DAY", "PLAYER_COIN_BALANCE_BEFORE_EVENT",
                  "PLAYER_LIFE_REMAINS", "PLAYER_DAYS_SINCE_INSTALL", "PLAYER_TOTAL_SPENT_IN_DOLLAR",
                  "PLAYER_TOTAL_PURCHASE_COUNT", "PLAYER_LEVEL_HIGHEST_PLAYABLE", "PLAYER_RANGE_50_HIGHEST_PLAYABLE",
                  "HOW_MANY_COIN", "PRICE_IN_DOLLAR", "NEEDED_CURRENCY_FOR_WHAT", "WHERE", "POSITION_IN_THE_LIST",
                  "PRODUCT_TYPE", "PRODUCT_TYPE_SPECIFIC", "PRODUCT_ID_INTERNAL", "IS_ON_SALE_PRODUCT",
                  "DEVICE_PLATFORM", "DID_CLICK_MORE_PRODUCT", "SESSION_TIME_IN_SECONDS", "PLAYER_UID"}));
    const EventParameters& p = event.parameters;
    // The 500 bought coins are taken off the snapshot's balance: 1200 - 500 = 700.
    EXPECT_EQ(At(p, "PLAYER_COIN_BALANCE_BEFORE_EVENT"), EventValue(700));
    EXPECT_EQ(At(p, "PLAYER_TOTAL_SPENT_IN_DOLLAR"), EventValue(4.99f));
    EXPECT_EQ(At(p, "PLAYER_TOTAL_PURCHASE_COUNT"), EventValue(1));
    // Level 77 lies in the second block of fifty, 51 to 100. The value is a double, unlike the
    // neighbouring int and float parameters, and the comparison is written with that type.
    EXPECT_EQ(At(p, "PLAYER_RANGE_50_HIGHEST_PLAYABLE"), EventValue(2.0));
    EXPECT_EQ(At(p, "PRICE_IN_DOLLAR"), EventValue(PlayerEventCatalogueText("4.99")));
    EXPECT_EQ(At(p, "NEEDED_CURRENCY_FOR_WHAT"), EventValue(PlayerEventCatalogueText("Move+")));
    // The label is compared exactly as it is reported, spelling included.
    EXPECT_EQ(At(p, "PRODUCT_TYPE"), EventValue(PlayerEventCatalogueText("Larbor Pack")));
    EXPECT_EQ(At(p, "PRODUCT_TYPE_SPECIFIC"), EventValue(PlayerEventCatalogueText("Labor 1")));
    EXPECT_EQ(At(p, "IS_ON_SALE_PRODUCT"), EventValue(PlayerEventCatalogueText("YES")));
    EXPECT_EQ(At(p, "DID_CLICK_MORE_PRODUCT"), EventValue(PlayerEventCatalogueText("NO")));
    // Sending the event empties this global, although the specific product reported was "Labor 1"
    // from productSpecific. A second purchase therefore cannot pick up the old text.
    EXPECT_TRUE(GameGlobalData::productTypeSpecific.empty());

    sdk->events.clear();
    // The failure event takes the product id from the global set above and needs no purchase
    // snapshot argument. Its keys are in lower and mixed case, unlike those of the other events.
    social().SendAppEventIAPFail("GameServer fail -UserItem");
    EXPECT_EQ(Only().name, "IAP_FAILED_M");
    EXPECT_EQ(Only().parameters, (EventParameters{{"user_id", PlayerEventCatalogueText("4321")},
                                                  {"productID", PlayerEventCatalogueText("pkg.labor.1")},
                                                  {"reason", PlayerEventCatalogueText("GameServer fail -UserItem")}}));
}

TEST_F(PlayerEventCatalogueTest, TheLifeStoreStepsTheFirstZeroLifeAndTheGuestShareButton) {
    // Each step number maps to a fixed text, and the number in the text need not be the argument:
    // 13 becomes "0-3". Step 5 has no text and is given as null.
    for (const auto& [step, text] : std::vector<std::pair<int, const char*>>{
             {13, "0-3: SHOW_LIFE_STORE_LOBBY_ZERO_LIFE"}, {2, "2: SUCCESS_BUY_LIVES_COIN_30"},
             {50, "50: CLICK_LIFE_STORE_CLOSE"}, {5, nullptr}}) {
        SCOPED_TRACE(step);
        sdk->events.clear();
        social().SendAppEventLifeShopTracking(step);
        EXPECT_EQ(Only().name, "LIFE_STORE_TRACKING");
        std::vector<std::string> keys = {"PLAYER_DAYS_SINCE_LAST_PURCHASE", "DID_PLAYER_EVER_PAY", "IS_FIRST_SESSION",
                                         "SESSION_TIME_IN_SECONDS", "SESSION_COUNT_FAIL", "PLACE_LAST_PLAYED",
                                         "LEVEL_LAST_PLAYED", "COUNT_FAIL_STREAK"};
        // A step without a text still sends the event, only without the STEP parameter. A known
        // step puts it in front of the others.
        if (text) keys.insert(keys.begin(), "STEP");
        EXPECT_EQ(Keys(Only().parameters), keys);
        if (text) {
            EXPECT_EQ(At(Only().parameters, "STEP"), EventValue(PlayerEventCatalogueText(text)));
        }
    }

    sdk->events.clear();
    social().SendAppEventFirstZeroLife();
    EXPECT_EQ(Only().name, "ZERO_LIFE_IN_LIFETIME_M");
    EXPECT_EQ(Only().parameters, (EventParameters{{"PLAYER_UID", PlayerEventCatalogueText("4321")}, {"LEVEL_INFO", 77}}));
    // The event is meant for the first time the lives run out. Once the one-time lives have been
    // received, the same call sends nothing.
    user().life_once_received = 1;
    sdk->events.clear();
    social().SendAppEventFirstZeroLife();
    EXPECT_TRUE(sdk->events.empty()) << "the one-time free lives came";

    // No clear is needed here, because the call before it left the list empty. The popup is passed
    // on as text, while the level stays a number.
    social().SendAppEventShareButton("3");
    EXPECT_EQ(Only().name, "GUEST_SHARE_LOGIN_M");
    EXPECT_EQ(Only().parameters, (EventParameters{{"LEVEL_INFO", 77}, {"POPUP_INFO", PlayerEventCatalogueText("3")}}));
}

} // namespace
