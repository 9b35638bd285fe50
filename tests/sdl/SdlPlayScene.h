#pragma once
// The play scene "GamePlay_Dorvane" drawn offscreen at the default window size (540 × 960:
// the 720 × 1280 design at scale 0.75, no bars), on a level record laid out by hand, with
// the world camera of the game's own layout. The level is in play once Start returns.
#include <string>

#include "SdlTestScene.h"
#include "core/records/LevelRecords.h"
#include "engine/Math.h"
#include "engine/sdl/SdlBackend.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace sdl_test {

// A 9 × 9 block string, column-major, each cell a map code ("0" no tile).
std::string BlockData(const std::string (&cells)[9][9]);
// Every tile a plain block of colour colourAt(x, y), 0..5.
GameInfo_Json FullBoardLevel(int gid, int (*colourAt)(int x, int y), int moves = 20);

// A plain lobby stand-in for popups: a canvas with the lobby's popup blocker and popup root.
void LoadLobbyStandIn(testing_support::EngineHarness& h);

class SdlPlayScene {
public:
    static constexpr int kWindowWidth = 540;
    static constexpr int kWindowHeight = 960;

    SdlPlayScene();
    ~SdlPlayScene();

    testing_support::EngineHarness& harness() { return h_; }
    engine::SdlBackend& backend() { return *backend_; }

    // Loads the play scene on `record` and runs it until the level is in play (false, with
    // the reason as a test failure, when it does not get there within five seconds).
    bool Start(const GameInfo_Json& record);

    // Where the centre of board cell (x, y) lands in the window.
    engine::Vector2 CellInWindow(int x, int y) const;
    // A UI object's rect in window pixels; empty for none.
    engine::Rect RectInWindow(const engine::GameObject* object) const;

    // Draws one frame and reads back the screenshot it wrote; also keeps a copy at
    // `keepAs` when given (for people looking at the game).
    SurfacePtr Capture(const std::string& keepAs = "");

private:
    testing_support::ScopedSocialNetwork sdk_;
    testing_support::EngineHarness h_;
    std::unique_ptr<engine::SdlBackend> backend_;
    int shots_ = 0;
};

} // namespace sdl_test
