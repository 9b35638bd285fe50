// The treasure road headless against the game-server double: a player at level 46 plays the
// five balls, each board built from its record (moves, the single threshold, the HUD's level)
// and cleared by a script. Each clear posts one successful "game_end_tbox", shows the clear
// popup and walks the marker on. The fifth clear's popup waits for its result, hands over to
// the box opening, which gives the box once even when the box is tapped during the opening, and
// the all-cleared popup leads back to the main map. Offline, the fifth clear is queued and
// replayed, and the box opening waits on the connection popup before it offers its close.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureRewardPopup.h"
#include "events/TreasureboxManager.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/IngameUIManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;

constexpr int kMoves[5] = {20, 19, 18, 17, 16};
constexpr int kThresholds[5] = {300, 400, 500, 600, 700};

class TreasureClearRunTest : public testing_support::SceneRunTest {
protected:
    static NetworkManager& Network() { return *NetworkManager::Instance(); }
    int AccountBall() const { return server.AccountOf(accountId)->game_level_tbox; }
    int SuccessfulEnds() const {
        int n = 0;
        const std::optional<GameServerDouble::Account> account = server.AccountOf(accountId);
        if (!account) return 0;
        for (const Json& params : account->tboxResults) n += params.value("result", std::string()) == "success";
        return n;
    }
    // Presses the active button of that name inside the popup: the clear popup's OK stays under the
    // connection popup's.
    bool PressOn(const engine::Component* popup, const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
            engine::GameObject* object = button->gameObject();
            if (!popup || object->name() != name || !object->activeInHierarchy()) continue;
            for (const engine::GameObject* up = object; up; up = up->parent())
                if (up == popup->gameObject()) return h.PressButton(object->Path());
        }
        ADD_FAILURE() << "no active button " << name << " in that popup";
        return false;
    }
    static int Items(int iid) {
        for (const MyItem_Json& row : Network().userInfo()->myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }

    // A running event of five balls with their own moves and threshold; the box answers four
    // rewards: medal buff 3600 s, five lives, and item 2 twice.
    void OpenEvent() {
        Json levels = Json::array();
        for (int b = 1; b <= 5; ++b)
            levels.push_back(GameServerDouble::TreasureLevelRecord(b, kMoves[b - 1], kThresholds[b - 1]));
        server.SetTreasure("tboxGameRankList", levels);
        server.OpenTreasureEvent();
        server.SetTreasureBoxResult(5, Json::array({{{"reward_type", 13}, {"reward_value", "3600"}},
                                                    {{"reward_type", 10}, {"reward_value", "5"}},
                                                    {{"reward_type", 2}, {"reward_value", "1"}},
                                                    {{"reward_type", 2}, {"reward_value", "2"}}}));
    }
    // In the lobby on `ball`, the day's invitation seen, the map entered and the ball's start popup up.
    void EnterOnBall(int ball) {
        OpenEvent();
        LocalDataManager::Instance()->SetOneDayTreasureOpenData();
        ASSERT_TRUE(EnterLobbyAs(46, [ball](GameServerDouble::Account& a) {
            a.game_level_tbox = ball;
            a.items[2] = 1;
        }));
        ASSERT_TRUE(PumpUntil([] { return D::IsEmpty() && !D::IsDisplayed(); }, 30.0));
        ASSERT_TRUE(Press("TreasureButton"));
        ASSERT_TRUE(PumpUntil([] { return G::isTreasureMap; }, 5.0));
        TreasureboxManager* map = TreasureboxManager::Existing();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(PumpUntil([map] { return !map->isMoveTreasureLevel; }, 8.0)) << "a first visit's opening";
        D::Clear();
        D::POPUP_STATE(0);
        map->ClickTreasureLevelBall(ball);
        ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELINFO));
    }
    // Ball b from its start popup into play: the board of its record.
    void StartBall(int b) {
        SCOPED_TRACE("ball " + std::to_string(b));
        ASSERT_EQ(G::NowPlayTreasureLevel, b);
        ASSERT_TRUE(Press("PlayButton"));
        ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
        IngameStateManager& state = *IngameStateManager::Instance();
        EXPECT_EQ(state.moveCount, kMoves[b - 1]);
        EXPECT_EQ(state.goalScore, (std::array<int, 3>{kThresholds[b - 1], kThresholds[b - 1], kThresholds[b - 1]}));
        const engine::Text* level = IngameUIManager::Instance()->textLevel.get();
        ASSERT_NE(level, nullptr);
        EXPECT_NE(level->text.find(std::to_string(b)), std::string::npos) << level->text;
    }
    // The goals met as by the last tap, and the finale skipped: the clear popup comes next.
    void ClearByScript(int b) {
        IngameStateManager& state = *IngameStateManager::Instance();
        state.score = kThresholds[b - 1] + 100;
        state.remainGoalNum = -1;
        state.GameClear();
        ASSERT_TRUE(PumpUntil(
            [&state] {
                return state.GetGameState() == IngameStateManager::GAME_STATE::FINALE ||
                       state.GetGameState() == IngameStateManager::GAME_STATE::AFTER_FINALE;
            },
            10.0));
        state.SkipFinale();
    }
};

TEST_F(TreasureClearRunTest, FiveBallsClearedOpenTheBoxOnceAndLeadBackToTheMainMap) {
    EnterOnBall(1);
    for (int b = 1; b <= 4; ++b) {
        SCOPED_TRACE("ball " + std::to_string(b));
        StartBall(b);
        ClearByScript(b);
        ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELCLEAR));
        ASSERT_TRUE(PumpUntil([this, b] { return SuccessfulEnds() == b; }, 10.0));
        EXPECT_EQ(AccountBall(), b + 1);
        ASSERT_TRUE(PumpUntil([] { return !Network().isSuceesTreasureResult; }, 10.0));
        ASSERT_TRUE(Press("OKButton"));
        if (b == 3) {
            // Three treasure clears in a row offer the share of the result; its close goes on.
            ASSERT_TRUE(Shown(D::POPUP_SUCCESS_SHARE));
            ASSERT_TRUE(Press("CloseButton"));
        }
        ASSERT_TRUE(PumpUntil([] { return InLobby() && G::isTreasureMap; }, 30.0));
        // The walk to the next ball ends with its start popup.
        ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELINFO));
        EXPECT_EQ(Network().userInfo()->game_level_tbox, b + 1);
    }

    // Ball 5: the result is answered late; the clear popup's close waits for it.
    server.DelayTreasureEnd(std::chrono::milliseconds(400));
    StartBall(5);
    ClearByScript(5);
    ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELCLEAR));
    ASSERT_TRUE(Network().isSuceesTreasureResult) << "the late reply is still out";
    ASSERT_TRUE(Press("OKButton"));
    PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURELEVELCLEAR) << "held while the result is sent";
    ASSERT_TRUE(PumpUntil([] { return !Network().isSuceesTreasureResult; }, 30.0));
    EXPECT_EQ(SuccessfulEnds(), 5);
    EXPECT_EQ(Sent("game_end_tbox"), 5);
    ASSERT_TRUE(Network().treasureResult.has_value());

    LifeManager& life = *LifeManager::Instance();
    life.life = 5;
    life.isMedalBuff = 1;
    life.medalBuffTime = 1000;
    const int itemsBefore = Items(2);
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_TREASUREREWARD; }, 5.0));
    PumpUntil([] { return false; }, 0.2);
    ASSERT_TRUE(Press("GoldBoxButton"));  // tapped during the opening
    PumpUntil([] { return false; }, 2.0); // the timed opening shows the same result
    EXPECT_EQ(life.medalBuffTime, 4600);
    EXPECT_EQ(life.life, 10);
    EXPECT_EQ(Items(2), itemsBefore + 3) << "two rewards of one item both add";
    EXPECT_TRUE(TreasureRewardPopup::Instance()->rewardApplied);

    ASSERT_TRUE(Press("BoxCloseButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 30.0));
    ASSERT_TRUE(Shown(D::POPUP_TREASUREEND));
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return !G::isTreasureMap && D::GetNowPopupState() == 0; }, 10.0));
    EXPECT_EQ(AccountBall(), 6);
    EXPECT_EQ(SuccessfulEnds(), 5) << "one successful end per ball";
}

TEST_F(TreasureClearRunTest, OfflineTheFifthClearIsQueuedAndTheBoxWaitsThenOffersItsClose) {
    EnterOnBall(5);
    StartBall(5);
    reachability->SetOnline(false);
    const int sentBefore = Sent("game_end_tbox");
    ClearByScript(5);
    ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELCLEAR));
    EXPECT_EQ(Sent("game_end_tbox"), sentBefore) << "queued, not posted";
    EXPECT_FALSE(Network().treasureResult.has_value());

    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(Shown(D::POPUP_TREASURECONNECTION)) << "0.7 s without a result";
    const TreasureRewardPopup& box = *TreasureRewardPopup::Instance();
    const TreasureConnectionPopup* connection = TreasureConnectionPopup::Instance();
    EXPECT_FALSE(box.buttonObj->activeInHierarchy());
    ASSERT_TRUE(PressOn(connection, "OKButton"));
    ASSERT_TRUE(Shown(D::POPUP_TREASURECONNECTION)) << "shown again while offline";
    EXPECT_FALSE(box.buttonObj->activeInHierarchy());

    reachability->SetOnline(true);
    ASSERT_TRUE(PumpUntil([this] { return SuccessfulEnds() == 1; }, 30.0)) << "the queued clear replayed";
    ASSERT_TRUE(PressOn(connection, "OKButton"));
    ASSERT_TRUE(PumpUntil([&box] { return box.buttonObj->activeInHierarchy(); }, 5.0)) << "never stuck";
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASUREREWARD);
    ASSERT_TRUE(Press("BoxCloseButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 30.0));
}

} // namespace
