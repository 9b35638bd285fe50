// The treasure road headless through the real scenes. Against our game server, a player at
// level 46 plays the five balls of the shipped road, each board built from its record (moves,
// the single threshold, the HUD's level) and cleared by a script. Each clear posts one
// successful "game_end_tbox", shows the clear popup and walks the marker on; the fifth clear's
// reply carries the box, whose opening gives it once even when the box is tapped during the
// opening, and the all-cleared popup leads back to the main map. Against the double, the fifth
// clear's result answered late holds the clear popup, a box of two rewards of one item adds
// both, and offline the fifth clear is queued and replayed while the box opening waits on the
// connection popup before it offers its close.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureRewardPopup.h"
#include "events/TreasureboxManager.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/IngameUIManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ServerSeeds.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;

NetworkManager& Network() { return *NetworkManager::Instance(); }

template <class Run>
class TreasureClearRun : public Run {
protected:
    // The road's ball b (1-5): its moves and its one threshold.
    virtual int Moves(int b) const = 0;
    virtual int Threshold(int b) const = 0;
    // The account on `ball` of a running road with one punch gun, as the test's server keeps it.
    virtual void EnterLobbyOnBall(int ball) = 0;
    virtual std::int64_t AccountBall() const = 0;
    virtual int SuccessfulEnds() const = 0;
    int startCoins = 0;

    // Presses the active button of that name inside the popup: the clear popup's OK stays under the
    // connection popup's.
    bool PressOn(const engine::Component* popup, const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) {
            engine::GameObject* object = button->gameObject();
            if (!popup || object->name() != name || !object->activeInHierarchy()) continue;
            for (const engine::GameObject* up = object; up; up = up->parent())
                if (up == popup->gameObject()) return this->h.PressButton(object->Path());
        }
        ADD_FAILURE() << "no active button " << name << " in that popup";
        return false;
    }
    // The device's count of an item.
    static int DeviceItems(int iid) {
        for (const MyItem_Json& row : Network().userInfo()->myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }

    // In the lobby on `ball`, the day's invitation seen, the map entered and the ball's start popup up.
    void EnterOnBall(int ball) {
        LocalDataManager::Instance()->SetOneDayTreasureOpenData();
        EnterLobbyOnBall(ball);
        ASSERT_TRUE(this->CloseUntilQuiet());
        startCoins = Network().userInfo()->coin; // with what the start-up notice paid
        ASSERT_TRUE(this->Press("TreasureButton"));
        ASSERT_TRUE(this->PumpUntil([] { return G::isTreasureMap; }, 5.0));
        TreasureboxManager* map = TreasureboxManager::Existing();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(this->PumpUntil([map] { return !map->isMoveTreasureLevel; }, 8.0)) << "a first visit's opening";
        D::Clear();
        D::POPUP_STATE(0);
        map->ClickTreasureLevelBall(ball);
        ASSERT_TRUE(this->Shown(D::POPUP_TREASURELEVELINFO));
    }
    // Ball b from its start popup into play: the board of its record.
    void StartBall(int b) {
        SCOPED_TRACE("ball " + std::to_string(b));
        ASSERT_EQ(G::NowPlayTreasureLevel, b);
        ASSERT_TRUE(this->Press("PlayButton"));
        ASSERT_TRUE(this->PumpUntil([] { return Run::Playing(); }, 30.0));
        IngameStateManager& state = *IngameStateManager::Instance();
        EXPECT_EQ(state.moveCount, Moves(b));
        EXPECT_EQ(state.goalScore, (std::array<int, 3>{Threshold(b), Threshold(b), Threshold(b)}));
        const engine::Text* level = IngameUIManager::Instance()->textLevel.get();
        ASSERT_NE(level, nullptr);
        EXPECT_NE(level->text.find(std::to_string(b)), std::string::npos) << level->text;
    }
    // The goals met as by the last tap, and the finale skipped: the clear popup comes next.
    void ClearByScript(int b) {
        IngameStateManager& state = *IngameStateManager::Instance();
        state.score = Threshold(b) + 100;
        state.remainGoalNum = -1;
        state.GameClear();
        ASSERT_TRUE(this->PumpUntil(
            [&state] {
                return state.GetGameState() == IngameStateManager::GAME_STATE::FINALE ||
                       state.GetGameState() == IngameStateManager::GAME_STATE::AFTER_FINALE;
            },
            10.0));
        state.SkipFinale();
    }
    // Balls 1 to 4 cleared from their start popups, each counted by the server, the marker
    // walking on to the next ball's start popup.
    void ClearFourBalls() {
        for (int b = 1; b <= 4; ++b) {
            SCOPED_TRACE("ball " + std::to_string(b));
            StartBall(b);
            ClearByScript(b);
            ASSERT_TRUE(this->Shown(D::POPUP_TREASURELEVELCLEAR));
            ASSERT_TRUE(this->PumpUntil([this, b] { return SuccessfulEnds() == b; }, 10.0));
            EXPECT_EQ(AccountBall(), b + 1);
            ASSERT_TRUE(this->PumpUntil([] { return !Network().isSuceesTreasureResult; }, 10.0));
            ASSERT_TRUE(this->Press("OKButton"));
            if (b == 3) {
                // Three treasure clears in a row offer the share of the result; its close goes on.
                ASSERT_TRUE(this->Shown(D::POPUP_SUCCESS_SHARE));
                ASSERT_TRUE(this->Press("CloseButton"));
            }
            ASSERT_TRUE(this->PumpUntil([] { return Run::InLobby() && G::isTreasureMap; }, 30.0));
            // The walk to the next ball ends with its start popup.
            ASSERT_TRUE(this->Shown(D::POPUP_TREASURELEVELINFO));
            EXPECT_EQ(Network().userInfo()->game_level_tbox, b + 1);
        }
    }
    // From the reward popup's close to the main map, the road done.
    void LeaveTheRoad() {
        ASSERT_TRUE(this->Press("BoxCloseButton"));
        ASSERT_TRUE(this->PumpUntil([] { return Run::InLobby(); }, 30.0));
        ASSERT_TRUE(this->Shown(D::POPUP_TREASUREEND));
        ASSERT_TRUE(this->Press("OKButton"));
        ASSERT_TRUE(this->PumpUntil([] { return !G::isTreasureMap && D::GetNowPopupState() == 0; }, 10.0));
        EXPECT_EQ(AccountBall(), 6);
        EXPECT_EQ(SuccessfulEnds(), 5) << "one successful end per ball";
    }
};

// The shipped road on our game server.
class TreasureClearRunTest : public TreasureClearRun<testing_support::GameServerRunTest> {
protected:
    static constexpr int kMoves[5] = {25, 25, 24, 24, 22};
    static constexpr int kThresholds[5] = {2000, 2500, 3000, 3500, 4000};
    int Moves(int b) const override { return kMoves[b - 1]; }
    int Threshold(int b) const override { return kThresholds[b - 1]; }
    void EnterLobbyOnBall(int ball) override {
        accountId = SeedAccount(46, 100);
        game->store().Run([&](gameserver::Transaction& tx) { gameserver::account::AddItems(tx, accountId, 2, 1); });
        testing_support::SeedTreasureBall(*this, accountId, ball);
        ASSERT_TRUE(EnterLobby());
    }
    std::int64_t AccountBall() const override { return Account("game_level_tbox"); }
    int SuccessfulEnds() const override {
        int n = 0;
        for (const Json& params : ParamsOf("game_end_tbox")) n += params.value("result", std::string()) == "success";
        return n;
    }
};

// The double's road of its own moves and thresholds, whose box answers four rewards: medal buff
// 3600 s, five lives, and item 2 twice.
class TreasureClearRunFaultTest : public TreasureClearRun<testing_support::SceneRunTest> {
protected:
    static constexpr int kMoves[5] = {20, 19, 18, 17, 16};
    static constexpr int kThresholds[5] = {300, 400, 500, 600, 700};
    int Moves(int b) const override { return kMoves[b - 1]; }
    int Threshold(int b) const override { return kThresholds[b - 1]; }
    void EnterLobbyOnBall(int ball) override {
        Json levels = Json::array();
        for (int b = 1; b <= 5; ++b)
            levels.push_back(GameServerDouble::TreasureLevelRecord(b, kMoves[b - 1], kThresholds[b - 1]));
        server.SetTreasure("tboxGameRankList", levels);
        server.OpenTreasureEvent();
        server.SetTreasureBoxResult(5, Json::array({{{"reward_type", 13}, {"reward_value", "3600"}},
                                                    {{"reward_type", 10}, {"reward_value", "5"}},
                                                    {{"reward_type", 2}, {"reward_value", "1"}},
                                                    {{"reward_type", 2}, {"reward_value", "2"}}}));
        ASSERT_TRUE(EnterLobbyAs(46, [ball](GameServerDouble::Account& a) {
            a.game_level_tbox = ball;
            a.items[2] = 1;
        }));
    }
    std::int64_t AccountBall() const override { return server.AccountOf(accountId)->game_level_tbox; }
    int SuccessfulEnds() const override {
        int n = 0;
        const std::optional<GameServerDouble::Account> account = server.AccountOf(accountId);
        if (!account) return 0;
        for (const Json& params : account->tboxResults) n += params.value("result", std::string()) == "success";
        return n;
    }
};

TEST_F(TreasureClearRunTest, FiveBallsClearedOpenTheBoxOnceAndLeadBackToTheMainMap) {
    EnterOnBall(1);
    ClearFourBalls();

    // Ball 5: its reply carries the shipped box, credited by the server.
    StartBall(5);
    ClearByScript(5);
    ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELCLEAR));
    ASSERT_TRUE(PumpUntil([] { return !Network().isSuceesTreasureResult; }, 30.0));
    EXPECT_EQ(SuccessfulEnds(), 5);
    EXPECT_EQ(Sent("game_end_tbox"), 5);
    ASSERT_TRUE(Network().treasureResult.has_value());
    EXPECT_EQ(Network().treasureResult->rewardInfo.size(), 4u);
    EXPECT_EQ(Account("coin"), startCoins + 200);
    EXPECT_EQ(Items(2), 3);

    LifeManager& life = *LifeManager::Instance();
    life.isMedalBuff = 1;
    life.medalBuffTime = 1000;
    life.isFreeLife = 0;
    life.freeFeedTime = 0;
    const int itemsBefore = DeviceItems(2);
    const int coinsBefore = Network().userInfo()->coin;
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_TREASUREREWARD; }, 5.0));
    PumpUntil([] { return false; }, 0.2);
    ASSERT_TRUE(Press("GoldBoxButton"));  // tapped during the opening
    PumpUntil([] { return false; }, 2.0); // the timed opening shows the same result
    EXPECT_EQ(life.medalBuffTime, 1000 + 1800);
    EXPECT_EQ(life.isFreeLife, 1);
    EXPECT_EQ(life.freeFeedTime, 3600);
    EXPECT_EQ(DeviceItems(2), itemsBefore + 2);
    EXPECT_EQ(Network().userInfo()->coin, coinsBefore + 200);
    EXPECT_EQ(Network().userInfo()->coin, Account("coin")) << "the device and the server agree";
    EXPECT_TRUE(TreasureRewardPopup::Instance()->rewardApplied);
    LeaveTheRoad();
    EXPECT_EQ(Account("coin"), startCoins + 200) << "the box paid once";
}

TEST_F(TreasureClearRunFaultTest, ALateFifthResultHoldsTheClearPopupAndTheBoxAddsTwoRewardsOfOneItem) {
    EnterOnBall(1);
    ClearFourBalls();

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
    const int itemsBefore = DeviceItems(2);
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_TREASUREREWARD; }, 5.0));
    PumpUntil([] { return false; }, 0.2);
    ASSERT_TRUE(Press("GoldBoxButton"));  // tapped during the opening
    PumpUntil([] { return false; }, 2.0); // the timed opening shows the same result
    EXPECT_EQ(life.medalBuffTime, 4600);
    EXPECT_EQ(life.life, 10);
    EXPECT_EQ(DeviceItems(2), itemsBefore + 3) << "two rewards of one item both add";
    EXPECT_TRUE(TreasureRewardPopup::Instance()->rewardApplied);
    LeaveTheRoad();
}

TEST_F(TreasureClearRunFaultTest, OfflineTheFifthClearIsQueuedAndTheBoxWaitsThenOffersItsClose) {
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
