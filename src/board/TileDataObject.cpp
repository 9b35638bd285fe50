/*
 * Packs a tile's fields into a fixed-size byte record and reads them back, with ByteRecord doing
 * the Base64 step. Writing and reading share one table of offsets, so the two stay in agreement.
 */
#include "board/TileDataObject.h"

#include "board/ByteRecord.h"

namespace {

// Five 16-bit fields start at bytes 0 to 8 and the flag takes byte 10, which makes kRecordSize 11.
// Moving an offset makes records already written decode into the wrong fields.
enum Offset : std::size_t {
    kTileType = 0,
    kTopLayerType = 2,
    kPositionX = 4,
    kPositionY = 6,
    kTileIndex = 8,
    kIsDropStartPoint = 10,
};

} // namespace

std::string TileDataObject::Serialize(const TileDataObject& data) {
    ByteRecord record(kRecordSize);
    record.PutInt16(kTileType, data.tileType);
    record.PutInt16(kTopLayerType, data.topLayerType);
    record.PutInt16(kPositionX, data.positionX);
    record.PutInt16(kPositionY, data.positionY);
    record.PutInt16(kTileIndex, data.tileIndex);
    record.PutBool(kIsDropStartPoint, data.isDropStartPoint);
    return record.ToBase64();
}

std::optional<TileDataObject> TileDataObject::DeSerialize(std::string_view base64DataString) {
    const std::optional<ByteRecord> record = ByteRecord::FromBase64(base64DataString, kRecordSize);
    if (!record) return std::nullopt;
    TileDataObject data;
    data.tileType = record->Int16At(kTileType);
    data.topLayerType = record->Int16At(kTopLayerType);
    data.positionX = record->Int16At(kPositionX);
    data.positionY = record->Int16At(kPositionY);
    data.tileIndex = record->Int16At(kTileIndex);
    data.isDropStartPoint = record->BoolAt(kIsDropStartPoint);
    return data;
}
