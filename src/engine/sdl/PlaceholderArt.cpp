/*
 * Turns a JSON table into looks by sprite name and paints a look into RGBA pixels. Parse resolves
 * the palette first, then the rules against it, filling a map of exact names and a list of
 * prefixes that it sorts at the end; the first error abandons the whole result. Resolve tries the
 * map, then the prefixes, then derives a look from a hash of the name. Rasterise asks Inside about
 * several points per pixel, and as the shapes are formulas on a unit square, one set of them
 * serves all sizes.
 */
#include "engine/sdl/PlaceholderArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/Debug.h"
#include "engine/Resources.h"

namespace engine {

namespace {

// Both fields are raw text until Parse checks them; an empty shape means Rounded.
struct PaletteEntry {
    std::string color;
    std::string shape;
    DORVANE_RECORD(PaletteEntry, color, shape)
};

// The JSON form of one rule, where an empty string stands for a field left out. A rule needs names
// or a prefix, and a color or a block; its own color and shape win over those of the block.
struct RuleRecord {
    std::vector<std::string> names;
    std::string prefix;
    std::string block; // a palette entry: its colour and shape
    std::string color;
    std::string outline;
    std::string shape;
    std::string letter;
    std::string letterColor;
    std::string inner; // a palette entry drawn small in the middle
    DORVANE_RECORD(RuleRecord, names, prefix, block, color, outline, shape, letter, (letterColor, "letter_color"),
                   inner)
};

struct TableRecord {
    std::map<std::string, PaletteEntry> palette;
    std::vector<RuleRecord> rules;
    DORVANE_RECORD(TableRecord, palette, rules)
};

// The count is part of the type, so a new shape needs it raised too. With fewer entries than the
// count, the rest would have blank names, which match an empty text.
constexpr std::array<std::pair<std::string_view, PlaceholderShape>, 17> kShapeNames{{
    {"rounded", PlaceholderShape::Rounded},   {"circle", PlaceholderShape::Circle},
    {"square", PlaceholderShape::Square},     {"triangle", PlaceholderShape::Triangle},
    {"diamond", PlaceholderShape::Diamond},   {"star", PlaceholderShape::Star},
    {"hexagon", PlaceholderShape::Hexagon},   {"ring", PlaceholderShape::Ring},
    {"capsule_h", PlaceholderShape::CapsuleH}, {"capsule_v", PlaceholderShape::CapsuleV},
    {"jar", PlaceholderShape::Jar},           {"dome", PlaceholderShape::Dome},
    {"ellipse", PlaceholderShape::Ellipse},   {"arrow", PlaceholderShape::Arrow},
    {"cloud", PlaceholderShape::Cloud},       {"can", PlaceholderShape::Can},
    {"shade", PlaceholderShape::Shade},
}};

// Green weighs most, as it does for the eye: pure green gives 0.7152, pure blue 0.0722.
float Luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Alpha is kept, so the outline of a translucent fill is just as translucent.
Color Darker(Color c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a}; }

// Dark letters go on light fills: yellow (1, 1, 0) has luminance 0.9278 and gets the near-black,
// pure red with 0.2126 gets white.
Color DefaultLetterColor(Color fill) {
    return Luminance(fill) > 0.55f ? Color::FromBytes(32, 32, 36) : Color::white();
}

// The -1 for any other character is what ParseColor turns into a failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Signed distance to a box of half size (bx, by) with corners rounded by r.
float RoundBox(float x, float y, float bx, float by, float r) {
    // fabs folds the point into one quadrant, and q is measured from the centre of the corner's
    // circle. Beyond that centre both ways the straight distance counts, deep inside the larger
    // (negative) part does. For the unit box with r 0.4 the point (1, 1) gives q = (0.4, 0.4) and
    // 0.566 - 0.4 = 0.166, so the rounding cuts it off.
    const float qx = std::fabs(x) - bx + r;
    const float qy = std::fabs(y) - by + r;
    const float ox = std::max(qx, 0.f);
    const float oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

bool InCircle(float x, float y, float cx, float cy, float r) {
    const float dx = x - cx;
    const float dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// Even-odd rule: each edge crossed by a ray towards +x flips the answer. An edge counts only if
// its ends lie on different sides of y, which also rules out level edges, so the division never
// meets b.y == a.y.
template <std::size_t N>
bool InPolygon(const std::array<Vector2, N>& poly, float x, float y) {
    bool in = false;
    for (std::size_t i = 0, j = N - 1; i < N; j = i++) {
        const Vector2 a = poly[i];
        const Vector2 b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Ten points, 36 degrees apart from straight up, alternate between radius 1 and 0.45. The shift by
// 0.08 centres the star by height: its top is at y 0.92, its lower tips at about -0.889.
std::array<Vector2, 10> MakeStar() {
    std::array<Vector2, 10> p{};
    for (int i = 0; i < 10; ++i) {
        const float r = (i % 2 == 0) ? 1.f : 0.45f;
        const float a = Mathf::PI * 0.5f + static_cast<float>(i) * Mathf::PI / 5.f;
        p[static_cast<std::size_t>(i)] = {r * std::cos(a), r * std::sin(a) - 0.08f};
    }
    return p;
}

const std::array<Vector2, 10> kStar = MakeStar();
constexpr std::array<Vector2, 3> kTriangle{{{0.f, 1.f}, {-1.f, -0.78f}, {1.f, -0.78f}}};
constexpr std::array<Vector2, 7> kArrow{
    {{-0.42f, 1.f}, {0.42f, 1.f}, {0.42f, 0.12f}, {0.95f, 0.12f}, {0.f, -1.f}, {-0.95f, 0.12f}, {-0.42f, 0.12f}}};

// Hue 0..360, saturation and value 0..1.
Color FromHsv(float h, float s, float v) {
    // c is the span between the strongest and weakest channel, x the channel that rises or falls
    // within the 60 degree sector, m the grey added to all three. Hue 90, s 0.5, v 0.8: c = 0.4,
    // hp = 1.5, x = 0.2, m = 0.4, giving (0.6, 0.8, 0.4).
    const float c = v * s;
    const float hp = std::fmod(h, 360.f) / 60.f;
    const float x = c * (1.f - std::fabs(std::fmod(hp, 2.f) - 1.f));
    float r = 0.f, g = 0.f, b = 0.f;
    if (hp < 1.f) { r = c; g = x; }
    else if (hp < 2.f) { r = x; g = c; }
    else if (hp < 3.f) { g = c; b = x; }
    else if (hp < 4.f) { g = x; b = c; }
    else if (hp < 5.f) { r = x; b = c; }
    else { r = c; b = x; }
    const float m = v - c;
    return {r + m, g + m, b + m, 1.f};
}

// The palette after checking: colours and shapes are parsed, so a rule can only fail on a name
// that is not there.
struct Palette {
    std::map<std::string, std::pair<Color, PlaceholderShape>> entries;
};

// A colour field: a palette name or a hex colour.
std::optional<Color> ColorField(const Palette& palette, const std::string& text) {
    // Palette names go first, so an entry named like a hex colour would hide that colour.
    if (auto it = palette.entries.find(text); it != palette.entries.end()) return it->second.first;
    return PlaceholderArt::ParseColor(text);
}

} // namespace

std::optional<Color> PlaceholderArt::ParseColor(std::string_view text) {
    // Seven characters are the # and three bytes, nine add alpha. The loop below relies on this
    // odd length: its digits come in whole pairs and stay within the text.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the short form is opaque: "#FF8000" gives 255, 128, 0, 255.
    std::array<int, 4> bytes{0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = hi * 16 + lo;
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Names must match in full and in lower case, as listed.
std::optional<PlaceholderShape> PlaceholderArt::ParseShape(std::string_view text) {
    for (const auto& [name, shape] : kShapeNames)
        if (name == text) return shape;
    return std::nullopt;
}

JsonResult<PlaceholderArt> PlaceholderArt::Parse(std::string_view json) {
    auto table = FromJson<TableRecord>(json);
    if (!table.ok()) return JsonResult<PlaceholderArt>::Fail(table.error());
    auto fail = [](const std::string& where, const std::string& what) {
        return JsonResult<PlaceholderArt>::Fail(where + ": " + what);
    };

    // The palette must be complete before the rules, which refer to its entries by name.
    Palette palette;
    for (const auto& [name, entry] : table.value().palette) {
        const auto color = ParseColor(entry.color);
        if (!color) return fail("palette." + name, "bad color \"" + entry.color + "\"");
        const auto shape = entry.shape.empty() ? std::optional(PlaceholderShape::Rounded) : ParseShape(entry.shape);
        if (!shape) return fail("palette." + name, "unknown shape \"" + entry.shape + "\"");
        palette.entries[name] = {*color, *shape};
    }

    PlaceholderArt art;
    const auto& rules = table.value().rules;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const RuleRecord& r = rules[i];
        const std::string where = "rules[" + std::to_string(i) + "]";
        if (r.names.empty() && r.prefix.empty()) return fail(where, "needs names or a prefix");

        PlaceholderLook look;
        look.fromTable = true;
        std::optional<std::pair<Color, PlaceholderShape>> block;
        if (!r.block.empty()) {
            auto it = palette.entries.find(r.block);
            if (it == palette.entries.end()) return fail(where, "no palette entry \"" + r.block + "\"");
            block = it->second;
        }
        if (!r.color.empty()) {
            const auto c = ColorField(palette, r.color);
            if (!c) return fail(where, "bad color \"" + r.color + "\"");
            look.fill = *c;
        } else if (block) {
            look.fill = block->first;
        } else {
            return fail(where, "needs a color or a block");
        }
        // With neither a shape nor a block the look keeps its default, Rounded.
        if (!r.shape.empty()) {
            const auto s = ParseShape(r.shape);
            if (!s) return fail(where, "unknown shape \"" + r.shape + "\"");
            look.shape = *s;
        } else if (block) {
            look.shape = block->second;
        }
        // Outline and letter colour are derived from the fill, so they come after it is settled; a
        // colour given in the rule then replaces the derived one.
        look.outline = Darker(look.fill);
        if (!r.outline.empty()) {
            const auto c = ColorField(palette, r.outline);
            if (!c) return fail(where, "bad outline \"" + r.outline + "\"");
            look.outline = *c;
        }
        look.letter = r.letter;
        look.letterColor = DefaultLetterColor(look.fill);
        if (!r.letterColor.empty()) {
            const auto c = ColorField(palette, r.letterColor);
            if (!c) return fail(where, "bad letter_color \"" + r.letterColor + "\"");
            look.letterColor = *c;
        }
        // The glyph takes both its shape and its colour from the palette entry; the rule can't set
        // them apart.
        if (!r.inner.empty()) {
            auto it = palette.entries.find(r.inner);
            if (it == palette.entries.end()) return fail(where, "no palette entry \"" + r.inner + "\"");
            look.inner = it->second.second;
            look.innerFill = it->second.first;
        }
        // A name repeated in a later rule overwrites the earlier look. A repeated prefix is kept
        // twice, and there the earlier rule wins, because the sort below is stable and Resolve
        // stops at the first match.
        for (const auto& name : r.names) art.exact_[name] = look;
        if (!r.prefix.empty()) art.prefixes_.emplace_back(r.prefix, look);
        art.examples_.push_back(r.names.empty() ? r.prefix : r.names.front());
    }
    // Resolve takes the first hit, so with "gem_" and "gem_red_" the longer one has to be tried
    // first for "gem_red_1".
    std::stable_sort(art.prefixes_.begin(), art.prefixes_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return JsonResult<PlaceholderArt>::Ok(std::move(art));
}

PlaceholderArt PlaceholderArt::LoadDefault() {
    const auto text = Resources::LoadText(kTableName);
    if (!text.ok()) {
        Debug::LogError("[Render] placeholder table missing: " + text.error());
        return {};
    }
    auto art = Parse(text.value());
    if (!art.ok()) {
        Debug::LogError("[Render] placeholder table " + std::string(kTableName) + " ignored: " + art.error());
        return {};
    }
    return std::move(art).value();
}

PlaceholderLook PlaceholderArt::Resolve(std::string_view name) const {
    if (auto it = exact_.find(std::string(name)); it != exact_.end()) return it->second;
    // substr stops at the end of the name, so a name shorter than the prefix just doesn't match.
    for (const auto& [prefix, look] : prefixes_)
        if (name.substr(0, prefix.size()) == prefix) return look;
    return Hashed(name);
}

PlaceholderLook PlaceholderArt::Hashed(std::string_view name) {
    // FNV-1a, spelled out because std::hash may differ between libraries, while a name should keep
    // its colour. The cast to an unsigned byte matters where char is signed: a byte above 127
    // would otherwise change the upper bits of h as well. Overflow in the multiplication wraps and
    // is part of the hash.
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    // Different bits of the hash pick each part: any whole hue, a saturation from 0.35 to 0.50 and
    // a value from 0.62 to 0.81.
    PlaceholderLook look;
    // Muted tones, so that unknown art never passes for a block colour.
    look.fill = FromHsv(static_cast<float>(h % 360u), 0.35f + static_cast<float>((h >> 9) % 16u) / 100.f,
                        0.62f + static_cast<float>((h >> 13) % 20u) / 100.f);
    look.outline = Darker(look.fill);
    look.shape = PlaceholderShape::Rounded;
    look.letterColor = DefaultLetterColor(look.fill);
    return look;
}

bool PlaceholderArt::Inside(PlaceholderShape shape, float x, float y) {
    switch (shape) {
    case PlaceholderShape::Rounded: return RoundBox(x, y, 1.f, 1.f, 0.4f) <= 0.f;
    case PlaceholderShape::Circle: return InCircle(x, y, 0.f, 0.f, 1.f);
    case PlaceholderShape::Square: return RoundBox(x, y, 0.9f, 0.9f, 0.12f) <= 0.f;
    case PlaceholderShape::Triangle: return InPolygon(kTriangle, x, y);
    case PlaceholderShape::Diamond: return std::fabs(x) + std::fabs(y) <= 1.f;
    case PlaceholderShape::Star: return InPolygon(kStar, x, y);
    // Flat at top and bottom, with corners at (1, 0) and (0.5, 0.866); 0.866 is half the square
    // root of 3.
    case PlaceholderShape::Hexagon:
        return std::fabs(y) <= 0.866f && std::fabs(x) * 0.866f + std::fabs(y) * 0.5f <= 0.866f;
    case PlaceholderShape::Ring: return InCircle(x, y, 0.f, 0.f, 1.f) && !InCircle(x, y, 0.f, 0.f, 0.58f);
    case PlaceholderShape::CapsuleH: return RoundBox(x, y, 1.f, 0.5f, 0.5f) <= 0.f;
    case PlaceholderShape::CapsuleV: return RoundBox(x, y, 0.5f, 1.f, 0.5f) <= 0.f;
    // A rounded body, lowered a little, joined with a straight neck.
    case PlaceholderShape::Jar:
        return RoundBox(x, y + 0.12f, 0.78f, 0.82f, 0.3f) <= 0.f || (std::fabs(x) <= 0.56f && y >= 0.6f && y <= 0.98f);
    // A circle cut off at y -0.45, a flat base under the cut and a small knob on top.
    case PlaceholderShape::Dome:
        return (y >= -0.45f && InCircle(x, y, 0.f, -0.45f, 0.92f)) || (std::fabs(x) <= 1.f && y >= -0.72f && y <= -0.45f) ||
               InCircle(x, y, 0.f, 0.55f, 0.14f);
    case PlaceholderShape::Ellipse:
        return (x * x + (y + 0.08f) * (y + 0.08f) / 0.7f <= 0.92f) || (std::fabs(x) <= 0.12f && y >= 0.5f && y <= 0.98f);
    case PlaceholderShape::Arrow: return InPolygon(kArrow, x, y);
    case PlaceholderShape::Cloud:
        return InCircle(x, y, 0.f, 0.36f, 0.5f) || InCircle(x, y, -0.48f, -0.05f, 0.46f) ||
               InCircle(x, y, 0.48f, -0.05f, 0.46f) || InCircle(x, y, 0.f, -0.4f, 0.5f);
    case PlaceholderShape::Can:
        return RoundBox(x, y, 0.7f, 0.95f, 0.25f) <= 0.f;
    // True even beyond the unit square, so Rasterise fills its margin with this shape too.
    case PlaceholderShape::Shade: return true;
    }
    // Reached only by a value outside the enum.
    return false;
}

std::vector<std::uint8_t> PlaceholderArt::Rasterise(const PlaceholderLook& look, int size) {
    // The buffer follows the clamped size, not the one asked for: a size of 2 gives 4 x 4 pixels,
    // 64 bytes.
    size = std::clamp(size, 4, 1024);
    constexpr int kSamples = 4; // per axis
    constexpr float kMargin = 0.92f; // a gap between neighbouring cells
    constexpr float kBorder = 0.86f; // the fill inside the outline
    // Half sizes of the inner glyph and of its fill; the ring between them shows innerOutline.
    constexpr float kInnerOuter = 0.44f;
    constexpr float kInnerFill = 0.36f;
    const Color innerOutline = Darker(look.innerFill);
    const float n = static_cast<float>(size);

    // All zero is transparent, and pixels that no sample hits stay so.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4u, 0);
    for (int py = 0; py < size; ++py) {
        for (int pxi = 0; pxi < size; ++pxi) {
            float r = 0.f, g = 0.f, b = 0.f, a = 0.f; // premultiplied sums
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid in the pixel. In a size of 4 the
                    // very first has fx = 0.03125 and u = -0.9375 / 0.92 = -1.019, just outside
                    // the unit square: that is the margin at work.
                    const float fx = (static_cast<float>(pxi) + (static_cast<float>(sx) + 0.5f) / kSamples) / n;
                    const float fy = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples) / n;
                    const float u = (fx * 2.f - 1.f) / kMargin;
                    const float v = (1.f - fy * 2.f) / kMargin;
                    // The top-most layer of this sample wins: translucent fills don't show the outline through.
                    const Color* c = nullptr;
                    // Dividing the point by a factor draws the shape at that fraction of its size.
                    // What the full shape hits and the one at 0.86 misses is the outline, so the
                    // smaller must be asked first.
                    if (look.inner && Inside(*look.inner, u / kInnerFill, v / kInnerFill)) c = &look.innerFill;
                    else if (look.inner && Inside(*look.inner, u / kInnerOuter, v / kInnerOuter)) c = &innerOutline;
                    else if (Inside(look.shape, u / kBorder, v / kBorder)) c = &look.fill;
                    else if (Inside(look.shape, u, v)) c = &look.outline;
                    if (!c) continue;
                    // Weighting by alpha lets a faint sample tint the pixel only faintly.
                    r += c->r * c->a;
                    g += c->g * c->a;
                    b += c->b * c->a;
                    a += c->a;
                }
            }
            // Colour is averaged over the alpha gathered, alpha over all 16 samples: 8 opaque hits
            // give the full colour with alpha 128, so edges fade without turning dark.
            constexpr float total = kSamples * kSamples;
            if (a <= 0.f) continue;
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); };
            std::uint8_t* out = &px[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) +
                                     static_cast<std::size_t>(pxi)) * 4u];
            out[0] = byte(r / a);
            out[1] = byte(g / a);
            out[2] = byte(b / a);
            out[3] = byte(a / total);
        }
    }
    return px;
}

} // namespace engine
