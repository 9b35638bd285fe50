// The two continue offers of a level out of moves, in the play scene on the manual clock:
// the free range, making way for the connection popup and the coin shop, the purchase's
// outcome, the exit to the advertised continue or the failure, the goal rows, and the
// advertised continue's video, guard and exit table over the scripted ads SDK.
#include "session/LevelEndTestFixture.h"

#include <string>
#include <vector>

#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/AdManager.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/PackageCoinShop.h"
#include "server/ServerTestFixture.h"
#include "session/ComtinuePopup.h"
#include "session/ContinueADPopup.h"
#include "session/InGameConnectionLostPopup.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;
// Both fixtures put this price in the client's item list, and the purchase fixture also sets it on
// the server double. The balances in the tests derive from it: `kPrice - 1` is 89, one coin short,
// and a granted purchase leaves 500 - 90 = 410.
constexpr int kPrice = 90;

// Fixture for both continue offers. `RunOut` drives a level to the open coin offer; the other
// helpers step frames to a known popup state. Their waits are capped at 120 frames, so a popup
// that never comes fails the test instead of hanging it.
class ContinuePopupTest : public LevelEndFixture {
protected:
    // Online, with an ads SDK that answers at once, is the starting point of each test here. A
    // test that needs another state changes it after this.
    void SetUp() override {
        LevelEndFixture::SetUp();
        reachability->SetOnline(true);
        sdk->answerAtOnce = true;
    }

    // Level 30 played at `reached` with `coins`, the catalogue's five moves at kPrice, the
    // one-time free moves taken or not; back once the continue offer is open.
    IngameStateManager& RunOut(int reached, int coins, bool freeMovesTaken, int level = 30) {
        IngameStateManager& state = Play(level, reached);
        UserGameDataContainer& record = *GameDataManager::GameData();
        record.userInfo.coin = coins;
        record.userInfo.move_once_received = freeMovesTaken ? 1 : 0;
        // The item list is replaced, not extended, so this single entry is the only source for the
        // price on the paid button.
        ItemList_Json moves;
        moves.iid = 1;
        moves.bundle_1_price = kPrice;
        record.itemList = {moves};
        state.moveCount = 0;
        state.GameContinue();
        OpenAndSettle(D::POPUP_CONTINUE);
        return state;
    }

    // The id turns current as the popup starts to open, so the extra 0.6 s comes before a test
    // presses anything. The fatal assertion needs a void function and leaves only this helper, not
    // the test that called it.
    void OpenAndSettle(int popupID) {
        for (int frames = 0; D::GetNowPopupState() != popupID && frames < 120; ++frames) h.StepFrame();
        ASSERT_EQ(D::GetNowPopupState(), popupID);
        h.RunSeconds(0.6); // the open animation
    }
    // Long enough for a popup to close and its successor to take over, so tests read the next
    // popup straight after it. Use `UntilClosed` instead to look at the queue between the two.
    void Settle() { h.RunSeconds(0.8); }
    // Steps until the popup has closed, before the pump takes the next id.
    void UntilClosed(int popupID) {
        for (int frames = 0; D::GetNowPopupState() == popupID && frames < 120; ++frames) h.StepFrame();
        ASSERT_EQ(D::GetNowPopupState(), 0);
    }

    // A button inside a hidden group counts as hidden, whatever its own flag says, and so does a
    // missing object.
    static bool Shown(const engine::Ref<engine::GameObject>& object) {
        return object && object->activeInHierarchy();
    }
    // Presses the button that sits on `group` (the continue buttons sit inside their groups).
    bool Press(const engine::Ref<engine::GameObject>& group, const char* button) {
        return h.PressButton(PathOf(group.get()) + "/" + button);
    }

    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedAdSdk sdk;
};

// The number in `reached` is also the level played. Up to level 10 the continue is free even if
// the one-time moves are gone; at level 11 it is free only while they are still unused.
TEST_F(ContinuePopupTest, TheFreeContinueCoversTheRangeAndTheOneTimeMovesAbove) {
    struct Case {
        const char* name;
        int reached;
        bool taken;        // the one-time free moves
        bool free;         // the free button is offered
        bool marksTaken;   // taking it marks the one-time moves as received
    };
    const Case cases[] = {
        {"at the option's value", 10, false, true, false},
        {"one above, not yet taken", 11, false, true, true},
        {"one above, taken", 11, true, false, false},
        {"in the range, taken long ago", 4, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh scene and player, because a taken free continue changes the
        // player's record and the level's state. The popup is looked up again after `RunOut` for
        // the same reason.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = RunOut(c.reached, 500, c.taken, c.reached);
        ComtinuePopup* popup = ComtinuePopup::Instance();
        EXPECT_EQ(Shown(popup->FreeButton), c.free);
        EXPECT_EQ(Shown(popup->NormalButton), !c.free);
        EXPECT_EQ(popup->coinText->text, std::to_string(kPrice));
        h.PressBack();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE) << "the back key leaves the offer open";
        // The paid row ends here: its button would start a purchase, which `ContinuePurchaseTest`
        // covers against the server double.
        if (!c.free) continue;
        ASSERT_TRUE(Press(popup->FreeButton, "FreeButton"));
        Settle();
        EXPECT_EQ(state.GetGameState(), GAME_STATE::PLAY);
        EXPECT_EQ(state.GetMoveCount(), 5);
        EXPECT_EQ(state.GetAddMoveCnt(), 0) << "a free continue is not counted";
        EXPECT_EQ(D::GetNowPopupState(), 0);
        // The mark is set if it was set before or if this continue used it up. The level 10 row
        // expects false, so a continue that is free by range must not spend the one-time moves;
        // the level 11 row expects true.
        EXPECT_EQ(NetworkManager::Instance()->IsEarnFreeMoveForFirstFail(), c.taken || c.marksTaken);
    }
}

// An offer that can't buy puts its own id back at the bottom of the queue and what must come first
// above it. The last id opens first, so closing the popups one by one leads back to the offer.
TEST_F(ContinuePopupTest, AContinueThatCannotBuyMakesWayAndComesBack) {
    struct Case {
        const char* name;
        bool online;
        int coins;
        bool starterPack; // offered to this player
        std::vector<int> queued; // bottom to top
    };
    // The offline row has coins enough and a starter package available, yet only the connection
    // popup is queued: the connection is checked before coins or packages matter.
    const Case cases[] = {
        {"offline", false, 500, true, {D::POPUP_CONTINUE, D::POPUP_CONNECTION}},
        {"coins short", true, kPrice - 1, false, {D::POPUP_CONTINUE, D::POPUP_COINSHOP}},
        {"coins short, the starter package first", true, kPrice - 1, true,
         {D::POPUP_CONTINUE, D::POPUP_COINSHOP, D::POPUP_STARTERPACK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        // Level 30 with the one-time moves taken is outside the free range, so the paid button is
        // the one on show.
        IngameStateManager& state = RunOut(20, c.coins, true);
        if (c.starterPack) {
            // The unlock level 10 lies below the reached level 20, so the package applies to this
            // player. Without this entry only the coin shop is queued.
            PackageList_Json starter;
            starter.pid = 1;
            starter.unlock_level = 10;
            GameDataManager::GameData()->packageList = {starter};
        }
        // The connection drops only once the offer is open, so the press is what meets it.
        reachability->SetOnline(c.online);
        ComtinuePopup* popup = ComtinuePopup::Instance();
        ASSERT_TRUE(Press(popup->NormalButton, "ContinueButton"));
        EXPECT_FALSE(popup->IsBuying());
        // The queue has to be read in this gap. One more step lets the pump take the top id off
        // `listPopup`, and the comparison with the full list would fail.
        UntilClosed(D::POPUP_CONTINUE);
        EXPECT_EQ(D::listPopup, c.queued);
        if (!c.online) {
            h.StepFrame();
            ASSERT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION);
            h.RunSeconds(0.6);
            InGameConnectionLostPopup::Instance()->Close();
        } else {
            EXPECT_EQ(G::CoinShopLocation, 3);
            EXPECT_EQ(NetworkManager::Instance()->popupLocation, c.starterPack ? 6 : 0);
            if (c.starterPack) {
                // The starter pack shows first, with the continue's payload; the coin shop follows.
                OpenAndSettle(D::POPUP_STARTERPACK);
                InGameStarterPackPopup* starter = InGameStarterPackPopup::Instance();
                const auto* from = starter->appEventPayload.Find("FROM_WHERE");
                ASSERT_NE(from, nullptr);
                EXPECT_EQ(platform::EventValueText(*from), "Continue Popup");
                starter->Close(false);
            }
            // Then the coin shop, with the same payload, before the continue comes back.
            OpenAndSettle(D::POPUP_COINSHOP);
            PackageCoinShop* shop = PackageCoinShop::Instance();
            const auto* from = shop->appEventPayload.Find("FROM_WHERE");
            ASSERT_NE(from, nullptr);
            EXPECT_EQ(platform::EventValueText(*from), "Continue Popup");
            shop->Close();
            UntilClosed(D::POPUP_COINSHOP);
        }
        // The offer was the last id in the queue, so the queue is empty once it is open again. The
        // level still stands failed and no purchase was logged on the way.
        OpenAndSettle(D::POPUP_CONTINUE);
        EXPECT_EQ(state.GetGameState(), GAME_STATE::FAIL);
        EXPECT_EQ(Lines("buying five moves"), 0);
        EXPECT_TRUE(D::IsEmpty());
    }
}

// The payload is built by a static call, with no popup open. Reached level 35 and played level 30
// differ on purpose, so that swapping the two fields would show.
TEST_F(ContinuePopupTest, TheCoinShopPayloadNamesTheLevelKind) {
    Play(30, 35);
    GameDataManager::GameData()->userInfo.coin = 12;
    GameDataManager::GameData()->userInfo.life = 3;
    struct Case {
        bool treasure, crown, challenge;
        const char* type;
    };
    // The flags can be set together, and then the order of precedence decides: treasure beats
    // crown league, which beats challenge. The last row sets all three and expects "Treasure".
    const Case cases[] = {
        {false, false, false, "Normal"},
        {false, false, true, "Challenge"},
        {false, true, true, "ChampLeague"},
        {true, true, true, "Treasure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        G::isTreauseLevel = c.treasure;
        G::isChampLeagueLevel = c.crown;
        G::isChallenge = c.challenge;
        // Set in every row, though only the treasure row may report it. The other rows check that
        // the key is left out, not sent with a stale number.
        G::NowPlayTreasureLevel = 7;
        const platform::EventParameters payload = ComtinuePopup::CoinShopPayload();
        const auto text = [&payload](const char* key) {
            const platform::EventValue* value = payload.Find(key);
            // An absent key reads as "-", so one comparison covers both a wrong value and a key
            // that should not be there.
            return value ? platform::EventValueText(*value) : std::string("-");
        };
        EXPECT_EQ(text("FROM_WHERE"), "Continue Popup");
        EXPECT_EQ(text("PLAYER_LEVEL"), "35");
        EXPECT_EQ(text("LEVEL"), "30");
        EXPECT_EQ(text("CURRENT_COINS"), "12");
        EXPECT_EQ(text("CURRENT_LIVES"), "3");
        EXPECT_EQ(text("TREASURE_LEVEL"), c.treasure ? "7" : "-");
        EXPECT_EQ(text("LEVEL_TYPE"), c.type);
    }
}

// `G::isPossibleGet3MoveAd` carries the state between the two exits. The first one turns it off
// and queues the video offer; the second finds it off and goes to the failure.
TEST_F(ContinuePopupTest, TheFirstExitOffersTheVideoTheNextFailsTheLevel) {
    IngameStateManager& state = RunOut(20, 500, true);
    state.score = 300;
    ComtinuePopup::Instance()->Close();
    Settle();
    EXPECT_FALSE(G::isPossibleGet3MoveAd);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE_3MOVE_AD);
    EXPECT_EQ(Lines("[OUTAD] ContinuePopup fail"), 0);

    // The video continue, then out of moves again: this exit fails the level.
    ContinueADPopup::Instance()->RewardVideoResult(true);
    Settle();
    EXPECT_EQ(state.GetMoveCount(), 3);
    // The same level load goes on here. A scene reset in between would start a new play and defeat
    // the check that the video is offered once.
    state.moveCount = 0;
    state.GameContinue();
    OpenAndSettle(D::POPUP_CONTINUE);
    ComtinuePopup::Instance()->Close();
    Settle();
    EXPECT_EQ(Lines("[OUTAD] ContinuePopup fail"), 1);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELFAIL);
    const engine::Json ends = Queued("game_end");
    // The size is asserted before the first element is read, and the default of -1 makes a missing
    // field fail the comparison.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value("resultreason", -1), 1);
    EXPECT_EQ(ends[0].value("score", -1), 300);
}

// Which command goes out and which popup opens are decided separately. A crown-league level sends
// neither `game_end` nor `game_end_tbox`, yet shows the ordinary fail popup; a treasure level
// differs in both.
TEST_F(ContinuePopupTest, TheFailureReportsByLevelKind) {
    struct Case {
        const char* name;
        bool treasure, crown;
        bool levelResult;
    };
    const Case cases[] = {
        {"normal level", false, false, true},
        {"crown-league level: nothing", false, true, false},
        {"treasure level: its own command", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        Play(30, 30);
        G::isTreauseLevel = c.treasure;
        G::isChampLeagueLevel = c.crown;
        G::NowPlayTreasureLevel = 4;
        engine::Debug::ClearCapturedLines();
        // Called directly, so the exit to the video offer can't come in between and each row sees
        // only the failure.
        ComtinuePopup::Instance()->gotoFail();
        EXPECT_EQ(Queued("game_end").size(), c.levelResult ? 1u : 0u);
        EXPECT_EQ(Queued("game_end_tbox").size(), c.treasure ? 1u : 0u);
        // A treasure level has its own fail popup, which leads back to the treasure map.
        EXPECT_EQ(D::GetNowPopupState(), c.treasure ? D::POPUP_TREASURELEVELFAIL : D::POPUP_LEVELFAIL);
    }
}

// `Collect` holds one group for each possible number of goals, indexed by that number less one:
// three goals activate `Collect[2]`, and the marks are then read from `check[2]` and `fail[2]`.
TEST_F(ContinuePopupTest, TheGoalRowShowsEachGoalReachedOrMissing) {
    IngameStateManager& state = Play(30, 30);
    G::GAME_MODE = G::GAME_COLLECT;
    state.SetGoalNum(3);
    state.SetGoal(0, "b1", 4);
    // A goal that needs nothing counts as reached from the start, so the middle slot gets the
    // check mark while the goals for 4 and 2 blocks get the fail mark.
    state.SetGoal(1, "b2", 0);
    state.SetGoal(2, "b3", 2);
    ComtinuePopup* popup = ComtinuePopup::Instance();
    popup->initPopup();
    for (int n = 0; n < 4; ++n) EXPECT_EQ(popup->Collect[n]->activeSelf(), n == 2) << n;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(popup->check[2][i]->activeSelf(), i == 1);
        EXPECT_EQ(popup->fail[2][i]->activeSelf(), i != 1);
        EXPECT_EQ(popup->col[2][i]->sprite, state.GetGoalCode(i)->sprite);
    }
    // A mode other than collecting shows no goal group. The group left active by the first
    // `initPopup` must be switched off by the second, since the popup object is reused.
    G::GAME_MODE = G::GAME_COLLECT + 1;
    popup->initPopup();
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(popup->Collect[n]->activeSelf()) << n;
}

// ---- the advertised continue ----

TEST_F(ContinuePopupTest, TheVideoGrantsThreeMovesAndASecondPressWithin2sDoesNothing) {
    using Step = testing_support::ScriptedAdSdk::Step;
    IngameStateManager& state = RunOut(20, 500, true);
    AdManager* ads = AdManager::Instance();
    ads->InitAdMediation();
    // Loading takes some frames even with a prompt SDK. Without a loaded ad the press below would
    // not test the video at all.
    for (int frames = 0; !ads->IsAdLoaded() && frames < 60; ++frames) h.StepFrame();
    ASSERT_TRUE(ads->IsAdLoaded());
    ComtinuePopup::Instance()->Close();
    OpenAndSettle(D::POPUP_CONTINUE_3MOVE_AD);
    ContinueADPopup* popup = ContinueADPopup::Instance();
    ASSERT_TRUE(Shown(popup->NormalButton));

    // Closed early: no reward, the offer stays; the guard holds a second press for 2 s.
    sdk->rewardedShow = {Step::Opening, Step::Started, Step::Closed};
    ASSERT_TRUE(Press(popup->NormalButton, "WatchButton"));
    EXPECT_EQ(sdk->rewardedShows, 1);
    // The next ad is loaded before the second press, so a press that starts no show can only be
    // held back by the guard, not by a missing ad.
    for (int frames = 0; !ads->IsAdLoaded() && frames < 60; ++frames) h.StepFrame();
    ASSERT_TRUE(ads->IsAdLoaded());
    popup->ContinueButton();
    EXPECT_EQ(sdk->rewardedShows, 1) << "within the 2 s guard";
    // The guard runs from the first press, and the frames spent loading count too, so 2 s more is
    // certain to end it.
    h.RunSeconds(2.0);
    EXPECT_FALSE(popup->IsWaitingForResult());
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE_3MOVE_AD);
    EXPECT_EQ(state.GetGameState(), GAME_STATE::FAIL);

    // The reward arrives before the close this time. The grant takes the moves from 0 to 3,
    // returns the level to play and closes the offer.
    sdk->rewardedShow = {Step::Opening, Step::Started, Step::Rewarded, Step::Closed};
    popup->ContinueButton();
    EXPECT_EQ(sdk->rewardedShows, 2);
    Settle();
    EXPECT_EQ(state.GetGameState(), GAME_STATE::PLAY);
    EXPECT_EQ(state.GetMoveCount(), 3);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(popup->IsWaitingForResult());
}

// Reaching the retry limit is what makes `IsAdBlocked` true. The press then closes the offer and
// queues it again beneath the notice, so the player returns to it after reading.
TEST_F(ContinuePopupTest, BlockedVideosShowTheExhaustedNoticeFirst) {
    RunOut(20, 500, true);
    AdManager* ads = AdManager::Instance();
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    ASSERT_TRUE(ads->IsAdBlocked());
    ComtinuePopup::Instance()->Close();
    Settle();
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE_3MOVE_AD);
    ContinueADPopup::Instance()->ContinueButton();
    UntilClosed(D::POPUP_CONTINUE_3MOVE_AD);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_CONTINUE_3MOVE_AD, D::POPUP_AD_EXHAUSTED}));
    h.StepFrame();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_AD_EXHAUSTED);
}

// The decision goes in order. A streak at stake wins outright. Otherwise level 16 is required,
// together with a trophy (a score of 600) or quest progress. At score 600 without quests, level 16
// gets the warning and level 15 the failure.
TEST_F(ContinuePopupTest, LeavingTheVideoOfferDecidesBetweenTheWarningsAndTheFailure) {
    struct Case {
        const char* name;
        int reached;
        bool streak;
        bool quests;
        int score;          // 600 reaches the first trophy
        int questProgress;  // red blocks removed in this play, counted by a red-block quest
        int expected;       // 97, 37, or 0 for the failure
    };
    const Case cases[] = {
        {"a streak at stake wins over everything", 20, true, true, 600, 3, D::POPUP_PARTYTIME_CONTINUE},
        {"level 15, trophy, quests: fail", 15, false, true, 600, 0, 0},
        // Progress makes the warning needed, and this path needs level 16 for it.
        {"level 15, quest progress: fail", 15, false, true, 0, 3, 0},
        {"level 16, trophy, quests: warning", 16, false, true, 600, 0, D::POPUP_QUESTCONINUE},
        {"level 16, quest progress: warning", 16, false, true, 0, 3, D::POPUP_QUESTCONINUE},
        {"level 16, quests, nothing at stake: fail", 16, false, true, 0, 0, 0},
        {"level 16, no quests, no trophy: fail", 16, false, false, 0, 0, 0},
        {"level 16, no quests, trophy: warning", 16, false, false, 600, 0, D::POPUP_QUESTCONINUE},
        {"level 15, no quests, trophy: fail", 15, false, false, 600, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(c.reached, c.reached);
        if (c.streak) {
            // These three fields together put a streak at stake. Only the first row sets them, and
            // it also has a trophy and quest progress, which proves that the streak goes first.
            G::oneClearInfo.remainTime = 600;
            G::oneClearInfo.startLevel = 1;
            G::oneClearInfo.boosterFailedStep = 1;
        }
        if (c.quests) {
            QuestInfo_Json quest;
            quest.q_goal = 2; // red blocks removed
            // A goal of 50 stays far from done with a progress of 3, so the quest rows test
            // progress made in this play, not a finished quest.
            quest.q_goal_num = 50;
            GameDataManager::GameData()->questProcessList = std::vector<QuestInfo_Json>{quest};
        }
        state.score = c.score;
        // Written in every row, zeros included, so the count of an earlier row can't turn a later
        // failure into a warning.
        G::quest_red_block_remove = c.questProgress;
        EXPECT_EQ(ContinueADPopup::ExitDecision(), c.expected);
        // The decision also queues the warning it returns. For a failure the value is 0 and
        // nothing may be queued; the clear below keeps this row's warning out of the next one.
        EXPECT_EQ(D::IsContain(c.expected), c.expected != 0);
        D::Clear();
    }
}

// Out of moves twice in one load: the video offer only the first time, and the fail popup
// after the warnings that have nothing to show.
TEST_F(ContinuePopupTest, AWarningWithNothingToShowLeadsToTheFailPopup) {
    // Level 16 is the lowest at which a trophy brings the warning. This test sets up no quests, so
    // the warning it gets has no quest to list.
    RunOut(16, 500, true, 16);
    ComtinuePopup::Instance()->Close();
    Settle();
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE_3MOVE_AD);
    // The score has to be in place before the video offer closes, because the choice between
    // warning and failure is made on that exit.
    IngameStateManager::Instance()->score = 600;
    ContinueADPopup::Instance()->Close();
    Settle();
    EXPECT_EQ(Lines("[OUTAD] ContinuePopup fail"), 0) << "a trophy at stake: the quest warning first";
    // In these few frames the pump opens the warning, which finds nothing to show and gives way to
    // the fail popup. Only then is `game_end` queued.
    h.StepFrames(3);
    EXPECT_TRUE(D::IsEmpty());
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELFAIL);
    const engine::Json ends = Queued("game_end");
    ASSERT_EQ(ends.size(), 1u) << "the failure is reported once";
    EXPECT_EQ(ends[0].value("resultreason", -1), 1);
}

// ---- the coin continue against the game-server double ----

// Level 30 in the play scene, its player with an account on the double; the five moves
// cost 90 coins there.
class ContinuePurchaseTest : public server_tests::ServerTest {
protected:
    using GAME_STATE = IngameStateManager::GAME_STATE;

    // The account and the price exist on the double before the client talks to it, and the
    // client's record is given the same id and price. The level record and number must be set
    // before `LoadScene` builds the scene from them.
    void SetUp() override {
        ServerTest::SetUp();
        testing_support::ResetPlayScene();
        network = NetworkManager::Instance();
        network->retry = 0;
        id = server.CreateAccount();
        server.SetBundle(1, 1, kPrice, 1);
        LocalDataManager::Instance()->SetHVUID(id);
        testing_support::PreparePlayer();
        UserGameDataContainer& record = *GameDataManager::GameData();
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 30;
        record.userInfo.coin = 500;
        record.userInfo.move_once_received = 1;
        ItemList_Json moves;
        moves.iid = 1;
        moves.bundle_1_price = kPrice;
        record.itemList = {moves};
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/", 20, 30));
        GameGlobalData::NowPlayLevel = 30;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        state = IngameStateManager::Instance();
        ASSERT_TRUE(PumpUntil([this] { return state->GetGameState() == GAME_STATE::PLAY; }));
        state->moveCount = 0;
        state->GameContinue();
        OfferOpen();
        // Traffic from loading the scene is dropped here, so a test counts only the commands it
        // caused.
        server.ClearRecord();
    }
    // The scene goes first, while the server double it talks to still exists.
    void TearDown() override {
        testing_support::ResetPlayScene();
        ServerTest::TearDown();
    }

    void OfferOpen() {
        ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_CONTINUE; }));
        PumpFrames(40);
    }
    // Only the server's balance changes. With 89 there and 500 on the client, the client sends the
    // purchase and the refusal comes from the server, not from the popup's own coin check.
    void SetServerCoins(int coins) {
        server.EditAccount(id, [coins](auto& account) { account.coin = coins; });
    }
    // One envelope can carry several commands, so all of them are searched. The count runs on
    // through a test, which is why rows compare it with the value taken just before the press.
    int Purchases() const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == "item_buy") ++n;
        return n;
    }

    IngameStateManager* state = nullptr;
    std::string id;
};

TEST_F(ContinuePurchaseTest, OnlyAGrantedPurchaseGivesTheFiveMovesAndEveryOtherOutcomeOffersAgain) {
    struct Case {
        const char* name;
        int serverCoins;
        std::optional<testing_support::Reply> reply; // none: the double answers
        bool offlineAfterSending;
        bool granted;
    };
    // The granted row must stay last: the rows share one scene, and a grant puts the level back in
    // play with no offer open for another row.
    const Case cases[] = {
        {"refused for short coins", kPrice - 1, std::nullopt, false, false},
        {"an unreadable reply", 500, testing_support::Reply::Json("{\"success\":"), false, false},
        {"failed in transport, offline", 500, testing_support::Reply::Status(500), true, false},
        {"granted", 500, std::nullopt, false, true},
    };
    ComtinuePopup* offer = ComtinuePopup::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetServerCoins(c.serverCoins);
        const int purchases = Purchases();
        // A queued raw reply takes the place of the double's own answer for the next request, so
        // in those rows the purchase is never carried out on the account.
        if (c.reply) server.QueueRaw(*c.reply);
        offer->ContinueButton();
        ASSERT_TRUE(offer->IsBuying());
        offer->Close(); // ignored while the purchase is pending
        offer->ClickFreeMoveButton();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE);
        EXPECT_EQ(state->GetAddMoveCnt(), 0) << "not counted before the outcome";
        // The connection drops after the request has left. Dropping it earlier would stop the
        // press before any purchase began.
        if (c.offlineAfterSending) reachability->SetOnline(false);
        ASSERT_TRUE(PumpUntil([offer] { return !offer->IsBuying(); }));
        reachability->SetOnline(true);
        // Exactly one command per press, failed outcomes included: a purchase that fails isn't
        // sent again by itself.
        EXPECT_EQ(Purchases(), purchases + 1);
        if (c.granted) {
            PumpFrames(50);
            EXPECT_EQ(state->GetGameState(), GAME_STATE::PLAY);
            EXPECT_EQ(state->GetMoveCount(), 5);
            EXPECT_EQ(state->GetAddMoveCnt(), 1) << "counted once granted";
            EXPECT_EQ(server.AccountOf(id)->coin, 500 - kPrice);
            EXPECT_EQ(network->userInfo()->coin, 500 - kPrice);
            continue;
        }
        // The connection popup lies above the offer here, so it has to be closed before the offer
        // can come back.
        if (c.offlineAfterSending) {
            ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_CONNECTION; }));
            PumpFrames(40);
            InGameConnectionLostPopup::Instance()->Close();
        }
        OfferOpen();
        offer->Close1(); // a late grant after the outcome gives nothing
        PumpFrames(50);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE);
        EXPECT_EQ(state->GetGameState(), GAME_STATE::FAIL);
        EXPECT_EQ(state->GetAddMoveCnt(), 0);
        EXPECT_FALSE(offer->isTween) << "the offer takes presses again";
        EXPECT_FALSE(network->isNetWorking);
        EXPECT_EQ(server.AccountOf(id)->coin, c.serverCoins) << "nothing charged";
    }
}

} // namespace
