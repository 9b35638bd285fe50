/*
 * Checks how sprite names become placeholder looks and how a look becomes pixels. The fixture's
 * tests load the shipped table and compare the looks that block names resolve to, so that colours
 * and families stay distinguishable. The rule tests parse small JSON tables of their own to pin
 * the matching order, the hashed fallback and the error texts. One test swaps the resource root
 * for an empty folder and must put it back, since the root is shared state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/sdl/PlaceholderArt.h"
#include "support/EngineHarness.h"
#include "support/TempFolder.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// Straight-line distance in red, green and blue, each from 0 to 1; alpha is left out. Black to
// white gives about 1.73, and (1, 0, 0) to (1, 0.25, 0) gives 0.25, which just fails the limit
// used below.
float ColorDistance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class PlaceholderTable : public ::testing::Test {
protected:
    // Members are built in this order, so the harness is in place before the table loads. Each
    // test gets a fresh pair.
    EngineHarness h;
    PlaceholderArt art = PlaceholderArt::LoadDefault();
};

TEST_F(PlaceholderTable, SixBlockColoursDifferInColourAndInShape) {
    EXPECT_FALSE(Debug::HasLine("placeholder table")) << "the shipped table loads cleanly";
    std::vector<PlaceholderLook> looks;
    // A face's number is colour * 4 + tier, with tier 0 the plain face. The six plain ones are
    // therefore 0, 4, 8, 12, 16 and 20.
    for (int colour = 0; colour < 6; ++colour) looks.push_back(art.Resolve("GenericBlock_" + std::to_string(colour * 4)));
    std::set<PlaceholderShape> shapes;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_TRUE(looks[i].fromTable) << i;
        EXPECT_TRUE(looks[i].letter.empty()) << "plain faces carry no letter";
        shapes.insert(looks[i].shape);
        // Comparing only with earlier looks covers each of the 15 pairs once.
        for (std::size_t j = 0; j < i; ++j) EXPECT_GT(ColorDistance(looks[i].fill, looks[j].fill), 0.25f) << i << " vs " << j;
    }
    EXPECT_EQ(shapes.size(), 6u) << "a glyph per colour, for colour-blind players";

    // The hint faces keep the colour's look and add a letter.
    for (int colour = 0; colour < 6; ++colour)
        for (int tier = 1; tier < 4; ++tier) {
            // Colour 2 at tier 3 is GenericBlock_11, which must share shape and fill with
            // GenericBlock_8.
            const auto hint = art.Resolve("GenericBlock_" + std::to_string(colour * 4 + tier));
            EXPECT_EQ(hint.shape, looks[static_cast<std::size_t>(colour)].shape);
            EXPECT_EQ(hint.fill, looks[static_cast<std::size_t>(colour)].fill);
            EXPECT_FALSE(hint.letter.empty());
        }
}

TEST_F(PlaceholderTable, EverySpecialCoverAndObstacleFamilyHasItsOwnLook) {
    const std::vector<std::string> families{
        "RocketBlock_0",   "RocketBlock_1",     "TNTBlock_0",        "UFOBlock_3",         "SaltJamBlock_2",
        "SaltJamBlock_6",  "PopcornBlock_1",    "ChocolateBlock_2",  "ChocolateBlock_12",  "ToasterBlock_1",
        "BringDownBlock_1", "BubbleBlock_1",    "IceCubeBlock_1",    "JellyBlock_0",       "CanBlock_0",
        "DomePlateBlock_0", "PumpkinBlock_0",   "Pumpkin2x2Block_1", "BringDown2x2Block_0",
    };
    // The look is unpacked into a tuple because a set needs an ordering. Of the inner glyph only
    // its presence is part of the key, so two families that differ just in which glyph they hold
    // count as alike.
    std::set<std::tuple<float, float, float, float, PlaceholderShape, std::string, bool>> seen;
    for (const auto& name : families) {
        const PlaceholderLook look = art.Resolve(name);
        EXPECT_TRUE(look.fromTable) << name;
        EXPECT_TRUE(seen.insert({look.fill.r, look.fill.g, look.fill.b, look.fill.a, look.shape, look.letter,
                                 look.inner.has_value()})
                        .second)
            << name << " looks like another family";
    }
    // Coloured pieces show their colour's glyph inside.
    const auto ufo = art.Resolve("UFOBlock_4");
    ASSERT_TRUE(ufo.inner.has_value());
    // UFOBlock_4 carries colour 4, whose plain face is number 4 * 4 = 16.
    EXPECT_EQ(*ufo.inner, art.Resolve("GenericBlock_16").shape);
    EXPECT_EQ(ufo.innerFill, art.Resolve("GenericBlock_16").fill);
    EXPECT_EQ(art.Resolve("ChocolateBlock_9").innerFill, art.Resolve("GenericBlock_0").fill); // red, 5 layers
}

TEST(PlaceholderArtRules, ExactThenLongestPrefixThenHashed) {
    // FxBigOne fits both prefixes and the names rule, and must come out red through the palette.
    // FxBigTwo fits both prefixes, and the longer one gives it the star. FxSmall fits only the
    // short one, which names no shape and so yields Rounded.
    const auto art = PlaceholderArt::Parse(R"({
        "palette": {"red": {"color": "#FF0000", "shape": "circle"}},
        "rules": [
            {"prefix": "Fx", "color": "#00FF00"},
            {"prefix": "FxBig", "color": "#0000FF", "shape": "star"},
            {"names": ["FxBigOne", "Other"], "block": "red", "letter": "1"}
        ]})");
    ASSERT_TRUE(art.ok()) << art.error();
    EXPECT_EQ(art.value().Resolve("FxBigOne").fill, Color(1.f, 0.f, 0.f));
    EXPECT_EQ(art.value().Resolve("FxBigOne").letter, "1");
    EXPECT_EQ(art.value().Resolve("FxBigTwo").shape, PlaceholderShape::Star);
    EXPECT_EQ(art.value().Resolve("FxSmall").fill, Color(0.f, 1.f, 0.f));
    EXPECT_EQ(art.value().Resolve("FxSmall").shape, PlaceholderShape::Rounded);

    const auto unknown = art.value().Resolve("button_close");
    EXPECT_FALSE(unknown.fromTable);
    EXPECT_EQ(unknown.shape, PlaceholderShape::Rounded);
    // No rule fits, so Resolve must give the same fill as calling Hashed directly with that name.
    EXPECT_EQ(unknown.fill, PlaceholderArt::Hashed("button_close").fill) << "the same name, the same colour";
    EXPECT_NE(unknown.fill, PlaceholderArt::Hashed("button_open").fill);
}

TEST(PlaceholderArtRules, BadTablesAreRefusedWithTheRuleNamed) {
    struct Case {
        const char* json;
        const char* error;
    };
    const std::vector<Case> cases{
        {R"({"rules": [)", ""},
        {R"({"rules": [{"names": ["a"], "color": "#12345"}]})", "rules[0]: bad color"},
        {R"({"rules": [{"names": ["a"], "color": "#GG0000"}]})", "rules[0]: bad color"},
        {R"({"rules": [{"names": ["a"], "color": "#000000"}, {"names": ["b"], "color": "#000000", "shape": "blob"}]})",
         "rules[1]: unknown shape"},
        {R"({"rules": [{"names": ["a"], "block": "teal"}]})", "rules[0]: no palette entry"},
        {R"({"rules": [{"color": "#000000"}]})", "rules[0]: needs names or a prefix"},
        {R"({"rules": [{"names": ["a"]}]})", "rules[0]: needs a color or a block"},
        {R"({"palette": {"x": {"color": "red"}}})", "palette.x: bad color"},
        {R"({"rules": {"names": ["a"]}})", "rules"},
    };
    for (const auto& c : cases) {
        const auto art = PlaceholderArt::Parse(c.json);
        EXPECT_FALSE(art.ok()) << c.json;
        // The expected text only has to occur somewhere in the message, so its wording may grow
        // around it. Rules are counted from zero: in the blob case the first rule is valid and
        // rules[1] is the one named.
        EXPECT_NE(art.error().find(c.error), std::string::npos) << c.json << " -> " << art.error();
    }
}

TEST(PlaceholderArtRules, AMissingTableIsLoggedAndEveryNameHashed) {
    EngineHarness h;
    testing_support::TempFolder empty;
    Resources::SetRoot(empty.path());
    const PlaceholderArt art = PlaceholderArt::LoadDefault();
    // The root goes back before any check runs; the table has already been loaded, so the checks
    // do not depend on it.
    Resources::SetRoot({});
    EXPECT_TRUE(Debug::HasLine("placeholder table missing"));
    EXPECT_EQ(art.ruleCount(), 0u);
    EXPECT_FALSE(art.Resolve("GenericBlock_0").fromTable);
}

TEST(PlaceholderArtRules, RasterisedShapeHasFillInsideOutlineAtTheRimAndClearCorners) {
    PlaceholderLook look;
    look.shape = PlaceholderShape::Circle;
    look.fill = {1.f, 0.f, 0.f, 1.f};
    look.outline = {0.f, 0.f, 1.f, 1.f};
    const int n = 64;
    const auto px = PlaceholderArt::Rasterise(look, n);
    ASSERT_EQ(px.size(), static_cast<std::size_t>(n * n * 4));
    // Rows follow each other without padding, four bytes to a pixel in the order red, green, blue,
    // alpha. At n = 64, pixel (32, 32) starts at byte (32 * 64 + 32) * 4 = 8320 of 16384.
    auto at = [&](int x, int y) { return &px[static_cast<std::size_t>((y * n + x) * 4)]; };
    EXPECT_EQ(at(32, 32)[0], 255);
    EXPECT_EQ(at(32, 32)[3], 255);
    // Three pixels below the top edge the circle's blue outline is expected, hence byte 2 rather
    // than byte 0.
    EXPECT_EQ(at(32, 3)[2], 255) << "the rim is the outline";
    EXPECT_EQ(at(0, 0)[3], 0);
}

} // namespace
