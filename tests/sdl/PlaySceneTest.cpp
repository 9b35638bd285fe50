// The play scene through the window backend: the board and HUD as drawn offscreen, and
// mouse events from SDL's queue reaching the board as taps.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "SdlPlayScene.h"
#include "board/BlockBase.h"
#include "board/IngameMapManager.h"
#include "engine/Resources.h"
#include "engine/Renderers.h"
#include "engine/sdl/PresentationRenderer.h"
#include "session/IngameStateManager.h"
#include "session/IngameTouchManager.h"
#include "session/IngameUIManager.h"

using namespace sdl_test;

namespace {

// Side by side pairs of one colour, every pair unlike its neighbours: taps are there, but
// no group is big enough for a special's hint letter to cover a block's middle.
int PlayScenePairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

constexpr int kGid = 7;
constexpr int kMoves = 23;

class PlayScene : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s.Start(FullBoardLevel(kGid, PlayScenePairs, kMoves))); }

    engine::Color Placeholder(int colour) {
        return s.backend().presentation()->sprites().art().Resolve("GenericBlock_" + std::to_string(4 * colour)).fill;
    }

    // Pixels of `rect` that stand out from the colour at its top-left corner.
    static int InkIn(SDL_Surface* shot, engine::Rect rect) {
        const Rgba ground = PixelAt(shot, static_cast<int>(rect.x) + 1, static_cast<int>(rect.y) + 1);
        int ink = 0;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x)
                if (Distance(PixelAt(shot, x, y), ground) > 80) ++ink;
        return ink;
    }

    // The cells are told apart by their placeholder colours: the baked pictures stay out.
    struct PlaceholdersOnly {
        PlaceholdersOnly() { engine::Resources::SetGeneratedRoot({}); }
        ~PlaceholdersOnly() { engine::Resources::SetRoot({}); }
    } placeholders;
    SdlPlayScene s;
};

TEST_F(PlayScene, TheBoardFitsBetweenTheHudBarsEveryCellShowsItsColourAndTheHudTextIsDrawn) {
    // The board: the window's width less a margin each side, clear of both bars.
    const float cell = s.CellInWindow(1, 0).x - s.CellInWindow(0, 0).x;
    const float left = s.CellInWindow(0, 0).x - cell * 0.5f;
    const float right = s.CellInWindow(8, 0).x + cell * 0.5f;
    const float top = s.CellInWindow(0, 8).y - cell * 0.5f;
    const float bottom = s.CellInWindow(0, 0).y + cell * 0.5f;
    EXPECT_GT(left, 4.f);
    EXPECT_LT(right, SdlPlayScene::kWindowWidth - 4.f);
    EXPECT_GT(right - left, SdlPlayScene::kWindowWidth * 0.85f);
    IngameUIManager* ui = IngameUIManager::Instance();
    ASSERT_NE(ui, nullptr);
    const engine::Rect topBar = s.RectInWindow(ui->textLevel->gameObject()->parent());
    const engine::Rect bottomBar = s.RectInWindow(ui->uiBot.get());
    EXPECT_GT(top, topBar.y + topBar.height);
    EXPECT_LT(bottom, bottomBar.y);


    const char* keep = std::getenv("DORVANE_SCREENS");
    SurfacePtr shot = s.Capture(keep ? std::string(keep) + "/play-fixture.png" : "");
    ASSERT_TRUE(shot);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const engine::Vector2 at = s.CellInWindow(x, y);
            ASSERT_GT(at.x, 0.f);
            ASSERT_LT(at.x, static_cast<float>(SdlPlayScene::kWindowWidth));
            const Rgba pixel = PixelAt(shot.get(), static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_LE(Distance(pixel, ToRgba(Placeholder(PlayScenePairs(x, y)))), 12)
                << "cell " << x << "," << y << " at " << at.x << "," << at.y << ": " << pixel.r << " " << pixel.g
                << " " << pixel.b;
        }

    EXPECT_EQ(ui->textLevel->text, "Level 7");
    EXPECT_EQ(ui->textMove->text, "23");
    for (engine::Text* text : {ui->textLevel.get(), ui->textMove.get(), ui->textScore.get()}) {
        const engine::Rect rect = s.RectInWindow(text->gameObject());
        ASSERT_GT(rect.width, 0.f) << text->gameObject()->name();
        EXPECT_GT(InkIn(shot.get(), rect), 40) << text->gameObject()->name() << " \"" << text->text << "\"";
    }
}

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event Button(Uint32 type, engine::Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    return e;
}

TEST_F(PlayScene, AMouseClickFromSdlsQueueTapsTheCellUnderItAndCostsOneMove) {
    IngameStateManager* state = IngameStateManager::Instance();
    IngameMapManager* map = IngameMapManager::Instance();
    IngameTouchManager* touch = IngameTouchManager::Instance();
    const auto click = [&](int x, int y) {
        Push(Button(SDL_MOUSEBUTTONDOWN, s.CellInWindow(x, y)));
        s.backend().PumpEvents();
        s.harness().StepFrame();
        Push(Button(SDL_MOUSEBUTTONUP, s.CellInWindow(x, y)));
        s.backend().PumpEvents();
        s.harness().StepFrame();
    };
    const auto idle = [&](int x, int y) {
        const BlockBase* block = map->GetBlock(x, y);
        return block && block->GetBlockState() == BLOCK_STATE_TYPE::IDLE;
    };

    // A lone block in the last column: the tap lands there but pops nothing and costs nothing.
    click(8, 3);
    EXPECT_EQ(touch->lastX, 8);
    EXPECT_EQ(touch->lastY, 3);
    EXPECT_EQ(state->GetMoveCount(), kMoves);
    EXPECT_TRUE(idle(8, 3));

    // The pair at (2, 5)-(3, 5): both pop; the block beside them and the one below stay.
    click(3, 5);
    EXPECT_EQ(touch->lastX, 3);
    EXPECT_EQ(touch->lastY, 5);
    EXPECT_EQ(state->GetMoveCount(), kMoves - 1);
    EXPECT_FALSE(idle(2, 5));
    EXPECT_FALSE(idle(3, 5));
    EXPECT_TRUE(idle(4, 5));
    EXPECT_TRUE(idle(3, 4)); // below them: nothing falls there
    EXPECT_EQ(IngameUIManager::Instance()->textMove->text, std::to_string(kMoves - 1));
}

TEST_F(PlayScene, ARefillEntersAtTheBoardsTopEdgeAndIsNeverDrawnInTheGapAboveIt) {
    IngameMapManager* map = IngameMapManager::Instance();
    // The pair at (2, 6)-(3, 6): the blocks above it fall one cell and a refill comes in at
    // the top of each of the two columns; the pop's own sparks stay well inside the board.
    const engine::Vector2 at = s.CellInWindow(3, 6);
    Push(Button(SDL_MOUSEBUTTONDOWN, at));
    s.backend().PumpEvents();
    s.harness().StepFrame();
    Push(Button(SDL_MOUSEBUTTONUP, at));
    s.backend().PumpEvents();
    s.harness().StepFrame();

    // The refill of column 2 crossing the board's top edge: partly above it.
    const float topRow = IngameMapManager::CellPosition(2.f, 8.f).y;
    const BlockBase* refill = nullptr;
    for (int frame = 0; frame < 120; ++frame) {
        refill = map->GetBlock(2, 8);
        const float y = refill ? refill->transform().position().y : 0.f;
        if (refill && y > topRow + 0.1f && y < topRow + 0.7f) break;
        refill = nullptr;
        s.harness().StepFrame();
    }
    ASSERT_NE(refill, nullptr) << "no refill crossed the top edge";

    const char* keep = std::getenv("DORVANE_SCREENS");
    SurfacePtr shot = s.Capture(keep ? std::string(keep) + "/play-refill.png" : "");
    ASSERT_TRUE(shot);
    const float cell = s.CellInWindow(1, 0).x - s.CellInWindow(0, 0).x;
    const engine::Rect topBar = s.RectInWindow(IngameUIManager::Instance()->textLevel->gameObject()->parent());
    const float boardTop = s.CellInWindow(0, 8).y - cell * 0.5f;
    const engine::Rect gap{s.CellInWindow(2, 8).x - cell * 0.5f, topBar.y + topBar.height + 1.f, cell * 2.f,
                           boardTop - topBar.y - topBar.height - 2.f};
    ASSERT_GT(gap.height, 4.f);
    EXPECT_EQ(InkIn(shot.get(), gap), 0) << "the refill shows above the board";
}

} // namespace
