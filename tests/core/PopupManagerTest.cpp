/*
 * Drives popups inside a simulated scene and checks the id on screen, the blocker behind it, and
 * what buttons and the back key do while an animation runs. Popup state, scene registry and hooks
 * are static, so the first fixture wipes them before and after each test. A test then builds a
 * scene, which registers its popup root and blocker under the scene id, before it asks for a
 * popup. Animations advance when the harness steps frames, so a shown popup needs time to open
 * before a close or confirm counts. A second fixture measures the shared animation by itself,
 * counting frames until its callback fires.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"
#include "core/popup/ConnetionPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/popup/PopupTween.h"
#include "core/popup/QuitPopup.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"
#include "lobby/OptionPopup.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using engine::Vector3;
using testing_support::EngineHarness;
using D = POPUP_DEFINE;

namespace {

// These paths follow the object names in the spawned tree, odd spelling included. Renaming an
// object in a popup's template makes the matching press fail.
constexpr const char* kQuitOK = "Canvas/Popups/QuitPopup/Switch/Main/MainBG/OKButton";
constexpr const char* kQuitClose = "Canvas/Popups/QuitPopup/Switch/Main/MainBG/CloseButton";
constexpr const char* kConnectionOK = "Canvas/Popups/ConnetionPopup/Switch/Main/MainBG/OKButton";

// The lobby's back-key line, which lands with the lobby: close whatever is on screen.
class BackKeyCloser : public engine::Component {
protected:
    void Update() override {
        // The id is passed on even when it is 0 or belongs to a popup that ignores the back key.
        // Deciding what to do with it is left to ClosePopup.
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
            PopupManager::Instance()->ClosePopup(D::GetNowPopupState());
    }
};

class PopupManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // Clears what outlives a test. With internetReachable null the popups behave as online, which
    // the coin shop test relies on. leaveLevel must not survive either, because the quit test
    // stores a lambda there that refers to a local counter.
    static void ResetAll() {
        ResetSingletonsForTest();
        D::ResetForTest();
        GameGlobalData::ResetForTest();
        PopupManager::internetReachable = nullptr;
        QuitPopup::leaveLevel = nullptr;
    }

    // A running scene as the lobby, play scene and title scene lay theirs out: a screen
    // canvas with a hidden full-screen blocker and the popup root above it.
    void LoadPopupScene(int sceneID) {
        // Set before the scene loads, because blocker lookups go by this id and must find the
        // entry registered below.
        GameGlobalData::CURRENT_SCENE = sceneID;
        // The id is captured by value, so the builder does not depend on how long this function's
        // argument lives.
        h.LoadScene("Scene" + std::to_string(sceneID), [sceneID](engine::Scene&) {
            GameObject* canvas = GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            GameObject* blocker = GameObject::CreateUI("PopupBlocker", canvas);
            // Anchors from (0,0) to (1,1) with no offsets stretch the rectangle over the whole
            // canvas. The popup root copies the same layout.
            blocker->transform().rectData() = {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}};
            blocker->AddComponent<engine::Image>();
            // Starts hidden, so a blocker found up later was raised by a popup.
            blocker->SetActive(false);
            GameObject* popups = GameObject::CreateUI("Popups", canvas);
            popups->transform().rectData() = blocker->transform().rectData();
            GameObject::Create("BackKey")->AddComponent<BackKeyCloser>();
            PopupSceneRegistry::Register(sceneID, popups, blocker);
        });
    }

    // Needs a blocker registered for the current scene, since the result is used without a null
    // check.
    bool BlockerUp() const { return PopupSceneRegistry::PopupBlocker(GameGlobalData::CURRENT_SCENE)->activeSelf(); }
    // Shows nothing itself, it just lets time pass after a show or a close. The default 0.3 s
    // outlasts the shared open animation, whose callback comes after about 0.2 s; popups that need
    // longer pass 1.0.
    void Open(double seconds = 0.3) { h.RunSeconds(seconds); }

    EngineHarness h;
};

TEST_F(PopupManagerTest, OfflineServerPopupsOpenTheConnectionPopupFirst) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    PopupManager::internetReachable = [] { return false; };
    for (const int id : {D::POPUP_COINSHOP, D::POPUP_EVENT_SALE, D::POPUP_EVENT_SALE_COMPLETE,
                         D::POPUP_OPTIMOVE_TARGETING}) {
        SCOPED_TRACE(id);
        // The connection popup from the previous round has not been closed. Zeroing the state by
        // hand means the check below passes only if this call set it again.
        D::POPUP_STATE(0);
        PopupManager::Instance()->Showpopup(id);
        EXPECT_EQ(D::POPUP_STATE(), D::POPUP_CONNECTION);
        Open();
    }
    ConnetionPopup* popup = ConnetionPopup::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->gameObject()->parent(), h.Find("Canvas/Popups"));
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_TRUE(BlockerUp());

    ASSERT_TRUE(h.PressButton(kConnectionOK));
    // The press only starts the closing animation. The state drops to 0 and the blocker goes down
    // once it has finished, about 0.2 s later.
    h.RunSeconds(0.2);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(BlockerUp());
}

TEST_F(PopupManagerTest, OnlineTheLegacyCoinShopAnswersPopup3) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    // No reachability hook is set here, and the shop opens directly instead of the connection
    // popup.
    PopupManager::Instance()->Showpopup(D::POPUP_COINSHOP);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COINSHOP) << "new_coin_shop 0: the legacy shop";
    EXPECT_NE(h.Find("Canvas/Popups/CoinShopPopup"), nullptr);
    EXPECT_EQ(h.Find("Canvas/Popups/ConnetionPopup"), nullptr);
    Open(1.0);
    PopupManager::Instance()->ClosePopup(D::POPUP_COINSHOP);
    Open(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0);

    Debug::ClearCapturedLines();
    // POPUP_QUIT belongs in this list because that popup is opened through its own ShowPopup, not
    // by id. The log was cleared just above, so lines from the shop cannot fail the check.
    for (const int id : {D::POPUP_ASKMOVE, D::POPUP_QUIT, 60, 999, -1}) PopupManager::Instance()->Showpopup(id);
    EXPECT_FALSE(Debug::HasLine("[POPUP]")) << "ids without a row show nothing, silently";
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

TEST_F(PopupManagerTest, ClosingLeavesTheBlockerUpWhilePopupsWait) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    PopupManager::Instance()->Showpopup(D::POPUP_CONNECTION);
    Open();
    // Add only puts the id in the waiting list. The state still names the connection popup, so
    // closing that one sets the state to 0 while the list is not empty, and that keeps the blocker
    // up.
    D::Add(D::POPUP_LIFESHOP);
    ConnetionPopup::Instance()->Close();
    h.RunSeconds(0.2);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_TRUE(BlockerUp()) << "the next queued popup shows over it";
}

TEST_F(PopupManagerTest, ShowAndCloseAreIgnoredWhileAnimating) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    ConnetionPopup* popup = ConnetionPopup::Instance();
    popup->ShowPopup();
    EXPECT_TRUE(popup->isTween);
    popup->Close();
    h.PressBack();
    // Used as a probe: an accepted show would write the connection id back, so a state that stays
    // 0 proves the second call did nothing. The close and the back key just before it must be
    // ignored too, or the popup would not end up open.
    D::POPUP_STATE(0);
    popup->ShowPopup();
    EXPECT_EQ(D::POPUP_STATE(), 0) << "a second show during the open animation is ignored";
    Open(1.0);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_FALSE(popup->isTween);

    popup->Close();
    // The second close arrives during the closing animation and must neither restart it nor leave
    // isTween set.
    popup->Close();
    h.RunSeconds(0.2);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_FALSE(popup->isTween);
}

TEST_F(PopupManagerTest, CloseOfAPopupNotOpenLeavesTheScreenAlone) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    PopupManager::Instance()->Showpopup(D::POPUP_CONNECTION);
    Open();
    // Instance() spawns the quit popup hidden. Closing it must not touch the state and blocker,
    // which belong to the connection popup on screen.
    QuitPopup::Instance()->Close();
    Open();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_CONNECTION);
    EXPECT_TRUE(BlockerUp());
}

TEST_F(PopupManagerTest, BackKeyClosesThePopupOnScreen) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    QuitPopup* quit = QuitPopup::Instance();
    quit->ShowPopup();
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_QUIT);
    // Sent before any time has passed, so it falls within the open animation. The same key works
    // once Open() has let that finish.
    h.PressBack();
    EXPECT_TRUE(quit->IsOpen()) << "the back key during the open animation does nothing";
    Open();
    h.PressBack();
    h.RunSeconds(0.2);
    EXPECT_FALSE(quit->IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_FALSE(BlockerUp());
    EXPECT_FALSE(h.engine().quitRequested());

    // Popups closed only by their own buttons.
    D::POPUP_STATE(D::POPUP_FORCEUPDATE);
    // Only the state is set and no popup is spawned. The closer still passes this id to
    // ClosePopup, which has to ignore it without logging.
    h.PressBack();
    EXPECT_FALSE(Debug::HasLine("ClosePopup"));

    // The options: the back key closes the language list first, then the popup.
    OptionPopup* options = OptionPopup::Instance();
    ASSERT_NE(options, nullptr);
    // The state still holds the force-update id. Showing the options replaces it, and the back key
    // below depends on that to reach them.
    options->ShowPopup();
    Open(1.0);
    options->OnLanguageButtonClick();
    // One press does one thing: it closes the language list and leaves the popup open for the
    // second press.
    h.PressBack();
    EXPECT_FALSE(options->LanguagePanelOpen());
    EXPECT_TRUE(options->IsOpen());
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_FALSE(options->IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

TEST_F(PopupManagerTest, PopupsSpawnUnderTheScenesRootHidden) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    QuitPopup* quit = QuitPopup::Instance();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->gameObject()->parent(), h.Find("Canvas/Popups"));
    // The spawned root is in place, but its Switch child is off, so nothing shows until ShowPopup.
    EXPECT_FALSE(quit->Switch->activeSelf());
    EXPECT_EQ(quit->transform().localScale, (Vector3{1.f, 1.f, 1.f}));
    EXPECT_EQ(QuitPopup::Instance(), quit);

    EXPECT_EQ(PopupManager::Instance()->SpawnPopup("NoSuchPopup"), nullptr);
    EXPECT_TRUE(Debug::HasLine("no template of that name"));
}

TEST_F(PopupManagerTest, PlayScenePopupsShrinkByEightyOnce) {
    LoadPopupScene(GameGlobalData::INGAME_SCENE);
    // Replaces the template before the first spawn with one scaled differently on each axis, so
    // the test can tell which axes shrink.
    engine::Templates::Register("QuitPopup", [](GameObject& root) {
        QuitPopup::BuildTemplate(root);
        root.transform().localScale = {2.f, 4.f, 3.f};
    });
    QuitPopup* quit = QuitPopup::Instance();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->gameObject()->parent(), h.Find("Canvas/Popups"));
    // Only x and y are divided by 80: 2 becomes 0.025 and 4 becomes 0.05, while z stays 3.
    EXPECT_EQ(quit->transform().localScale, (Vector3{2.f / 80.f, 4.f / 80.f, 3.f}));

    // A popup the pool hands out again was shrunk in this scene already.
    engine::PoolManager::Pools(PopupManager::kPopupPool).Despawn(quit->gameObject());
    // The pool returns the same object with its shrunk scale. Dividing again would make x 2/6400,
    // too small to see, so the spawn has to know this one was already done.
    engine::Transform* again = PopupManager::Instance()->SpawnPopup("QuitPopup");
    ASSERT_EQ(again, &quit->transform());
    EXPECT_EQ(again->localScale, (Vector3{2.f / 80.f, 4.f / 80.f, 3.f}));
}

TEST_F(PopupManagerTest, PopupsGoWithTheirSceneAndComeBackInTheNext) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    // A Ref turns false once its object is destroyed, so it can be tested after the scene change,
    // where a raw pointer would dangle.
    const engine::Ref<QuitPopup> lobbyQuit = QuitPopup::Instance();
    LoadPopupScene(GameGlobalData::INGAME_SCENE);
    EXPECT_FALSE(lobbyQuit);
    QuitPopup* quit = QuitPopup::Instance();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->gameObject()->parent(), h.Find("Canvas/Popups"));
    // A newly spawned popup starts from scale 1 and is shrunk once for the play scene.
    EXPECT_EQ(quit->transform().localScale, (Vector3{1.f / 80.f, 1.f / 80.f, 1.f}));
}

TEST_F(PopupManagerTest, PopupBlockerOfTheRunningScene) {
    GameObject* lobby = GameObject::Create("LobbyBlocker");
    GameObject* ingame = GameObject::Create("IngameBlocker");
    GameObject* title = GameObject::Create("TitleBlocker");
    // The popup root may be null here because only the blockers are looked up.
    PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, nullptr, lobby);
    PopupSceneRegistry::Register(GameGlobalData::INGAME_SCENE, nullptr, ingame);
    PopupSceneRegistry::Register(GameGlobalData::MAIN_SCENE, nullptr, title);
    struct Case {
        int scene;
        GameObject* blocker;
    };
    // The last case, scene 0, expects the title scene's blocker.
    for (const Case c : {Case{GameGlobalData::LOBBY_SCENE, lobby}, Case{GameGlobalData::INGAME_SCENE, ingame},
                         Case{GameGlobalData::MAIN_SCENE, title}, Case{0, title}}) {
        SCOPED_TRACE(c.scene);
        // All three are lowered first, so one left up by an earlier round cannot pass for the
        // right one.
        for (GameObject* b : {lobby, ingame, title}) b->SetActive(false);
        GameGlobalData::CURRENT_SCENE = c.scene;
        GameUtils::ShowPopupBlocker(true);
        for (GameObject* b : {lobby, ingame, title}) EXPECT_EQ(b->activeSelf(), b == c.blocker) << b->name();
        GameUtils::ShowPopupBlocker(false);
        EXPECT_FALSE(c.blocker->activeSelf());
    }
}

struct QuitCase {
    int scene;
    // True expects a quit request to the engine; false expects one call of leaveLevel and no quit.
    bool quits;
};

TEST_F(PopupManagerTest, QuitConfirmQuitsOrLeavesTheLevel) {
    for (const QuitCase c : {QuitCase{GameGlobalData::LOBBY_SCENE, true}, QuitCase{GameGlobalData::MAIN_SCENE, true},
                             QuitCase{GameGlobalData::INGAME_SCENE, false}}) {
        SCOPED_TRACE(c.scene);
        // A new engine for each case, so that a quit request from the case before is not counted.
        // Everything in the loop must step this one, not the fixture's.
        EngineHarness run;
        ResetAll();
        int leftLevel = 0;
        QuitPopup::leaveLevel = [&leftLevel] { ++leftLevel; };
        GameGlobalData::CURRENT_SCENE = c.scene;
        run.LoadScene("Scene", [&c](engine::Scene&) {
            GameObject* canvas = GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            GameObject* popups = GameObject::CreateUI("Popups", canvas);
            popups->transform().rectData() = {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}};
            PopupSceneRegistry::Register(c.scene, popups, GameObject::CreateUI("PopupBlocker", canvas));
        });

        QuitPopup* quit = QuitPopup::Instance();
        quit->ShowPopup();
        quit->OKBUTTON();
        EXPECT_TRUE(quit->IsOpen()) << "the confirm during the open animation does nothing";
        run.RunSeconds(0.3);
        quit->OKBUTTON();
        // The second confirm arrives while the popup is closing. If it were accepted, leftLevel
        // would be 2 in the play scene.
        quit->OKBUTTON();
        run.RunSeconds(0.2);
        EXPECT_FALSE(quit->IsOpen());
        EXPECT_EQ(D::POPUP_STATE(), 0);
        EXPECT_EQ(run.engine().quitRequested(), c.quits);
        EXPECT_EQ(leftLevel, c.quits ? 0 : 1);
    }
}

TEST_F(PopupManagerTest, QuitButtonsWorkThroughTheScreen) {
    LoadPopupScene(GameGlobalData::LOBBY_SCENE);
    QuitPopup::Instance()->ShowPopup();
    EXPECT_TRUE(BlockerUp());
    Open();
    // The close button is tried first because the OK press further down leaves the engine asked to
    // quit, after which this check could not pass.
    ASSERT_TRUE(h.PressButton(kQuitClose));
    h.RunSeconds(0.2);
    EXPECT_FALSE(h.engine().quitRequested());
    EXPECT_FALSE(BlockerUp());

    QuitPopup::Instance()->ShowPopup();
    Open();
    ASSERT_TRUE(h.PressButton(kQuitOK));
    h.RunSeconds(0.2);
    EXPECT_TRUE(h.engine().quitRequested());
}

// ---- the shared animation on the manual clock ----

class PopupTweenTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the engine already exists when the objects are
    // created. Parts not assigned here, such as the side panels, stay unset and the animation must
    // cope without them.
    PopupTweenTest() {
        GameGlobalData::ResetForTest(); // effects on
        GameObject* popup = GameObject::CreateUI("Popup");
        tween = popup->AddComponent<PopupTween>();
        auto part = [popup](const char* name) { return GameObject::CreateUI(name, popup); };
        tween->MainBG = part("MainBG");
        tween->Button1 = part("Button1");
        tween->Button5 = part("Button5");
        tween->FriendList = part("FriendList");
        tween->CloseButton = part("CloseButton");
    }

    // Frames stepped until `done`, at most `limit`.
    int FramesUntil(const bool& done, int limit = 120) {
        // `done` is a reference that the callback changes during a step, so it is read again for
        // each frame. If the callback never comes, the count stops at the limit and the caller's
        // check fails instead of hanging.
        int frames = 0;
        while (!done && frames < limit) {
            h.StepFrame();
            ++frames;
        }
        return frames;
    }

    static float Scale(const engine::Ref<GameObject>& part) { return part->transform().localScale.x; }

    EngineHarness h;
    PopupTween* tween = nullptr;
};

TEST_F(PopupTweenTest, OpenStartsSmallAndCallsBackAboutAFifthOfASecondIn) {
    bool done = false;
    tween->ShowPopup([&done] { done = true; });
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::POPUP_OPEN));
    // No frame has run yet: ShowPopup itself sets the starting sizes, so the popup is never drawn
    // at full size first.
    EXPECT_FLOAT_EQ(Scale(tween->MainBG), 0.7f);
    EXPECT_FLOAT_EQ(Scale(tween->Button1), 0.01f);
    EXPECT_FLOAT_EQ(Scale(tween->CloseButton), 0.01f);
    EXPECT_FALSE(tween->FriendList->activeSelf());
    // The friend list waits hidden at y -100 and ends up shown at 129.
    EXPECT_EQ(tween->FriendList->transform().rect->anchoredPosition, (engine::Vector2{0.f, -100.f}));

    const int frames = FramesUntil(done);
    // At 60 frames a second, 0.2 s is 12 frames. Up to 15 are allowed because the time is made of
    // several waits, and each may run on to the next whole frame.
    EXPECT_GE(frames, 12) << "the waits add up to 0.2 s";
    EXPECT_LE(frames, 15);
    EXPECT_LT(Scale(tween->CloseButton), 1.f) << "the last tweens still play";

    h.RunSeconds(1.0);
    for (const auto* part : {&tween->MainBG, &tween->Button1, &tween->Button5, &tween->CloseButton})
        EXPECT_FLOAT_EQ(Scale(*part), 1.f);
    EXPECT_TRUE(tween->FriendList->activeSelf());
    EXPECT_EQ(tween->FriendList->transform().rect->anchoredPosition, (engine::Vector2{0.f, 129.f}));
}

TEST_F(PopupTweenTest, CloseCallsBackWhenTheBodyOrTheSlowestPanelIsGone) {
    bool done = false;
    tween->ClosePopup([&done] { done = true; });
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::BUTTON_CLOSE_CLICK));
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::POPUP_CLOSE));
    EXPECT_FALSE(tween->FriendList->activeSelf());
    EXPECT_EQ(FramesUntil(done), 12) << "0.2 s without side panels";
    EXPECT_FLOAT_EQ(Scale(tween->MainBG), 0.f);

    tween->slide1 = GameObject::CreateUI("slide1", &tween->gameObject()->transform().gameObject());
    done = false;
    tween->ClosePopup([&done] { done = true; });
    // A side panel takes longer to leave than the body, so the callback waits for it: 0.5 s is 30
    // frames, against 12 without one.
    EXPECT_EQ(FramesUntil(done), 30) << "0.5 s with a side panel";
    EXPECT_FLOAT_EQ(tween->slide1->transform().localPosition.x, 10.f);

    // Opening brings the panel back from where the close left it.
    done = false;
    tween->ShowPopup([&done] { done = true; });
    h.RunSeconds(0.6);
    EXPECT_TRUE(done);
    // The close left the panel at x 10. Unless the open moved it back to 0, a reused popup would
    // show it out of place.
    EXPECT_FLOAT_EQ(tween->slide1->transform().localPosition.x, 0.f);
}

TEST_F(PopupTweenTest, ImmediateLayoutIsTheOpenEndState) {
    tween->slide2 = GameObject::CreateUI("slide2", tween->gameObject());
    // Put out of place on purpose, so that 0 at the end shows the layout moved it.
    tween->slide2->transform().localPosition.x = -10.f;
    tween->ClosePopup();
    bool done = false;
    tween->ShowPopupimmediate([&done] { done = true; });
    // No frame has been stepped, so the callback must have run inside the call.
    EXPECT_TRUE(done);
    for (const auto* part : {&tween->MainBG, &tween->Button1, &tween->Button5, &tween->CloseButton})
        EXPECT_FLOAT_EQ(Scale(*part), 1.f);
    EXPECT_FLOAT_EQ(tween->slide2->transform().localPosition.x, 0.f);
    EXPECT_TRUE(tween->FriendList->activeSelf());
    // Longer than the 0.5 s a close with a side panel takes. A close still running would have
    // shrunk MainBG to 0 by now.
    h.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(Scale(tween->MainBG), 1.f) << "the close it cut short does not resume";
}

} // namespace
