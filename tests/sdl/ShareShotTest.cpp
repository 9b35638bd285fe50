/*
 * Opens three share popups one after another and captures each, closing one before the next is
 * shown. The pictures are checked only for having been written and read back; the one check on
 * content is the result popup's text.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "social/ShareIntroPopup.h"
#include "social/ShareRewardPopup.h"
#include "social/SuccessSharePopup.h"

namespace sdl_test {
namespace {

// The share intro (77), the share reward (78) and the share-your-result popup drawn offscreen
// over a plain lobby stand-in (kept as share-*.png for people looking at them).
TEST(ShareShot, TheThreeSharePopupsDraw) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    LoadLobbyStandIn(s.harness());
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    s.harness().RunSeconds(0.5);

    ShareIntroPopup* intro = ShareIntroPopup::Instance();
    ASSERT_NE(intro, nullptr);
    intro->ShowPopup();
    // Frames must run between showing and capturing, and again after Close, so that each picture
    // holds one settled popup.
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("share-intro.png"));
    intro->Close();
    s.harness().RunSeconds(1.0);

    ShareRewardPopup* reward = ShareRewardPopup::Instance();
    ASSERT_NE(reward, nullptr);
    reward->ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("share-reward.png"));
    reward->Close();
    s.harness().RunSeconds(1.0);

    SuccessSharePopup* result = SuccessSharePopup::Instance();
    ASSERT_NE(result, nullptr);
    // The second argument is the count that the text check below expects, here 3.
    result->ShowPopup(0, 3, [] {});
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("share-result.png"));
    EXPECT_EQ(result->ui->txtDesc->text, "3 levels cleared in a row! Show your friends.");
}

} // namespace
} // namespace sdl_test
