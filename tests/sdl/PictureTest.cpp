// The baked pictures: found by sprite name in the generated assets, stretched by nine slices where
// their table says so, and a name without a picture drawn by the placeholder with a warning.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SdlTestScene.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/UIControls.h"
#include "engine/sdl/PresentationRenderer.h"
#include "support/TempFolder.h"

using namespace engine;
using namespace sdl_test;

namespace {

// Counts the captured log lines that contain the fragment, so that a test can tell one warning
// from several. The snapshot is held in a local because begin and end must come from the same
// container.
std::size_t LinesWith(std::string_view fragment) {
    const auto lines = Debug::CapturedLinesSnapshot();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) {
        return line.text.find(fragment) != std::string::npos;
    }));
}

// One scene serves both halves: names with a baked picture must give entries not marked as
// placeholders, and an unknown name must still give a usable entry instead of null.
TEST(Pictures, ABakedPictureIsDrawnAndANameWithoutOneFallsBackWithOneWarning) {
    SdlTestScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    SpriteTextures& sprites = s.backend().presentation()->sprites();

    for (const char* baked : {"GenericBlock_0", "SaltJamBlock_7", "btn_ok", "lobby_icon_inbox", "FX_BlockCrushR"}) {
        const SpriteTextures::Entry* entry = sprites.Get(baked);
        ASSERT_NE(entry, nullptr) << baked;
        EXPECT_FALSE(entry->placeholder) << baked << " has its picture";
    }
    EXPECT_GT(sprites.Get("popup_bg")->border, 0) << "a panel stretches by nine slices";
    EXPECT_EQ(sprites.Get("GenericBlock_0")->border, 0) << "a block never does";

    const SpriteTextures::Entry* missing = sprites.Get("no_such_picture");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->placeholder);
    // The name is asked for four times in all, twice through Get and twice through Sized, so the
    // single warning has to be shared by both ways in. Sized is called twice at 60 by 60 because a
    // repeated size may take another path than a first one.
    sprites.Get("no_such_picture");
    sprites.Sized("no_such_picture", 60, 60);
    sprites.Sized("no_such_picture", 60, 60);
    EXPECT_EQ(LinesWith("no picture for sprite no_such_picture"), 1u) << "one line per name, however often drawn";
    EXPECT_EQ(LinesWith("no picture for sprite GenericBlock_0"), 0u);
}

// A 64-pixel picture whose 16-pixel corners are red, edges green and middle blue.
void WriteSlicedPicture(const std::filesystem::path& folder) {
    // The ASSERT macros need a void function and leave only this helper when they fail; the
    // calling test goes on after it.
    std::filesystem::create_directories(folder / "sprites");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The bands are 16 pixels wide on each side: columns 0 to 15 and 48 to 63 are edges,
            // 16 to 47 the middle. Pixel (5, 50) is an edge both ways and red, (5, 30) one way and
            // green, (30, 30) neither and blue.
            const bool edgeX = x < 16 || x >= 48;
            const bool edgeY = y < 16 || y >= 48;
            const Uint32 color = edgeX && edgeY   ? SDL_MapRGBA(s->format, 255, 0, 0, 255)
                                 : edgeX || edgeY ? SDL_MapRGBA(s->format, 0, 255, 0, 255)
                                                  : SDL_MapRGBA(s->format, 0, 0, 255, 255);
            // The pitch is in bytes and may include padding, so a row's step is pitch / 4 pixels
            // of 32 bits, not the width.
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = color;
        }
    ASSERT_EQ(IMG_SavePNG(s, (folder / "sprites" / "panel.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The 16 must match the width of the red corners above, or the colour checks no longer line up
    // with the slices. The temporary stream closes at the end of the statement, so the file is
    // complete before anything reads it.
    std::ofstream(folder / "sprites" / "slices.json") << R"({"panel": 16})";
}

TEST(Pictures, APanelDrawnWideKeepsItsCornersWholeByNineSlices) {
    testing_support::TempFolder temp;
    WriteSlicedPicture(temp.path() / "generated");
    // Both roots are set before the scene is built, so its lookups go to the temporary folder from
    // the start. That folder is declared first and therefore outlives the scene.
    Resources::SetRoot(temp.path() / "assets");
    Resources::SetGeneratedRoot(temp.path() / "generated");
    {
        SdlTestScene s;
        ASSERT_TRUE(s.backend().ok()) << s.backend().error();
        GameObject* canvas = s.AddOverlayCanvas("Canvas");
        // 400 x 100 design pixels in the middle: 300 x 75 in the window, from (150, 442.5).
        s.AddRect("Panel", canvas, {0.f, 0.f}, {400.f, 100.f})->AddComponent<Image>()->sprite = "panel";
        const SurfacePtr shot = s.Capture();
        ASSERT_TRUE(shot);
        const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
        struct Case {
            const char* what;
            int x, y;
            Rgba want;
        };
        // At 0.75 window pixels to a design pixel, a 16-pixel corner covers 12, from x 150 to 162
        // and y 442.5 to 454.5. So (158, 450) is red and (175, 450) already green. A plain stretch
        // of 64 pixels to 300 would make the corner 75 wide and turn x 175 red.
        for (const Case& c : {Case{"corner", 158, 450, red}, Case{"top edge past the corner", 175, 450, green},
                              Case{"left edge", 158, 480, green}, Case{"middle", 300, 480, blue},
                              Case{"right edge", 443, 480, green}}) {
            // The tolerance of 40 leaves room for filtering near a slice's border, yet pure red,
            // green and blue stay far apart.
            const Rgba got = PixelAt(shot.get(), c.x, c.y);
            EXPECT_LE(Distance(got, c.want), 40) << c.what << ": got " << got.r << "," << got.g << "," << got.b;
        }
    }
    // Runs after the inner block has destroyed the scene, so the root is not changed under a live
    // one.
    Resources::SetRoot({});
}

// A size drawn again gets a texture of its own, copied unscaled: the picture must not change by it.
TEST(Pictures, APictureDrawnAgainAtOneSizeLooksTheSameFromItsOwnTexture) {
    testing_support::TempFolder temp;
    WriteSlicedPicture(temp.path() / "generated");
    Resources::SetRoot(temp.path() / "assets");
    Resources::SetGeneratedRoot(temp.path() / "generated");
    {
        SdlTestScene s;
        ASSERT_TRUE(s.backend().ok()) << s.backend().error();
        s.AddCamera();
        s.AddSprite("panel", {-2.f, 3.f})->transform().localScale = {1.3f, 0.7f, 1.f}; // whole, stretched
        GameObject* canvas = s.AddOverlayCanvas("Canvas");
        // 403 by 101 design pixels come to 302.25 by 75.75 in the window, so the comparison also
        // covers a size that is not whole.
        s.AddRect("Panel", canvas, {10.f, -200.f}, {403.f, 101.f})->AddComponent<Image>()->sprite = "panel";
        SpriteTextures& sprites = s.backend().presentation()->sprites();
        // The order of the two captures matters: the first must be the first draw at these sizes,
        // and the second the repeat that creates the textures. Another capture before this one
        // would leave no scaled draw to compare with.
        const SurfacePtr scaled = s.Capture();
        ASSERT_TRUE(scaled);
        EXPECT_EQ(sprites.sizedCount(), 0u) << "one frame at a size is not yet worth a texture";
        const SurfacePtr sized = s.Capture();
        ASSERT_TRUE(sized);
        EXPECT_EQ(sprites.sizedCount(), 2u) << "the stretched sprite and the sliced panel";
        // Only the largest difference is kept, so a mismatch gives one failure instead of one for
        // each pixel.
        int worst = 0;
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                worst = std::max(worst, Distance(PixelAt(scaled.get(), x, y), PixelAt(sized.get(), x, y)));
        EXPECT_LE(worst, 2) << "the largest difference of a channel between the scaled and the sized draw";
    }
    Resources::SetRoot({});
}

// A dim layer stretched over the screen, or laid side by side around a hole, shows no margin,
// rim or seam: its picture is one colour to every edge.
TEST(Pictures, TheDimLayersAreOneColourToEveryEdge) {
    for (const char* name : {"popup_blocker", "tutorial_dim"}) {
        // The assertions below do not mention the picture, so the trace adds its name to their
        // failures.
        SCOPED_TRACE(name);
        const auto file = Resources::Find("sprites/" + std::string(name) + ".png");
        ASSERT_TRUE(file);
        const SurfacePtr loaded(IMG_Load(file->c_str()));
        ASSERT_TRUE(loaded);
        // Converting gives the pixels one known layout, whatever format the PNG was loaded in. The
        // result is a new surface with its own owner.
        const SurfacePtr picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        ASSERT_TRUE(picture);
        const Rgba middle = PixelAt(picture.get(), picture->w / 2, picture->h / 2);
        // A fully transparent picture would also be of one colour, so the middle must be visibly
        // opaque first.
        EXPECT_GT(middle.a, 100);
        int worst = 0;
        for (int y = 0; y < picture->h; ++y)
            for (int x = 0; x < picture->w; ++x) {
                const Rgba p = PixelAt(picture.get(), x, y);
                // Alpha is compared on its own as well, so a rim that keeps its colour but fades
                // in opacity still counts.
                worst = std::max({worst, Distance(p, middle), std::abs(p.a - middle.a)});
            }
        EXPECT_LE(worst, 2);
    }
}

} // namespace
