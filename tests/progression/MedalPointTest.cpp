// League medal points of a level result: the clear's points by trophies, the medal buff's
// bonus, the credit to the total and to the player's member row, and the fail's consolation
// held back for the fail popup's credit routine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "session/MedalPoint.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using platform::EventValue;

// The shapes of the league member list a case can ask for: empty, with the player's row second, or
// with another player's row in that place.
enum class Members { None, WithMine, WithoutMine };

// Rows 0 to 4 worth 5, 10, 20, 30 and 50 medals; the player "me" at level 30 with 100.
class MedalPointTest : public ::testing::Test {
protected:
    // The game data is created with emplace before GameData() is used, because the lines after it
    // write straight into that record.
    void SetUp() override {
        ResetAll();
        Version_PL::Instance();
        h.StepFrame();
        sdk->Init([] {}, [](bool) {});
        GameDataManager::Instance()->gameDataContainer.emplace();
        UserGameDataContainer& data = *GameDataManager::GameData();
        data.userInfo.hv_uid = "me";
        data.userInfo.game_level = 30;
        data.userInfo.league_honor_point = 100;
        data.userInfo.crystal_star_point = 6;
        // Each row is a clear type and its medals. The rows are in order of type, so the row at
        // index 2 is also clear type 2, which the case that drops a row relies on.
        data.leagueHonorPointInfo = {{0, 5}, {1, 10}, {2, 20}, {3, 30}, {4, 50}};
        // Level 16 is the lowest that earns league medals: the cases at level 12 fall below it and
        // those at 20 and 30 do not.
        GameGlobalData::leagueStartLevel = 16;
        network = NetworkManager::Instance();
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    static UserInfo_Jons& user() { return GameDataManager::GameData()->userInfo; }
    // The rival comes first with rank 1, so the player's row is at index 1 with rank 2. The tests
    // read leagueMemberList[1] and set the player's rank to 2 to match.
    void SetMembers(Members members) {
        network->leagueMemberList.clear();
        if (members == Members::None) return;
        network->leagueMemberList.push_back(Row("rival", 400, 1));
        network->leagueMemberList.push_back(Row(members == Members::WithMine ? "me" : "other", 100, 2));
    }
    static UserInfo Row(const char* id, int medals, int rank) {
        UserInfo row;
        row.hv_uid = id;
        row.honor_point = medals;
        row.leagueRank = rank;
        return row;
    }
    // Joins the reason and the amount of the first medal event into one text, such as "Level Clear
    // Reward 60", so a case can check both at once. Without such an event the result is empty,
    // which differs from an event with an amount of 0.
    std::optional<std::string> EarnedBy() const {
        for (const auto& event : sdk->events)
            if (event.name == "MEDAL_POINT_EARNED_M")
                return platform::EventValueText(*event.parameters.Find("EARNED_BY")) + " " +
                       std::to_string(static_cast<int>(*event.valueToSum));
        return std::nullopt;
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
    NetworkManager* network = nullptr;
};

// On the frontier level each new trophy is worth its own row: three trophies give 10 + 20 + 30 =
// 60. On a replay each new trophy is worth row 2, so going from 1 to 3 gives 2 x 20 = 40. A
// crystal challenge pays row 4, 50. With the medal buff, the 60 of the first case gets a bonus of
// 30.
TEST_F(MedalPointTest, AClearEarnsByItsNewTrophiesAndCreditsTheTotalAndThePlayersRow) {
    const struct Case {
        // The cases name their fields, and such initialisers must follow the order of declaration.
        // A new field needs a default here and must be named at the same position in a case.
        const char* name;
        int played;
        int before;   // trophies the level held before this clear
        int trophies;
        bool challenge = false;
        bool buff = false;
        bool online = true;
        int level = 30;           // the player's level reached
        bool dropTypeTwo = false;
        // Rank 2 is the player's row at index 1. A rank of 0 means not set, and the row is then
        // looked up by the player's id.
        int rank = 2;
        Members members = Members::WithMine;
        // expected
        bool frame = true;
        // Differs from a hidden frame alone: a replay without a new trophy sets it, while an
        // offline clear or one below the league level hides the frame and leaves it false.
        bool nothing = false;
        int points = 0;
        int bonus = 0;
        const char* bonusText = "";
        int total = 100;
        int myRow = 100;   // honor points of the row "me" (or "other")
        // The medals of this clear with the bonus, 60 + 30 = 90 in the buff case. It is filled
        // even where no row is found and the total stays at 100.
        int vozur = 0;
        // Null means that no medal event may be sent.
        const char* earnedBy = nullptr;
    } cases[] = {
        // clang-format off
        {.name = "frontier, three trophies", .played = 30, .before = 0, .trophies = 3, .points = 60, .total = 160,
         .myRow = 160, .vozur = 60, .earnedBy = "Level Clear Reward 60"},
        {.name = "frontier with the medal buff", .played = 30, .before = 0, .trophies = 3, .buff = true,
         .points = 60, .bonus = 30, .bonusText = "(+30)", .total = 190, .myRow = 190, .vozur = 90,
         .earnedBy = "Level Clear Reward 90"},
        {.name = "replay 1 to 3: each new trophy worth row 2", .played = 20, .before = 1, .trophies = 3,
         .points = 40, .total = 140, .myRow = 140, .vozur = 40, .earnedBy = "Second Level Clear Reward 40"},
        {.name = "replay 3 to 3 gains nothing", .played = 20, .before = 3, .trophies = 3, .frame = false,
         .nothing = true},
        {.name = "crystal challenge of a gold level", .played = 20, .before = 3, .trophies = 4, .challenge = true,
         .points = 50, .total = 150, .myRow = 150, .vozur = 50, .earnedBy = "Second Level Clear Reward 50"},
        {.name = "a table missing a clear type", .played = 30, .before = 0, .trophies = 3, .dropTypeTwo = true},
        {.name = "rank unset, the player's row found by id", .played = 30, .before = 0, .trophies = 1, .rank = 0,
         .points = 10, .total = 110, .myRow = 110, .vozur = 10, .earnedBy = "Level Clear Reward 10"},
        {.name = "rank unset and no row of the player: nothing", .played = 30, .before = 0, .trophies = 1,
         .rank = 0, .members = Members::WithoutMine, .points = 10, .vozur = 10,
         .earnedBy = "Level Clear Reward 10"},
        {.name = "rank beyond the list: the total only", .played = 30, .before = 0, .trophies = 1, .rank = 5,
         .points = 10, .total = 110, .vozur = 10, .earnedBy = "Level Clear Reward 10"},
        {.name = "no member list: the total only", .played = 30, .before = 0, .trophies = 2,
         .members = Members::None, .points = 30, .total = 130, .vozur = 30, .earnedBy = "Level Clear Reward 30"},
        {.name = "player below the league level", .played = 12, .before = 0, .trophies = 3, .level = 12,
         .frame = false},
        {.name = "played level below the league level", .played = 12, .before = 0, .trophies = 3,
         .frame = false},
        {.name = "offline", .played = 30, .before = 0, .trophies = 3, .online = false, .frame = false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the events, the player, the members and the globals are
        // all set again here; otherwise a case would start from the medals credited by the one
        // before.
        sdk->events.clear();
        user().league_honor_point = 100;
        user().leagueRank = c.rank;
        user().game_level = c.level;
        SetMembers(c.members);
        GameDataManager::GameData()->leagueHonorPointInfo = {{0, 5}, {1, 10}, {2, 20}, {3, 30}, {4, 50}};
        // Removes clear type 2. Three new trophies need that row, and the clear then earns nothing
        // at all instead of the 10 + 30 of the rows that remain. The table is rebuilt at the top
        // of the next pass.
        if (c.dropTypeTwo) GameDataManager::GameData()->leagueHonorPointInfo.erase(
            GameDataManager::GameData()->leagueHonorPointInfo.begin() + 2);
        GameGlobalData::NowPlayLevel = c.played;
        GameGlobalData::isChallenge = c.challenge;
        GameGlobalData::vozurLeagueClearPoint = 0;
        LifeManager::Instance()->isMedalBuff = c.buff ? 1 : 0;
        reachability->SetOnline(c.online);

        // The trophies of this clear come first and those held before second; swapping them would
        // turn a gain into a loss.
        const MedalPoint::ClearMedals medals = MedalPoint::ApplyClear(c.trophies, c.before);

        EXPECT_EQ(medals.showMedalFrame, c.frame);
        EXPECT_EQ(medals.gainsNothing, c.nothing);
        EXPECT_EQ(medals.points, c.points);
        EXPECT_EQ(medals.bonus, c.bonus);
        EXPECT_EQ(medals.bonusText, c.bonusText);
        EXPECT_EQ(medals.showMedalTag, c.bonus > 0);
        EXPECT_EQ(user().league_honor_point, c.total);
        // Without members there is no row at index 1 to read.
        if (c.members != Members::None) {
            EXPECT_EQ(network->leagueMemberList[1].honor_point, c.myRow);
        }
        // The rival's 400 medals must not change in any case. The first condition avoids reading
        // from an empty list.
        EXPECT_EQ(network->leagueMemberList.empty() ? 0 : network->leagueMemberList[0].honor_point,
                  c.members == Members::None ? 0 : 400);
        EXPECT_EQ(GameGlobalData::vozurLeagueClearPoint, c.vozur);
        EXPECT_EQ(EarnedBy(), c.earnedBy ? std::optional<std::string>(c.earnedBy) : std::nullopt);
    }
}

// Finding the row by id also repairs the player's rank: it goes from 0 to the 2 held in the row.
TEST_F(MedalPointTest, TheRowFoundByIdGivesThePlayerItsRank) {
    user().leagueRank = 0;
    SetMembers(Members::WithMine);
    GameGlobalData::NowPlayLevel = 30;
    MedalPoint::ApplyClear(1, 0);
    EXPECT_EQ(user().leagueRank, 2);
}

TEST_F(MedalPointTest, ACrystalChallengeReportsItsMedalsWithThePlayersTrophyTotals) {
    GameGlobalData::NowPlayLevel = 20;
    GameGlobalData::isChallenge = true;
    GameGlobalData::crystalAccess = GameGlobalData::CrystalAccess::QUEST;
    // One entry per level with its trophy count: one level with bronze, one with silver, two with
    // gold and one with crystal.
    GameDataManager::GameData()->starPointList = {1, 3, 3, 2, 4};
    // The ranking manager has to exist before the clear, because the report takes its trophy
    // totals from it.
    GameDataManager::Instance()->levelRnakingManager.emplace(GameDataManager::GameData()->gameLevelRankingList, 30);

    MedalPoint::ApplyClear(4, 3);

    ASSERT_FALSE(sdk->events.empty());
    // The trophy report is the first event sent, so it is read from the front of the list.
    const auto& event = sdk->events.front();
    EXPECT_EQ(event.name, "CRYSTAL_TROPHY_COMPLETED_M");
    const auto at = [&](const char* key) { return platform::EventValueText(*event.parameters.Find(key)); };
    EXPECT_EQ(at("CRYSTAL_TROPHY_LEVEL_INFO"), "20");
    // The 6 crystal points from the setup and the one just won.
    EXPECT_EQ(at("CRYSTAL_TROPHY_LEVEL_SUM"), "7");
    // The texts are joined, not added: "1" bronze, "1" silver and "2" gold.
    EXPECT_EQ(at("BRONZE_TROPHY_LEVEL_SUM") + at("SILVER_TROPHY_LEVEL_SUM") + at("GOLD_TROPHY_LEVEL_SUM"), "112");
    EXPECT_EQ(at("CRYSTAL_TROPHY_REWARD_TYPE"), "Medal");
    EXPECT_EQ(at("CRYSTAL_TROPHY_TYPE_SPECIFIC"), "Medal+50");
    EXPECT_EQ(at("ACCESSED_BY"), "Go! Icon from Quest Info Popup");

    const struct {
        int earned;
        const char* type;
        const char* detail;
    } texts[] = {{40, "Medal", "Medal+40"}, {0, "Etc", "None"}, {-1, "Etc", "Etc"}};
    // With no medals the type is "Etc" and the detail "None"; a negative amount gives "Etc" for
    // both.
    for (const auto& t : texts) {
        EXPECT_EQ(MedalPoint::CrystalRewardType(t.earned), t.type);
        EXPECT_EQ(MedalPoint::CrystalRewardDetail(t.earned), t.detail);
    }
    EXPECT_EQ(MedalPoint::CrystalAccessText(GameGlobalData::CrystalAccess::ETC), "etc");
    EXPECT_EQ(MedalPoint::CrystalAccessText(GameGlobalData::CrystalAccess::RETRY_OPTION),
              "Retry from Ingame Option Popup");
}

// Row 0 worth 5 with the medal buff: 5 and a bonus of 1; the member row shows the total + 6
// at once, the total follows with the pending credit, once, also when the popup is filled
// again in the same play.
TEST_F(MedalPointTest, AFailHoldsItsConsolationBackForThePopupsCreditAndCountsItOnce) {
    // The fail popup can be filled more than once for the same failed play. The pending record
    // passed to both calls remembers that the medals were counted, so the same object must be used
    // until the popup closes.
    GameGlobalData::NowPlayLevel = 30;
    LifeManager::Instance()->isMedalBuff = 1;
    user().leagueRank = 2;
    SetMembers(Members::WithMine);
    MedalPoint::FailPending pending;

    MedalPoint::FailMedals medals = MedalPoint::ApplyFail(pending);
    EXPECT_TRUE(medals.eligible);
    EXPECT_EQ(medals.points, 5);
    EXPECT_EQ(medals.bonusText, "(+1)");
    EXPECT_TRUE(medals.startCreditRoutine);
    // The member row is raised at once, 100 + 5 + 1 = 106, while the player's total stays at 100
    // until the pending credit is made.
    EXPECT_EQ(network->leagueMemberList[1].honor_point, 106);
    EXPECT_EQ(user().league_honor_point, 100);
    EXPECT_EQ(EarnedBy(), "Other Reward 6");

    MedalPoint::CreditPending(pending);
    EXPECT_EQ(user().league_honor_point, 106);

    // The second fill starts no credit routine and shows no bonus, because this fail has been
    // counted already.
    medals = MedalPoint::ApplyFail(pending);   // back from the life shop
    EXPECT_FALSE(medals.startCreditRoutine);
    EXPECT_EQ(medals.bonusText, "");
    // The first credit used up the pending amount, so this one adds nothing; otherwise the total
    // would reach 112.
    MedalPoint::CreditPending(pending);        // its close
    EXPECT_EQ(user().league_honor_point, 106);
    EXPECT_EQ(network->leagueMemberList[1].honor_point, 106);
}

// A fail counts on the frontier level or a champion-league level, and only while a league runs and
// the table has a row for clear type 0. Level 12 is below the league level but still counts when
// it is a champion-league level.
TEST_F(MedalPointTest, AFailCountsOnlyOnACountedLevelWithAFailRow) {
    const struct {
        const char* name;
        int played;
        bool champion;
        bool failRow;
        bool noLeague;
        bool eligible;
    } cases[] = {
        {"frontier", 30, false, true, false, true},
        {"champion-league level", 12, true, true, false, true},
        {"replay", 12, false, true, false, false},
        {"no row for a fail", 30, false, false, false, false},
        {"no league runs", 30, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameGlobalData::NowPlayLevel = c.played;
        GameGlobalData::isChampLeagueLevel = c.champion;
        network->noLeague = c.noLeague;
        // The table has a single row: type 0 for a fail, or type 1, which leaves the fail without
        // a row.
        GameDataManager::GameData()->leagueHonorPointInfo = {{c.failRow ? 0 : 1, 5}};
        EXPECT_EQ(MedalPoint::IsFailEligible(), c.eligible);
        MedalPoint::FailPending pending;
        // A fresh pending record for each case, so a fail counted earlier cannot affect it. The
        // check on its own and the real call must agree.
        EXPECT_EQ(MedalPoint::ApplyFail(pending).eligible, c.eligible);
    }
}

// With levels 1 to 3 reached, the counts are 1, 3 and 4: one bronze, one gold, and a crystal that
// belongs to none of the three totals. Reaching level 5 adds two silver.
TEST_F(MedalPointTest, TheTrophyCountsStopAtTheLevelReached) {
    GameDataManager::GameData()->starPointList = {1, 3, 4, 2, 2};
    GameDataManager::Instance()->levelRnakingManager.emplace(GameDataManager::GameData()->gameLevelRankingList, 5);
    const struct {
        int reached;
        int bronze, silver, gold;
    } cases[] = {{3, 1, 0, 1}, {5, 1, 2, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        // The manager is built once, yet the counts follow this field, so the level is read again
        // at each call.
        user().game_level = c.reached;
        // Starting from -1 shows that the call writes all three results, even when they are zero.
        int bronze = -1, silver = -1, gold = -1;
        GameDataManager::LevelRnakingManager()->GetStarCount(bronze, silver, gold);
        EXPECT_EQ(std::to_string(bronze) + std::to_string(silver) + std::to_string(gold),
                  std::to_string(c.bronze) + std::to_string(c.silver) + std::to_string(c.gold))
            << c.reached;
    }
}

// Only a quest's medals are already in the total when the report goes out.
TEST_F(MedalPointTest, TheMedalReportTellsTheBalanceBeforeTheMedals) {
    // The total is 130 for both reports. A level clear reports the total less its medals, 130 - 30
    // = 100, and a quest reports the 130 unchanged.
    user().league_honor_point = 130;
    FacebookManager::Instance()->SendMedalPointEarned(30, "Level Clear Reward");
    FacebookManager::Instance()->SendMedalPointEarned(30, "Quest");
    ASSERT_EQ(sdk->events.size(), 2u);
    const auto& clear = sdk->events[0];
    EXPECT_EQ(clear.name, "MEDAL_POINT_EARNED_M");
    EXPECT_EQ(clear.valueToSum, 30.0f);
    std::vector<std::string> keys;
    for (const auto& [key, value] : clear.parameters) keys.push_back(key);
    // The comparison covers the order of the keys as well as their names, so adding or moving a
    // parameter in the report means changing this list.
    EXPECT_EQ(keys, (std::vector<std::string>{"PLAYER_UID", "DID_PLAYER_EVER_PAY", "PLAYER_LOGGED_IN_AS",
                                              "PLAYER_COIN_BALANCE_BEFORE_EVENT", "PLAYER_LEVEL_HIGHEST_PLAYABLE",
                                              "TIME_STAMP_DAY", "TIME_STAMP_TIME_IN_A_DAY", "MEDAL_POINT_AMOUNT",
                                              "PLAYER_WHICH_LEAGUE", "IS_TBOX_BUFF_ON",
                                              "PLAYER_MEDAL_BALANCE_BEFORE_EVENT", "EARNED_BY"}));
    const auto balance = [](const auto& event) {
        return platform::EventValueText(*event.parameters.Find("PLAYER_MEDAL_BALANCE_BEFORE_EVENT"));
    };
    EXPECT_EQ(balance(clear), "100");
    // One above the level reached, which the setup puts at 30.
    EXPECT_EQ(platform::EventValueText(*clear.parameters.Find("PLAYER_LEVEL_HIGHEST_PLAYABLE")), "31");
    EXPECT_EQ(balance(sdk->events[1]), "130");
}

} // namespace
