/*
 * Fills the game data with a player and friends, opens the ranking popup over the lobby through
 * PopupManager, then checks and photographs two of its views. The friends view draws on the record
 * stored before the lobby loads; the world view is fed from a JSON object built here. The popup's
 * loaded flags are raised by hand, since no server answers in this run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/RankingPopup.h"
#include "social/ViewRankingTab.h"

namespace sdl_test {
namespace {

// The fb_uid is derived from the first argument, so "a" becomes "fba". The player's own entry,
// "me", therefore gets "fbme", the same id the record's userInfo carries.
UserInfo_Jons Friend(std::string hv, std::string name, int level, int crystal, int gold) {
    UserInfo_Jons f;
    f.hv_uid = hv;
    f.fb_uid = "fb" + hv;
    f.name = std::move(name);
    f.game_level = level;
    f.crystal_star_point = crystal;
    f.gold_star_point = gold;
    return f;
}

// The ranking popup over the lobby: the friends' level list with one life already sent
// (ranking-friends.png), then the world crystal list with the player appended at the end and
// the rank bar under the list (ranking-world.png).
TEST(RankingShot, TheFriendsLevelListAndTheWorldCrystalList) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::worldRankingActivated = false;
    UserGameDataContainer record;
    record.userInfo.hv_uid = "me";
    record.userInfo.fb_uid = "fbme";
    record.userInfo.name = "Me";
    record.userInfo.game_level = 40;
    record.userInfo.crystal_star_point = 12;
    record.userInfo.coin = 1200;
    // The player is listed among the friends, which makes the six rows expected below. Bo and Cyd
    // tie at level 30, and one entry has an empty name.
    record.friendsList = {Friend("me", "Me", 40, 12, 30), Friend("a", "Ana", 52, 20, 41), Friend("b", "Bo", 30, 9, 12),
                          Friend("c", "Cyd", 30, 7, 10), Friend("d", "", 18, 2, 3), Friend("e", "Eli", 9, 0, 1)};
    // Index 2 is Bo, whose row shows the life as already sent.
    record.friendsList[2].life_remain_time = 3000;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    LocalDataManager::Instance()->SetHVUID("me");
    FacebookManager* social = FacebookManager::Instance();
    ASSERT_NE(social, nullptr);
    // These two flags take the place of a login with the friends permission, which an offline run
    // cannot perform.
    social->isFBLogin = true;
    social->Permission_User_Friends = true;
    s.harness().RunSeconds(0.5);

    POPUP_DEFINE::Clear();
    POPUP_DEFINE::POPUP_STATE(0);
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_RANKING);
    RankingPopup* popup = RankingPopup::Instance();
    ASSERT_NE(popup, nullptr);
    // The opening waits for the world lists, which this offline shot fills itself below.
    popup->worldCrystalRankingLoaded = popup->worldGoldRankingLoaded = popup->worldLevelRankingLoaded = true;
    s.harness().RunSeconds(0.8);
    ASSERT_EQ(popup->currentMainState, RankingPopup::MainState::FRIENDS);
    ASSERT_EQ(popup->uiRanking->viewLevelTab->listObj.size(), 6u);
    EXPECT_FALSE(popup->uiRanking->viewLevelTab->MyBottomRankingInfo->gameObject()->activeSelf())
        << "the player's own row is in view";
    EXPECT_TRUE(s.Capture("ranking-friends.png"));

    // The world lists as they would arrive: a crystal top list of twelve without the player.
    engine::Json top = engine::Json::object();
    const char* names[] = {"Zed", "Yara", "Xavi", "Wren", "Vik", "Uma", "Tao", "Sol", "Rio", "Quin", "Pia", "Oto"};
    // Each key packs two ids and a name between bars, and the value is the score as text: i = 0
    // gives "w0|fbw0|Zed" with "900", and i = 11 gives "w11|fbw11|Oto" with "240".
    for (int i = 0; i < 12; ++i)
        top["w" + std::to_string(i) + "|fbw" + std::to_string(i) + "|" + names[i]] = std::to_string(900 - 60 * i);
    ASSERT_TRUE(popup->ParsingWorldData(top, popup->listWorldCrystal, RankingPopup::SubState::CRYSTAL));
    // Ranking works on the list that the parse has just filled, so these two calls cannot be
    // swapped.
    RankingPopup::UpdateRank(popup->listWorldCrystal);
    popup->worldCrystalRankingLoaded = popup->worldGoldRankingLoaded = popup->worldLevelRankingLoaded = true;
    // World ranking was off while the friends view was shown. It is turned on, and the tabs are
    // made visible, before the popup moves to its WORLD state.
    GameGlobalData::worldRankingActivated = true;
    popup->uiRanking->SetActiveWorldFriendsTab(true);
    popup->ChangeState(RankingPopup::MainState::WORLD, RankingPopup::SubState::CRYSTAL, true);
    s.harness().RunSeconds(0.3);
    // The opposite of the friends view: the player's own row is not in sight in this longer list,
    // so the bottom bar has to show it.
    EXPECT_TRUE(popup->uiRanking->viewCrystalTab->MyBottomRankingInfo->gameObject()->activeSelf());
    EXPECT_TRUE(s.Capture("ranking-world.png"));
}

} // namespace
} // namespace sdl_test
