// The league's inform pages (28-30, 33-35) and the shorter-league notice (91), headless in the
// lobby against the game-server double: the Beginner start's pages and funnel step, the
// explanation pages over the ranking, the back key in each state, the notice before the rejoin
// page, and the rejoin's wait for the join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "events/LeagueInformPopup.h"
#include "events/LeagueNoticePopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using Json = engine::Json;

constexpr std::string_view kBeginnerStartStep = "21-0. Level 18 : League_Beginner_Start";

class LeagueInformPopupTest : public testing_support::SceneRunTest {
protected:
    // In the lobby with the league's own start-up check answered by a message that leads
    // nowhere, so the tests open the pages themselves.
    void EnterLobby(int level) {
        server.SetLeagueReply("league_check", {{"message", "maintenance"}});
        ASSERT_TRUE(EnterLobbyAs(level));
        ASSERT_TRUE(PumpUntil([this] { return Sent("league_check") == 1 && Idle(); }));
        ASSERT_FALSE(D::IsDisplayed());
        server.ClearRecord();
    }
    static bool Idle() { return !NetworkManager::Instance()->isNetWorking && D::IsEmpty() && !Animating(); }
    static bool Animating() {
        const auto informs = engine::FindObjectsOfType<LeagueInformPopup>();
        return !informs.empty() && informs.front()->isTween;
    }
    static LeagueInformPopup& Inform() { return *engine::FindObjectsOfType<LeagueInformPopup>().front(); }
    // The funnel steps counted on the server, by text.
    int Steps(std::string_view step) const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                n += command.cmd == "appevent" && command.params.value("STEP", std::string()) == step;
        return n;
    }
    // Pumps a second: long enough for any animation.
    void Settle() { PumpUntil([] { return false; }, 1.0); }
    void WalkTheStartPages(int level);
};

// Through the start page's Next, the reward page and the tier-step page, at a level reached.
void LeagueInformPopupTest::WalkTheStartPages(int level) {
    EnterLobby(level);
    FacebookManager::Instance()->isFirstAppEvent = true; // the app's first run
    server.SetLeagueReply("league_check", {{"league_available", "Y"}, {"join_available", "N"}});
    D::Add(D::POPUP_LEAGUESTARTINFORM);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUESTARTINFORM));
    EXPECT_EQ(Inform().mode, 0);
    ASSERT_TRUE(PumpUntil([this] { return Sent("league_check") == 1; })) << "the page asks whether to join";
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUEREWARDINFORM));
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEAGUETIERSTEPINFORM));
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed() && !Animating(); }));
    EXPECT_EQ(Sent("league_check"), 1) << "only the start and rejoin pages ask";
}

TEST_F(LeagueInformPopupTest, TheStartPagesAtLevel18CountTheFunnelStep) {
    WalkTheStartPages(18);
    EXPECT_EQ(Steps(kBeginnerStartStep), 1);
}

TEST_F(LeagueInformPopupTest, TheStartPagesAtLevel19CountNoStep) {
    WalkTheStartPages(19);
    EXPECT_EQ(Steps(kBeginnerStartStep), 0);
}

TEST_F(LeagueInformPopupTest, TheStartPagesJoinOpensTheRankingAndAsksForItsRows) {
    EnterLobby(20);
    D::Add(D::POPUP_LEAGUESTARTINFORM);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUESTARTINFORM));
    ASSERT_TRUE(Press("JoinButton"));
    ASSERT_TRUE(PumpUntil([this] { return Sent("league_rank") == 1; }));
    EXPECT_TRUE(G::isLeagueNetworking || D::GetNowPopupState() == D::POPUP_LEAGUERANKING ||
                D::IsContain(D::POPUP_LEAGUERANKING))
        << "the ranking follows the start page";
}

TEST_F(LeagueInformPopupTest, TheExplanationPagesOverTheRankingAndTheBackKeyInEachState) {
    EnterLobby(20);
    // The back key leaves the start page alone: only its buttons close it.
    D::Add(D::POPUP_LEAGUESTARTINFORM);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUESTARTINFORM));
    h.PressBack();
    Settle();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEAGUESTARTINFORM);
    Inform().Close();
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed() && !Animating(); }));

    // Over the ranking, opened on the rows held: the question marks queue the pages, which
    // show over it; their OK and the back key go back to the ranking.
    NetworkManager& network = *NetworkManager::Instance();
    network.leagueMemberList.clear();
    for (int rank = 1; rank <= 3; ++rank) {
        UserInfo row;
        row.hv_uid = rank == 2 ? accountId : "u-" + std::to_string(rank);
        row.fname = "Member " + std::to_string(rank);
        row.honor_point = 100 - rank;
        row.leagueRank = rank;
        network.leagueMemberList.push_back(row);
    }
    G::isLeagueNetworking = false;
    D::Add(D::POPUP_LEAGUERANKING);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUERANKING));
    for (const int page : {D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER, D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER}) {
        SCOPED_TRACE(page);
        // A question mark while the rows are still on their way is ignored.
        NetworkManager::Instance()->isNetWorking = true;
        Inform().QuestionMarkButton(page == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER ? 4 : 5);
        EXPECT_TRUE(D::IsEmpty());
        NetworkManager::Instance()->isNetWorking = false;
        Inform().QuestionMarkButton(page == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER ? 4 : 5);
        ASSERT_TRUE(Shown(page));
        EXPECT_EQ(Inform().mode, page == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER ? 4 : 5);
        // Nothing replaces a page over the ranking.
        Inform().ShowPopup(0);
        EXPECT_EQ(D::GetNowPopupState(), page);
        h.PressBack();
        ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LEAGUERANKING && !Animating(); }));
        EXPECT_FALSE(Inform().Switch->activeSelf());
    }
}

TEST_F(LeagueInformPopupTest, TheShorterLeagueNoticeComesBeforeTheRejoinPageOnce) {
    EnterLobby(30);
    G::league_reduce_target = true;
    D::Add(D::POPUP_LEAGUEREJOIN);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUE_NOTICE));
    EXPECT_FALSE(G::league_reduce_target) << "the notice takes the reply's flag";
    h.PressBack(); // the back key closes the notice
    ASSERT_TRUE(Shown(D::POPUP_LEAGUEREJOIN));
    EXPECT_EQ(Inform().mode, 3);
    h.PressBack();
    Settle();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEAGUEREJOIN) << "the back key leaves the rejoin page alone";
    Inform().Close();
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed() && !Animating(); }));

    D::Add(D::POPUP_LEAGUEREJOIN);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUEREJOIN)) << "a second rejoin page comes without the notice";
}

TEST_F(LeagueInformPopupTest, TheRejoinWaitEndsOnTheJoinOnNoLeagueAndOnAFailedCheck) {
    EnterLobby(30);
    NetworkManager& network = *NetworkManager::Instance();
    server.SetLeagueReply("league_join", {{"result", 1}});
    struct Case {
        const char* name;
        Json check;
        bool failing;
        bool ranking;   // the popup closed for the ranking and asked for its rows
        int joins = 1;  // league_join requests sent
    };
    const std::vector<Case> cases = {
        {"the join", {{"league_available", "Y"}, {"join_available", "Y"}}, false, true},
        {"no league", {{"message", "no league"}}, false, false},
        {"a failed check", Json::object(), true, false},
        // A second answer once the first joined: the league runs and offers no join.
        {"already in the running league",
         {{"message", "league running"}, {"league_available", "Y"}, {"join_available", "N"}},
         false,
         true,
         0},
        {"a running league without a message", {{"league_available", "Y"}, {"join_available", "N"}}, false, true, 0},
        {"any other message", {{"message", "maintenance"}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        network.noLeague = false;
        G::leagueJoinComplete = false;
        server.ClearRecord();
        server.SetLeagueReply("league_check", c.check);
        server.FailTransport("league_check", c.failing);
        D::Add(D::POPUP_LEAGUEREJOIN);
        ASSERT_TRUE(Shown(D::POPUP_LEAGUEREJOIN));
        ASSERT_TRUE(Press("JoinButton"));
        EXPECT_TRUE(Inform().rejoinWaitStateflag);
        EXPECT_TRUE(network.isNetWorking) << "the network wait shows";
        ASSERT_TRUE(PumpUntil([] { return !Inform().rejoinWaitStateflag; }, 30.0));
        EXPECT_FALSE(network.isNetWorking);
        if (c.ranking) {
            ASSERT_TRUE(PumpUntil([this] { return Sent("league_rank") == 1; }));
            EXPECT_EQ(Sent("league_join"), c.joins);
            ASSERT_TRUE(PumpUntil([] { return !Animating(); }));
            EXPECT_FALSE(Inform().Switch->activeSelf()) << "the page closed for the ranking";
            EXPECT_TRUE(G::isLeagueNetworking || D::GetNowPopupState() == D::POPUP_LEAGUERANKING ||
                        D::IsContain(D::POPUP_LEAGUERANKING));
            // The next case starts once the rows have come and the ranking is closed: a reply of
            // this case that came later would open the ranking over the next case's page.
            ASSERT_TRUE(PumpUntil([] { return !G::isLeagueNetworking; }));
            ASSERT_TRUE(CloseUntilQuiet());
        } else {
            Settle();
            EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEAGUEREJOIN) << "the page stays open";
            EXPECT_EQ(Sent("league_rank"), 0);
            // The level start is no longer held back.
            Inform().Close();
            ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed() && !Animating(); }));
        }
        server.FailTransport("league_check", false);
    }
}

TEST_F(LeagueInformPopupTest, OfflineAButtonHidesTheLeagueAndOpensTheConnectionPopup) {
    EnterLobby(20);
    D::Add(D::POPUP_LEAGUESTARTINFORM);
    ASSERT_TRUE(Shown(D::POPUP_LEAGUESTARTINFORM));
    reachability->SetOnline(false);
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(Shown(D::POPUP_CONNECTION));
    EXPECT_FALSE(NetworkManager::Instance()->showLeagueIcon);
    EXPECT_FALSE(D::IsContain(D::POPUP_LEAGUEREWARDINFORM));
    reachability->SetOnline(true);
}

} // namespace
