/*
 * Fills a league from the server double's own reply format, then draws the ranking at its top and
 * at its end, followed by the trophy contest. The rows are built as JSON and turned back into
 * UserInfo, so the members carry the fields the double would send. The player's identity, rank and
 * league type are written in several places, in the record, the rows and NetworkManager, and have
 * to agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Json.h"
#include "engine/Time.h"
#include "events/LeagueRankingPopup.h"
#include "events/TrophyContestPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"

namespace sdl_test {
namespace {

using testing_support::GameServerDouble;

// The double's "league_rank" answer for a Silver league of 30: the player sixth.
std::vector<UserInfo> DoublesRows() {
    std::vector<engine::Json> rows;
    // The sixth name is empty because that row is the player's, matching the uid "me" chosen
    // below.
    const char* names[] = {"Ana", "Bo", "Cyd", "Dee", "Eli", "", "Fay", "Gus", "Hal", "Ivy"};
    for (int r = 1; r <= 30; ++r) {
        const std::string uid = r == 6 ? "me" : std::to_string(1000 + r);
        // Points fall by 25 a rank, from 875 for the first to 750 for the player and 150 for the
        // last, so sorting by points gives the same order as the ranks. Ranks above 10 have no
        // entry in names and become "Player 11" and so on, which keeps the index in range.
        rows.push_back(GameServerDouble::LeagueMember(uid, "0", 900 - 25 * r, r <= 10 ? names[r - 1] : "Player " + std::to_string(r), r));
    }
    const engine::Json reply = GameServerDouble::LeagueRankReply(std::move(rows), 2);
    std::vector<UserInfo> members;
    for (const engine::Json& row : reply["result"]) {
        // Two fields change name on the way: fb_name becomes fname and rank becomes leagueRank.
        UserInfo member;
        member.hv_uid = row["hv_uid"].get<std::string>();
        member.fb_uid = row["fb_uid"].get<std::string>();
        member.honor_point = row["honor_point"].get<int>();
        member.fname = row["fb_name"].get<std::string>();
        member.leagueRank = row["rank"].get<int>();
        members.push_back(std::move(member));
    }
    return members;
}

// The ranking over the lobby with the double's rows (league-ranking.png), scrolled to its end
// with the player's row pinned at the top (league-ranking-end.png); then popup 48
// (trophy-contest.png).
TEST(LeagueRankingShot, TheRankingWithTheDoublesRowsAndTheTrophyContest) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.hv_uid = "me";
    record.userInfo.game_level = 40;
    record.userInfo.league_type = 2;
    record.userInfo.coin = 1200;
    // The bands 1 to 5, 6 to 25 and 26 to 30 cover all 30 ranks without a gap. The player's rank 6
    // is the first of the middle band, right below the top one.
    record.leagueResultInfo = {{2, 1, 5, 1}, {2, 6, 25, 0}, {2, 26, 30, -1}};
    record.leagueRewardInfo = {{2, 1, 9, 500, 4, 2}, {2, 2, 9, 300, 0, 0}, {2, 3, 9, 200, 0, 0},
                               {2, 4, 9, 100, 0, 0},  {2, 5, 9, 50, 0, 0},  {2, 6, 9, 20, 0, 0}};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    NetworkManager* network = NetworkManager::Instance();
    network->leagueMemberList = DoublesRows();
    network->userInfo()->leagueRank = 6;
    network->myMaxLeagueType = 2;
    // The end is set relative to the current time, 2 days, 5 hours, 3 minutes and 9 seconds ahead,
    // so the league is still running whenever the test is run.
    network->leagueEndTime = static_cast<int>(engine::Time::UtcNowSeconds()) + 2 * 86'400 + 5 * 3'600 + 189;
    s.harness().RunSeconds(0.5);

    POPUP_DEFINE::Clear();
    POPUP_DEFINE::POPUP_STATE(0);
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_LEAGUERANKING);
    s.harness().RunSeconds(0.8);
    LeagueRankingPopup* ranking = LeagueRankingPopup::Instance();
    ASSERT_NE(ranking, nullptr);
    // The list holds 11 row objects for 30 members, so an index into listObj is not a member's
    // rank.
    ASSERT_EQ(ranking->listObj.size(), 11u);
    EXPECT_TRUE(s.Capture("league-ranking.png"));

    // Moves the content straight to its lowest position instead of simulating a drag; the short
    // run after it lets the popup react to the new position.
    ranking->ScrollViewContent->transform().rectData().anchoredPosition.y = ranking->bottomValue;
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(ranking->UserRank->activeSelf());
    EXPECT_TRUE(s.Capture("league-ranking-end.png"));

    ranking->Close();
    s.harness().RunSeconds(1.0);
    POPUP_DEFINE::Clear();
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_TROPHYCONTEST);
    s.harness().RunSeconds(0.8);
    EXPECT_TRUE(s.Capture("trophy-contest.png"));
}

} // namespace
} // namespace sdl_test
