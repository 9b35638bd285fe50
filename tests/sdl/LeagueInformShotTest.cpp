/*
 * Shows two league popups in turn through PopupManager over one lobby. The popup list is cleared
 * before each, so that nothing left over from the lobby or from the first page holds back the
 * next. The second half asks for the rejoin page but expects the notice, which checks the
 * redirection as well as the drawing.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "events/LeagueInformPopup.h"
#include "events/LeagueNoticePopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"

namespace sdl_test {
namespace {

// The Beginner league's start page over the lobby (kept as league-start-inform.png), then the
// shorter-league notice that comes before the rejoin page (league-notice.png).
TEST(LeagueInformShot, TheStartPageAndTheShorterLeagueNotice) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.game_level = 18;
    record.userInfo.league_type = 0;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    POPUP_DEFINE::Clear();
    // Clearing the list is paired with setting the current state to 0, so that no popup counts as
    // open.
    POPUP_DEFINE::POPUP_STATE(0);
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_LEAGUESTARTINFORM);
    s.harness().RunSeconds(0.8);
    LeagueInformPopup* inform = LeagueInformPopup::Instance();
    ASSERT_NE(inform, nullptr);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_LEAGUESTARTINFORM);
    EXPECT_TRUE(s.Capture("league-start-inform.png"));

    inform->Close();
    s.harness().RunSeconds(1.0);
    POPUP_DEFINE::Clear();
    // This flag has to be set before the request below: it is what puts the notice in front of the
    // rejoin page.
    GameGlobalData::league_reduce_target = true;
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_LEAGUEREJOIN);
    s.harness().RunSeconds(0.8);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_LEAGUE_NOTICE);
    EXPECT_TRUE(s.Capture("league-notice.png"));
}

} // namespace
} // namespace sdl_test
