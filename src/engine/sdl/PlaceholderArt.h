#pragma once
// Stand-in art for sprites that have no image yet. The table in
// assets/sprites/placeholders.json gives each sprite name a look: a fill colour, a
// shape, and optionally a letter and a small inner glyph. Names match exactly first,
// then by the longest prefix; any other name gets a colour hashed from it on a plain
// rounded rectangle, so the same name always looks the same.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

namespace engine {

enum class PlaceholderShape {
    Rounded, Circle, Square, Triangle, Diamond, Star, Hexagon, Ring,
    CapsuleH, CapsuleV, Jar, Dome, Ellipse, Arrow, Cloud, Can,
    Shade, // a dim layer: flat to every edge
};

struct PlaceholderLook {
    Color fill;
    Color outline;
    PlaceholderShape shape = PlaceholderShape::Rounded;
    std::string letter; // drawn over the shape by the backend (it needs a font)
    Color letterColor = Color::white();
    std::optional<PlaceholderShape> inner; // a small glyph in the middle
    Color innerFill;
    bool fromTable = false; // false: hashed look of an unknown name
};

class PlaceholderArt {
public:
    static constexpr std::string_view kTableName = "sprites/placeholders.json";

    // Bad JSON, an unknown shape, a malformed colour or a palette name that is not there
    // fail the whole table with a message naming the rule.
    static JsonResult<PlaceholderArt> Parse(std::string_view json);
    // The table under the asset root; an empty table (every name hashed) and an error
    // line when it is missing or broken.
    static PlaceholderArt LoadDefault();

    PlaceholderLook Resolve(std::string_view name) const;
    static PlaceholderLook Hashed(std::string_view name);
    std::size_t ruleCount() const { return exact_.size() + prefixes_.size(); }
    // One sprite name per rule, in table order (a prefix rule gives its prefix): for a
    // sheet of every look.
    const std::vector<std::string>& examples() const { return examples_; }

    // "#RRGGBB" or "#RRGGBBAA".
    static std::optional<Color> ParseColor(std::string_view text);
    static std::optional<PlaceholderShape> ParseShape(std::string_view text);

    // size x size pixels, 4 bytes each (R, G, B, A; straight alpha), rows top to bottom;
    // the shape anti-aliased with its outline and inner glyph, without the letter.
    static std::vector<std::uint8_t> Rasterise(const PlaceholderLook& look, int size);
    // Whether a point of the unit square [-1, 1]² (y up) lies in the shape.
    static bool Inside(PlaceholderShape shape, float x, float y);

private:
    std::unordered_map<std::string, PlaceholderLook> exact_;
    std::vector<std::pair<std::string, PlaceholderLook>> prefixes_; // longest first
    std::vector<std::string> examples_;
};

} // namespace engine
