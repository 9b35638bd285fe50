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
        if (giveUp)
            confirm->Close();
        else
            ASSERT_TRUE(PressIn(confirm->continuObj, "ContinueButton"));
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
        PlayBall(2);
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
            popup->Close3(); // the purchase's reply
            Settle();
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
