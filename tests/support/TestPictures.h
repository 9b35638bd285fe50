#pragma once
// A small plain picture as PNG bytes, for the loopback server to hand out as a server picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/ImageCodec.h"

namespace testing_support {

inline std::string SolidPng(int width, int height) {
    engine::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 180);
    const std::vector<std::uint8_t> bytes = engine::EncodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace testing_support
