/*
 * Forwards each decode or encode to one set of function pointers shared by the whole program, and
 * returns an empty result when the needed pointer is null.
 */
#include "engine/PictureCodec.h"

#include "engine/Debug.h"

namespace engine {

namespace {

PictureCodec installed;

// Said once: a program without a codec asks again for every picture.
bool Missing(bool present) {
    // Shared by all three operations, so a missing decoder also uses up the warning for a missing
    // encoder.
    static bool said = false;
    if (!present && !said) {
        said = true;
        Debug::LogWarning("[PICTURE] this program has no picture codec; pictures are neither decoded nor encoded");
    }
    return !present;
}

} // namespace

// Replaces the whole set: a pointer left null here disables that operation even if an earlier
// codec had it.
void InstallPictureCodec(const PictureCodec& codec) { installed = codec; }

std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes) {
    if (Missing(installed.decode != nullptr)) return std::nullopt;
    return installed.decode(bytes);
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    if (Missing(installed.encodePng != nullptr)) return {};
    return installed.encodePng(image);
}

std::vector<std::uint8_t> EncodeJpeg(const RgbaImage& image, int quality) {
    if (Missing(installed.encodeJpeg != nullptr)) return {};
    return installed.encodeJpeg(image, quality);
}

} // namespace engine
