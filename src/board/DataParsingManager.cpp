/*
 * Reads goal text through one fixed table of codes, and turns block records, tile records, drop
 * rates and goal lists into joined text and, for the records, back again. Both goal readers share
 * ReadGoals, which pairs each piece with its table row; the static one leaves the sprites empty,
 * while the member one takes them from goalImageDic_, filled on first use. Blocks and tiles go
 * through the same two templates and differ only in their record type. Goal lists are written in
 * another form than the one read: "b1_20" goes in, "1^0^-1:20" comes out.
 */
#include "board/DataParsingManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "board/IngameImageManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/StringFormat.h"

namespace {

// BLOCK_COLOR_TYPE and OBSTACLE_BLOCK_TYPE values the goal codes name.
namespace color {
// These go as plain integers into ObjectType and IngameGoalCode, so they must stay equal to the
// enum values. "No colour" is -2 while "no obstacle" below is -1; the two are not interchangeable.
constexpr std::int32_t NONE = -2, RED = 0, ORANGE = 1, YELLOW = 2, GREEN = 3, BLUE = 4, PURPLE = 5;
}
namespace obstacle {
constexpr std::int32_t NONE = -1, JAM_RED = 0, JAM_ORANGE = 1, JAM_YELLOW = 2, JAM_GREEN = 3, JAM_BLUE = 4,
                       JAM_PURPLE = 5, SALT = 6, POPCORN = 7, BRING_DOWN = 8, CHOCOLATE = 10, TOASTER = 11,
                       BUBBLE = 12, COLORED_CHOCOLATE = 13, ICECUBE = 14, JELLY = 15, ROCKET = 16, TNT = 17,
                       UFO = 18, CAN = 19, DOME_PLATE = 20, PUMPKIN = 21;
}
constexpr std::int32_t kSpecialNone = 1; // SPECIAL_BLOCK_TYPE NONE: goals never name a special

using Images = IngameImageManager;

// One goal code with what it stands for. The icon is named by a pointer to a member of the image
// manager plus an index, so the table can be constant and exist before any manager does.
struct GoalRow {
    const char* code;
    std::int32_t obstacle;
    std::int32_t color;
    Images::SpriteTable Images::*icons;
    const char* iconsName;
    int icon;
};

// Fills the last three fields of a row at once: the member pointer, the same name as text, and the
// index. Taking both from one word keeps the name passed to SpriteAt in step with the table it
// belongs to.
#define ICON(table, index) &Images::table, #table, index
// Codes must be unique: FindGoalRow returns the first match and the map in GoalCodeTable keeps the
// first entry. bd1 and bd2 differ in nothing but the code, so goals read from them have the same
// type and icon.
const GoalRow kGoalRows[] = {
    {"b1", obstacle::NONE, color::RED, ICON(GenericBlock, 0)},
    {"b2", obstacle::NONE, color::ORANGE, ICON(GenericBlock, 4)},
    {"b3", obstacle::NONE, color::YELLOW, ICON(GenericBlock, 8)},
    {"b4", obstacle::NONE, color::GREEN, ICON(GenericBlock, 12)},
    {"b5", obstacle::NONE, color::BLUE, ICON(GenericBlock, 16)},
    {"b6", obstacle::NONE, color::PURPLE, ICON(GenericBlock, 20)},
    {"bd1", obstacle::BRING_DOWN, color::NONE, ICON(BringDownBlock, 1)},
    {"bd2", obstacle::BRING_DOWN, color::NONE, ICON(BringDownBlock, 1)},
    {"ot", obstacle::TOASTER, color::NONE, ICON(ToasterBlock, 1)},
    {"ojb1", obstacle::JAM_RED, color::RED, ICON(SaltJamBlock, 7)},
    {"ojb2", obstacle::JAM_ORANGE, color::ORANGE, ICON(SaltJamBlock, 7)},
    {"ojb3", obstacle::JAM_YELLOW, color::YELLOW, ICON(SaltJamBlock, 7)},
    {"ojb4", obstacle::JAM_GREEN, color::GREEN, ICON(SaltJamBlock, 7)},
    {"ojb5", obstacle::JAM_BLUE, color::BLUE, ICON(SaltJamBlock, 7)},
    {"ojb6", obstacle::JAM_PURPLE, color::PURPLE, ICON(SaltJamBlock, 7)},
    {"os", obstacle::SALT, color::NONE, ICON(SaltJamBlock, 6)},
    {"opc1", obstacle::POPCORN, color::NONE, ICON(PopcornBlock, 4)},
    {"oc1", obstacle::CHOCOLATE, color::NONE, ICON(ChocolateBlock, 4)},
    {"oc1b1", obstacle::COLORED_CHOCOLATE, color::RED, ICON(ChocolateBlock, 35)},
    {"obu", obstacle::BUBBLE, color::NONE, ICON(BubbleBlock, 1)},
    {"oic", obstacle::ICECUBE, color::NONE, ICON(IceCubeBlock, 1)},
    {"ojl", obstacle::JELLY, color::NONE, ICON(JellyBlock, 0)},
    {"srr", obstacle::ROCKET, color::NONE, ICON(RocketBlock, 0)},
    {"st", obstacle::TNT, color::NONE, ICON(TNTBlock, 0)},
    {"sur", obstacle::UFO, color::NONE, ICON(UFOBlock, 6)},
    {"oca", obstacle::CAN, color::NONE, ICON(CanBlock, 0)},
    {"odp", obstacle::DOME_PLATE, color::NONE, ICON(DomePlateBlock, 0)},
    {"opu", obstacle::PUMPKIN, color::NONE, ICON(PumpkinBlock, 0)},
};
#undef ICON

// A goal row of the table by its code; none for a code that is not a goal.
const GoalRow* FindGoalRow(std::string_view code) {
    // The comparison is on the whole code, so "oc1" does not match the row "oc1b1" whatever their
    // order.
    for (const GoalRow& row : kGoalRows)
        if (row.code == code) return &row;
    return nullptr;
}

// A decimal 16-bit integer with an optional sign, white space around it allowed.
std::optional<std::int16_t> ParseInt16(std::string_view text) {
    const std::optional<int> value = NumberText::ParseInt(text);
    // The range is checked before the cast, which would otherwise wrap: 40000 would turn into
    // -25536. Zero and negative numbers pass, so callers get them as they stand.
    if (!value || *value < std::numeric_limits<std::int16_t>::min() || *value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::string Printable(std::string_view text) { return engine::FileSystem::PrintableName(text); }

std::string TypeText(const ObjectType& type) {
    return engine::Format("{0}^{1}^{2}", type.specialType, type.colorType, type.obstacleType);
}

// Reads joined records of one type. The first piece that fails drops the whole list, because a
// shorter list would shift the records behind it. `what` serves only the error line.
template <class Record>
std::optional<std::vector<Record>> ReadRecords(std::string_view dataText, std::string_view what) {
    std::vector<Record> records;
    const std::vector<std::string_view> pieces = NumberText::Split(dataText, DataParsingManager::kItemSeparator);
    records.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The pieces are views into dataText, so that text has to stay alive until the loop is
        // done.
        std::optional<Record> record = Record::DeSerialize(pieces[i]);
        if (!record) {
            engine::Debug::LogError(engine::Format(
                "[DataParsingManager] {0} record {1} ('{2}') is not a Base64 record of {3} bytes", what, i,
                Printable(pieces[i]), Record::kRecordSize));
            return std::nullopt;
        }
        records.push_back(*record);
    }
    return records;
}

template <class Record>
std::string JoinRecords(const std::vector<Record>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The separator goes between records and not after the last, since ReadRecords would take
        // the empty piece behind it for one more record. Three records give two separators; an
        // empty list gives an empty text.
        if (i > 0) text += DataParsingManager::kItemSeparator;
        text += Record::Serialize(list[i]);
    }
    return text;
}

} // namespace

namespace {

// A parsed goal before it becomes a CollectObject. `row` points into kGoalRows, which lives as
// long as the program, so it can be kept and copied freely.
struct ReadGoal {
    const GoalRow* row;
    std::int16_t count;
};

// The goal pieces of a goal_data string with their rows; none, with an error line, when a
// piece does not read.
std::optional<std::vector<ReadGoal>> ReadGoals(std::optional<std::string_view> data) {
    // No data gives none without an error line, unlike a piece that fails to read.
    if (!data) return std::nullopt;
    std::vector<ReadGoal> goals;
    for (std::string_view piece : NumberText::Split(*data, DataParsingManager::kGoalSeparator)) {
        const std::vector<std::string_view> parts = NumberText::Split(piece, DataParsingManager::kItemSeparator);
        // This test comes before the code lookup, so a piece without "_" is passed over even when
        // its code is unknown: "zz" is skipped, "zz_1" fails the whole string. Parts after the
        // second are ignored.
        if (parts.size() < 2) continue; // e.g. the empty piece after a trailing "/"

        const GoalRow* row = FindGoalRow(parts[0]);
        if (!row) {
            engine::Debug::LogError("[DataParsingManager] unknown goal code '" + Printable(parts[0]) +
                                    "' in goal data '" + Printable(*data) + "'");
            return std::nullopt;
        }
        const std::optional<std::int16_t> count = ParseInt16(parts[1]);
        if (!count) {
            engine::Debug::LogError("[DataParsingManager] goal count '" + Printable(parts[1]) + "' of '" +
                                    row->code + "' is not a 16-bit integer");
            return std::nullopt;
        }
        // Repeated codes are not merged: "b1_5/b1_3" gives two goals, in that order.
        goals.push_back({row, *count});
    }
    return goals;
}

// Joins the row's type with the count read. "ojb3_5" becomes special 1, colour 2, obstacle 2 and
// count 5.
CollectObject ToCollectObject(const ReadGoal& goal, std::string sprite) {
    CollectObject collect;
    collect.collectObjectType.specialType = kSpecialNone;
    collect.collectObjectType.colorType = goal.row->color;
    collect.collectObjectType.obstacleType = goal.row->obstacle;
    collect.collectCount = goal.count;
    collect.sprite = std::move(sprite);
    return collect;
}

} // namespace

std::optional<std::vector<CollectObject>> DataParsingManager::ReadCollectObjects(std::optional<std::string_view> data) {
    const std::optional<std::vector<ReadGoal>> read = ReadGoals(data);
    if (!read) return std::nullopt;
    std::vector<CollectObject> goals;
    // The empty braces are the sprite: without the image manager there is nothing to look it up
    // in.
    for (const ReadGoal& goal : *read) goals.push_back(ToCollectObject(goal, {}));
    return goals;
}

std::vector<std::string> DataParsingManager::GoalCodes() {
    std::vector<std::string> codes;
    for (const GoalRow& row : kGoalRows) codes.emplace_back(row.code);
    // Sorted by character, so digits come before letters: "b6" stands before "bd1", and "oc1b1"
    // before "oca".
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::optional<std::vector<CollectObject>> DataParsingManager::ConvertCollectObjectString(
    std::optional<std::string_view> data) {
    if (!data) return std::nullopt;
    // Built after the check for no data, so a call without data does not touch the image manager.
    if (!goalImageDicBuilt_) SetGoalImageDic();
    const std::optional<std::vector<ReadGoal>> read = ReadGoals(data);
    if (!read) return std::nullopt;
    std::vector<CollectObject> goals;
    for (const ReadGoal& goal : *read) {
        // The map is filled from the same rows, so the code is normally found; the empty sprite
        // covers a missing entry.
        const auto row = goalImageDic_.find(goal.row->code);
        goals.push_back(ToCollectObject(goal, row == goalImageDic_.end() ? std::string() : row->second.sprite));
    }
    return goals;
}

std::optional<std::vector<BlockDataObject>> DataParsingManager::ConvertTextToBlockDataObjectList(
    std::string_view dataText) {
    return ReadRecords<BlockDataObject>(dataText, "block");
}

std::optional<std::vector<std::vector<BlockDataObject>>> DataParsingManager::ConvertTextToExtraBlockDataObjectList(
    std::string_view dataText) {
    std::vector<std::vector<BlockDataObject>> lists;
    for (std::string_view piece : NumberText::Split(dataText, kListSeparator)) {
        // An empty piece is handled here because ReadRecords may not see it as an empty list. It
        // still adds a list, so the positions of the later ones hold: "A&&B" gives three lists,
        // the middle one empty.
        if (piece.empty()) {
            lists.emplace_back();
            continue;
        }
        std::optional<std::vector<BlockDataObject>> list = ReadRecords<BlockDataObject>(piece, "block");
        if (!list) return std::nullopt;
        lists.push_back(std::move(*list));
    }
    return lists;
}

std::optional<std::vector<TileDataObject>> DataParsingManager::ConvertTextToTileDataObjectList(
    std::string_view dataText) {
    return ReadRecords<TileDataObject>(dataText, "tile");
}

std::string DataParsingManager::ConvertBlockDataObjectListToText(const std::vector<BlockDataObject>& list) {
    return JoinRecords(list);
}

std::string DataParsingManager::ConvertBlockDataObjectListToText(
    const std::vector<std::vector<BlockDataObject>>& lists) {
    std::string text;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // Written even around an empty list, which keeps its place for the reader. No lists at all
        // and one empty list both give an empty text.
        if (i > 0) text += kListSeparator;
        text += JoinRecords(lists[i]);
    }
    return text;
}

std::string DataParsingManager::ConvertTileDataObjectListToText(const std::vector<TileDataObject>& list) {
    return JoinRecords(list);
}

std::string DataParsingManager::ConvertDropRateToText(const std::vector<std::vector<DropObjectItem>>& dropRates) {
    std::string text;
    for (std::size_t column = 0; column < dropRates.size(); ++column) {
        // Depends on the column alone, not on its entries, so a column without entries still
        // counts in the text.
        if (column > 0) text += kListSeparator;
        const std::vector<DropObjectItem>& entries = dropRates[column];
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0) text += kItemSeparator;
            // An entry with special 1, colour 0, obstacle -1 and rate 30 is written as
            // "1^0^-1:30".
            text += TypeText(entries[i].dropObjectType) + kRateSeparator + std::to_string(entries[i].dropRate);
        }
    }
    return text;
}

std::string DataParsingManager::ConvertCollectListToText(const std::vector<CollectObject>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += kItemSeparator;
        text += TypeText(list[i].collectObjectType) + kRateSeparator + std::to_string(list[i].collectCount);
    }
    return text;
}

std::map<std::string, IngameGoalCode, std::less<>> DataParsingManager::GoalCodeTable(IngameImageManager* images) {
    std::map<std::string, IngameGoalCode, std::less<>> table;
    for (const GoalRow& row : kGoalRows) {
        // `images->*row.icons` picks the sprite table the row names. Without a manager the rows
        // are still made, so the codes and types can be used with empty icons.
        std::string icon = images ? images->SpriteAt(images->*row.icons, row.iconsName, row.icon) : std::string();
        table.emplace(row.code, IngameGoalCode(std::move(icon), row.obstacle, row.color, 0, ""));
    }
    return table;
}

void DataParsingManager::SetGoalImageDic() {
    // Replaces the whole table, so a direct call also refreshes icons from the current manager,
    // while later conversions leave it alone.
    goalImageDic_ = GoalCodeTable(IngameImageManager::Instance());
    goalImageDicBuilt_ = true;
}

void DataParsingManager::TestBinaryCheck() {
    BlockDataObject block;
    block.blockType = 1;
    block.positionX = 2;
    block.positionY = 3;
    block.isObstacle = false;
    const std::string text = BlockDataObject::Serialize(block);
    engine::Debug::Log("[DataParsingManager] TestBinaryCheck record " + text);

    // Decodes the text just written; the values are only logged, so comparing them with 1, 2, 3
    // and false is left to the reader of the log.
    const std::optional<BlockDataObject> decoded = BlockDataObject::DeSerialize(text);
    if (!decoded) {
        engine::Debug::LogError("[DataParsingManager] TestBinaryCheck could not decode " + text);
        return;
    }
    engine::Debug::Log(engine::Format("[DataParsingManager] TestBinaryCheck blockType {0} positionX {1} positionY {2} "
                                      "isObstacle {3}",
                                      decoded->blockType, decoded->positionX, decoded->positionY,
                                      decoded->isObstacle));
}
