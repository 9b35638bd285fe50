/*
 * Converts a block's numbers and flags to Base64 text and back through a fixed-size byte record.
 * Both directions address fields by the same absolute offsets, so the order of the calls is free,
 * but moving an offset makes text already written read back wrongly.
 */
#include "board/BlockDataObject.h"

#include "board/ByteRecord.h"

namespace {

// Byte offsets. The record keeps its own order: obstacleLayerType was added last.
enum Offset : std::size_t {
    // Numbers take two bytes and flags one: the four flags fill 10 to 13, modeIndex starts at 14,
    // and the last field ends at 16 + 2 = 18, which is kRecordSize.
    kBlockType = 0,
    kColorType = 2,
    kObstacleType = 4,
    kPositionX = 6,
    kPositionY = 8,
    kIsObstacle = 10,
    kIsSwappable = 11,
    kIsShufflable = 12,
    kIsDroppable = 13,
    kModeIndex = 14,
    kObstacleLayerType = 16,
};

} // namespace

std::string BlockDataObject::Serialize(const BlockDataObject& data) {
    ByteRecord record(kRecordSize);
    record.PutInt16(kBlockType, data.blockType);
    record.PutInt16(kColorType, data.colorType);
    record.PutInt16(kObstacleType, data.obstacleType);
    record.PutInt16(kPositionX, data.positionX);
    record.PutInt16(kPositionY, data.positionY);
    record.PutBool(kIsObstacle, data.isObstacle);
    record.PutBool(kIsSwappable, data.isSwappable);
    record.PutBool(kIsShufflable, data.isShufflable);
    record.PutBool(kIsDroppable, data.isDroppable);
    record.PutInt16(kModeIndex, data.modeIndex);
    record.PutInt16(kObstacleLayerType, data.obstacleLayerType);
    return record.ToBase64();
}

std::optional<BlockDataObject> BlockDataObject::DeSerialize(std::string_view base64DataString) {
    const std::optional<ByteRecord> record = ByteRecord::FromBase64(base64DataString, kRecordSize);
    // FromBase64 was given the record size, so this one test covers the reads below, whose
    // furthest byte is 17.
    if (!record) return std::nullopt;
    BlockDataObject data;
    data.blockType = record->Int16At(kBlockType);
    data.colorType = record->Int16At(kColorType);
    data.obstacleType = record->Int16At(kObstacleType);
    data.positionX = record->Int16At(kPositionX);
    data.positionY = record->Int16At(kPositionY);
    data.isObstacle = record->BoolAt(kIsObstacle);
    data.isSwappable = record->BoolAt(kIsSwappable);
    data.isShufflable = record->BoolAt(kIsShufflable);
    data.isDroppable = record->BoolAt(kIsDroppable);
    data.modeIndex = record->Int16At(kModeIndex);
    data.obstacleLayerType = record->Int16At(kObstacleLayerType);
    return data;
}
