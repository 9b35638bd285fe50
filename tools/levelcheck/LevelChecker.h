#pragma once
// Decodes level records with the board's own decoder (LevelDecoder, which StartLevel uses)
// and says which levels it refuses and which map and goal codes the levels use.
//
// One rule: a level refused only because a block class it names is not built yet (the
// decoder's "block class not built" line) is "not playable yet", not refused: the class
// lands later, and the level needs no change for it. Every other refusal fails the check.
//
// The decode needs no engine, pool or single-instance component; only the list of built
// block classes is read once from the board templates, on a scratch engine.
#include <filesystem>
#include <string>
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/FileSystem.h"

namespace levelcheck {

enum class Verdict {
    Playable,        // the board was built
    NotPlayableYet,  // refused only for a block class not built yet
    Refused,         // anything else the decoder would not build
};

struct LevelVerdict {
    int gid = 0;
    Verdict verdict = Verdict::Playable;
    std::string line;                 // the decoder's refusal line; empty when playable
    std::vector<std::string> notes;   // items the decoder skipped, and other lines it logged
};

// Which codes of a table the levels name, both lists in the table's order.
struct CodeUsage {
    std::vector<std::string> used;
    std::vector<std::string> unused;
    std::size_t total() const { return used.size() + unused.size(); }
};

struct CheckReport {
    std::vector<LevelVerdict> levels;      // in the order given
    std::vector<std::string> listErrors;   // faults of the list itself (no levels, gids out of order)
    CodeUsage mapCodes;
    CodeUsage goalCodes;

    int Count(Verdict verdict) const;
    // No refused level and a sound list: what CI asks of the built-in levels.
    bool ok() const { return listErrors.empty() && Count(Verdict::Refused) == 0; }
    // The report as the tool prints it: "level N: <line>" for each refusal, the not-yet-playable
    // levels apart, the totals, then "map codes used: U/85" and the goal codes the same way.
    std::string Text() const;
};

class LevelChecker {
public:
    // Every record through the decoder, in order; the list must hold gids 1, 2, 3 ...
    // as the game indexes it.
    static CheckReport Check(const std::vector<GameInfo_Json>& levels);

    // The level list of a packed level asset (GameLevelData.bytes), as the game reads it.
    static engine::FileResult<std::vector<GameInfo_Json>> ReadPackedAsset(const std::filesystem::path& file);
    // The built-in asset the game loads ("InitData/GameLevelData"), from the resource roots.
    static engine::FileResult<std::vector<GameInfo_Json>> ReadBuiltInAsset();

    // The codes a record names: cells (the 2x2 quarters the decoder writes included), covers,
    // drop rates and scripted drops; and its goal codes. Codes outside the tables are left out.
    static std::vector<std::string> MapCodesOf(const GameInfo_Json& record);
    static std::vector<std::string> GoalCodesOf(const GameInfo_Json& record);
};

} // namespace levelcheck
