// The treasure level's result popups in the play scene on the manual clock: the fail count kept
// once per popup object, the clear popup's reset of it and its close held while the clear's
// result is in flight, the five-ball rows of 53, 54 and 66, the fifth ball, the quit
// confirmation and the coin continue of 66, and the connection popup 57.
#include "session/LevelEndTestFixture.h"

#include <string>
#include <vector>

#include "core/popup/POPUP_DEFINE.h"
#include "events/LevelTreasureClearPopup.h"
#include "events/LevelTreasureFailPopup.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureContinuePopup.h"
#include "session/ComtinuePopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/InGameOptionPopup.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;
constexpr int kPrice = 90;

class TreasureResultPopupTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        reachability->SetOnline(true);
    }

    // Treasure ball `ball` in play, the player's treasure level at `ballReached`.
    IngameStateManager& PlayBall(int ball, int ballReached = 0) {
        D::ResetForTest(); // what the last attempt left queued
        G::isTreauseLevel = false; // the board comes from the test's own record
        IngameStateManager& state = Play(12, 12);
        G::isTreauseLevel = true;
        G::NowPlayLevel = 0;
        G::NowPlayTreasureLevel = ball;
        GameDataManager::GameData()->userInfo.game_level_tbox = ballReached > 0 ? ballReached : ball;
        return state;
    }
    void UntilShown(int popupID) {
        for (int frames = 0; D::GetNowPopupState() != popupID && frames < 120; ++frames) h.StepFrame();
        ASSERT_EQ(D::GetNowPopupState(), popupID);
        h.RunSeconds(0.6); // the open animation
    }
    void Settle() { h.RunSeconds(0.8); }
    static bool On(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }
    static bool LeavingForTheMap() {
        const InGameLoadingPopup* loading = InGameLoadingPopup::Instance();
        return loading && loading->Switch && loading->Switch->activeSelf();
    }
    static void Catalogue(bool withContinue, int coins) {
        UserGameDataContainer& record = *GameDataManager::GameData();
        record.userInfo.coin = coins;
        record.itemList.clear();
        if (!withContinue) return;
        ItemList_Json row;
        row.iid = 1;
        row.bundle_1_price = kPrice;
        record.itemList = {row};
    }
    bool PressIn(const engine::Ref<engine::GameObject>& group, const char* button) {
        return h.PressButton(PathOf(group.get()) + "/" + button);
    }

    testing_support::ScopedNetworkReachability reachability;
};

// A cleared ball reports through the treasure command and raises the map's clear flag; the
// treasure clear popup comes through the queue in place of the level clear popup.
TEST_F(TreasureResultPopupTest, AClearedBallReportsItsResultAndQueuesTheTreasureClearPopup) {
    IngameStateManager& state = PlayBall(3);
    NetworkManager::Instance()->set_tBoxlevelInfoList(std::vector<tBoxGameInfo_Json>(5));
    state.score = 1200;
    state.moveCount = 0;
    state.remainGoalNum = -1;
    state.GameClear();
    h.RunSeconds(1.0 + 1.6 + 0.8 + 0.05); // the clear banner
    const engine::Json ends = Queued("game_end_tbox");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value("gid", 0), 3);
    EXPECT_EQ(ends[0].value("result", std::string()), "success");
    EXPECT_EQ(ends[0].value("score", 0), 1200);
    EXPECT_TRUE(Queued("game_end").empty()) << "no numbered level's result";
    EXPECT_TRUE(G::isClearLevelTbox) << "the walk to ball 4 runs back in the lobby";
    UntilShown(D::POPUP_TREASURELEVELCLEAR);
    EXPECT_EQ(Lines("[LevelClearPopup]"), 0);
    EXPECT_EQ(GameDataManager::GameData()->userInfo.game_level_tbox, 3) << "the walk raises it, not the popup";
}

// A failed ball reports its fail, takes the treasure road back to ball 1 and shows the
// treasure fail popup: from a dead board, and from the continue offers given up.
TEST_F(TreasureResultPopupTest, AFailedBallReportsItsFailAndShowsTheTreasureFailPopup) {
    for (const bool deadBoard : {true, false}) {
        SCOPED_TRACE(deadBoard ? "a dead board" : "the offers given up");
        IngameStateManager& state = PlayBall(4);
        if (deadBoard)
            state.GameOver();
        else
            ContinueOfferParts::OnFailProcess();
        const engine::Json ends = Queued("game_end_tbox");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].value("gid", 0), 4);
        EXPECT_EQ(ends[0].value("result", std::string()), "fail");
        EXPECT_EQ(ends[0].value("resultreason", 0), 1);
        EXPECT_TRUE(Queued("game_end").empty());
        EXPECT_EQ(GameDataManager::GameData()->userInfo.game_level_tbox, 1);
        UntilShown(D::POPUP_TREASURELEVELFAIL);
        EXPECT_EQ(Lines("[LevelFailPopup]"), 0);
        EXPECT_EQ(G::lastFailedLevel_Treasure, 4);
    }
}

// Every attempt loads the play scene again, so every attempt has a popup object of its own.
TEST_F(TreasureResultPopupTest, FailsAreCountedOncePerPopupObjectAndAClearOfThatBallResets) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        PlayBall(2);
        LevelTreasureFailPopup::Instance()->ShowPopup();
        UntilShown(D::POPUP_TREASURELEVELFAIL);
        EXPECT_EQ(G::lastFailedLevel_Treasure, 2);
        EXPECT_EQ(G::lastFailedCount_Treasure, attempt);
    }

    // Another ball starts again at 1, and a second show in the same attempt adds nothing.
    PlayBall(3);
    LevelTreasureFailPopup* fail = LevelTreasureFailPopup::Instance();
    fail->ShowPopup();
    UntilShown(D::POPUP_TREASURELEVELFAIL);
    fail->Close1();
    Settle();
    ASSERT_EQ(D::GetNowPopupState(), 0);
    fail->ShowPopup();
    UntilShown(D::POPUP_TREASURELEVELFAIL);
    EXPECT_EQ(G::lastFailedLevel_Treasure, 3);
    EXPECT_EQ(G::lastFailedCount_Treasure, 1);

    // A clear of another ball leaves the count alone; a clear of the failed one resets it.
    PlayBall(4);
    LevelTreasureClearPopup::Instance()->ShowPopup();
    UntilShown(D::POPUP_TREASURELEVELCLEAR);
    EXPECT_EQ(G::lastFailedCount_Treasure, 1);
    PlayBall(3);
    LevelTreasureClearPopup::Instance()->ShowPopup();
    UntilShown(D::POPUP_TREASURELEVELCLEAR);
    EXPECT_EQ(G::lastFailedCount_Treasure, 0);
    EXPECT_EQ(G::lastFailedLevel_Treasure, -1);
}

// Per ball 1 to 5: cleared picture, not-cleared picture, check mark, treasure icon.
TEST_F(TreasureResultPopupTest, TheBallRowsOfTheClearFailAndContinuePopups) {
    struct Ball {
        bool cleared, notCleared, check, icon;
    };
    struct Case {
        const char* name;
        int popupID;
        std::vector<Ball> before; // as the popup is filled, before its open animation ends
        std::vector<Ball> after;  // once it is open
    };
    const Ball done{true, false, true, false};
    const Ball reached{true, false, false, false}, reachedIcon{true, false, false, true};
    const Ball ahead{false, true, false, false};
    const Case cases[] = {
        {"53 on ball 3: two checked, the third cleared, then its icon", D::POPUP_TREASURELEVELCLEAR,
         {done, done, reached, ahead, ahead}, {done, done, reachedIcon, ahead, ahead}},
        {"54 on ball 3: three reached without marks, then their icons", D::POPUP_TREASURELEVELFAIL,
         {reached, reached, reached, ahead, ahead}, {reachedIcon, reachedIcon, reachedIcon, ahead, ahead}},
        {"66 on ball 3: as the fail popup", D::POPUP_TREASURECONTINUE,
         {reached, reached, reached, ahead, ahead}, {reachedIcon, reachedIcon, reachedIcon, ahead, ahead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayBall(3);
        const TreasureBallRow* row = nullptr;
        if (c.popupID == D::POPUP_TREASURELEVELCLEAR) {
            LevelTreasureClearPopup::Instance()->ShowPopup();
            row = &LevelTreasureClearPopup::Instance()->balls;
        } else if (c.popupID == D::POPUP_TREASURELEVELFAIL) {
            LevelTreasureFailPopup::Instance()->ShowPopup();
            row = &LevelTreasureFailPopup::Instance()->balls;
        } else {
            TreasureContinuePopup::Instance()->ShowPopup();
            row = &TreasureContinuePopup::Instance()->balls;
        }
        const auto expect = [row](const std::vector<Ball>& balls) {
            for (std::size_t k = 0; k < balls.size(); ++k) {
                SCOPED_TRACE(k + 1);
                EXPECT_EQ(On(row->ClearBallObject[k]), balls[k].cleared);
                EXPECT_EQ(On(row->NoneClearBallObject[k]), balls[k].notCleared);
                EXPECT_EQ(On(row->ClearCheckObject[k]), balls[k].check);
                EXPECT_EQ(On(row->TreasureIconObj[k]), balls[k].icon);
            }
        };
        expect(c.before);
        UntilShown(c.popupID);
        expect(c.after);
    }
}

TEST_F(TreasureResultPopupTest, TheClearPopupsCloseWaitsForTheResultInFlight) {
    PlayBall(3);
    NetworkManager* network = NetworkManager::Instance();
    network->isSuceesTreasureResult = true;
    LevelTreasureClearPopup* clear = LevelTreasureClearPopup::Instance();
    clear->ShowPopup();
    UntilShown(D::POPUP_TREASURELEVELCLEAR);
    clear->Close();
    h.PressBack();
    clear->Close1();
    Settle();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURELEVELCLEAR);
    EXPECT_FALSE(LeavingForTheMap());

    network->isSuceesTreasureResult = false;
    clear->Close();
    Settle();
    EXPECT_FALSE(clear->IsOpen());
    EXPECT_TRUE(LeavingForTheMap()) << "a ball below the box goes back to the treasure map";
}

TEST_F(TreasureResultPopupTest, TheFifthBallOpensTheBoxAndItsCloseKeepsThePopupForTheBoxRewards) {
    PlayBall(5);
    LevelTreasureClearPopup* clear = LevelTreasureClearPopup::Instance();
    clear->ShowPopup();
    EXPECT_EQ(GameDataManager::GameData()->userInfo.game_level_tbox, 6) << "all five are cleared at once";
    EXPECT_FALSE(On(clear->clear5ObjectEffect));
    h.RunSeconds(1.4);
    EXPECT_FALSE(On(clear->clear5ObjectEffect));
    EXPECT_TRUE(On(clear->clear5ObjectIdle));
    h.RunSeconds(0.2);
    EXPECT_TRUE(On(clear->clear5ObjectEffect));
    EXPECT_FALSE(On(clear->clear5ObjectIdle));

    clear->Close();
    Settle();
    EXPECT_TRUE(clear->IsOpen()) << "the box reward popup opens over it and ends with Close1";
    EXPECT_FALSE(LeavingForTheMap());
    clear->Close1();
    Settle();
    EXPECT_FALSE(clear->IsOpen());
    EXPECT_TRUE(LeavingForTheMap());
}

TEST_F(TreasureResultPopupTest, TheFailPopupsRetryLeavesForTheTreasureMapLikeItsClose) {
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "close");
        PlayBall(2);
        LevelTreasureFailPopup* fail = LevelTreasureFailPopup::Instance();
        fail->ShowPopup();
        UntilShown(D::POPUP_TREASURELEVELFAIL);
        if (retry)
            fail->RetryButton();
        else
            fail->Close();
        Settle();
        EXPECT_EQ(D::GetNowPopupState(), 0);
        EXPECT_TRUE(D::IsEmpty()) << "no pre-level popup: a ball starts again from the map";
        EXPECT_TRUE(LeavingForTheMap());
    }
}

// The options menu's quit on a treasure level: the confirmation's continue goes back to the
// level, its give-up to the treasure map.
TEST_F(TreasureResultPopupTest, TheQuitConfirmationContinuesOrGivesUp) {
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "give up" : "continue");
        IngameStateManager& state = PlayBall(3);
        TreasureContinuePopup::Instance()->index_ = 4; // whatever was set before
        InGameOptionPopup* menu = InGameOptionPopup::Instance();
        menu->ShowPopup();
        h.RunSeconds(0.6);
        menu->GameQuit();
        UntilShown(D::POPUP_TREASURECONTINUE);
        TreasureContinuePopup* confirm = TreasureContinuePopup::Instance();
        EXPECT_EQ(confirm->index_, 0);
        EXPECT_TRUE(On(confirm->continuObj));
        EXPECT_FALSE(On(confirm->continuCoinObj));
        ASSERT_TRUE(PressIn(confirm->continuObj, giveUp ? "GiveUpButton" : "ContinueButton"));
        Settle();
        EXPECT_EQ(D::GetNowPopupState(), 0);
        EXPECT_EQ(LeavingForTheMap(), giveUp);
        EXPECT_EQ(state.GetGameState(), GAME_STATE::PLAY);
        EXPECT_TRUE(Queued("game_end_tbox").empty()) << "a quit reports no result";
    }
}

// The coin-continue layout: its give-up fails the level (54), its purchase makes way for the
// connection popup or the coin shop, and is refused without a catalogue row to charge.
TEST_F(TreasureResultPopupTest, TheCoinContinueBuysOnlyWithAPriceAndItsGiveUpFailsTheLevel) {
    struct Case {
        const char* name;
        bool online, catalogued;
        int coins;
        std::vector<int> queued; // after the press
        bool buying;             // the purchase is held open
    };
    const Case cases[] = {
        {"offline: the connection popup first", false, true, 500,
         {D::POPUP_TREASURECONTINUE, D::POPUP_CONNECTION}, false},
        {"too few coins: the coin shop first", true, true, 50, {D::POPUP_TREASURECONTINUE, D::POPUP_COINSHOP}, false},
        {"no catalogue row: refused", true, false, 500, {}, false},
        {"enough coins: bought", true, true, 500, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IngameStateManager& state = PlayBall(2);
        Catalogue(c.catalogued, c.coins);
        TreasureContinuePopup* popup = TreasureContinuePopup::Instance();
        popup->index_ = 1;
        popup->ShowPopup();
        UntilShown(D::POPUP_TREASURECONTINUE);
        EXPECT_FALSE(On(popup->continuObj));
        EXPECT_TRUE(On(popup->continuCoinObj));
        EXPECT_EQ(popup->txtContinueCoin->text, c.catalogued ? std::to_string(kPrice) : "");
        reachability->SetOnline(c.online);
        const int bought = G::move5ItemCount;
        ASSERT_TRUE(PressIn(popup->continuCoinObj, "BuyContinueButton"));
        EXPECT_EQ(D::listPopup, c.queued);
        EXPECT_EQ(G::move5ItemCount - bought, c.buying ? 1 : 0) << "one continue item bought";
        Settle();
        if (c.buying) {
            EXPECT_TRUE(popup->isTween) << "held until the purchase's reply";
            const int continues = state.GetAddMoveCnt();
            popup->Close3(); // the purchase's reply
            Settle();
            EXPECT_EQ(state.GetAddMoveCnt(), continues + 1) << "a bought continue counts";
            EXPECT_EQ(state.GetMoveCount(), 5) << "and grants its five moves";
            EXPECT_FALSE(popup->IsOpen());
            EXPECT_EQ(D::GetNowPopupState(), 0);
        } else if (c.queued.empty()) {
            EXPECT_TRUE(popup->IsOpen()) << "the refusal leaves the popup up";
            EXPECT_FALSE(popup->isTween);
        } else {
            EXPECT_FALSE(popup->IsOpen());
            EXPECT_EQ(D::GetNowPopupState(), c.queued.back()) << "the other popup first, 66 after it";
        }
        reachability->SetOnline(true);
    }

    // Giving up the coin continue fails the level: the fail popup, without the queue.
    PlayBall(2);
    TreasureContinuePopup* popup = TreasureContinuePopup::Instance();
    popup->index_ = 1;
    popup->ShowPopup();
    UntilShown(D::POPUP_TREASURECONTINUE);
    popup->Close();
    Settle();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURELEVELFAIL);
    EXPECT_FALSE(LeavingForTheMap());
}

TEST_F(TreasureResultPopupTest, TheConnectionPopupShowsItselfAgainWhileOfflineThenCloses) {
    PlayBall(5);
    TreasureConnectionPopup* wait = TreasureConnectionPopup::Instance();
    int closed = 0;
    wait->OnCloseHandler = [&closed] { ++closed; };
    reachability->SetOnline(false);
    wait->ShowPopup(TreasureConnectionPopup::kWaitingForBoxResult);
    UntilShown(D::POPUP_TREASURECONNECTION);
    for (int press = 0; press < 2; ++press) {
        h.PressBack();
        Settle();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_TREASURECONNECTION);
        EXPECT_TRUE(wait->IsOpen());
        EXPECT_FALSE(wait->isTween);
    }
    EXPECT_EQ(closed, 0);
    reachability->SetOnline(true);
    h.PressBack();
    Settle();
    EXPECT_FALSE(wait->IsOpen());
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_EQ(closed, 1);
}

} // namespace
