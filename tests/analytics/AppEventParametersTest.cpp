// The standard event parameters against one known game state: the full table of 58, the
// level context in each place the player can be, and the values that turn on edges.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/events/AppEventParameters.h"
#include "analytics/events/FrameRateCounter.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"

namespace {

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;
using platform::EventValue;
using G = GameGlobalData;

// 2026-03-04 23:47:12 UTC; three hours east that is Thursday 2026-03-05 02:47:12.
constexpr std::int64_t kNowUtcSeconds = 1'772'668'032;
// The offset puts local time on the day after the UTC date, so a value that uses the wrong clock
// shows. The weekday is the local Thursday, while EVENT_UTC_DATE stays at 20260304.
constexpr int kUtcOffset = 3 * 3600;

// Makes a std::string of a literal, so that a table entry holds the text kind of EventValue from
// the start and compares equal to what SetParam writes.
std::string Text(const char* text) { return text; }

// Each test starts from the same game state, built in SetBaseline, and changes only what it is
// about. The parameters read singletons and static fields, so these are cleared on both sides of
// each test.
class AppEventParametersTest : public ::testing::Test {
protected:
    // The order matters. The clock is set before anything wakes, the performance clocks start
    // after the first frame, and 3.5 s then pass so that both elapsed times read 3. The baseline
    // comes last because its session start is counted back from the current time.
    void SetUp() override {
        ResetAll();
        h.clock().SetUtcMicros(kNowUtcSeconds * 1'000'000);
        h.clock().SetUtcOffsetSeconds(kUtcOffset);
        Version_PL::Instance();
        FrameRateCounter::Instance();
        h.StepFrame(); // the build information and the counter wake
        PerformanceChecker::Initialize();
        h.RunSeconds(3.5);
        SetBaseline();
    }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        PerformanceChecker::ResetForTest();
        InitialLaunchFunnelManager::ResetForTest();
        FacebookManager::ResetStaticsForTest();
    }

    // A negative argument lies in the past. The time is worked out when the call is made, so the
    // result is only "n seconds ago" as long as the clock stands still afterwards.
    static LocalDateTime LocalAt(int secondsFromNow) {
        return AppEventParam::LocalNow() + std::chrono::seconds{secondsFromNow};
    }

    // A payer in the middle of a hard crystal level, logged in, with buffs and items.
    void SetBaseline() {
        Version_PL::Instance()->deviceText = "android";
        Version_PL::Instance()->versionAndroid = 123;

        UserGameDataContainer data;
        UserInfo_Jons& user = data.userInfo;
        user.hv_uid = "98765";
        user.game_level = 52;
        user.game_level_tbox = 4;
        user.coin = 1500;
        user.reg_since_ago = 30;
        user.last_pay_since_ago = 5;
        user.last_login_since_ago = 1;
        user.pay_price = 998;
        user.pay_count = 2;
        user.league_honor_point = 77;
        user.vip_grade = "3";
        user.league_type = 2;
        // Pairs of item id and count. Each count differs from the others, so a parameter that
        // reads the wrong id shows a wrong number: id 2 gives the 4 punch guns, id 15 the 8
        // scissors, and id 8 the 9 of the 3MOVE booster.
        user.myItemList = {{2, 4}, {3, 5}, {4, 6}, {5, 7}, {15, 8}, {8, 9}, {6, 10}, {7, 11}};
        // Assigning the whole container wipes whatever an earlier case changed in the user record.
        GameDataManager::Instance()->gameDataContainer = std::move(data);

        FacebookManager::Instance()->isFBLogin = true;
        LifeManager* life = LifeManager::Instance();
        life->life = 3;
        life->isFreeLife = 0;
        life->isMedalBuff = 1;
        life->isRocketBuff = 1;
        life->isUFOBuff = 0;
        life->isTurtleBuff = 1;
        // Level 31 is listed as hard and is also the level being played. Together with isChallenge
        // below this gives "Hard Crystal Level".
        HardLevelManager::Instance()->listInfos = {{31, 8}};

        G::oneClearInfo.step = 2;
        G::CURRENT_SCENE = G::INGAME_SCENE;
        G::NowPlayLevel = 31;
        G::isChallenge = true;
        G::CoinShopLocation = 3;
        G::NUMBER_OF_MOVES_USED = 12;
        G::NUMBER_OF_SHUFFLES = 1;
        // 125 s is halfway between two tens and is reported as 130.
        G::SessionStartTime = LocalAt(-125);
        G::sessionPlayCount = 4;
        G::sessionCleartCount = 3;
        G::sessionFailCount = 1;
        // First run and an install time on today's local date are both needed for IS_FIRST_SESSION
        // to say YES.
        G::popupSession = 1;
        G::LastPlayType = 0;
        G::LastPlayLevel = 30;
        G::continuous_fail_count = 2;

        LocalDataManager* local = LocalDataManager::Instance();
        // Lower case on purpose for the check: "gb" still counts among the main countries.
        local->SetCountryCode("gb");
        local->SetFirstInstallTime("2026-03-05 00:30:00"); // earlier today
        InitialLaunchFunnelManager::sLastStep = "03. Loading Resources Finished";
    }

    // Starts from an empty set each time, so a result of nullopt means that SetParam wrote no
    // entry under the type's own name. An entry with an empty value would come back as a value.
    static std::optional<EventValue> ValueOf(ParamType type, bool pretendIngame = false) {
        EventParameters parameters;
        AppEventParameters::SetParam(parameters, type, pretendIngame);
        const EventValue* value = parameters.Find(AppEventParam::ParamTypeName(type));
        return value ? std::optional<EventValue>(*value) : std::nullopt;
    }

    testing_support::EngineHarness h;
};

TEST_F(AppEventParametersTest, AllFiftyEightValuesOfOneGameStateUnderTheirOwnNamesAndKinds) {
    // The entries stand in the order of the enum, which the loop at the end checks by position.
    // Kinds matter as well as values: the average price is a text while the total spent is a
    // float, and IS_PARTY_TIME is the number of the step. The turtle buff appears under the name
    // TNT, and 02:47 is reported as 02:30.
    const std::vector<std::pair<ParamType, EventValue>> expected = {
        {ParamType::TIME_STAMP_DAY, Text("Thursday")},
        {ParamType::TIME_STAMP_TIME_IN_A_DAY, Text("02:30")},
        {ParamType::PLATFORM, Text("Mobile Android")},
        {ParamType::PLAYER_APP_VERSION, 123},
        {ParamType::PLAYER_UID, Text("98765")},
        {ParamType::PLAYER_LOGGED_IN_AS, Text("Facebook")},
        {ParamType::PLAYER_NUMBER_OF_GAME_FRIENDS, 0},
        {ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, 52},
        {ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE, 4},
        {ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT, 1500},
        {ParamType::PLAYER_DAYS_SINCE_INSTALL, 30},
        {ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE, 5},
        {ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN, 1},
        {ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR, 998 * 0.01f},
        {ParamType::PLAYER_TOTAL_PURCHASE_COUNT, 2},
        {ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE, Text("4.9")}, // 4.99 - 0.05 = 4.94
        {ParamType::PLAYER_TOTAL_MEDAL_POINT, 77},
        {ParamType::PLAYER_LIFE_REMAINS, 3},
        {ParamType::DID_PLAYER_EVER_PAY, Text("YES")},
        {ParamType::IS_PARTY_TIME, 2},
        {ParamType::IS_FPS_BELOW_10, false},
        {ParamType::TIME_ELAPSED_SINCE_LAUNCH_IN_SECONDS, 3},
        {ParamType::TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS, 3},
        {ParamType::OLD_PLAYER_FB_LOGIN_LAST_STEP, Text("03. Loading Resources Finished")},
        {ParamType::PLAYER_VIP_TIER, Text("VIP 3")},
        {ParamType::WHERE, Text("Ingame - Level")},
        {ParamType::NEEDED_COINS_FOR_WHAT, Text("Move+")},
        {ParamType::LEVEL_PLAY_TYPE, Text("Hard Crystal Level")},
        {ParamType::LEVEL_NUMBER, 31},
        {ParamType::STAGE_NUMBER, 3},
        {ParamType::IS_CHAMP_LEAGUE_PLAYER, Text("No")},
        {ParamType::PLAYER_WHICH_LEAGUE, 2},
        {ParamType::IS_TBOX_BUFF_ON, Text("YES")},
        {ParamType::IS_HARD_LEVEL, Text("Yes")},
        {ParamType::NUMBER_OF_MOVES_USED, 12},
        {ParamType::NUMBER_OF_SHUFFLES, 1},
        {ParamType::IS_THIS_LEVEL_EVER_CLEARED, Text("YES")},
        {ParamType::SESSION_TIME_IN_SECONDS, 130},
        {ParamType::SESSION_COUNT_PLAY, 4},
        {ParamType::SESSION_COUNT_CLEAR, 3},
        {ParamType::SESSION_COUNT_FAIL, 1},
        {ParamType::IS_UNLIMITED_LIFE_ON, Text("No")},
        {ParamType::BOOSTER_BUFFS_APPLIED, Text("Rocket / TNT")},
        {ParamType::IS_TURTLE_BUFF_APPLIED, Text("Yes")},
        {ParamType::PLAYER_INGAME_ITEM_REMAINS_PUNCHGUN, 4},
        {ParamType::PLAYER_INGAME_ITEM_REMAINS_SANDSHOVEL, 5},
        {ParamType::PLAYER_INGAME_ITEM_REMAINS_DART, 6},
        {ParamType::PLAYER_INGAME_ITEM_REMAINS_NETGUN, 7},
        {ParamType::PLAYER_INGAME_ITEM_REMAINS_SCISSORS, 8},
        {ParamType::PLAYER_BOOSTER_REMAINS_3MOVE, 9},
        {ParamType::PLAYER_BOOSTER_REMAINS_UFO, 10},
        {ParamType::PLAYER_BOOSTER_REMAINS_TURTLE, 11},
        {ParamType::EVENT_UTC_DATE, Text("20260304(UTC)")},
        {ParamType::IS_FIRST_SESSION, Text("YES")},
        {ParamType::PLACE_LAST_PLAYED, Text("NORMAL")},
        {ParamType::LEVEL_LAST_PLAYED, 30},
        {ParamType::COUNT_FAIL_STREAK, 2},
        {ParamType::COUNTRY_TYPE, Text("Main Countries")},
    };
    // The table must cover the whole enum, so a new parameter type fails here until it gets a row.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(AppEventParam::kParamTypeCount));

    EventParameters parameters;
    // Each type is read exactly once. Reading the time since the last step restarts it, so a
    // second read in this loop would give 0 and not 3.
    for (int type = 0; type < AppEventParam::kParamTypeCount; ++type)
        AppEventParameters::SetParam(parameters, static_cast<ParamType>(type), false);

    // The sizes are asserted before the walk, since the iterator below advances once per row and
    // must not run past the end.
    ASSERT_EQ(parameters.size(), expected.size());
    auto entry = parameters.begin();
    for (const auto& [type, value] : expected) {
        SCOPED_TRACE(std::string(AppEventParam::ParamTypeName(type)));
        EXPECT_EQ(static_cast<int>(type), static_cast<int>(entry - parameters.begin())); // the table's order is the enum's
        EXPECT_EQ(entry->first, AppEventParam::ParamTypeName(type));
        EXPECT_EQ(entry->second, value) << platform::EventValueText(entry->second);
        ++entry;
    }
}

// The game level stays at 52 from the baseline and each case sets the other fields that these
// values depend on, so the cases do not need a reset in between.
TEST_F(AppEventParametersTest, LevelContextFollowsThePlaceAndThePretendFlagOnlyMovesTheFourLevelValues) {
    struct Case {
        const char* name;
        int scene;
        bool pretend;
        int level;
        bool treasure, champ, crystal;
        std::vector<HardLevelInfo> hard;
        EventValue where, playType, levelNumber, stage, everCleared;
    };
    const int lobby = 1, ingame = 2, title = 3;
    // Levels 15, 16 and 31 give stages 1, 2 and 3, which are the edges of stages of fifteen
    // levels. The 4 in "Treasurehunt 4" is the baseline's treasure box level. While pretending,
    // level 16 shows as in the game, but the cleared value remains N/A although 16 lies below 52.
    // The title scene reports "Etc" as its place and still gives the level values.
    const std::vector<Case> cases = {
        {"lobby", lobby, false, 16, false, false, false, {}, Text("Lobby"), Text("N/A"), -1, -1, Text("N/A")},
        {"lobby pretending", lobby, true, 16, false, false, false, {}, Text("Ingame - Level"), Text("Normal Level"), 16,
         2, Text("N/A")},
        {"title", title, false, 16, false, false, false, {}, Text("Etc"), Text("Normal Level"), 16, 2, Text("YES")},
        {"treasure box", ingame, false, 0, true, false, false, {}, Text("Ingame - TreasureHunt"), Text("Treasure Level"),
         Text("Treasurehunt 4"), Text("Treasurehunt"), Text("NO")},
        {"champions league", ingame, false, 52, false, true, false, {}, Text("Ingame - Champs League"),
         Text("Champs League Level"), Text("Champ "), Text("Champ League"), Text("NO")},
        {"hard", ingame, false, 31, false, false, false, {{31, 6}}, Text("Ingame - Level"), Text("Hard Level"), 31, 3,
         Text("YES")},
        {"normal crystal", ingame, false, 15, false, false, true, {{31, 6}}, Text("Ingame - Level"),
         Text("Normal Crystal Level"), 15, 1, Text("YES")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::CURRENT_SCENE = c.scene;
        G::NowPlayLevel = c.level;
        G::isTreauseLevel = c.treasure;
        G::isChampLeagueLevel = c.champ;
        G::isChallenge = c.crystal;
        // Level 31 is hard only if it is in this list; the crystal case keeps 31 listed and plays
        // 15, so it must read as normal.
        HardLevelManager::Instance()->listInfos = c.hard;
        EXPECT_EQ(ValueOf(ParamType::WHERE, c.pretend), c.where);
        EXPECT_EQ(ValueOf(ParamType::LEVEL_PLAY_TYPE, c.pretend), c.playType);
        EXPECT_EQ(ValueOf(ParamType::LEVEL_NUMBER, c.pretend), c.levelNumber);
        EXPECT_EQ(ValueOf(ParamType::STAGE_NUMBER, c.pretend), c.stage);
        EXPECT_EQ(ValueOf(ParamType::IS_THIS_LEVEL_EVER_CLEARED, c.pretend), c.everCleared);
        // Compares the value with the flag and with its opposite, so it holds only if the flag has
        // no influence on it.
        EXPECT_EQ(ValueOf(ParamType::IS_HARD_LEVEL, c.pretend), ValueOf(ParamType::IS_HARD_LEVEL, !c.pretend));
    }
}

// Each case changes one thing in the baseline and reads one parameter, so a failure points
// straight at the rule that broke.
TEST_F(AppEventParametersTest, ValuesAtTheirEdges) {
    struct Case {
        const char* name;
        std::function<void()> change;
        ParamType type;
        std::optional<EventValue> expected; // none: no entry is written
    };
    // These references are taken once, before the loop, and captured by the cases. They have to go
    // on naming the live objects after SetBaseline assigns a new value to gameDataContainer.
    UserInfo_Jons& user = GameDataManager::GameData()->userInfo;
    LifeManager& life = *LifeManager::Instance();
    LocalDataManager& local = *LocalDataManager::Instance();
    // Returns a function, so the start time is worked out when the case runs, after the baseline
    // was set again, and not while the table is being built.
    auto session = [](int seconds) { return [seconds] { G::SessionStartTime = LocalAt(-seconds); }; };
    auto buffs = [&life](int rocket, int ufo, int turtle) {
        // The three flags are copied because the outer call's arguments are gone by the time the
        // case runs; the life manager is held by reference so that the change reaches it.
        return [&life, rocket, ufo, turtle] {
            life.isRocketBuff = rocket;
            life.isUFOBuff = ufo;
            life.isTurtleBuff = turtle;
        };
    };
    auto unpaid = [&user] {
        user.pay_count = 0;
        user.pay_price = 0;
    };
    // Session times round to the nearest ten with halves going up: 4 gives 0, 5 gives 10, 14 gives
    // 10 and 15 gives 20. For the average, 999 cents over 2 purchases is 4.995, less 0.05 is
    // 4.945, shown as 4.9. A level counts as cleared only below the highest playable one, so 52 of
    // 52 is not. An unknown shop reason writes no entry at all, unlike reason 0, which writes N/A.
    const std::vector<Case> cases = {
        {"no purchase: average is the text 0", unpaid, ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE, Text("0")},
        {"no purchase: spent is the float 0", unpaid, ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR, 0.f},
        {"no purchase: never paid", unpaid, ParamType::DID_PLAYER_EVER_PAY, Text("NO")},
        {"one purchase of 499 cents", [&user] { user.pay_count = 1, user.pay_price = 499; },
         ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE, Text("4.9")},
        {"averaged in double: 999 over 2", [&user] { user.pay_price = 999; },
         ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE, Text("4.9")},
        {"no grade", [&user] { user.vip_grade.clear(); }, ParamType::PLAYER_VIP_TIER, Text("Non-payer")},
        {"grade null", [&user] { user.vip_grade = "null"; }, ParamType::PLAYER_VIP_TIER, Text("Non-payer")},
        {"unlimited lives report 100", [&life] { life.isFreeLife = 1; }, ParamType::PLAYER_LIFE_REMAINS, 100},
        {"unlimited lives on", [&life] { life.isFreeLife = 1; }, ParamType::IS_UNLIMITED_LIFE_ON, Text("Yes")},
        {"no buff", buffs(0, 0, 0), ParamType::BOOSTER_BUFFS_APPLIED, Text("NO")},
        {"every buff", buffs(1, 1, 1), ParamType::BOOSTER_BUFFS_APPLIED, Text("Rocket / UFO / TNT")},
        {"UFO alone", buffs(0, 1, 0), ParamType::BOOSTER_BUFFS_APPLIED, Text("UFO")},
        {"medal buff off", [&life] { life.isMedalBuff = 0; }, ParamType::IS_TBOX_BUFF_ON, Text("NO")},
        {"session of 4 s", session(4), ParamType::SESSION_TIME_IN_SECONDS, 0},
        {"session of 5 s", session(5), ParamType::SESSION_TIME_IN_SECONDS, 10},
        {"session of 14 s", session(14), ParamType::SESSION_TIME_IN_SECONDS, 10},
        {"session of 15 s", session(15), ParamType::SESSION_TIME_IN_SECONDS, 20},
        {"no session yet", [] { G::SessionStartTime.reset(); }, ParamType::SESSION_TIME_IN_SECONDS, 0},
        {"coin shop opened for nothing", [] { G::CoinShopLocation = 0; }, ParamType::NEEDED_COINS_FOR_WHAT, Text("N/A")},
        {"coin shop for the gacha", [] { G::CoinShopLocation = 6; }, ParamType::NEEDED_COINS_FOR_WHAT,
         Text("Premium Gacha")},
        {"coin shop reason unknown", [] { G::CoinShopLocation = 7; }, ParamType::NEEDED_COINS_FOR_WHAT, std::nullopt},
        {"nothing played yet", [] { G::LastPlayType = -1; }, ParamType::PLACE_LAST_PLAYED, Text("NONE")},
        {"treasure played last", [] { G::LastPlayType = 1; }, ParamType::PLACE_LAST_PLAYED, Text("TREASURE")},
        {"league played last", [] { G::LastPlayType = 2; }, ParamType::PLACE_LAST_PLAYED, Text("CHAMPION")},
        {"another country", [&local] { local.SetCountryCode("KR"); }, ParamType::COUNTRY_TYPE, Text("Others")},
        {"no country", [&local] { local.SetCountryCode(""); }, ParamType::COUNTRY_TYPE, Text("Others")},
        {"installed yesterday", [&local] { local.SetFirstInstallTime("2026-03-04 23:00:00"); },
         ParamType::IS_FIRST_SESSION, Text("NO")},
        {"second run of the install day", [] { G::popupSession = 2; }, ParamType::IS_FIRST_SESSION, Text("NO")},
        {"guest", [] { FacebookManager::Instance()->isFBLogin = false; }, ParamType::PLAYER_LOGGED_IN_AS,
         Text("Guest")},
        {"amazon build", [] { Version_PL::Instance()->deviceText = "aws"; }, ParamType::PLATFORM,
         Text("Mobile Amazon")},
        {"user id off", [&user] { user.hv_uid = "off"; }, ParamType::PLAYER_UID, Text("N/A")},
        {"level 0 never counts as cleared", [] { G::NowPlayLevel = 0; }, ParamType::IS_THIS_LEVEL_EVER_CLEARED,
         Text("NO")},
        {"the frontier level is not cleared", [] { G::NowPlayLevel = 52; }, ParamType::IS_THIS_LEVEL_EVER_CLEARED,
         Text("NO")},
        {"party time is a step, not a yes", [] { G::oneClearInfo.step = 3; }, ParamType::IS_PARTY_TIME, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restoring the state first keeps the cases independent; without it the unpaid case would
        // leave a purchase count of 0 behind for the ones after it.
        SetBaseline();
        c.change();
        EXPECT_EQ(ValueOf(c.type), c.expected);
    }
}

TEST_F(AppEventParametersTest, ReadingTheLapStartsANewOneAndAnExistingKeyIsOverwritten) {
    // The key is already present with a text, so the number has to replace both its value and its
    // kind without adding a second entry.
    EventParameters parameters{{"TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS", Text("stale")}};
    AppEventParameters::SetParam(parameters, ParamType::TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS);
    EXPECT_EQ(*parameters.Find("TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS"), EventValue(3));
    EXPECT_EQ(parameters.size(), 1u);
    AppEventParameters::SetParam(parameters, ParamType::TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS);
    // The clock has not moved since the first read, so the new lap is 0 seconds long.
    EXPECT_EQ(*parameters.Find("TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS"), EventValue(0));
    EXPECT_EQ(ValueOf(ParamType::TIME_ELAPSED_SINCE_LAUNCH_IN_SECONDS), EventValue(3)); // the launch clock runs on
}

TEST_F(AppEventParametersTest, UnknownTypesAndMissingGameDataLeaveEntriesOutWithALogLine) {
    EventParameters parameters;
    // 58 is the first number past the table, whose types run from 0 to 57, and -1 is the first
    // below it.
    AppEventParameters::SetParam(parameters, static_cast<ParamType>(58));
    AppEventParameters::SetParam(parameters, static_cast<ParamType>(-1));
    EXPECT_TRUE(parameters.empty());
    EXPECT_TRUE(engine::Debug::HasLine("[PL] Appevent not handled!! 58"));
    EXPECT_TRUE(engine::Debug::HasLine("[PL] Appevent not handled!! -1"));

    // Without the container there is no user record. Parameters that cannot be answered then are
    // left out instead of being sent with a made-up number.
    GameDataManager::Instance()->gameDataContainer.reset();
    for (ParamType type : {ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE,
                           ParamType::PLAYER_WHICH_LEAGUE, ParamType::IS_THIS_LEVEL_EVER_CLEARED}) {
        SCOPED_TRACE(std::string(AppEventParam::ParamTypeName(type)));
        EXPECT_EQ(ValueOf(type), std::nullopt);
    }
    EXPECT_TRUE(engine::Debug::HasLine("[PL] Appevent PLAYER_WHICH_LEAGUE needs the game data; left out"));
    // Values that have an answer without the record keep it.
    EXPECT_EQ(ValueOf(ParamType::PLAYER_UID), EventValue(Text("N/A")));
    // With no grade to read, the tier is the same as for a player whose grade is empty or "null".
    EXPECT_EQ(ValueOf(ParamType::PLAYER_VIP_TIER), EventValue(Text("Non-payer")));
    // An item that cannot be found counts as none held, so the entry is written with 0.
    EXPECT_EQ(ValueOf(ParamType::PLAYER_INGAME_ITEM_REMAINS_DART), EventValue(0));
}

TEST_F(AppEventParametersTest, FramesOfAFifthOfASecondReadAsBelowTenFramesASecond) {
    for (int frame = 0; frame < 10; ++frame) {
        // StepFrame itself moves the clock by a sixtieth of a second, which is taken off here so
        // that a frame lasts 0.2 s in full. Ten of them take 2 s, which makes 5 frames a second.
        h.clock().AdvanceSeconds(0.2 - 1.0 / 60.0);
        h.StepFrame();
    }
    // Asserted and not merely expected, because the next line reads the optional's value.
    ASSERT_TRUE(FrameRateCounter::Instance()->FramesPerSecond().has_value());
    EXPECT_NEAR(*FrameRateCounter::Instance()->FramesPerSecond(), 5.f, 0.01f);
    EXPECT_EQ(ValueOf(ParamType::IS_FPS_BELOW_10), EventValue(true));

    h.RunSeconds(1);
    // The reading follows recent frames: averaged over the slow and the fast stretch, 70 frames in
    // 3 s would give about 23 and not 60.
    EXPECT_NEAR(*FrameRateCounter::Instance()->FramesPerSecond(), 60.f, 0.5f);
    EXPECT_EQ(ValueOf(ParamType::IS_FPS_BELOW_10), EventValue(false));
}

TEST_F(AppEventParametersTest, DaysSinceInstallCountTheInstallDayAsOneFromTheNextCalendarDay) {
    // SetUp let 3.5 s pass, so the clock is put back to make 02:47:12 exactly now in the cases
    // below.
    h.clock().SetUtcMicros(kNowUtcSeconds * 1'000'000); // local 2026-03-05 02:47:12
    // The count is 0 on the install date itself and for times not in the past; otherwise it is the
    // whole days elapsed plus one. Two and a half days give 2 + 1 = 3, late yesterday 0 + 1 = 1,
    // and exactly a year 365 + 1 = 366. Text that is empty, malformed or names a day that does not
    // exist, such as 30 February, gives 0.
    const std::vector<std::pair<const char*, int>> cases = {
        {"", 0},
        {"2026-03-05 00:30:00", 0},   // earlier today
        {"2026-03-05 02:47:12", 0},   // not in the past
        {"2026-03-06 10:00:00", 0},   // clock went back
        {"2026-03-04 23:00:00", 1},   // late yesterday
        {"2026-03-02 14:47:12", 3},   // two and a half days ago
        {"2025-03-05 02:47:12", 366}, // a year ago
        {"not a date", 0},
        {"2026-02-30 10:00:00", 0},
    };
    LocalDataManager* local = LocalDataManager::Instance();
    for (const auto& [stored, days] : cases) {
        SCOPED_TRACE(stored);
        local->SetFirstInstallTime(stored);
        EXPECT_EQ(FacebookManager::GetDurationAfterAccountCreated(), days);
    }
    // A text that cannot be parsed is reported with its content, as the 0 alone would look like an
    // install today.
    EXPECT_TRUE(engine::Debug::HasLine("[PL] Install time is not a date-time: not a date"));

    // What the writer stores reads back as the same moment.
    EXPECT_EQ(FacebookManager::InstallTimeText(AppEventParam::LocalNow()), "2026-03-05 02:47:12");
    // One day back to the second is one whole day elapsed, so the count is 1 + 1 = 2.
    local->SetFirstInstallTime(FacebookManager::InstallTimeText(LocalAt(-86'400)));
    EXPECT_EQ(FacebookManager::GetDurationAfterAccountCreated(), 2);
}

} // namespace
