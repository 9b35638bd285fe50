/*
 * Opens the costume popup over a running lobby, drawn offscreen, and saves two captures of it. The
 * player record goes in before the lobby scene loads; the picture tables and the costume state are
 * then written straight into their singletons before the popup is shown. Simulated seconds run
 * after each step so that the popup can settle before its state is read. The checks look at the
 * popup state, two visibility flags and whether each capture succeeded; they do not compare the
 * pictures.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ImageManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/CostumePopup.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"

namespace sdl_test {
namespace {

// The closet over the lobby: Alice worn and charging, Strape complete, Duck collecting, the
// rest locked; then Duck selected with its gauge (kept as closet.png and closet-duck.png).
TEST(ClosetShot, TheClosetDrawsItsCardsAndPanels) {
    // Declared before the scene, so it is destroyed after it and stays in place for the scene's
    // whole life.
    testing_support::ScopedNetworkReachability reachability;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::GameMaxLevel = 60;
    UserGameDataContainer record;
    record.userInfo.game_level = 45;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    POPUP_DEFINE::ResetForTest();
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    // The picture tables a layout would carry.
    ImageManager* images = ImageManager::Instance();
    ASSERT_NE(images, nullptr);
    for (int i = 0; i < 6; ++i) images->CostumeImage.push_back("costume_icon_" + std::to_string(i));
    images->CostumeGradeImage = {"costume_grade_A", "costume_grade_B", "costume_grade_S"};
    images->CostumeGradeBackImage = {"costume_grade_back_A", "costume_grade_back_B", "costume_grade_back_S"};
    for (int i = 0; i < 17; ++i) images->TreasureRewardIconImage.push_back("reward_icon_" + std::to_string(i));

    // The double's catalogue: Alice 5 cards, Strape 5, Duck 8, Velto and Pilot 10.
    engine::Json costumes = testing_support::GameServerDouble::DefaultCostumeRecord();
    // Against the catalogue, iid 31 is Alice, worn with 5 of 5 cards, 32 is Strape with 5 of 5,
    // and 33 is Duck with 3 of 8. Velto and Pilot have no entry, which leaves them locked.
    costumes["myCostumeList"] = engine::Json::array({{{"iid", 30}, {"item_cnt", 1}, {"is_wear", 0}},
                                                   {{"iid", 31}, {"item_cnt", 5}, {"is_wear", 1}},
                                                   {{"iid", 32}, {"item_cnt", 5}, {"is_wear", 0}},
                                                   {{"iid", 33}, {"item_cnt", 3}, {"is_wear", 0}}});
    // Time still left to charge is what makes equipedCharging visible for the worn costume.
    costumes["chargeRemainTime"] = 5'025;
    NetworkManager::Instance()->costumeInfo = engine::FromJsonValue<CostumeInfo>(costumes).value();

    CostumePopup* closet = CostumePopup::Instance();
    ASSERT_NE(closet, nullptr);
    closet->ShowPopup();
    s.harness().RunSeconds(2.5);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_COSTUME);
    EXPECT_TRUE(closet->equipedCharging->activeSelf());
    EXPECT_TRUE(s.Capture("closet.png"));

    // The argument is a card position, not an iid: counted from 0, position 3 is Duck. With 3 of 8
    // cards it is still collecting, so the gauge must show.
    closet->ClickCardUI(3);
    s.harness().RunSeconds(1.5);
    EXPECT_TRUE(closet->gaugeGroup->activeSelf());
    EXPECT_TRUE(s.Capture("closet-duck.png"));
}

} // namespace
} // namespace sdl_test
