/*
 * Builds a bare lobby with a generated picture on its canvas, captures it, then shows and captures
 * the two login popups in turn. The scene callback registers the popup root and blocker, and the
 * popups are asked for only after that. A capture passes when its file was written and read back;
 * no pixels are compared.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/RuntimeSprites.h"
#include "social/FBLoginPopup.h"
#include "social/FBLoginSuccessPopup.h"

namespace sdl_test {
namespace {

// The lobby's two login popups drawn offscreen over a plain lobby stand-in, with a decoded
// runtime picture beside them (kept as social-*.png for people looking at them).
TEST(SocialPopupShot, TheLoginPopupsAndARuntimePictureDraw) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    s.harness().LoadScene("Lobby", [](engine::Scene&) {
        // Set to the same key that Register is given below, so the current scene and the
        // registered popup root belong together.
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        engine::GameObject* canvas = engine::GameObject::CreateUI("LobbyCanvas");
        PopupLayout::Stretch(*canvas);
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* picture = engine::GameObject::CreateUI("Portrait", canvas);
        picture->transform().rectData().anchoredPosition = {0.f, 450.f};
        picture->transform().rectData().sizeDelta = {200.f, 200.f};
        engine::RgbaImage image;
        image.width = image.height = 8;
        // Row by row, four bytes a pixel, 8 * 8 * 4 = 256 bytes in all. Red grows with x and blue
        // with y in steps of 32, up to 7 * 32 = 224, which still fits a byte.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 32), 40,
                                                         static_cast<std::uint8_t>(y * 32), 255});
        picture->AddComponent<engine::Image>()->sprite = engine::RuntimeSprites::Add("portrait", image);
        engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
        PopupLayout::Stretch(*blocker);
        blocker->AddComponent<engine::Image>()->sprite = "popup_blocker";
        // Starts hidden, so the portrait picture is taken without it.
        blocker->SetActive(false);
        engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
        PopupLayout::Stretch(*root);
        PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, root, blocker);
    });
    // Lets the scene get built and settle before the first capture.
    s.harness().RunSeconds(0.5);
    EXPECT_TRUE(s.Capture("social-lobby-portrait.png"));

    FBLoginPopup* login = FBLoginPopup::Instance();
    ASSERT_NE(login, nullptr);
    login->ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("social-login-popup.png"));
    // Closed and given a second to go, so that it is not in the next picture.
    login->Close();
    s.harness().RunSeconds(1.0);

    FBLoginSuccessPopup* success = FBLoginSuccessPopup::Instance();
    ASSERT_NE(success, nullptr);
    success->ShowPopup();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("social-login-success-popup.png"));
}

} // namespace
} // namespace sdl_test
