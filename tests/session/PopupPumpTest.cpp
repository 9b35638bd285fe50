// The play scene's frame update: the counters, the popup pump (one id a frame, the last queued
// first, only the ids a level shows) and the back key by state, level and popup on screen.
// Also the in-level connection-lost popup the pump opens.
#include "session/LevelEndTestFixture.h"

#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/InGameStarterPackPopup.h"
#include "engine/Renderers.h"
#include "session/InGameConnectionLostPopup.h"
#include "session/IngameUIManager.h"
#include "session/LevelFailPopup.h"
#include "session/PartyTimeContinuePopup.h"
#include "social/AskLifePopup.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;

// Queues popup ids or sets the level's state by hand, steps frames, and reads what the play scene
// did from the popup state, the remaining queue, the captured log lines and the scene's objects.
// Ids added with D::Add wait until a frame finds no popup on screen; that frame takes the last one
// added and opens or drops it. Tests therefore close a popup, or zero the state, before they
// expect the next id to move. The back key, the counters and the network wait are checked on the
// same scene by changing the managers they read.
class PopupPumpTest : public LevelEndFixture {
protected:
    testing_support::ScopedNetworkReachability reachability;
};

// Each case queues its ids and then steps one frame for each entry in framesShow. In the first
// case ASKLIFE is added before GACHA, so frame one takes GACHA and logs the drop of 71, and frame
// two opens ASKLIFE. An empty entry still steps a frame but expects no particular line; stateAfter
// then tells whether the right popup came up.
TEST_F(PopupPumpTest, ThePumpOpensOneIdAFrameLastQueuedFirstAndDropsOthers) {
    Play(12, 12);
    reachability->SetOnline(true);
    struct Case {
        const char* name;
        std::vector<int> queued;
        std::vector<const char*> framesShow; // what each following frame shows, in order
        int stateAfter;                      // popup on screen afterwards
    };
    const Case cases[] = {
        {"last queued first", {D::POPUP_ASKLIFE, D::POPUP_GACHA}, {"71 does not open in a level: dropped", ""}, D::POPUP_ASKLIFE},
        {"the notification prompt", {D::POPUP_IOS_PUSH_ASK}, {""}, D::POPUP_IOS_PUSH_ASK},
        {"quest continue with nothing to show",
         {D::POPUP_QUESTCONINUE},
         {"[LevelFailPopup] level 12 failed"}, // the failure reported, its popup at once
         D::POPUP_LEVELFAIL},
        {"the streak warning always has its steps to show",
         {D::POPUP_PARTYTIME_CONTINUE},
         {"PartyTimeContinuePopup::ShowPopup"},
         D::POPUP_PARTYTIME_CONTINUE},
        {"the loading popup's id is dropped", {D::POPUP_LOADING}, {"8 does not open in a level: dropped"}, 0},
        {"a lobby popup is dropped", {D::POPUP_GACHA}, {"71 does not open in a level: dropped"}, 0},
        {"the starter pack online", {D::POPUP_STARTERPACK}, {""}, D::POPUP_STARTERPACK},
        {"the connection popup", {D::POPUP_CONNECTION}, {""}, D::POPUP_CONNECTION},
        {"the ads-exhausted notice", {D::POPUP_AD_EXHAUSTED}, {""}, D::POPUP_AD_EXHAUSTED},
    };
    // All cases share one level, so each has to leave the queue empty and the screen free; a popup
    // left open would hold back the ids of the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : c.queued) D::Add(id);
        for (const char* shows : c.framesShow) {
            // Clearing before the step makes the counts below belong to this frame alone, so a
            // line from an earlier frame cannot satisfy them.
            engine::Debug::ClearCapturedLines();
            h.StepFrame();
            if (*shows) {
                EXPECT_EQ(Lines(shows), 1);
            }
            EXPECT_LE(Lines("is not in this build yet") + Lines("dropped"), 1) << "one id a frame";
        }
        EXPECT_TRUE(D::IsEmpty());
        EXPECT_EQ(D::GetNowPopupState(), c.stateAfter);
        // Popups with a close method of their own are closed through it, and the rest go through
        // PopupManager at the end of the chain. Cases that end with state 0 opened nothing and
        // need no closing.
        if (c.stateAfter == D::POPUP_ASKLIFE) {
            h.RunSeconds(0.5);
            InGameAskLifePopup::Instance()->Close();
            h.RunSeconds(1.0);
            EXPECT_EQ(D::GetNowPopupState(), 0);
        } else if (c.stateAfter == D::POPUP_CONNECTION) {
            // Close() on this popup is ignored while it is still opening, so the animation must
            // end first.
            h.RunSeconds(0.5);
            InGameConnectionLostPopup::Instance()->Close();
            h.RunSeconds(1.0);
        } else if (c.stateAfter == D::POPUP_LEVELFAIL) {
            h.RunSeconds(0.5);
            LevelFailPopup::Instance()->Close1();
            h.RunSeconds(1.0);
            EXPECT_EQ(D::GetNowPopupState(), 0);
        } else if (c.stateAfter == D::POPUP_PARTYTIME_CONTINUE) {
            h.RunSeconds(0.5);
            PartyTimeContinuePopup::Instance()->Close2();
            h.RunSeconds(1.0);
            EXPECT_EQ(D::GetNowPopupState(), 0);
        } else if (c.stateAfter == D::POPUP_STARTERPACK) {
            h.RunSeconds(0.5);
            InGameStarterPackPopup::Instance()->Close(false);
            h.RunSeconds(1.0);
            EXPECT_EQ(D::GetNowPopupState(), 0);
        } else if (c.stateAfter != 0) {
            h.RunSeconds(0.5);
            PopupManager::Instance()->ClosePopup(c.stateAfter);
            h.RunSeconds(1.0);
            EXPECT_EQ(D::GetNowPopupState(), 0);
        }
    }
}

TEST_F(PopupPumpTest, OfflineTheCoinShopAndTheStarterPackOpenTheConnectionPopup) {
    Play(12, 12);
    // The network goes down only after the level has been set up, so just the popups opened from
    // here on see it offline.
    reachability->SetOnline(false);
    for (const int id : {D::POPUP_COINSHOP, D::POPUP_STARTERPACK}) {
        SCOPED_TRACE(id);
        D::Add(id);
        h.StepFrame();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION);
        EXPECT_EQ(Lines("is not in this build yet"), 0);
        h.RunSeconds(0.5); // opened
        InGameConnectionLostPopup::Instance()->Close();
        h.RunSeconds(1.0);
        EXPECT_EQ(D::GetNowPopupState(), 0);
    }
    // The invite offline: the pre-level popup makes way, the connection popup shows before it.
    D::Add(D::POPUP_INVITE);
    // Two frames, because the pump handles one id a frame: the first takes the invite, the second
    // leaves room for an id queued in its place. LEVELINFO, which this test never adds itself, is
    // still waiting because the connection popup now holds the pump.
    h.StepFrames(2);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION);
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
}

TEST_F(PopupPumpTest, NothingOpensWhileAPopupIsOnScreen) {
    Play(12, 12);
    // Only the state is written and no continue popup is really opened; a nonzero state is enough
    // to hold the pump.
    D::POPUP_STATE(D::POPUP_CONTINUE);
    D::Add(D::POPUP_LEVELCLEAR);
    // Several frames rather than one, so an id that slipped through late would also be caught.
    h.StepFrames(5);
    EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 0);
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELCLEAR));
    // Zeroing the state frees the pump, and the id that waited opens on the very next frame
    // without being added again.
    D::POPUP_STATE(0);
    h.StepFrame();
    EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 1);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELCLEAR);
}

// Where opensMenu is false the popup state must still equal the one set before the key press, so a
// case fails both when the menu opens and when the popup on screen is closed. The last three rows
// separate the two conditions for a blocked menu: level 3 is blocked at reached 3 but not at
// reached 9, and level 5 is not blocked even as the frontier.
TEST_F(PopupPumpTest, TheBackKeyActsByStateLevelAndPopup) {
    struct Case {
        const char* name;
        int level, reached;
        GAME_STATE state;
        int popup; // on screen when the key goes down
        bool networking;
        bool opensMenu; // otherwise it does nothing
    };
    const Case cases[] = {
        {"play, no popup: options", 12, 12, GAME_STATE::PLAY, 0, false, true},
        {"goal slide", 12, 12, GAME_STATE::START, 0, false, false},
        {"clear banner", 12, 12, GAME_STATE::CLEAR, 0, false, false},
        {"finale", 12, 12, GAME_STATE::FINALE, 0, false, false},
        {"after the finale, no popup", 12, 12, GAME_STATE::AFTER_FINALE, 0, false, false},
        {"continue offer stays", 12, 12, GAME_STATE::FAIL, D::POPUP_CONTINUE, false, false},
        {"ad continue stays", 12, 12, GAME_STATE::FAIL, D::POPUP_CONTINUE_3MOVE_AD, false, false},
        {"loss warning stays", 12, 12, GAME_STATE::FAIL, D::POPUP_QUESTCONINUE, false, false},
        {"a server request runs", 12, 12, GAME_STATE::PLAY, 0, true, false},
        {"frontier level 3 at reached 3", 3, 3, GAME_STATE::PLAY, 0, false, false},
        {"level 3 at reached 9", 3, 9, GAME_STATE::PLAY, 0, false, true},
        {"frontier level 5", 5, 5, GAME_STATE::PLAY, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene and player for each case, since the level, the game state and the popup of
        // the case before would otherwise carry over.
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(c.level, c.reached);
        // Set directly instead of played through, so the level need not be won or lost to test the
        // key in that state.
        state.gameState = c.state;
        D::POPUP_STATE(c.popup);
        NetworkManager::Instance()->isNetWorking = c.networking;
        h.PressBack();
        EXPECT_EQ(Lines("is not in this build yet"), 0);
        EXPECT_EQ(D::GetNowPopupState(), c.opensMenu ? D::POPUP_INGAMEOPTION : c.popup);
        // Cleared again by hand so that the pretended request does not reach into the next case.
        NetworkManager::Instance()->isNetWorking = false;
    }
}

TEST_F(PopupPumpTest, ANewPlayersFirstLevelsSayWhyTheyHaveNoWayOut) {
    const struct {
        int level, reached;
        bool note; // the map note shows at the start of play and on the back key
    } cases[] = {{1, 1, true}, {4, 4, true}, {3, 9, false}, {5, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " at reached " << c.reached);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        Play(c.level, c.reached);
        IngameUIManager* hud = IngameUIManager::Instance();
        ASSERT_TRUE(hud && hud->objMapNote);
        EXPECT_EQ(hud->objMapNote->activeSelf(), c.note);
        // The note and the options button exclude each other: where the note shows the button is
        // hidden, and the other way round.
        EXPECT_EQ(hud->uiOption->activeSelf(), !c.note);
        // Just past the note's display time, so the key press below starts with the note hidden
        // and has to bring it back itself.
        h.RunSeconds(IngameUIManager::kMapNoteSeconds + 0.1);
        EXPECT_FALSE(hud->objMapNote->activeSelf()) << "the note goes after a while";
        h.PressBack();
        EXPECT_EQ(hud->objMapNote->activeSelf(), c.note);
        EXPECT_EQ(D::GetNowPopupState(), c.note ? 0 : D::POPUP_INGAMEOPTION);
        if (!c.note) continue;
        const engine::Text* text = hud->objMapNote->GetComponentInChildren<engine::Text>();
        ASSERT_TRUE(text);
        // Compared with the string looked up by its key, so the check follows the locale table
        // rather than a fixed wording.
        EXPECT_EQ(text->text, LocaleManager::Instance()->GetStr("Ingame_Description_Map_After_Tutorial"));
    }
}

TEST_F(PopupPumpTest, TheConnectionPopupKeepsTheBlockerForAQueuedOfferAndRunsItsHandler) {
    IngameStateManager& state = Play(12, 12);
    // Queued behind it, as an offline coin continue re-queues the continue offer.
    D::Add(D::POPUP_CONTINUE);
    // Added last, so it is taken first and the continue offer stays queued behind it.
    D::Add(D::POPUP_CONNECTION);
    h.StepFrame();
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION);
    InGameConnectionLostPopup* popup = InGameConnectionLostPopup::Instance();
    // Only 0.05 s in, well inside the opening animation, to catch the popup while it must refuse
    // to close.
    h.RunSeconds(0.05);
    popup->Close(); // during the open animation: ignored
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION);
    h.RunSeconds(1.0);
    h.PressBack(); // the back key closes it
    // Stepped frame by frame to stop at the first one with no popup on screen. Running a fixed
    // time would go past it, and the pump would already have opened the continue offer.
    for (int frames = 0; D::GetNowPopupState() != 0 && frames < 120; ++frames) h.StepFrame();
    ASSERT_EQ(D::GetNowPopupState(), 0);
    EXPECT_TRUE(D::IsContain(D::POPUP_CONTINUE));
    EXPECT_TRUE(state.popUpBlocker->activeSelf()) << "the offer still waits";
    h.StepFrame();
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONTINUE) << "and opens next";

    // Opened with a handler: closing runs it once.
    D::POPUP_STATE(0);
    // The state was zeroed by hand above, without closing the continue offer, so the popup can now
    // be shown directly rather than through the queue.
    int skipped = 0;
    popup->ShowPopup([&skipped] { ++skipped; });
    h.RunSeconds(1.0);
    popup->Close();
    h.RunSeconds(1.0);
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    // Unlike the first close, nothing is queued now, so the blocker goes away together with the
    // popup.
    EXPECT_FALSE(state.popUpBlocker->activeSelf());
    popup->ShowPopup(); // without one the old handler is gone
    h.RunSeconds(1.0);
    popup->Close();
    h.RunSeconds(1.0);
    // Still 1 after a second full opening and closing: the handler belongs to the one opening it
    // was passed to.
    EXPECT_EQ(skipped, 1);
}

TEST_F(PopupPumpTest, TheCountersFollowLivesAndCoins) {
    IngameStateManager& state = Play(12, 12);
    NetworkManager::Instance()->userInfo()->coin = 1234;
    LifeManager::Instance()->life = 2;
    // The labels are refreshed by the frame update, so each change to the managers needs a step
    // before its text is read.
    h.StepFrame();
    EXPECT_EQ(state.textCoin->text, "1234");
    // The label shows the coins held minus this offset: 1234 - 5 = 1229, while the user's own coin
    // count stays untouched.
    AdManager::pendingCoinDisplayOffset = 5; // an ad's coins not landed yet
    h.StepFrame();
    EXPECT_EQ(state.textCoin->text, "1229");
    // The offset is a static member and outlives this scene, so it is put back to zero here.
    AdManager::pendingCoinDisplayOffset = 0;
    EXPECT_EQ(state.textLifeCount->text, "2");
    EXPECT_FALSE(state.infiniteLifeObj->activeSelf());
    // Free life replaces the number by the infinite sign, so the two objects swap their active
    // state.
    LifeManager::Instance()->isFreeLife = 1;
    h.StepFrame();
    EXPECT_TRUE(state.infiniteLifeObj->activeSelf());
    EXPECT_FALSE(state.textLifeCount->gameObject()->activeSelf());
}

} // namespace

namespace {

// A request's wait display in a level: the loading blocker (or the popup blocker) and the text.
TEST_F(PopupPumpTest, TheNetworkWaitShowsThePlayScenesBlockers) {
    IngameStateManager& state = Play(12, 12);
    NetworkManager* network = NetworkManager::Instance();
    // The first argument starts or ends the wait, the second chooses the loading blocker and its
    // text. No frame is stepped in this test, so the objects must switch inside the call itself.
    network->ShowLoadingAnimation(true, true);
    EXPECT_TRUE(network->isNetWorking);
    EXPECT_TRUE(state.LoadingBlocker->activeSelf());
    EXPECT_TRUE(state.LoadingTextAni->activeSelf());
    network->ShowLoadingAnimation(false, false);
    EXPECT_FALSE(network->isNetWorking);
    EXPECT_FALSE(state.LoadingBlocker->activeSelf());
    EXPECT_FALSE(state.LoadingTextAni->activeSelf());

    // Switched off first, so that finding it active below can only be the work of the call.
    state.popUpBlocker->SetActive(false);
    network->ShowLoadingAnimation(true, false);
    EXPECT_FALSE(state.LoadingBlocker->activeSelf());
    EXPECT_TRUE(state.popUpBlocker->activeSelf()) << "without the loading blocker the popup blocker covers";
    network->ShowLoadingAnimation(false, false);
    EXPECT_TRUE(state.popUpBlocker->activeSelf()) << "hiding leaves the popup blocker";
}

} // namespace
