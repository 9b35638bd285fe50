/*
 * Takes the login scene's lost-connection popup through one open and one close, with simulated
 * time run in between so that each animation can finish before its result is checked. The scene
 * builder hands the popup out through a captured pointer. Singletons are reset at both ends
 * because the popup state lives outside the scene.
 */
#include <gtest/gtest.h>

#include "core/Singleton.h"
#include "core/popup/LogInConnectionLostPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

namespace {

TEST(LogInConnectionLostPopupTest, ShowsBehindItsOwnBlockerAndTakesItDownOnClose) {
    ResetSingletonsForTest();
    testing_support::EngineHarness h;
    LogInConnectionLostPopup* popup = nullptr;
    h.LoadScene("Login", [&popup](engine::Scene&) {
        engine::GameObject* root = engine::GameObject::CreateUI("LogInConnectionLostPopup");
        LogInConnectionLostPopup::BuildTemplate(*root);
        popup = root->GetComponent<LogInConnectionLostPopup>();
    });
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_FALSE(popup->Blocker->activeSelf());

    popup->ShowPopup();
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_CONNECTION);
    EXPECT_TRUE(popup->Blocker->activeSelf());
    EXPECT_TRUE(popup->isTween);
    popup->Close();   // ignored during the open animation
    // If the early Close had counted, Switch would be inactive after this second, but it is
    // checked to be active.
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup->isTween);
    EXPECT_TRUE(popup->Switch->activeSelf());

    POPUP_DEFINE::Add(7);   // unlike the lobby's popup, a waiting popup keeps no blocker up
    popup->Close();
    h.RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_FALSE(popup->Blocker->activeSelf());
    // Drops the entry 7 added above, which this test never shows.
    POPUP_DEFINE::Clear();
    ResetSingletonsForTest();
}

}   // namespace
