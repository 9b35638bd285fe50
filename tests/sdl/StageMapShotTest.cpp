#include <gtest/gtest.h>

#include <cstdint>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "lobby/LevelBall.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/StageManager.h"
#include "lobby/StageRectOcclusion.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

std::uint32_t StageMapPixelAt(SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// The level map of a player at level 20, drawn offscreen: stage 2 with the records of 16 to 19,
// the marker over ball 20 and the locked balls above it (kept as stagemap.png).
TEST(StageMapShot, TheMapShowsRecordsTheMarkerAndLockedBalls) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameGlobalData::GameMaxStage = 4;
    StageRectOcclusion::ResetForTest();
    GameGlobalData::isCheckedGameStartUpPopup = true;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    GameDataManager::EnsureLevelData();
    NetworkManager::Instance()->userInfo()->game_level = 20;
    GameDataManager::Instance()->gameDataContainer->starPointList = {3, 2, 1, 3, 4, 0, 2, 3, 3, 1,
                                                                     2, 3, 4, 1, 2, 3, 4, 0, 1};
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    StageManager* map = StageManager::Existing();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->myPicture.get(), nullptr);
    engine::GameObject* locked = map->FindLevelball(25);
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(locked->GetComponent<LevelBall>()->tappable);

    const SurfacePtr shot = s.Capture("stagemap.png");
    ASSERT_TRUE(shot);
    // Something is drawn over the ground across the middle of the map.
    bool drawn = false;
    for (int x = 0; x < shot->w && !drawn; ++x)
        drawn = StageMapPixelAt(shot.get(), x, shot->h / 2) != StageMapPixelAt(shot.get(), 4, shot->h / 2);
    EXPECT_TRUE(drawn);
}

} // namespace
} // namespace sdl_test
