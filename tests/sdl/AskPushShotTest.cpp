#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/notifications/AskPushPopup.h"
#include "core/locale/LocaleManager.h"

namespace sdl_test {
namespace {

// The notification-permission popup (70) in each of its three variants, drawn offscreen over
// a plain lobby stand-in (kept as ask-push-*.png for people looking at them).
TEST(AskPushShot, TheThreeVariantsDraw) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    LoadLobbyStandIn(s.harness());
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    s.harness().RunSeconds(0.5);

    AskPushPopup* popup = AskPushPopup::Instance();
    ASSERT_NE(popup, nullptr);
    const struct {
        AskPushPopup::Type type;
        const char* file;
    } variants[] = {
        {AskPushPopup::Type::LEVEL_CLEAR, "ask-push-level-clear.png"},
        {AskPushPopup::Type::LAST_LEVEL_CLEAR, "ask-push-last-level-clear.png"},
        {AskPushPopup::Type::NO_MORE_LIFE, "ask-push-no-more-life.png"},
    };
    for (const auto& variant : variants) {
        popup->ShowPopup(variant.type, {});
        s.harness().RunSeconds(1.0);
        EXPECT_TRUE(s.Capture(variant.file));
        popup->OnClose();
        s.harness().RunSeconds(1.0);
    }
}

} // namespace
} // namespace sdl_test
