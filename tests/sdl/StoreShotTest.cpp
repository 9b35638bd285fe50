/*
 * Draws the desktop store's purchase sheet and then the purchase-failure notice in three forms,
 * saving a picture of each. The title scene is loaded first as the background. A purchase is
 * started on a desktop store made for the test and cancelled through the sheet's button, which
 * must reach the purchase callback. The notices then run in a loop, and each must be gone before
 * the next one opens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "economy/StorePurchaseFailPopup.h"
#include "economy/StoreService.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "platform/InAppStore.h"
#include "title/Login.h"

namespace sdl_test {
namespace {

// The desktop store's sheet and the three forms of the purchase-failure notice, drawn offscreen
// over the title (kept as store-*.png for people looking at them).
TEST(StoreShot, TheStoreSheetAndTheFailureNoticeDrawOverTheGame) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Settings::ResetForTest();
    // A stored age must be there before the title is built, so that no age prompt covers the
    // pictures.
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    s.harness().LoadScene(Login::kSceneName, &Login::Build);
    s.harness().RunSeconds(2.0);

    std::unique_ptr<platform::InAppStore> store = platform::InAppStore::CreateDesktop();
    store->Initialize([](bool) {});
    s.harness().StepFrame();
    // Empty until the callback runs, which lets the check below tell a purchase without an answer
    // from one that was cancelled.
    std::optional<platform::StorePurchaseResult> answer;
    store->Purchase("dv2_starter_pack", [&](const platform::StorePurchaseResult& result) { answer = result; });
    s.harness().RunSeconds(0.5);
    EXPECT_TRUE(s.Capture("store-sheet.png"));
    ASSERT_TRUE(s.harness().PressButton("StoreOverlay/StoreCancelButton"));
    s.harness().StepFrames(2);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome, platform::StorePurchaseOutcome::Cancelled);

    const struct {
        StoreFailForm form;
        const char* file;
    } forms[] = {{StoreFailForm::Store, "store-fail-store.png"},
                 {StoreFailForm::Finishing, "store-fail-finishing.png"},
                 {StoreFailForm::Pending, "store-fail-pending.png"}};
    for (const auto& f : forms) {
        StoreService::Instance()->ShowPurchaseFailPopup(f.form);
        s.harness().RunSeconds(0.3);
        EXPECT_TRUE(s.Capture(f.file));
        ASSERT_TRUE(s.harness().PressButton("StorePurchaseFailPopup/MainBG/StoreFailOkButton"));
        s.harness().StepFrames(2);
        // The notice must be gone here, or the next turn would open its form over a popup that is
        // still up.
        EXPECT_EQ(StorePurchaseFailPopup::Current(), nullptr);
    }
}

} // namespace
} // namespace sdl_test
