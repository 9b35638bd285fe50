#include <gtest/gtest.h>

#include <SDL_image.h>

#include "SdlTestScene.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"

namespace sdl_test {
namespace {

using engine::GameObject;
using engine::Vector3;

// A counter of a lobby-like top bar, placed by its local position so that its transform's
// world position is where it shows.
GameObject* AddCounter(GameObject* bar, const char* name, Vector3 at, engine::Color colour) {
    GameObject* counter = GameObject::CreateUI(name, bar);
    counter->transform().localPosition = at;
    counter->transform().rectData().sizeDelta = {150.f, 60.f};
    counter->AddComponent<engine::Image>()->color = colour;
    return counter;
}

// Hearts, coins, medals and a booster in the air over a lobby-like top bar, drawn offscreen
// (kept as goods-in-flight.png in the working folder for people looking at it).
TEST(GoodsShot, GoodsInFlightDrawOverTheUi) {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    SdlTestScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;

    GameObject* canvas = s.AddOverlayCanvas("Canvas");
    const engine::Color bar{0.2f, 0.25f, 0.4f, 1.f};
    GameObject* heart = AddCounter(canvas, "HeartPos", {-220.f, 560.f, 0.f}, bar);
    GameObject* coin = AddCounter(canvas, "CoinPos", {0.f, 560.f, 0.f}, bar);
    GameObject* medal = AddCounter(canvas, "MedalPos", {220.f, 560.f, 0.f}, bar);
    GameObject* button = AddCounter(canvas, "BoosterButton", {0.f, -500.f, 0.f}, bar);
    s.harness().StepFrame();

    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    ASSERT_NE(goods, nullptr);
    const Vector3 source{0.f, 0.f, 0.f};
    // A total of 0 sends a whole effect at once, so the next one stops no good; the coins go
    // last and leave one after another.
    goods->ShowEarnEffect(heart, Goods::Type::HEART, 5, 1.f, {-150.f, 100.f, 0.f}, heart->transform().position(), 0.f,
                          0.3f, 1.2f);
    goods->ShowEarnEffect(medal, Goods::Type::MEDAL, 5, 1.f, {150.f, 100.f, 0.f}, medal->transform().position(), 0.f,
                          0.3f, 1.2f);
    goods->ShowEarnEffect(button, Goods::Type::DART_HOR, 3, 1.5f, {0.f, -200.f, 0.f}, button->transform().position(),
                          0.f, 0.3f, 1.2f);
    goods->ShowEarnEffect(coin, Goods::Type::COIN, 12, 1.f, source, coin->transform().position(), 0.6f, 0.3f, 1.2f);
    s.harness().RunSeconds(1.2);

    const SurfacePtr shot = s.Capture();
    ASSERT_TRUE(shot);
    IMG_SavePNG(shot.get(), "goods-in-flight.png");

    // The booster goods are up in the air, between their source and their button.
    int boosterPixels = 0;
    const Rgba booster{0x3A, 0x4C, 0x7E, 255};
    for (int y = 480; y < 900; y += 2)
        for (int x = 150; x < 450; x += 2)
            if (Distance(PixelAt(shot.get(), x, y), booster) < 12) ++boosterPixels;
    EXPECT_GT(boosterPixels, 50);
    // Coins are in the air below the bar.
    int coinPixels = 0;
    const Rgba coinYellow{0xFA, 0xDB, 0x27, 255};
    for (int y = 120; y < 480; y += 2)
        for (int x = 30; x < 570; x += 2)
            if (Distance(PixelAt(shot.get(), x, y), coinYellow) < 12) ++coinPixels;
    EXPECT_GT(coinPixels, 50);
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
}

// Coins, hearts and medals flying up to the real lobby's top bar (kept as
// goods-to-lobby.png). A UI node's transform carries its local position only, so the
// sources are given as offsets from the counter that parents the goods.
TEST(GoodsShot, GoodsFlyToTheLobbysCounters) {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    SdlTestScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    s.harness().LoadScene(Lobby::kSceneName, LobbyScene::Build);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(lobby->CoinPos && lobby->HeartPos && lobby->MedalPos);

    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    const auto fly = [&](engine::GameObject* counter, Goods::Type type, int count, Vector3 offset, float total) {
        const Vector3 at = counter->transform().position();
        goods->ShowEarnEffect(counter, type, count, 1.f, at + offset, at, total, 0.3f, 1.2f);
    };
    fly(lobby->HeartPos.get(), Goods::Type::HEART, 5, {200.f, -700.f, 0.f}, 0.f);
    fly(lobby->MedalPos.get(), Goods::Type::MEDAL, 5, {-200.f, -700.f, 0.f}, 0.f);
    fly(lobby->CoinPos.get(), Goods::Type::COIN, 12, {0.f, -700.f, 0.f}, 0.6f);
    s.harness().RunSeconds(1.2);

    const SurfacePtr shot = s.Capture();
    ASSERT_TRUE(shot);
    IMG_SavePNG(shot.get(), "goods-to-lobby.png");
    int coinPixels = 0;
    const Rgba coinYellow{0xFA, 0xDB, 0x27, 255};
    for (int y = 150; y < 700; y += 2)
        for (int x = 30; x < 570; x += 2)
            if (Distance(PixelAt(shot.get(), x, y), coinYellow) < 12) ++coinPixels;
    EXPECT_GT(coinPixels, 50) << "coins in the air below the top bar";
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
}

} // namespace
} // namespace sdl_test
