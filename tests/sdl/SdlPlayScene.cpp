/*
 * Runs play scenes offscreen for picture tests: it composes level records, brings a level to the
 * point where the board is at rest in play, converts cells and UI objects to window pixels, and
 * saves frames. Shared play state is reset on construction, before the backend is made, and again
 * on destruction. Start loads the scene whose camera the cell positions depend on, and Capture
 * advances the engine by one frame. A separate loader builds a bare lobby with just enough canvas
 * for popups to attach to.
 */
#include "SdlPlayScene.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "board/IngameMapManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeManager.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/PlaySceneSetup.h"

namespace sdl_test {

// Cells are written column by column, each followed by a slash, so cell (x, y) is entry x * 9 + y
// counted from 0; cell (1, 0) is the tenth.
std::string BlockData(const std::string (&cells)[9][9]) {
    std::string text;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) text += cells[x][y] + "/";
    return text;
}

GameInfo_Json FullBoardLevel(int gid, int (*colourAt)(int x, int y), int moves) {
    std::string cells[9][9];
    // colourAt counts colours from 0 but block codes start at 1, so colour 0 is written as "b1".
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) cells[x][y] = "b" + std::to_string(colourAt(x, y) + 1);
    GameInfo_Json record;
    record.gid = gid;
    record.block_data = BlockData(cells);
    record.goal_data = "b1_10/b5_8/";
    std::string rates;
    // One group of rates per column with a bar before all but the first, which makes nine groups
    // and eight bars.
    for (int x = 0; x < 9; ++x) rates += std::string(x ? "|" : "") + "b1_1/b3_1/b5_1/";
    record.drop_rate = rates;
    record.star_point_1 = 1000;
    record.star_point_2 = 2000;
    record.star_point_3 = 3000;
    record.move = moves;
    return record;
}

SdlPlayScene::SdlPlayScene() {
    testing_support::ResetPlayScene();
    sdk_->Init([] {}, [](bool) {});
    engine::SdlBackendOptions options;
    options.mode = engine::SdlBackendOptions::Mode::Offscreen;
    options.width = kWindowWidth;
    options.height = kWindowHeight;
    options.audio = false;
    // ASSERT macros cannot be used in a constructor, so a failed backend is left for Start or the
    // test to find through ok().
    backend_ = std::make_unique<engine::SdlBackend>(h_.engine(), options);
}

// Members are destroyed after this body, so the engine and the backend still exist during the
// reset.
SdlPlayScene::~SdlPlayScene() { testing_support::ResetPlayScene(); }

bool SdlPlayScene::Start(const GameInfo_Json& record) {
    if (!backend_->ok()) {
        ADD_FAILURE() << "no offscreen backend: " << backend_->error();
        return false;
    }
    GameDataManager::Instance()->gameDataContainer.emplace();
    LifeManager::Instance()->life = 3;
    // The record and the level number have to be set before the scene loads, because Build is
    // handed neither of them.
    GamePlayScene::UseLevelRecord(record);
    GameGlobalData::NowPlayLevel = record.gid;
    h_.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
    // Waits at most 300 frames for the PLAY state with nothing dropping. Both managers are fetched
    // anew on each pass and tested for null, as they may not exist yet. The test comes before the
    // step, so a board that is ready costs no extra frame.
    for (int frame = 0; frame < 300; ++frame) {
        const IngameStateManager* state = IngameStateManager::Instance();
        const IngameMapManager* map = IngameMapManager::Instance();
        if (state && state->GetGameState() == IngameStateManager::GAME_STATE::PLAY && map && !map->isAnyDropState())
            return true;
        h_.StepFrame();
    }
    ADD_FAILURE() << "level " << record.gid << " did not come into play";
    return false;
}

// Goes from world to design space through the camera, then to window pixels through the letterbox.
// Without a main camera the result is a default point, which looks like any other position to the
// caller.
engine::Vector2 SdlPlayScene::CellInWindow(int x, int y) const {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return {};
    const engine::Vector2 design = camera->WorldToScreenPoint(IngameMapManager::CellPosition(x, y)).xy();
    return backend_->letterbox().ToWindow(design);
}

engine::Rect SdlPlayScene::RectInWindow(const engine::GameObject* object) const {
    if (!object) return {};
    // A new cache on each call makes the rectangle follow the present layout rather than an
    // earlier frame's. A null object, or one that has no placement, gives a default rectangle.
    engine::RectLayout::Cache cache;
    const auto placed = cache.Get(*object);
    if (!placed) return {};
    return backend_->letterbox().ToWindow(placed->screen());
}

SurfacePtr SdlPlayScene::Capture(const std::string& keepAs) {
    // The counter gives each capture its own file, play-1.png, then play-2.png, so a later shot
    // does not replace an earlier one.
    const auto file = h_.dataDir() / ("play-" + std::to_string(++shots_) + ".png");
    backend_->RequestScreenshot(file);
    h_.StepFrame();
    if (!keepAs.empty()) {
        // Failures while keeping the copy are ignored, and a plain name with no parent folder is
        // fine here. The returned surface is read from the data folder, so it does not depend on
        // the copy.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(keepAs).parent_path(), ignored);
        std::filesystem::copy_file(file, keepAs, std::filesystem::copy_options::overwrite_existing, ignored);
    }
    SurfacePtr loaded(IMG_Load(file.c_str()));
    if (!loaded) return nullptr;
    // Converting to one 32-bit format lets callers read pixels the same way whatever format the
    // PNG was loaded in.
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

void LoadLobbyStandIn(testing_support::EngineHarness& h) {
    h.LoadScene("Lobby", [](engine::Scene&) {
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        engine::GameObject* canvas = engine::GameObject::CreateUI("LobbyCanvas");
        PopupLayout::Stretch(*canvas);
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
        PopupLayout::Stretch(*blocker);
        blocker->AddComponent<engine::Image>()->sprite = "popup_blocker";
        blocker->SetActive(false);
        engine::GameObject* root = engine::GameObject::CreateUI("PopupTrans", canvas);
        PopupLayout::Stretch(*root);
        // Registered under the same scene value that CURRENT_SCENE was set to above, so a popup
        // looked up for the current scene gets this root and blocker.
        PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, root, blocker);
    });
}

} // namespace sdl_test
