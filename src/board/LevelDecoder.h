#pragma once
// A level record read as text: the five code strings and the numbers of one level become
// the plan of its board and of its session, or the reason it is not a level. Nothing here
// touches a scene, a pool or a manager: the board places the plan (IngameMapManager::
// StartLevel) and the level session takes its goals, thresholds and moves; tools read
// levels with it without an engine.
//
// A cell is (x, y): x the column 0..8 from the left, y the row 0..8 from the bottom; the
// block string lists the cells column by column, item x × 9 + y.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/IngameMapCode.h"
#include "core/records/CollectObject.h"

struct GameInfo_Json;

namespace LevelDecoder {

inline constexpr int kBoardSize = 9;
// The goal slots of the level session's display.
inline constexpr int kGoalSlots = 4;

template <class T>
using Grid = std::array<std::array<T, kBoardSize>, kBoardSize>; // [x][y]

// The cells of a block string, column-major, with the 2×2 companions written over their
// cells; `error` names the first fault when the string is not one whole board.
struct BlockCodes {
    Grid<std::string> codes;   // [x][y]: "0" no tile, "bn" a tile without a block
    float widthGap = 0.f;      // the centring gaps of the used cells
    float heightGap = 0.f;
    std::string error;         // empty when read whole
};

} // namespace LevelDecoder

// Everything a level record says, read whole and checked.
struct LevelPlan {
    struct Goal {
        int slot;
        std::string code;
        int count;
    };
    struct Cover {
        int x;
        int y;
        std::string code;
    };

    int gid = 0;
    // The goals as collect records (no icons: the board adds them), one per goal below.
    std::vector<CollectObject> collectList;
    int goalNum = 0;                 // the goal places the session lays out
    std::vector<Goal> goals;         // the goals in their slots, in order
    std::array<std::optional<std::vector<IngameDropRate>>, LevelDecoder::kBoardSize> dropRates;
    LevelDecoder::BlockCodes blocks;
    std::vector<Cover> covers;
    std::array<std::vector<std::string>, LevelDecoder::kBoardSize> dropBlocks;
    std::array<int, 3> goalScore{};  // the bronze, silver and gold thresholds
    int move = 0;
    int movesCrystal = 0;            // the moves of the challenge mode; 0 when it has none

    // The moves the level starts with: the crystal moves in the challenge mode when the
    // level has them, else its moves.
    int StartMoves(bool isChallenge) const { return isChallenge && movesCrystal != 0 ? movesCrystal : move; }
};

namespace LevelDecoder {

// The 85 map codes every board starts from: the pool object a code takes, its colour and
// the level its SetData receives.
const std::map<std::string, IngameMapCode>& CodeTable();

// Whether the block class of a pool object is built (the board asks its templates); a level
// naming a code whose class is not is refused ("block class not built: <code>").
using ClassCheck = std::function<bool(const std::string& objectName)>;

struct Result {
    std::optional<LevelPlan> plan;
    std::string refusal; // why the record is not a level; empty when there is a plan
};

// The whole record: goals, drop rates, blocks, covers, scripted drops, in that order. Items
// that can be skipped are, each with a warning; a refusal is logged as "[MAP] level N not
// started: <why>". Without a class check every class counts as built.
Result Decode(const GameInfo_Json& record, const ClassCheck& isBuilt = {});

// The block string alone: the cells, the 2×2 quarters and the centring gaps.
BlockCodes ReadBlockCodes(std::string_view data);

// How far up a 2×2 piece's object stands from its anchor cell's centre; none when `code`
// is not a 2×2 anchor.
std::optional<float> AnchorYOffset(std::string_view code);

// "[MAP] level N not started: <why>", as an error line.
void LogRefusal(int level, std::string_view why);

} // namespace LevelDecoder
