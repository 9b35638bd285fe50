// The lobby's login popups: the login invitation (25) and the success popup (22).
#include <string>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameConstant.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/StringFormat.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "social/FBLoginPopup.h"
#include "social/FBLoginSuccessPopup.h"
#include "social/SocialFixture.h"

namespace social_tests {
namespace {

// Opens the two popups by id through the popup manager in a bare lobby scene, presses their
// buttons, and compares the shared state they leave behind: the current popup id, the waiting
// list, the blocker, the scripted SDK's logins and the network's league marks. SetUp has to
// register the scene's popup root and blocker before Open can be used, and Open lets time run so
// that expectations read a settled popup. The last test does without the fixture and builds the
// registered lobby scene, so it resets the shared singletons itself at both ends.
class LoginPopupTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        StartManager();
        h.LoadScene("Lobby", [this](engine::Scene&) {
            // The scene id is set while the scene is being built, so it already matches the id
            // that the popup root and blocker are registered under below.
            GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
            engine::GameObject* canvas = engine::GameObject::CreateUI("LobbyCanvas");
            blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            // Starts inactive, so an active blocker in a test can be put down to a popup.
            blocker->SetActive(false);
            engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
            PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, root, blocker);
        });
    }
    // Showing a popup is not instant: one simulated second passes before a test looks at it. The
    // same wait follows the closings.
    void Open(int id) {
        PopupManager::Instance()->Showpopup(id);
        h.RunSeconds(1.0);
    }
    engine::GameObject* blocker = nullptr;
};

TEST_F(LoginPopupTest, TheLoginButtonWorksOnlyOverThirteen) {
    // One age on each side of the limit: 10 > 12 is false, so the button must be dead, while 13 >
    // 12 is true, so 13 itself is old enough.
    for (int age : {10, 13}) {
        SCOPED_TRACE(age);
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, age);
        Open(POPUP_DEFINE::POPUP_FACEBOOKLOGIN);
        FBLoginPopup* popup = FBLoginPopup::Instance();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_FACEBOOKLOGIN);
        EXPECT_EQ(popup->FBButton->interactable, age > 12);
        EXPECT_TRUE(blocker->activeSelf());
        popup->Close();
        h.RunSeconds(1.0);
        EXPECT_FALSE(blocker->activeSelf());
    }
}

TEST_F(LoginPopupTest, TheLoginButtonWithAndWithoutANetwork) {
    // Age 20 is well past the age limit, which leaves the network as the one thing that changes
    // between the two halves.
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    GameGlobalData::FBLoginAppEventString = "After_First";
    Open(POPUP_DEFINE::POPUP_FACEBOOKLOGIN);
    FBLoginPopup* popup = FBLoginPopup::Instance();
    // The network goes away after the popup is open, so it is the press that meets the offline
    // state: it must queue the connection popup and ask for no login.
    reachability->SetOnline(false);
    popup->LoginButton();
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::listPopup, std::vector<int>{POPUP_DEFINE::POPUP_CONNECTION});
    EXPECT_TRUE(sdk->loginPermissions.empty());
    EXPECT_TRUE(blocker->activeSelf()) << "the queued popup shows over the blocker";
    POPUP_DEFINE::Clear();

    reachability->SetOnline(true);
    Open(POPUP_DEFINE::POPUP_FACEBOOKLOGIN);
    // Emptied after the opening, so that front() below is the first event of the press and not one
    // sent by the opening.
    sdk->events.clear();
    popup->LoginButton();
    EXPECT_EQ(sdk->loginPermissions.size(), 1u);
    EXPECT_TRUE(GameGlobalData::isNeedShowGameLevel);
    ASSERT_FALSE(sdk->events.empty());
    EXPECT_EQ(sdk->events.front().name, "FB_LOGIN_INDUCEMENT_FUNNEL_M");
    // A second press while it closes sends the event again but starts no second login.
    popup->LoginButton();
    // No time has run since the first press, so the popup is still closing; the count would be 2
    // if the second press reached the SDK.
    EXPECT_EQ(sdk->loginPermissions.size(), 1u);
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
}

TEST_F(LoginPopupTest, TheSuccessPopupMarksTheLeagueDueAndKeepsTheBlockerForAWaitingPopup) {
    network->includeLeague = true;
    // An arbitrary nonzero time, so the 0 expected below must have been written by the opening.
    network->getLeagueDataLastTime = 1234;
    Open(POPUP_DEFINE::POPUP_FACEBOOKSUCCESS);
    FBLoginSuccessPopup* popup = FBLoginSuccessPopup::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_FACEBOOKSUCCESS);
    EXPECT_TRUE(network->renewalRankData);
    EXPECT_EQ(network->getLeagueDataLastTime, 0);

    // With a popup waiting, closing must bring the state to 0 and hide this popup but leave the
    // blocker up for the next one. Once the list is cleared, the second closing has nothing to
    // wait for and drops the blocker.
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_LEVELINFO);
    PopupManager::Instance()->ClosePopup(POPUP_DEFINE::POPUP_FACEBOOKSUCCESS);   // the back key
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_TRUE(blocker->activeSelf()) << "another popup waits";
    POPUP_DEFINE::Clear();
    Open(POPUP_DEFINE::POPUP_FACEBOOKSUCCESS);
    popup->Close();
    h.RunSeconds(1.0);
    EXPECT_FALSE(blocker->activeSelf());
}

// In the real lobby each opening counts one view of its own view-count id.
TEST(LoginPopupViewCountTest, EachOpeningCountsOneViewInTheLobby) {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    POPUP_DEFINE::ResetForTest();
    {
        // The block destroys these in reverse order, the harness first and the doubles after it,
        // before the resets at the end run.
        testing_support::ScopedNetworkReachability reachability;
        testing_support::ScopedSocialNetwork sdk;
        testing_support::EngineHarness h;
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
        LobbyScene::Register();
        engine::SceneManager::LoadScene("Lobby");
        h.RunSeconds(2.0);
        Lobby* lobby = Lobby::Existing();
        ASSERT_NE(lobby, nullptr);
        // Whatever the start-up showed is closed; the counts are this test's.
        if (POPUP_DEFINE::IsDisplayed()) PopupManager::Instance()->ClosePopup(POPUP_DEFINE::POPUP_STATE());
        POPUP_DEFINE::Clear();
        h.RunSeconds(1.0);
        lobby->isSessionStartPopup = true;
        // Both ids start at 3 and one opening takes one off, so both must end at 2. A popup
        // counting under the other's id would leave 1 and 3.
        lobby->listPopupViewCount.list = {{GameConstant::POPUP_FB_LOGIN_INDUCEMENT, 3},
                                          {GameConstant::POPUP_FB_LOGIN_SUCCESS, 3}};
        FBLoginPopup::Instance()->ShowPopup();
        h.RunSeconds(1.0);
        FBLoginPopup::Instance()->Close();
        h.RunSeconds(1.0);
        FBLoginSuccessPopup::Instance()->ShowPopup();
        h.RunSeconds(1.0);
        EXPECT_EQ(lobby->listPopupViewCount.list[0].count, 2);
        EXPECT_EQ(lobby->listPopupViewCount.list[1].count, 2);
    }
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    POPUP_DEFINE::ResetForTest();
}

} // namespace
} // namespace social_tests
