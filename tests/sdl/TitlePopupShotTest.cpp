/*
 * Opens the title's popups one after another over the title scene and saves a picture of each.
 * Both tests store an age first, load the title and run it for three seconds before the first
 * popup. The second test also measures: it finds parts by name below a popup's root, converts them
 * to window rectangles and requires them to lie inside the body named MainBG. Popups are closed
 * before the next one opens, so that they do not cover each other in the pictures.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/consent/CoppaPopup2.h"
#include "analytics/consent/GDPR_Popup.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/LogInConnectionLostPopup.h"
#include "engine/UIControls.h"
#include "engine/KeyValueStore.h"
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
    // Closed and given a second of frames before the update popup opens, so the next picture shows
    // that popup alone.
    lost->Close();
    s.harness().RunSeconds(1.0);

    ForceUpdatePopup* update = ForceUpdatePopup::Instance();
    ASSERT_NE(update, nullptr);
    update->ShowPopup([] {});
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("title-update.png"));
}

// Shared edges count as inside. A part without width fails even when its position is within the
// outer rectangle, so a collapsed button cannot pass.
bool TitlePopupInside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.width > 0.f && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// Searches depth first and returns the first match: a child's whole subtree is searched before its
// next sibling. The root itself is not compared, and null comes back when no descendant has the
// name. With a name used twice, the earlier branch wins, even if its match lies deeper.
engine::GameObject* Child(engine::GameObject& root, std::string_view name) {
    for (const auto& child : root.children()) {
        if (child->name() == name) return child.get();
        if (engine::GameObject* found = Child(*child, name)) return found;
    }
    return nullptr;
}

// The birth-date picker with a choice made, and the consent popup with its box ticked, over
// the title: every button sits inside its popup's body.
TEST(TitlePopupShot, TheBirthDatePickerAndTheConsentPopupDrawOverTheTitle) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    s.harness().LoadScene(Login::kSceneName, &Login::Build);
    // Given before the popups are opened, so their texts are set with the locale manager already
    // initialized.
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    s.harness().RunSeconds(3.0);

    ForceUpdatePopup* update = ForceUpdatePopup::Instance();
    ASSERT_NE(update, nullptr);
    update->ShowPopup([] {});
    s.harness().RunSeconds(1.0);
    const engine::Rect updateBody = s.RectInWindow(Child(*update->gameObject(), "MainBG"));
    EXPECT_TRUE(TitlePopupInside(s.RectInWindow(update->CloseObject), updateBody)) << "the update popup's close";
    update->Close();
    s.harness().RunSeconds(1.0);

    CoppaPopup2* picker = CoppaPopup2::Instance();
    ASSERT_NE(picker, nullptr);
    picker->ShowPopup([](bool) {});
    s.harness().RunSeconds(1.0);
    // July 1971, as the wheels would have snapped onto them.
    const int yearRow = picker->YearSplitRow() - 1;
    // Moving the content only places the wheel; the picker learns of the choice through the two
    // stop calls below. Position and call must name the same row, 7 for the month and yearRow for
    // the year, or the picture would show another date than the one chosen.
    picker->contentMonth->transform().rectData().anchoredPosition.y =
        ScrollSnaper::indexToPosition(picker->itemHeight, 7);
    picker->contentYear->transform().rectData().anchoredPosition.y =
        ScrollSnaper::indexToPosition(picker->itemHeight, yearRow);
    picker->OnMonthStopped(7);
    picker->OnYearStopped(yearRow);
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("title-birth-picker.png"));
    const engine::Rect pickerBody = s.RectInWindow(Child(*picker->gameObject(), "MainBG"));
    // The part's name is added to the failure message, since the loop would otherwise not tell
    // which of them sticks out.
    for (const char* part : {"CloseButton", "OKButton", "MonthWheel", "YearWheel", "Title"})
        EXPECT_TRUE(TitlePopupInside(s.RectInWindow(Child(*picker->gameObject(), part)), pickerBody)) << part;
    picker->OnClickClose();

    GDPR_Popup* consent = GDPR_Popup::Instance();
    ASSERT_NE(consent, nullptr);
    consent->ShowPopup([] {});
    s.harness().RunSeconds(1.0);
    // The box is ticked from code and the frames after it let the change be drawn before the
    // capture.
    consent->ui->ToggleAccept()->setIsOn(true);
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("title-consent.png"));
    const engine::Rect consentBody = s.RectInWindow(Child(*consent->gameObject(), "MainBG"));
    for (const char* part : {"AcceptToggle", "AcceptButton", "OKButton", "PolicyButton", "Header", "Footer"})
        EXPECT_TRUE(TitlePopupInside(s.RectInWindow(Child(*consent->gameObject(), part)), consentBody)) << part;
}

} // namespace
} // namespace sdl_test
