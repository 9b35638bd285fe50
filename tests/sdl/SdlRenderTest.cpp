/*
 * Draws small scenes offscreen through the SDL backend and judges most of them by the pixels of
 * the screenshot that comes back. Sprites or UI rects are placed at known points, a frame is
 * drawn, and single window pixels are probed, with WorldToWindow turning world points and
 * DesignToWindow turning canvas points into window ones. The later tests look at the text texture
 * cache, the F12 key and the moment at which a pending screenshot is taken.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SdlTestScene.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/FontIds.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/SpriteClip.h"
#include "engine/UIControls.h"
#include "engine/sdl/PresentationRenderer.h"

using namespace engine;
using namespace sdl_test;

namespace {

const Rgba kBackground = ToRgba(PresentationRenderer::kBackground);
const Rgba kBars = ToRgba(PresentationRenderer::kBars);
const Rgba kWhite{255, 255, 255, 255};

// Takes the expected colour from the art resolver of the scene's own presentation, so the checks
// follow a changed fill instead of a copied number.
Color Fill(SdlTestScene& s, const std::string& sprite) {
    return s.backend().presentation()->sprites().art().Resolve(sprite).fill;
}

// These tests read the placeholder looks: the baked pictures stay out while one lives.
struct PlaceholdersOnly {
    // In each test that uses it this is declared before the scene, so the generated root is
    // already cleared when the backend is built, and the destructor runs only after the scene is
    // gone. The text and F12 tests go without it, as they probe no block colour.
    PlaceholdersOnly() { Resources::SetGeneratedRoot({}); }
    ~PlaceholdersOnly() { Resources::SetRoot({}); }
};

// Window point of a design point (the letterbox of the test target).
Vector2 DesignToWindow(Vector2 d) { return {30.f + 0.75f * d.x, 0.75f * (1280.f - d.y)}; }

TEST(SdlRender, SpritesShowTheirPlaceholderColourAtTheirCentre) {
    PlaceholdersOnly placeholders;
    SdlTestScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.backend().offscreen());
    s.AddCamera();
    struct Case {
        std::string sprite;
        Vector2 world;
    };
    const std::vector<Case> cases{
        {"GenericBlock_0", {-3.f, 4.f}},  {"GenericBlock_8", {0.f, 4.f}},   {"GenericBlock_12", {0.f, 0.f}},
        {"GenericBlock_16", {3.f, -2.f}}, {"GenericBlock_20", {-3.f, -4.f}}, {"GenericBlock_4", {-1.5f, -2.f}},
        {"mystery_sprite", {3.f, 4.f}},   {"TNTBlock_0", {1.5f, 2.f}},
    };
    for (const auto& c : cases) s.AddSprite(c.sprite, c.world);
    s.AddSprite("GenericBlock_0", {4.5f, -5.f}); // half out of the design area

    const SurfacePtr shot = s.Capture();
    ASSERT_TRUE(shot) << SDL_GetError();
    ASSERT_EQ(shot->w, kWindowWidth);
    ASSERT_EQ(shot->h, kWindowHeight);
    for (const auto& c : cases) {
        const Vector2 at = WorldToWindow(c.world);
        // TNT's centre is its yellow lettering: its dark fill shows beside it.
        const Vector2 probe = c.sprite == "TNTBlock_0" ? Vector2{at.x, at.y + 17.f} : at;
        const Rgba expected = ToRgba(Fill(s, c.sprite));
        const Rgba got = PixelAt(shot.get(), static_cast<int>(probe.x), static_cast<int>(probe.y));
        EXPECT_LE(Distance(got, expected), 6) << c.sprite << " at (" << probe.x << ", " << probe.y << "): got " << got.r
                                              << "," << got.g << "," << got.b;
    }
    // A sprite half out of the design area is cut at the bar.
    EXPECT_LE(Distance(PixelAt(shot.get(), 565, 780), ToRgba(Fill(s, "GenericBlock_0"))), 6);
    // The block's centre is at x = 300 + 60 * 4.5 = 570, exactly where the design area ends (30 +
    // 540). So x = 565 shows its left half, while 575 must be bar colour, though the uncut block
    // would reach over it.
    EXPECT_LE(Distance(PixelAt(shot.get(), 575, 780), kBars), 2);
    EXPECT_LE(Distance(PixelAt(shot.get(), 10, 480), kBars), 2);
    EXPECT_LE(Distance(PixelAt(shot.get(), 590, 480), kBars), 2);
    EXPECT_LE(Distance(PixelAt(shot.get(), 300, 900), kBackground), 2);
}

TEST(SdlRender, DrawOrderAlphaFillMaskRotationAndFlip) {
    PlaceholdersOnly placeholders;
    SdlTestScene s;
    // "Default" is not named in the list, yet the checks below expect Board at order 0 to cover
    // Default at order 10: the layer is compared before the order.
    SortingLayers::SetLayers({"Board", "Effect"});
    s.AddCamera();
    // Overlapping pairs: the later sorting wins.
    s.AddSprite("GenericBlock_0", {-3.f, -6.f}, "Default", 5);
    // Added after the red one at the same place, so drawing in creation order would show this
    // block instead.
    s.AddSprite("GenericBlock_16", {-3.f, -6.f}, "Default", 2);
    s.AddSprite("GenericBlock_0", {0.f, -6.f}, "Board", 0);
    s.AddSprite("GenericBlock_16", {0.f, -6.f}, "Default", 10);
    s.AddSprite("GenericBlock_16", {3.f, -6.f}, "Effect", 99);
    // Rocket lying down, and the same one turned a quarter.
    s.AddSprite("RocketBlock_0", {-3.f, 1.5f});
    s.AddSprite("RocketBlock_0", {3.f, 1.5f})->transform().localRotationZ = 90.f;
    // Triangle upright, and mirrored top to bottom.
    s.AddSprite("GenericBlock_8", {0.f, 4.f});
    s.AddSprite("GenericBlock_8", {0.f, 1.5f})->GetComponent<SpriteRenderer>()->flipY = true;

    // The probes count anchored positions from the canvas centre, design (360, 640). Cover at
    // (240, -480) is therefore design (600, 160), window (480, 840), which is also where world (3,
    // -6) lands, right over the Effect sprite.
    GameObject* canvas = s.AddOverlayCanvas("Canvas");
    // An overlay image covers the top-most sprite; one hidden by its group's alpha; groups multiply.
    s.AddRect("Cover", canvas, {240.f, -480.f}, {40.f, 40.f})->AddComponent<Image>();
    GameObject* hidden = s.AddRect("Hidden", canvas, {0.f, 520.f}, {40.f, 40.f});
    hidden->AddComponent<CanvasGroup>()->alpha = 0.f;
    hidden->AddComponent<Image>()->color = {1.f, 0.f, 1.f, 1.f};
    GameObject* outer = s.AddRect("Outer", canvas, {-250.f, 520.f}, {40.f, 40.f});
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = s.AddRect("Inner", outer, {0.f, 0.f}, {40.f, 40.f});
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->AddComponent<Image>();
    // Half a gauge, filled from the left.
    auto* gauge = s.AddRect("Gauge", canvas, {250.f, 520.f}, {100.f, 40.f})->AddComponent<Image>();
    gauge->filled = true;
    // Its centre is design x 360 + 250 = 610, so the rect spans 560..660 and the fill ends at 610;
    // the probes sit at 575 and 645.
    gauge->fillAmount = 0.5f;
    // Half a radial timer: from the bottom, clockwise, so the left half.
    auto* timer = s.AddRect("Timer", canvas, {-100.f, 420.f}, {40.f, 40.f})->AddComponent<Image>();
    timer->filled = true;
    timer->fillMethod = Image::FillMethod::Radial360;
    timer->fillAmount = 0.5f;
    // A mask cuts what its children draw outside it.
    GameObject* mask = s.AddRect("Mask", canvas, {100.f, 420.f}, {40.f, 40.f});
    mask->AddComponent<RectMask2D>();
    // Three times as wide as the mask: uncut it would span design x 400..520, but the mask lets
    // through 440..480, so the probe at 505 hits the part that is cut.
    s.AddRect("Wide", mask, {0.f, 0.f}, {120.f, 40.f})->AddComponent<Image>();

    const SurfacePtr shot = s.Capture();
    ASSERT_TRUE(shot);
    const Rgba red = ToRgba(Fill(s, "GenericBlock_0"));
    // White at 0.5 * 0.5 = 0.25 over the background: three quarters of each background channel
    // plus 255 * 0.25 = 63.75, with 0.5 added so that the cast rounds to nearest.
    const Rgba quarterWhite{static_cast<int>(kBackground.r * 0.75 + 255 * 0.25 + 0.5),
                            static_cast<int>(kBackground.g * 0.75 + 255 * 0.25 + 0.5),
                            static_cast<int>(kBackground.b * 0.75 + 255 * 0.25 + 0.5), 255};
    enum class Want { Exactly, NotBackground };
    struct Case {
        const char* what;
        Vector2 window;
        Want want;
        Rgba color;
    };
    // dx and dy are window pixels added after the conversion, and window y grows downwards: dy =
    // -22 probes above the centre, dy = 19 below it.
    auto world = [](float x, float y, float dx = 0.f, float dy = 0.f) {
        const Vector2 w = WorldToWindow({x, y});
        return Vector2{w.x + dx, w.y + dy};
    };
    // Shape rows probe off centre. The lying rocket at window (120, 390) must have ink 22 pixels
    // to the left and none 22 above, and the turned one the reverse. The upright triangle at (300,
    // 240) is probed at (320, 259), a corner its base reaches; for the mirrored one that corner
    // moves to the top and the lower one must be empty.
    const std::vector<Case> cases{
        {"higher order in the same layer on top", world(-3.f, -6.f), Want::Exactly, red},
        {"higher layer on top whatever the order", world(0.f, -6.f), Want::Exactly, red},
        {"overlay canvas above every sprite", world(3.f, -6.f), Want::Exactly, kWhite},
        {"group alpha 0 hides", DesignToWindow({360.f, 1160.f}), Want::Exactly, kBackground},
        {"group alphas multiply", DesignToWindow({110.f, 1160.f}), Want::Exactly, quarterWhite},
        {"filled half drawn", DesignToWindow({575.f, 1160.f}), Want::Exactly, kWhite},
        {"unfilled half empty", DesignToWindow({645.f, 1160.f}), Want::Exactly, kBackground},
        {"radial fill covers the left half", DesignToWindow({250.f, 1060.f}), Want::Exactly, kWhite},
        {"radial fill leaves the right half", DesignToWindow({270.f, 1060.f}), Want::Exactly, kBackground},
        {"inside the mask drawn", DesignToWindow({460.f, 1060.f}), Want::Exactly, kWhite},
        {"outside the mask cut", DesignToWindow({505.f, 1060.f}), Want::Exactly, kBackground},
        {"lying rocket is wide", world(-3.f, 1.5f, -22.f, 0.f), Want::NotBackground, {}},
        {"lying rocket is low", world(-3.f, 1.5f, 0.f, -22.f), Want::Exactly, kBackground},
        {"turned rocket is tall", world(3.f, 1.5f, 0.f, -22.f), Want::NotBackground, {}},
        {"turned rocket is narrow", world(3.f, 1.5f, -22.f, 0.f), Want::Exactly, kBackground},
        {"upright triangle has its base low", world(0.f, 4.f, 20.f, 19.f), Want::NotBackground, {}},
        {"mirrored triangle has its base high", world(0.f, 1.5f, 20.f, -19.f), Want::NotBackground, {}},
        {"mirrored triangle has its tip low", world(0.f, 1.5f, 20.f, 19.f), Want::Exactly, kBackground},
    };
    for (const auto& c : cases) {
        const Rgba got = PixelAt(shot.get(), static_cast<int>(c.window.x), static_cast<int>(c.window.y));
        if (c.want == Want::Exactly)
            EXPECT_LE(Distance(got, c.color), 6) << c.what << ": got " << got.r << "," << got.g << "," << got.b;
        else
            EXPECT_GT(Distance(got, kBackground), 40) << c.what;
    }
}

TEST(SdlRender, SpritesUnderAClipDrawOnlyInsideItsAreaAndOthersAreLeftWhole) {
    PlaceholdersOnly placeholders;
    SdlTestScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    s.AddCamera();
    // A board of one unit each side of the origin; a piece half across its top edge and one
    // wholly above it, and a piece beside the board that no clip holds.
    GameObject* board = GameObject::Create("Board");
    board->transform().localPosition = {1.f, 0.f, 0.f};
    board->transform().localScale = {2.f, 2.f, 1.f};
    board->AddComponent<SpriteClip>()->area = {-1.f, -1.f, 2.f, 1.f}; // (-1..3, -2..0) in the world
    GameObject* across = s.AddSprite("GenericBlock_0", {0.f, 0.f});
    across->SetParent(board);
    GameObject* above = s.AddSprite("GenericBlock_8", {2.f, 1.f});
    above->SetParent(board);
    s.AddSprite("GenericBlock_16", {-3.f, 0.f});
    const Color red = Fill(s, "GenericBlock_0");
    const Color yellow = Fill(s, "GenericBlock_8");

    const SurfacePtr shot = s.Capture();
    ASSERT_TRUE(shot) << SDL_GetError();
    const auto at = [&](Vector2 world) {
        const Vector2 w = WorldToWindow(world);
        return PixelAt(shot.get(), static_cast<int>(w.x), static_cast<int>(w.y));
    };
    // 0.2 units is 12 pixels, so the first two probes sit at window y 492 and 468, either side of
    // the clip edge at 480 and equally far from the block's centre.
    EXPECT_LE(Distance(at({0.f, -0.2f}), ToRgba(red)), 6) << "inside the clip";
    EXPECT_LE(Distance(at({0.f, 0.2f}), kBackground), 2) << "above the clip's top edge";
    EXPECT_LE(Distance(at({2.f, 1.f}), kBackground), 2) << "a piece wholly above the board is not drawn";
    // Rules out a background so close to yellow that the check above would pass with the piece
    // drawn.
    EXPECT_GT(Distance(at({2.f, 1.f}), ToRgba(yellow)), 6);
    EXPECT_LE(Distance(at({-3.f, 0.2f}), ToRgba(Fill(s, "GenericBlock_16"))), 6) << "no clip, no cut";
}

TEST(SdlRender, TextIsDrawnInItsRectAndItsTextureIsReused) {
    SdlTestScene s;
    s.AddCamera();
    GameObject* canvas = s.AddOverlayCanvas("Canvas");
    auto* text = s.AddRect("Score", canvas, {0.f, -300.f}, {400.f, 80.f})->AddComponent<Text>();
    text->text = "Score 1234";
    text->fontSize = 48;
    auto* second = s.AddRect("Title", canvas, {0.f, 300.f}, {400.f, 80.f})->AddComponent<Text>();
    second->text = "Level 7";
    second->fontIndex = engine::FontIds::kJapanese; // the CJK faces draw Latin too

    const SurfacePtr shot = s.Capture();
    ASSERT_TRUE(shot);
    // Counts clearly inked pixels in a 400 x 80 design rect, which is 300 x 60 in the window.
    // Canvas offsets count from (360, 640), so the score is looked for round (360, 340) and the
    // title round (360, 940).
    auto inkIn = [&](Vector2 designCentre) {
        const Vector2 topLeft = DesignToWindow({designCentre.x - 200.f, designCentre.y + 40.f});
        int ink = 0;
        for (int y = static_cast<int>(topLeft.y); y < static_cast<int>(topLeft.y + 60.f); ++y)
            for (int x = static_cast<int>(topLeft.x); x < static_cast<int>(topLeft.x + 300.f); ++x)
                if (Distance(PixelAt(shot.get(), x, y), kBackground) > 60) ++ink;
        return ink;
    };
    EXPECT_GT(inkIn({360.f, 340.f}), 200);
    EXPECT_GT(inkIn({360.f, 940.f}), 100);
    EXPECT_EQ(inkIn({360.f, 640.f}), 0) << "nothing between the two";

    auto& cache = s.backend().presentation()->text();
    const std::size_t made = cache.texturesMade();
    s.harness().StepFrames(10);
    EXPECT_EQ(cache.texturesMade(), made) << "unchanged text draws from the cache";
    text->color = {1.f, 0.f, 0.f, 1.f};
    s.harness().StepFrame();
    EXPECT_EQ(cache.texturesMade(), made) << "a colour is a tint, not a new texture";
    text->text = "Score 1240";
    s.harness().StepFrame();
    EXPECT_EQ(cache.texturesMade(), made + 1);
    // Enough frames for the texture of "Score 1234", no longer drawn, to pass its keep time; the
    // two left are the new score and the title.
    s.harness().StepFrames(TextCache::kKeepFrames + 2);
    EXPECT_EQ(cache.size(), 2u) << "the old score was dropped";
}

TEST(SdlRender, F12WritesAScreenshotIntoTheDataFolderAndAFailedWriteIsReported) {
    SdlTestScene s;
    s.AddCamera();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    // The made-up key press goes through SDL's own queue, so PumpEvents meets it the way it meets
    // a real one. SDL_PushEvent gives 1 when the event is queued, 0 when a filter drops it and a
    // negative value on error.
    ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    s.backend().PumpEvents();
    s.harness().StepFrame();
    ASSERT_TRUE(s.backend().lastScreenshot().has_value());
    const auto& file = *s.backend().lastScreenshot();
    EXPECT_EQ(file.parent_path(), s.harness().dataDir());
    EXPECT_EQ(file.extension(), ".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    // Into a "folder" that is a file.
    s.backend().RequestScreenshot(file / "inside.png");
    s.harness().StepFrame();
    EXPECT_FALSE(s.backend().lastScreenshotStatus().ok());
    EXPECT_TRUE(Debug::HasLine("not written"));
    EXPECT_EQ(*s.backend().lastScreenshot(), file);
}

// A picture asked for before the first frame of a scene (the command line's
// "--screenshot-after 0 --level N") shows that scene, not the empty one before it.
TEST(SdlRender, AScreenshotAskedWhileASceneLoadsShowsThatScene) {
    PlaceholdersOnly placeholders;
    SdlTestScene s;
    engine::Engine& e = s.harness().engine();
    // The builder runs when the engine gets to the queued load, not inside LoadScene, so the
    // camera and the block do not exist yet on the first frame.
    e.RegisterScene("Shown", [&s](engine::Scene&) {
        s.AddCamera();
        s.AddSprite("GenericBlock_0", {0.f, 0.f});
    });
    e.LoadScene("Shown");
    const auto file = s.harness().dataDir() / "first.png";
    s.backend().RequestScreenshot(file);
    s.backend().Frame();   // drawn before the scene is built
    // The request has to survive the first frame: no file yet, and the second frame, with the
    // scene built, must serve it.
    EXPECT_FALSE(s.backend().lastScreenshot().has_value());
    s.backend().Frame();
    ASSERT_EQ(s.backend().lastScreenshot(), file);

    // Capture would ask for its own file and step its own frame, so the picture is loaded by hand
    // here, with the same conversion before PixelAt reads it.
    SurfacePtr loaded(IMG_Load(file.c_str()));
    ASSERT_TRUE(loaded) << IMG_GetError();
    const SurfacePtr shot(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    const Vector2 centre = WorldToWindow({0.f, 0.f});
    EXPECT_LE(Distance(PixelAt(shot.get(), static_cast<int>(centre.x), static_cast<int>(centre.y)),
                       ToRgba(Fill(s, "GenericBlock_0"))),
              6);
}

} // namespace
