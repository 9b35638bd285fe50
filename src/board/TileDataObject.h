#pragma once
// One tile of a level in the older record form: an 11-byte little-endian record, written as
// 16 characters of Base64 (the last one "=").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TileDataObject {
    static constexpr std::size_t kRecordSize = 11;

    std::int16_t tileType = 0;
    std::int16_t topLayerType = 0;
    std::int16_t positionX = 0;
    std::int16_t positionY = 0;
    std::int16_t tileIndex = 0;
    bool isDropStartPoint = false;

    friend bool operator==(const TileDataObject&, const TileDataObject&) = default;

    static std::string Serialize(const TileDataObject& data);
    // None when the text is not Base64 or decodes to fewer than 11 bytes.
    static std::optional<TileDataObject> DeSerialize(std::string_view base64DataString);
};
