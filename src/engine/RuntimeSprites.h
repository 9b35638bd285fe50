#pragma once
// Pictures made while the game runs (downloaded portraits), as sprites: each gets a sprite
// name of its own that images show like any other; the window backend draws its pixels.
// Main thread only. Names are never reused, so a name always means the same pixels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Straight 8-bit RGBA, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;   // width * height * 4 bytes
};

class RuntimeSprites {
public:
    // Keeps the picture under a fresh name that starts with `prefix` and returns the name.
    static std::string Add(std::string_view prefix, RgbaImage image);
    // The picture of a name made by Add; none for other names.
    static const RgbaImage* Find(std::string_view name);
    static bool IsRuntimeSprite(std::string_view name) { return Find(name) != nullptr; }
    static std::size_t Count();
    static void ResetForTest();
};

} // namespace engine
