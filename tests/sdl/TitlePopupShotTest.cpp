#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "engine/KeyValueStore.h"
#include "server/LogInConnectionLostPopup.h"
#include "title/ForceUpdatePopup.h"
#include "title/Login.h"

namespace sdl_test {
namespace {

// The title's two popups drawn offscreen over the title scene: each one shows something
// where it opens (kept in the data folder as title-*.png for people looking at them).
TEST(TitlePopupShot, TheConnectionLostAndUpdatePopupsDrawOverTheTitle) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);   // asked before: no age prompt
    s.harness().LoadScene(Login::kSceneName, &Login::Build);
    s.harness().RunSeconds(3.0);
    const SurfacePtr title = s.Capture("title.png");
    ASSERT_TRUE(title);

    LogInConnectionLostPopup* lost = LogInConnectionLostPopup::Instance();
    ASSERT_NE(lost, nullptr);
    lost->ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("title-connection-lost.png"));
    lost->Close();
    s.harness().RunSeconds(1.0);

    ForceUpdatePopup* update = ForceUpdatePopup::Instance();
    ASSERT_NE(update, nullptr);
    update->ShowPopup([] {});
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("title-update.png"));
}

} // namespace
} // namespace sdl_test
