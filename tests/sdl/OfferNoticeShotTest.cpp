/*
 * Shows an offer and then a notice through the same popup system and keeps a picture of each. The
 * store product and the player record are ready before the lobby loads; the offer is then handed
 * to the optimoveManager and the notice to the global notice list. Each popup is requested only
 * once its data is in place. The popup state is asserted before each capture, so a picture is
 * never kept of a popup that did not open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "events/MetaContentsManager.h"
#include "events/NoticePopup.h"
#include "events/OptimoveTargetingPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "support/ScriptedInAppStore.h"

namespace sdl_test {
namespace {

// The targeted offer as a paid package over the lobby (kept as offer-package.png), then a
// notice with three timed rewards (notice-rewards.png).
TEST(OfferNoticeShot, APaidPackageAndANoticeWithRewards) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    // Declared after the scene, so the scripted store is removed before the scene is torn down.
    testing_support::ScopedInAppStore store;
    // The 999 here equals the package's price below, and the store supplies the text $9.99 for it.
    store->products.push_back({"dv2_exclusive_999", "Exclusive offer", 999, "$9.99"});
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.game_level = 18;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    OptimoveExposeInfo expose;
    expose.pack_remain_time = 3600;
    PackageList_Json package;
    package.pid = 220;
    package.package_type = 1;
    package.price = 999;
    package.coin = 1200;
    package.discountrate_tag = 40;
    package.bundle_1_id = 3;
    package.bundle_1_cnt = 2;
    package.bundle_2_id = 4;
    package.bundle_2_cnt = 2;
    package.bundle_3_id = 5;
    package.bundle_3_cnt = 1;
    package.bundle_4_id = 10;
    package.bundle_4_cnt = 3600;
    // The list and expose are passed by address in the next call. Both are locals of the test
    // body, so they stay valid until the test ends, after the popup's last use.
    const std::vector<PackageList_Json> list{package};
    MetaContentsManager::Instance()->optimoveManager.Initialize(&expose, &list);
    // The icon tables are the ones the popups name for themselves.

    POPUP_DEFINE::Clear();
    // State 0 means no popup is up, so the state asserted below can only come from this request.
    POPUP_DEFINE::POPUP_STATE(0);
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_OPTIMOVE_TARGETING);
    s.harness().RunSeconds(0.8);
    ASSERT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_OPTIMOVE_TARGETING);
    EXPECT_EQ(OptimoveTargetingPopup::Instance()->type, OptimoveTargetingPopup::PopupType::PACKAGE);
    EXPECT_TRUE(s.Capture("offer-package.png"));
    // The offer is closed and given a second to leave, so it does not overlap the notice in the
    // second picture.
    OptimoveTargetingPopup::Instance()->Close();
    s.harness().RunSeconds(1.0);

    NoticeInfo_Json notice;
    notice.nid = 7;
    notice.is_activate = 1;
    notice.remain_time = 86'400;
    notice.top_title = "Notice_Title_Welcome";
    notice.desc_title = "Notice_Subtitle_Welcome";
    notice.desc = "Notice_Desc_Welcome";
    // Rewards come as an id with its amount, and three such pairs are filled so the notice has to
    // lay out three.
    notice.reward_1 = 10;
    notice.reward_1_num = 3600;
    notice.reward_2 = 11;
    notice.reward_2_num = 7200;
    notice.reward_3 = 13;
    notice.reward_3_num = 1800;
    // The notice is passed as a list with a single entry, before the popup that reads it is
    // requested.
    GameGlobalData::noticeInfo.UpdateInfo({notice});
    POPUP_DEFINE::Clear();
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_NOTICE);
    s.harness().RunSeconds(0.8);
    ASSERT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_NOTICE);
    EXPECT_TRUE(s.Capture("notice-rewards.png"));
}

} // namespace
} // namespace sdl_test
