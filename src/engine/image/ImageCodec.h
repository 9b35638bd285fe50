#pragma once
// Encoded pictures (PNG, JPEG, the formats SDL2_image reads) to RGBA pixels and back to PNG
// or JPEG.
// Needs no window and no video start-up, so headless runs and tests decode too. A build
// target of its own, so the engine proper links no SDL.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/RuntimeSprites.h"

namespace engine {

// None for bytes that are not a picture SDL2_image can read.
std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes);
// PNG bytes of the picture; empty when it could not be encoded.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
// JPEG bytes (quality 1..100, clamped; no transparency); empty when it could not be encoded.
std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality = 90);

} // namespace engine
