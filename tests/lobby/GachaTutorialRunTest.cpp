// The level-26 gacha tutorial in a headless run through the real lobby against the double:
// the server flags it, the lobby's start-up shows its overlay over the gacha button, the
// button opens the gacha into the tutorial (info panel, hand over the free machine, free
// draw, last step), its two funnel steps go out, and the close button leads on to the next
// level's pre-level popup.
#include <gtest/gtest.h>

#include <string>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "lobby/Lobby.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;

constexpr int kGachaTutorialLevel = 26;

bool GachaTutorialActive(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

bool FunnelSent(const std::string& step) {
    return InitialLaunchFunnelManager::listSentAppEventHash.count(step) > 0;
}

class GachaTutorialRunTest : public testing_support::SceneRunTest {};

TEST_F(GachaTutorialRunTest, TheLobbysOverlayLeadsThroughTheTutorialToTheNextLevel) {
    server.SetGameData("optionList", engine::Json::array({{{"oid", 1},
                                                           {"option_id", "gacha_start_level"},
                                                           {"option_value", std::to_string(kGachaTutorialLevel)}}}));
    server.ScriptCapsules(false, {{GameServerDouble::Capsule{16, 600}}});
    ASSERT_TRUE(EnterLobbyAs(kGachaTutorialLevel, [](GameServerDouble::Account& a) {
        a.gachaTutorial = 1;
        a.gachaRemainTime = 0;
    }));
    // The gacha button waits for the welcome-back answer too, whose request is not in this
    // build yet: stand in for its reply.
    G::isResonseWelcomebackOver7days = true;
    if (FacebookManager* social = FacebookManager::Instance()) social->isFirstAppEvent = true;
    InitialLaunchFunnelManager::listSentAppEventHash.clear();
    EXPECT_EQ(G::gacha_start_level, kGachaTutorialLevel);

    // The start-up check shows the lobby's overlay over the gacha button (state 73).
    ASSERT_TRUE(PumpUntil([] {
        const Lobby* lobby = Lobby::Existing();
        return lobby && lobby->IsActiveGachaTutorial;
    }, 30.0));
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_GACHA_TUTORIAL);

    // The gacha button over it opens the gacha into the tutorial: the overlay goes, the info
    // panel shows once the popup is open.
    ASSERT_TRUE(Press("GachaButton"));
    ASSERT_TRUE(Shown(D::POPUP_GACHA));
    GachaPopup* popup = GachaPopup::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Lobby::Existing()->IsActiveGachaTutorial);
    EXPECT_TRUE(popup->isTutorial);
    EXPECT_TRUE(popup->isGachaTutorial);
    EXPECT_TRUE(popup->isAfterTutorial);
    EXPECT_TRUE(FunnelSent("25-0. Level 26 : Tutorial_Gacha_Start"));
    ASSERT_TRUE(PumpUntil([popup] { return GachaTutorialActive(popup->InfoObject); }, 3.0));

    // Closing the info panel points the hand at the free machine; the back key waits meanwhile.
    ASSERT_TRUE(Press("OKButton"));
    EXPECT_TRUE(GachaTutorialActive(popup->TutorialObject));
    h.PressBack();
    PumpUntil([] { return false; }, 1.0);
    EXPECT_TRUE(popup->IsOpen()) << "the back key does nothing over the hand";

    // The free draw takes the hand away and shows its capsule's page.
    ASSERT_TRUE(Press("FreeButton"));
    EXPECT_FALSE(GachaTutorialActive(popup->TutorialObject));
    ASSERT_TRUE(PumpUntil([popup] { return GachaTutorialActive(popup->RewardObject); }, 10.0));
    EXPECT_EQ(Sent("set_gacha"), 1);

    // The capsule opened (its routine ends in the result): the last step shows.
    popup->InitResultReward(0);
    EXPECT_TRUE(GachaTutorialActive(popup->TutorialObject_1));
    EXPECT_FALSE(popup->isGachaTutorial);
    ASSERT_TRUE(Press("OKButton"));
    EXPECT_FALSE(GachaTutorialActive(popup->TutorialObject_1));
    EXPECT_TRUE(FunnelSent("25-1. Level 26 : Tutorial_Gacha_End"));
    EXPECT_TRUE(G::isShowCostumeTutorial);

    // Back on the machines, the close button of this visit leads on to the level.
    popup->CloseRewardObject();
    ASSERT_TRUE(Press("GachaCloseButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(G::NowPlayLevel, kGachaTutorialLevel);
}

// With "gacha_popup_exposure" the lobby's start-up opens the gacha while the free draw is ready.
TEST_F(GachaTutorialRunTest, TheStartUpOpensTheGachaWhileTheFreeDrawIsReady) {
    server.SetGameData("optionList", engine::Json::array({{{"oid", 1},
                                                           {"option_id", "gacha_popup_exposure"},
                                                           {"option_value", "1"}}}));
    ASSERT_TRUE(EnterLobbyAs(41, [](GameServerDouble::Account& a) { a.gachaRemainTime = 0; }));
    ASSERT_TRUE(Shown(D::POPUP_GACHA));
    GachaPopup* popup = GachaPopup::Instance();
    EXPECT_FALSE(popup->isTutorial);
    EXPECT_TRUE(GachaTutorialActive(popup->FreeButtonObj));
}

} // namespace
