// A tier-league player's league, headless through the title into the lobby. Against our game
// server with a seeded league: this week's league button opens the ranking of the group, and
// last week's won league runs the reward (31), Claim, the result (32), OK, the rejoin page (33)
// and Join into this week's league (27), the credited coins landing on the lobby's counter.
// Against the double: rows of its own and a league check that calls an ended league running,
// found ended by the button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "events/LeagueInformPopup.h"
#include "events/LeagueRankingPopup.h"
#include "events/LeagueResultPopup.h"
#include "events/LeagueRewardPopup.h"
#include "events/UserItem.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ServerSeeds.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using Json = engine::Json;
using Server = testing_support::GameServerDouble;
using Strings = std::vector<std::string>;

constexpr int kLeagueLevel = 30;
constexpr int kCoins = 100;
constexpr int kDay = 24 * 60 * 60;

int Now() { return static_cast<int>(engine::Time::UtcNowSeconds()); }

template <class Run>
class LeagueRun : public Run {
protected:
    // The member rows the ranking shows, top to bottom: "name points" of each visible row
    // (the pinned copy of the player's row left out).
    static Strings RowsOnScreen() {
        LeagueRankingPopup* ranking = LeagueRankingPopup::Instance();
        std::vector<std::pair<float, std::string>> rows;
        for (UserItem* row : engine::FindObjectsOfType<UserItem>()) {
            engine::GameObject* object = row->gameObject();
            if (!object->activeInHierarchy() || !row->nameText || !row->honorPointText) continue;
            if (ranking && ranking->UserRank && object == ranking->UserRank.get()) continue;
            rows.emplace_back(-object->transform().position().y, row->nameText->text + " " + row->honorPointText->text);
        }
        std::sort(rows.begin(), rows.end());
        Strings shown;
        for (const auto& row : rows) shown.push_back(row.second);
        return shown;
    }

    static std::string CoinCounter() {
        const Lobby* lobby = Lobby::Existing();
        return lobby && lobby->textCoin ? lobby->textCoin->text : "<none>";
    }
    static bool Interactable(const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy())
                return button->interactable;
        return false;
    }
    static bool RowsHeld() { return !NetworkManager::Instance()->leagueMemberList.empty(); }
    static bool Settled() {
        const NetworkManager* network = NetworkManager::Instance();
        return network && !network->isNetWorking && !G::isLeagueNetworking;
    }
};

// A player of our game server in a Silver league of this week, with 40 medals.
class LeagueRunTest : public LeagueRun<testing_support::GameServerRunTest> {
protected:
    void EnterLobbyWithLeague(int medals = 40, int weeksAgo = 0) {
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetOneDayLeagueData();
        accountId = SeedAccount(kLeagueLevel, kCoins);
        game->store().Run([&](gameserver::Transaction& tx) {
            gameserver::account::Set(tx, accountId, "league_honor_point", medals);
        });
        testing_support::SeedLeague(*this, accountId, 2, weeksAgo);
        ASSERT_TRUE(EnterLobby());
    }
    // The points of rows shown as "name points".
    static std::vector<int> PointsOf(const Strings& rows) {
        std::vector<int> points;
        for (const std::string& row : rows) points.push_back(std::stoi(row.substr(row.rfind(' ') + 1)));
        return points;
    }
};

class LeagueRunFaultTest : public LeagueRun<testing_support::SceneRunTest> {
protected:
    // The league_check answer of a running Silver league: the tier, its end, no join offered.
    static Json RunningLeague(int endsIn) {
        return {{"message", "Y"},           {"league_end_time", Now() + endsIn}, {"join_league_type", 2},
                {"league_available", "Y"},  {"join_available", "N"},            {"gap_time", 0},
                {"max_league_type", 2}};
    }

    // Into the lobby at a tier-league level with 100 coins, today's league check already made
    // so that the start-up check only refreshes the button and the rows.
    void EnterLobbyWithLeague() {
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetOneDayLeagueData();
        ASSERT_TRUE(EnterLobbyAs(kLeagueLevel, [](Server::Account& account) {
            account.coin = kCoins;
            account.league_honor_point = 40;
        }));
    }
};

Json SilverRows() {
    return Server::LeagueRankReply({Server::LeagueMember("u-ann", "fb-ann", 120, "Ann", 1),
                                    Server::LeagueMember("u-bob", Json(), "80", "Bob", 2),
                                    Server::LeagueMember("u-cy", "fb-cy", 60, "Cy", 3)},
                                   2);
}

// A running league of the server: the start-up refresh fetches the group's rows once, and the
// button opens 27 on them, the bots' points and the player's.
TEST_F(LeagueRunTest, TheLeagueButtonOpensTheRankingWithTheGroupOfTheWeek) {
    EnterLobbyWithLeague();
    ASSERT_TRUE(PumpUntil([this] { return Sent("league_rank") == 1 && Settled(); }));
    EXPECT_EQ(Sent("league_check"), 1);
    EXPECT_EQ(Sent("league_check_reward"), 0);
    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_TRUE(PumpUntil([] { return Interactable("LeagueButton"); }));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->league_type, 2);
    ASSERT_TRUE(PumpUntil([] { return RowsHeld(); }, 5.0));
    EXPECT_EQ(NetworkManager::Instance()->leagueMemberList.size(), 20u) << "the group filled with bots";

    ASSERT_TRUE(Press("LeagueButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERANKING));
    const Strings rows = RowsOnScreen();
    ASSERT_FALSE(rows.empty());
    const std::vector<int> points = PointsOf(rows);
    EXPECT_TRUE(std::is_sorted(points.rbegin(), points.rend())) << "top to bottom by points";
    EXPECT_GT(points.front(), 40) << "five days into the week the bots are ahead";
    EXPECT_EQ(Sent("league_rank"), 1) << "the rows held are fresh: no second request";

    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed(); }));
}

// Last week's Silver league won with more medals than any bot: the start-up check finds it ended
// and asks for the reward; 31 counts the medals up, Claim brings the first rank's coins onto the counter and 32 tells of
// Gold; OK leads to the rejoin page, whose Join puts the player into this week's Gold league.
TEST_F(LeagueRunTest, LastWeeksWonLeagueRunsRewardResultRejoinAndTheNewRanking) {
    EnterLobbyWithLeague(5000, 1);
    const std::int64_t coins = Account("coin");
    ASSERT_TRUE(CloseUntilShown(D::POPUP_LEAGUEREWARD));
    EXPECT_EQ(Sent("league_check_reward"), 1);
    LeagueRewardPopup& reward = *LeagueRewardPopup::Instance();
    EXPECT_EQ(reward.userRanking, 1);
    EXPECT_EQ(reward.coinReward, 200);
    ASSERT_TRUE(PumpUntil([] { return Interactable("ClaimButton"); }, 10.0)) << "the medal count-up ends";
    EXPECT_EQ(reward.honorPointText->text, "5,000");
    EXPECT_EQ(Account("coin"), coins + 200) << "the server credits the rank's coins";
    EXPECT_EQ(Items(6), 1);

    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERESULT));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, coins + 200);
    EXPECT_EQ(CoinCounter(), std::to_string(coins + 200));
    LeagueResultPopup& result = *LeagueResultPopup::Instance();
    EXPECT_EQ(result.curreuntTier, 2);
    EXPECT_EQ(result.nextTier, 3);
    EXPECT_EQ(result.informText->text, "Promoted! Your next league is Gold.");

    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUEREJOIN));
    EXPECT_EQ(LeagueInformPopup::Instance()->mode, 3);
    ASSERT_TRUE(Press("JoinButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERANKING));
    ASSERT_TRUE(PumpUntil([] { return !RowsOnScreen().empty(); }, 5.0));
    EXPECT_EQ(Sent("league_join"), 1);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->league_type, 3);
    EXPECT_EQ(Account("league_honor_point"), 0) << "a new league starts from no medals";
    EXPECT_EQ(CoinCounter(), std::to_string(coins + 200)) << "the coins stay";

    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(CloseUntilQuiet()); // what the start-up still has queued
    EXPECT_FALSE(G::isLeagueNetworking);
    EXPECT_TRUE(Interactable("LeagueButton"));
}

// A running league: the start-up refresh fetches the rows once, and the button opens 27 on them.
TEST_F(LeagueRunFaultTest, TheLeagueButtonOpensTheRankingWithTheServersRows) {
    server.SetLeagueReply("league_check", RunningLeague(3 * kDay));
    server.SetLeagueReply("league_rank", SilverRows());
    EnterLobbyWithLeague();
    ASSERT_TRUE(PumpUntil([this] { return Sent("league_rank") == 1 && Settled(); }));
    EXPECT_EQ(Sent("league_check"), 1);
    EXPECT_EQ(Sent("league_check_reward"), 0);
    EXPECT_FALSE(D::IsDisplayed()) << "the refresh opens nothing by itself";
    ASSERT_TRUE(PumpUntil([] { return Interactable("LeagueButton"); }));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->league_type, 2);
    ASSERT_TRUE(PumpUntil([] { return RowsHeld(); }, 5.0));

    ASSERT_TRUE(Press("LeagueButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERANKING));
    EXPECT_EQ(RowsOnScreen(), (Strings{"Ann 120", "Bob 80", "Cy 60"}));
    EXPECT_EQ(Sent("league_rank"), 1) << "the rows held are fresh: no second request";

    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed(); }));
}

// An ended league: the button asks for the reward; 31 counts the medals up, Claim brings the
// coins onto the counter and 32 tells the new tier; OK leads to the rejoin page, whose Join
// waits for the new league and opens its ranking.
TEST_F(LeagueRunFaultTest, AnEndedLeagueRunsRewardResultRejoinAndTheNewRanking) {
    server.QueueLeagueReply("league_check", RunningLeague(-60));
    // The check the rejoin page sends: the next league, open to join.
    Json next = RunningLeague(7 * kDay);
    next.erase("message");
    next["join_league_type"] = 3;
    next["join_available"] = "Y";
    server.SetLeagueReply("league_check", next);
    server.SetLeagueReply("league_join", {{"result", 1}});
    server.SetLeagueReply("league_check_reward", {{"league_rank", "2"},
                                                  {"reward_value", 95},
                                                  {"extra_reward_type", 0},
                                                  {"extra_reward_value", 0},
                                                  {"at_honor_point", "80"},
                                                  {"league_result", 1},
                                                  {"league_before_type", 2},
                                                  {"league_after_type", "3"},
                                                  {"at_level", "30"},
                                                  {"league_day_spent", "7"}});
    server.SetLeagueReply("league_rank", SilverRows());
    EnterLobbyWithLeague();
    ASSERT_TRUE(PumpUntil([this] { return Sent("league_rank") == 1 && Settled(); }));
    ASSERT_TRUE(PumpUntil([] { return RowsHeld() && Interactable("LeagueButton"); }));
    EXPECT_EQ(CoinCounter(), std::to_string(kCoins));
    EXPECT_EQ(Sent("league_check_reward"), 0) << "the end is found by the button";

    // The league is over: the button asks for the reward instead of the rows.
    server.SetLeagueReply("league_rank", Server::LeagueRankReply(
                                             {Server::LeagueMember("u-dee", "fb-dee", 10, "Dee", 1),
                                              Server::LeagueMember(accountId, Json(), 0, "Me", 2)},
                                             3));
    ASSERT_TRUE(Press("LeagueButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUEREWARD));
    EXPECT_EQ(Sent("league_check_reward"), 1);
    EXPECT_EQ(Sent("league_rank"), 1);
    LeagueRewardPopup& reward = *LeagueRewardPopup::Instance();
    EXPECT_EQ(reward.coinReward, 95);
    EXPECT_EQ(reward.userRanking, 2);
    ASSERT_TRUE(PumpUntil([] { return Interactable("ClaimButton"); }, 5.0)) << "the medal count-up ends";
    EXPECT_EQ(reward.honorPointText->text, "80");
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->league_type, -1) << "the finished league is let go";

    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERESULT));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, kCoins + 95);
    EXPECT_EQ(CoinCounter(), std::to_string(kCoins + 95));
    LeagueResultPopup& result = *LeagueResultPopup::Instance();
    EXPECT_EQ(result.curreuntTier, 2);
    EXPECT_EQ(result.nextTier, 3);
    EXPECT_EQ(result.informText->text, "Promoted! Your next league is Gold.");

    const int checksBefore = Sent("league_check");
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUEREJOIN));
    EXPECT_EQ(LeagueInformPopup::Instance()->mode, 3);
    ASSERT_TRUE(PumpUntil([this] { return Sent("league_join") == 1; })) << "the page's check offers the join";
    EXPECT_EQ(Sent("league_check"), checksBefore + 1);

    ASSERT_TRUE(Press("JoinButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERANKING));
    ASSERT_TRUE(PumpUntil([] { return !RowsOnScreen().empty(); }, 5.0));
    EXPECT_EQ(Sent("league_rank"), 2);
    EXPECT_EQ(RowsOnScreen(), (Strings{"Dee 10", "You 0"}));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->league_type, 3);
    EXPECT_EQ(CoinCounter(), std::to_string(kCoins + 95)) << "the coins stay";

    // Closed, the lobby is left with the new league: its rank on the badge, the button usable.
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed() && D::IsEmpty(); }));
    EXPECT_FALSE(G::isLeagueNetworking);
    EXPECT_TRUE(Interactable("LeagueButton"));
    const Lobby* lobby = Lobby::Existing();
    ASSERT_TRUE(lobby && lobby->leagueRankingText);
    EXPECT_EQ(lobby->leagueRankingText->text, "#2");
}

} // namespace
