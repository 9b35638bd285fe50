#pragma once
// Encoded pictures (PNG, JPEG) to RGBA pixels and back, through the codec the program installs.
// The game and the tests install the SDL2_image one (engine/image/ImageCodec.h); the level
// tools, which never show a picture, install none and link no SDL: nothing decodes there.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/RuntimeSprites.h"

namespace engine {

struct PictureCodec {
    std::optional<RgbaImage> (*decode)(std::span<const std::uint8_t> bytes) = nullptr;
    std::vector<std::uint8_t> (*encodePng)(const RgbaImage& image) = nullptr;
    std::vector<std::uint8_t> (*encodeJpeg)(const RgbaImage& image, int quality) = nullptr;
};

void InstallPictureCodec(const PictureCodec& codec);

// None for bytes that are not a picture the codec can read, and in a program without a codec.
std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes);
// PNG bytes of the picture; empty when it could not be encoded.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
// JPEG bytes (quality 1..100, clamped; no transparency); empty when it could not be encoded.
std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality = 90);

} // namespace engine
