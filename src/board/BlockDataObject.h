#pragma once
// One block of a level in the older record form: an 18-byte little-endian record, written as
// 24 characters of Base64. The codec carries the numbers; it does not interpret them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct BlockDataObject {
    static constexpr std::size_t kRecordSize = 18;

    std::int16_t blockType = 0;
    std::int16_t colorType = 0;
    std::int16_t obstacleType = 0;
    std::int16_t obstacleLayerType = 0;
    std::int16_t positionX = 0;
    std::int16_t positionY = 0;
    std::int16_t modeIndex = 0;
    bool isObstacle = false;
    bool isSwappable = false;
    bool isShufflable = false;
    bool isDroppable = false;

    friend bool operator==(const BlockDataObject&, const BlockDataObject&) = default;

    static std::string Serialize(const BlockDataObject& data);
    // None when the text is not Base64 or decodes to fewer than 18 bytes; bytes past the
    // record are ignored.
    static std::optional<BlockDataObject> DeSerialize(std::string_view base64DataString);
};
