#include <gtest/gtest.h>

#include <cstdint>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "economy/LifeManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

std::uint32_t PixelAt(SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// The lobby drawn offscreen: the map area, the top bar with the player's counters and the
// bottom bar (kept in the data folder as lobby.png for people looking at it).
TEST(LobbyShot, TheLobbyDrawsItsTopBarOverTheMap) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    user.game_level = 5;
    user.coin = 321;
    user.league_honor_point = 40;
    LifeManager::Instance()->life = 4;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    const SurfacePtr shot = s.Capture("lobby.png");
    ASSERT_TRUE(shot);
    ASSERT_NE(Lobby::Existing(), nullptr);
    EXPECT_EQ(Lobby::Existing()->textCoin->text, "321");
    // The top bar's colour is not the map's.
    EXPECT_NE(PixelAt(shot.get(), shot->w / 2, shot->h / 2), PixelAt(shot.get(), 4, 30));
}

} // namespace
} // namespace sdl_test
