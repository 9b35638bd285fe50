#pragma once
// Checks the in-level tutorial rows of a game data against the levels they name, so a step
// can always be passed: the rows of a level carry the orders 1..N, every cell they name has a
// tile on that level's board, an action step highlights one group of two or more blocks of
// one fixed colour that holds its allowed cells and its special's cell, the tap there pops that
// group and no more (no block beside it can join it, and it is as big and of the colour its
// text says), and the step that uses a free item lets the item hit a block.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/records/LevelRecords.h"
#include "core/records/TutorialRecords.h"
#include "engine/FileSystem.h"

namespace levelcheck {

struct TutorialCheckReport {
    int rows = 0;                     // rows checked
    std::vector<std::string> errors;  // "level N step M: ..." for each fault
    bool ok() const { return errors.empty(); }
    // The faults, one a line, then "tutorial rows: N checked, E fault(s)".
    std::string Text() const;
};

class TutorialChecker {
public:
    // The step texts by key, as the player reads them ("Tap the three red blocks…").
    using Texts = std::map<std::string, std::string, std::less<>>;

    // `levels` as the game indexes them: level N at position N - 1. A step text found in `texts`
    // that names a count or a colour must name those of the group its tap pops.
    static TutorialCheckReport Check(const std::vector<TutorialInfo_Json>& rows,
                                     const std::vector<GameInfo_Json>& levels, const Texts& texts = {});

    // The English step texts of the built-in language table.
    static engine::FileResult<Texts> ReadBuiltInTexts();

    // The tutorial rows of a game-init text file (an array whose first item holds the result).
    static engine::FileResult<std::vector<TutorialInfo_Json>> ReadGameData(const std::filesystem::path& file);
    // Those of the built-in first-run game data ("InitData/QuarnGameInit_first").
    static engine::FileResult<std::vector<TutorialInfo_Json>> ReadFirstRunData();
    static engine::FileResult<std::vector<TutorialInfo_Json>> ReadGameDataText(std::string_view text);
};

} // namespace levelcheck
