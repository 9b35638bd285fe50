#pragma once
// Converts level data between records and text. The goal form is what the running game
// uses: a level's goal_data ("b1_20/ojb3_5/") becomes its list of goals with their icons.
// The record forms (Base64 block and tile records joined by separators) and the plain-text
// drop-rate and goal lists belong to the older level format and its tools.
//
// Every reader gives none, with an error line, for text it cannot read whole: a list is
// never returned half-read.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/BlockDataObject.h"
#include "board/DropObjectItem.h"
#include "board/IngameGoalCode.h"
#include "board/TileDataObject.h"
#include "core/Singleton.h"
#include "core/records/CollectObject.h"

class IngameImageManager;

class DataParsingManager : public Singleton<DataParsingManager> {
public:
    static constexpr char kListSeparator = '&';   // between lists (drop points, columns)
    static constexpr char kItemSeparator = '_';   // between records or items of one list
    static constexpr char kRateSeparator = ':';   // between an item's type and its rate or count
    static constexpr char kTypeSeparator = '^';   // between the three parts of an item's type
    static constexpr char kGoalSeparator = '/';   // between the goals of a goal_data string

    // The goals of a goal_data string, in its order; none for no data, an unknown goal code
    // or a count that is not a 16-bit integer. Pieces without a count are skipped.
    std::optional<std::vector<CollectObject>> ConvertCollectObjectString(std::optional<std::string_view> data);
    // The same without icons, and without a scene: what a level decode reads.
    static std::optional<std::vector<CollectObject>> ReadCollectObjects(std::optional<std::string_view> data);
    // The goal codes of the table, sorted.
    static std::vector<std::string> GoalCodes();

    std::optional<std::vector<BlockDataObject>> ConvertTextToBlockDataObjectList(std::string_view dataText);
    // Lists split at "&", each at "_"; an empty piece is an empty list.
    std::optional<std::vector<std::vector<BlockDataObject>>> ConvertTextToExtraBlockDataObjectList(
        std::string_view dataText);
    std::optional<std::vector<TileDataObject>> ConvertTextToTileDataObjectList(std::string_view dataText);

    std::string ConvertBlockDataObjectListToText(const std::vector<BlockDataObject>& list);
    std::string ConvertBlockDataObjectListToText(const std::vector<std::vector<BlockDataObject>>& lists);
    std::string ConvertTileDataObjectListToText(const std::vector<TileDataObject>& list);
    // "special^colour^obstacle:rate" per entry, entries joined by "_", columns by "&".
    std::string ConvertDropRateToText(const std::vector<std::vector<DropObjectItem>>& dropRates);
    // "special^colour^obstacle:count" per goal, joined by "_".
    std::string ConvertCollectListToText(const std::vector<CollectObject>& list);

    // Builds the goal-code table, icons from the scene's IngameImageManager. The first goal
    // conversion builds it; it is kept from then on.
    void SetGoalImageDic();
    // The goal-code table with the icons of `images` (none: empty icons); the level session
    // keeps its own copy, whose rows its goal slots count down.
    static std::map<std::string, IngameGoalCode, std::less<>> GoalCodeTable(IngameImageManager* images);
    const std::map<std::string, IngameGoalCode, std::less<>>& goalImageDic() const { return goalImageDic_; }

    // Encodes a known block record, decodes it again and logs both, to check the codec.
    void TestBinaryCheck();

private:
    std::map<std::string, IngameGoalCode, std::less<>> goalImageDic_;
    bool goalImageDicBuilt_ = false;
};
