// The event sale in play against our game server: a run that starts below the sale's level sets
// the sale up at its first lobby, and the sale opens once the player clears the way to level 16.
#include <gtest/gtest.h>

#include <string>

#include "app/LoopRun.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "events/EventSaleManager.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;

class EventSaleInPlayTest : public testing_support::GameServerRunTest {};

TEST_F(EventSaleInPlayTest, ASaleSetUpBelowItsLevelOpensWhenThePlayerReachesIt) {
    PlayEasyLevels("b1_2/", 20);
    autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
    bot->stallSeconds = 600.0;
    bot->sceneStallSeconds = 600.0;
    ASSERT_TRUE(EnterLobbyAs(15));
    const EventSaleManager* sale = EventSaleManager::Instance();
    ASSERT_NE(sale, nullptr);
    EXPECT_TRUE(sale->isVerified) << "the server sent the running sale to the first lobby of the run";
    EXPECT_FALSE(sale->IsEventOn()) << "level 15";

    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_TRUE(TapLevelBall(15));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    ASSERT_TRUE(PressWhenShown("NextButton", 300.0));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));
    ASSERT_TRUE(PumpUntil([] { return NetworkManager::Instance()->userInfo()->game_level == 16; }, 30.0));

    EXPECT_TRUE(EventSaleManager::Instance()->IsEventOn()) << "the sale opens at level 16 in the same run";
}

} // namespace
