#pragma once
// The level sources we author (levels/stageNN.txt, format in levels/README.md) read into
// the game's level records. The packer and the level tests share this reader, so what the
// tests compare the packed asset with is exactly what the designer wrote.
//
// Reading checks what can be checked without a board: stages and gids run on, grids are
// 9 x 9 of known cells, 2 x 2 blocks fit, covers lie on tiles, every column that can lose
// blocks has drop rates with a colour in them, goals are goal codes the game knows and can
// be met. Every problem is reported as "file:line: message"; reading goes on after one, so
// a designer sees them all at once.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/LevelRecords.h"

namespace levelpack {

struct SourceError {
    std::string file;
    int line = 0;
    std::string message;

    std::string Text() const;   // "file:line: message"
};

struct LevelSource {
    int line = 0;   // of its "level" line
    GameInfo_Json record;
};

struct StageSource {
    std::string file;
    int line = 0;   // of its "stage" line
    int stage = 0;   // 0 when the file never said
    std::vector<LevelSource> levels;
};

struct LevelSet {
    std::vector<StageSource> stages;   // by stage number
    std::vector<SourceError> errors;

    bool ok() const { return errors.empty(); }
    // Every level of every stage, in gid order.
    std::vector<GameInfo_Json> Records() const;
};

using GoalCodes = std::set<std::string, std::less<>>;

class LevelSourceReader {
public:
    static constexpr int kLevelsPerStage = 15;
    static constexpr int kBoardSize = 9;

    explicit LevelSourceReader(GoalCodes goalCodes);

    // One stage file; `file` names it in the errors.
    StageSource ReadStage(std::string_view file, std::string_view text, std::vector<SourceError>& errors) const;

    // Stage texts as (file name, text) pairs, in any order; checks that the stages are
    // 1, 2, 3 ... and that their gids run 1, 2, 3 ... with full stages of 15 but the last.
    LevelSet ReadStages(const std::vector<std::pair<std::string, std::string>>& texts) const;
    LevelSet ReadFiles(const std::vector<std::filesystem::path>& files) const;

    // The goal codes of the game's own goal-code table (DataParsingManager).
    static GoalCodes GameGoalCodes();

private:
    GoalCodes goalCodes_;
};

} // namespace levelpack
