// Text layout for every language: the face that has the glyphs, and lines broken where the
// script allows, so Chinese, Japanese and Korean texts neither show boxes nor run out of their box.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cmath>
#include <string>

#include "engine/FontIds.h"
#include "engine/sdl/TextCache.h"

namespace {

class TextCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
};

TEST_F(TextCacheTest, EveryScriptIsDrawnByAFaceThatHasItsGlyphs) {
    engine::TextCache cache(nullptr);
    ASSERT_TRUE(cache.ok());
    struct Case {
        int font;
        std::string text;
        char32_t glyph;
    };
    for (const Case& c :
         {Case{engine::FontIds::kSans, "Русский", U'Р'}, Case{engine::FontIds::kSans, "日本語", U'語'},
          Case{engine::FontIds::kSans, "한국어", U'한'}, Case{engine::FontIds::kSans, "中文", U'文'},
          Case{engine::FontIds::kJapanese, "ライフ OK", U'ラ'}, Case{engine::FontIds::kKorean, "하트 OK", U'하'},
          Case{engine::FontIds::kChinese, "生命 OK", U'命'}}) {
        SCOPED_TRACE(c.text);
        TTF_Font* font = cache.Font(c.font, 24, c.text);
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c.glyph)));
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, 'K'));
    }
}

TEST_F(TextCacheTest, TextsWithoutSpacesBreakBetweenCharacters) {
    engine::TextCache cache(nullptr);
    const std::string text = "手数がなくなる前にここに表示されたブロックを集めよう。";
    const auto one = cache.Measure(text, engine::FontIds::kJapanese, 28, 1.f, 0);
    const auto wrapped = cache.Measure(text, engine::FontIds::kJapanese, 28, 1.f, 300);
    EXPECT_EQ(one.lines, 1);
    EXPECT_GT(one.width, 300);
    EXPECT_GE(wrapped.lines, 2);
    EXPECT_LE(wrapped.width, 300);
    EXPECT_FALSE(wrapped.cut);

    // A Latin word wider than the box is still one word: reported as cut.
    const auto cut = cache.Measure("Supercalifragilistic", engine::FontIds::kSans, 28, 1.f, 100);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.lines, 1);
}

// A spacing under one (the share texts use 0.75) never draws a line over the one above it: its
// descenders would be cut by the next line's copy.
TEST_F(TextCacheTest, LinesNeverOverlapWhateverTheSpacing) {
    engine::TextCache cache(nullptr);
    for (const int font : {engine::FontIds::kSans, engine::FontIds::kJapanese}) {
        TTF_Font* face = cache.Font(font, 30, "gy");
        ASSERT_NE(face, nullptr);
        for (const float spacing : {0.5f, 0.75f, 1.f}) {
            SCOPED_TRACE(spacing);
            EXPECT_GE(engine::TextCache::LinePitch(face, spacing), TTF_FontHeight(face));
            const auto two = cache.Measure("gy\ngy", font, 30, spacing, 0);
            EXPECT_EQ(two.lines, 2);
            EXPECT_GE(two.height, 2 * TTF_FontHeight(face));
        }
        EXPECT_EQ(engine::TextCache::LinePitch(face, 1.5f), std::lround(TTF_FontLineSkip(face) * 1.5f));
    }
}

// A text longer than its one-line box (a guest's name with the whole server id) keeps the longest
// start that fits and ends in an ellipsis, never splitting a character; a text that fits, or a box
// with room for more lines, is shown whole.
TEST_F(TextCacheTest, ATextTooLongForItsOneLineBoxEndsInAnEllipsis) {
    engine::TextCache cache(nullptr);
    const std::string ellipsis = "\u2026";
    struct Case {
        int font;
        std::string text;
    };
    for (const Case& c : {Case{engine::FontIds::kSans, "Tessik b607392289f0c4d1a2e3f4a5b6c7d8e9"},
                          Case{engine::FontIds::kJapanese, "手数がなくなる前にここに表示されたブロックを集めよう。"}}) {
        SCOPED_TRACE(c.text);
        const std::string shown = cache.FitLine(c.text, c.font, 20, 1.f, 260, 40);
        ASSERT_GT(shown.size(), ellipsis.size());
        ASSERT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
        const std::string start = shown.substr(0, shown.size() - ellipsis.size());
        EXPECT_EQ(c.text.rfind(start, 0), 0u) << "a start of the text";
        EXPECT_NE(static_cast<unsigned char>(c.text[start.size()]) & 0xC0, 0x80) << "a character split";
        const auto laid = cache.Measure(shown, c.font, 20, 1.f, 260);
        EXPECT_EQ(laid.lines, 1);
        EXPECT_FALSE(laid.cut);
        EXPECT_LE(laid.width, 260);
        // One more character would not have fitted.
        const auto longer = cache.Measure(c.text.substr(0, start.size() + 3) + ellipsis, c.font, 20, 1.f, 0);
        EXPECT_GT(longer.width, 260 - 20);
    }
    EXPECT_EQ(cache.FitLine("Ayla", engine::FontIds::kSans, 20, 1.f, 260, 40), "Ayla");
    const std::string two = "Log in to see how your friends are doing.";
    EXPECT_EQ(cache.FitLine(two, engine::FontIds::kSans, 20, 1.f, 260, 120), two) << "a box of several lines";
}

} // namespace
