// The league ranking (popup 27): the player's rise up the rows held, the fill of the recycling
// list and its rows, the pinned copy of the player's row, the tier strip, opening and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "events/LeagueRankingPopup.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

UserInfo Member(std::string uid, int points, int rank) {
    UserInfo row;
    row.hv_uid = std::move(uid);
    row.honor_point = points;
    row.leagueRank = rank;
    return row;
}

class LeagueRankingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().hv_uid = "me";
        User().game_level = 30;
        User().league_type = 2;
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }
    static std::vector<UserInfo>& Rows() { return NetworkManager::Instance()->leagueMemberList; }

    testing_support::EngineHarness h;
};

TEST_F(LeagueRankingTest, RiseRankCheckPassesMembersWithNoMoreMedalsAndRenumbersTheRows) {
    struct Case {
        const char* name;
        std::vector<int> above;   // points of the rows above the player's, from rank 1
        int points;               // the player's
        int rankAfter;
        std::vector<std::string> orderAfter;
    };
    const std::vector<Case> cases = {
        {"ties go to the player", {50, 40, 40}, 40, 2, {"m0", "me", "m1", "m2"}},
        {"below the member above", {50, 40, 41}, 40, 4, {"m0", "m1", "m2", "me"}},
        {"past everyone", {30, 20, 10}, 30, 1, {"me", "m0", "m1", "m2"}},
    };
    for (const Case& c : cases) {
        Rows().clear();
        for (std::size_t i = 0; i < c.above.size(); ++i)
            Rows().push_back(Member("m" + std::to_string(i), c.above[i], static_cast<int>(i) + 1));
        Rows().push_back(Member("me", c.points, static_cast<int>(c.above.size()) + 1));
        Rows().push_back(Member("last", 1, static_cast<int>(c.above.size()) + 2));
        User().leagueRank = static_cast<int>(c.above.size()) + 1;
        User().league_honor_point = c.points;

        LeagueRankingPopup::RiseRankCheck();

        EXPECT_EQ(User().leagueRank, c.rankAfter) << c.name;
        std::vector<std::string> order;
        for (std::size_t i = 0; i < Rows().size(); ++i) {
            order.push_back(Rows()[i].hv_uid);
            EXPECT_EQ(Rows()[i].leagueRank, static_cast<int>(i) + 1) << c.name << " row " << i;
        }
        std::vector<std::string> expected = c.orderAfter;
        expected.push_back("last");
        EXPECT_EQ(order, expected) << c.name;
    }
}

TEST_F(LeagueRankingTest, RiseRankCheckLeavesTheRowsAloneAtRankOneOrZeroOrOutsideTheRows) {
    for (const int rank : {0, 1, -3, 5}) {
        Rows() = {Member("a", 10, 1), Member("me", 99, 2), Member("b", 5, 3)};
        User().leagueRank = rank;
        User().league_honor_point = 99;
        LeagueRankingPopup::RiseRankCheck();
        EXPECT_EQ(User().leagueRank, rank);
        EXPECT_EQ(Rows()[0].hv_uid, "a") << rank;
        EXPECT_EQ(Rows()[1].leagueRank, 2) << rank;
    }
    Rows().clear();
    User().leagueRank = 3;
    LeagueRankingPopup::RiseRankCheck();
    EXPECT_EQ(User().leagueRank, 3);
}

} // namespace
