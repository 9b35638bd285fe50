#pragma once
// The SDL2_image picture codec (PNG, JPEG, the formats SDL2_image reads) that programs showing
// pictures install; everything else reads and writes pictures through engine/PictureCodec.h.
// Needs no window and no video start-up, so headless runs and tests decode too. A build
// target of its own, so the engine proper links no SDL.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/PictureCodec.h"
#include "engine/RuntimeSprites.h"

namespace engine::image {

// None for bytes that are not a picture SDL2_image can read.
std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality);

// Makes this codec the one engine::DecodeImage, EncodePng and EncodeJpeg use.
void Install();

} // namespace engine::image
