#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/ReviewPopup.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "lobby/OptionPopup.h"

namespace sdl_test {
namespace {

// The options popup (11), its language list (developer build), the review request (40) with
// three stars tapped and its apology (41), drawn offscreen over a plain lobby stand-in (kept
// as options-*.png and review-*.png for people looking at them).
TEST(OptionsShot, TheOptionsAndReviewPopupsDraw) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    LoadLobbyStandIn(s.harness());
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    s.harness().RunSeconds(0.5);

    // A developer build with server tables for English and Spanish: the other rows locked.
    Version_PL::Instance()->isDevVersion = true;
    LocaleManager::LocaleVersions versions;
    versions.lang_en_ver = 1;
    versions.lang_es_ver = 1;
    if (LocaleManager* locale = LocaleManager::Instance()) locale->ParsingServerVersion(versions);
    OptionPopup* options = OptionPopup::Instance();
    ASSERT_NE(options, nullptr);
    options->ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("options-popup.png"));
    options->OnLanguageButtonClick();
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("options-language.png"));
    options->OnLanguagePopupClose();
    options->Close();
    s.harness().RunSeconds(1.0);

    ReviewPopup* review = ReviewPopup::Instance();
    ASSERT_NE(review, nullptr);
    review->ShowPopup();
    s.harness().RunSeconds(1.0);
    review->OnStarClick(2);
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("review-popup.png"));
    review->ClosePoup();
    s.harness().RunSeconds(1.0);

    ReviewSorryPopup* sorry = ReviewSorryPopup::Instance();
    ASSERT_NE(sorry, nullptr);
    sorry->ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("review-sorry.png"));
    EXPECT_TRUE(sorry->IsOpen());
}

} // namespace
} // namespace sdl_test
