// A fixed level, seed and list of taps give one recorded board after every turn. Every later
// change to tap matching, the pang pass, gravity, refill or the end of turn runs against it;
// a difference means the game plays differently, so record anew only on purpose.
//
// Each recording is a text file in tests/board/replays/. Its head says what is played:
//   note <text>            any number of lines, read by people only
//   level <record>         the level record as JSON, as the level data holds it
//   seed <n>               the board's random seed; match_seed <n> seeds the blasts' choices
//   wait_after_start <s>   seconds played after the start before the first tap (default 0)
//   wait_after_tap <s>     seconds played after each tap before the board settles (default 0)
//   taps <x,y> ...         the cells tapped in turn; "special" taps the first special left
//   shows <value> ...      recorded after each board: score, goal (the first goal's count left),
//                          pang (the pang steps still running)
// and then one block per turn: "turn <n> <tap> move|none", the board's rows from the top
// (a letter per plain colour, lower case under ice, 'J' jelly, '?' any other special or
// obstacle, '*' a falling block, '.' an empty tile, '#' no tile), then the shown values.
//
// DORVANE_RERECORD=1 writes the turns anew from the current code, the head kept as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/TurnFixture.h"
#include "core/NumberText.h"
#include "core/records/LevelRecords.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"

namespace {

namespace fs = std::filesystem;

struct Recording {
    std::string head; // every line before the first turn, written back unchanged
    GameInfo_Json level;
    int seed = 0;
    std::optional<int> matchSeed;
    double waitAfterStart = 0.0;
    double waitAfterTap = 0.0;
    std::vector<std::string> taps;
    std::vector<std::string> shows;
    std::vector<std::string> turns; // each "turn ..." block, its lines ending in '\n'
};

bool IsRerecording() {
    const char* value = std::getenv("DORVANE_RERECORD");
    return value && std::string_view(value) == "1";
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    for (std::string_view word : NumberText::Split(text, ' '))
        if (!word.empty()) words.emplace_back(word);
    return words;
}

// The recording's head and turns; a line it cannot read fails the test.
Recording Read(const fs::path& file) {
    Recording r;
    const engine::TextResult text = engine::FileSystem::ReadAllText(file);
    if (!text.ok()) {
        ADD_FAILURE() << file << ": " << text.error();
        return r;
    }
    bool inTurns = false;
    int lineNumber = 0;
    for (std::string_view line : NumberText::Split(text.value(), '\n')) {
        ++lineNumber;
        if (line.starts_with("turn ")) inTurns = true;
        if (inTurns) {
            if (line.starts_with("turn ")) r.turns.emplace_back();
            if (!line.empty()) r.turns.back() += std::string(line) + "\n";
            continue;
        }
        r.head += std::string(line) + "\n";
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? "" : line.substr(space + 1);
        const auto number = [&] {
            const std::optional<double> n = NumberText::ParseDouble(value);
            if (!n) ADD_FAILURE() << file << ":" << lineNumber << ": " << key << " needs a number";
            return n.value_or(0.0);
        };
        if (key.empty() || key == "note") continue;
        if (key == "level") {
            auto level = engine::FromJson<GameInfo_Json>(value);
            if (level.ok())
                r.level = std::move(level.value());
            else
                ADD_FAILURE() << file << ":" << lineNumber << ": " << level.error();
        } else if (key == "seed") {
            r.seed = static_cast<int>(number());
        } else if (key == "match_seed") {
            r.matchSeed = static_cast<int>(number());
        } else if (key == "wait_after_start") {
            r.waitAfterStart = number();
        } else if (key == "wait_after_tap") {
            r.waitAfterTap = number();
        } else if (key == "taps") {
            r.taps = Words(value);
        } else if (key == "shows") {
            r.shows = Words(value);
        } else {
            ADD_FAILURE() << file << ":" << lineNumber << ": unknown key '" << key << "'";
        }
    }
    while (r.head.ends_with("\n\n")) r.head.pop_back();
    return r;
}

class ReplayTest : public TurnFixture {
protected:
    // Plays the recording `name` and compares every turn with it, or writes it anew.
    void Replay(const std::string& name) {
        const fs::path file = fs::path(DORVANE_REPLAY_DIR) / (name + ".txt");
        const Recording recording = Read(file);
        if (HasFailure()) return;
        ASSERT_FALSE(recording.taps.empty()) << file << ": no taps";

        map->random = engine::SystemRandom(recording.seed);
        if (recording.matchSeed) match->random_ = engine::SystemRandom(*recording.matchSeed);
        ASSERT_TRUE(map->StartLevel(recording.level)) << file;
        state->gameState = IngameStateManager::GAME_STATE::PLAY;
        map->UpdateBlockImage(false);
        if (recording.waitAfterStart > 0.0) h.RunSeconds(recording.waitAfterStart);

        std::vector<std::string> played;
        for (const std::string& tap : recording.taps) {
            const std::optional<std::pair<int, int>> cell = TapCell(tap);
            ASSERT_TRUE(cell) << file << ": a tap is \"x,y\" or \"special\", not \"" << tap << "\"";
            ASSERT_TRUE(map->GetTile(cell->first, cell->second)) << file << ": no tile to tap at " << tap;
            const bool moved = Tap(cell->first, cell->second);
            if (recording.waitAfterTap > 0.0) h.RunSeconds(recording.waitAfterTap);
            Settle();
            h.RunSeconds(1.0); // a shuffle, when the turn left no move
            Settle();
            std::string turn =
                "turn " + std::to_string(played.size() + 1) + " " + tap + (moved ? " move\n" : " none\n");
            for (const std::string& row : Rows()) turn += row + "\n";
            for (const std::string& shown : recording.shows) {
                const std::optional<int> value = Shown(shown);
                ASSERT_TRUE(value) << file << ": nothing to show as '" << shown << "'";
                turn += shown + " " + std::to_string(*value) + "\n";
            }
            played.push_back(std::move(turn));
        }

        if (IsRerecording()) {
            std::string text = recording.head;
            for (const std::string& turn : played) text += "\n" + turn;
            const engine::FileStatus written = engine::FileSystem::WriteAllText(file, text);
            ASSERT_TRUE(written.ok()) << file << ": " << written.error();
            std::cout << "re-recorded " << file.string() << "\n";
            return;
        }
        ASSERT_EQ(played.size(), recording.turns.size())
            << file << ": the taps and the recorded turns differ in number";
        for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], recording.turns[i]) << file;
    }

    std::optional<std::pair<int, int>> TapCell(const std::string& tap) const {
        if (tap == "special") return AnySpecial();
        const std::vector<std::string_view> xy = NumberText::Split(tap, ',');
        if (xy.size() != 2) return std::nullopt;
        const std::optional<int> x = NumberText::ParseInt(xy[0]), y = NumberText::ParseInt(xy[1]);
        const auto onBoard = [](std::optional<int> v) { return v && *v >= 0 && *v < IngameMapManager::kBoardSize; };
        if (!onBoard(x) || !onBoard(y)) return std::nullopt;
        return std::pair{*x, *y};
    }

    // The first special left on the board, wherever the falls have carried it.
    std::pair<int, int> AnySpecial() const {
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE)
                    return {x, y};
        return {0, 0};
    }

    // Every row from the top, nine cells each.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int y = IngameMapManager::kBoardSize - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < IngameMapManager::kBoardSize; ++x) {
                const BlockBase* bb = map->GetBlock(x, y);
                row += bb && bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::JELLY ? 'J' : CellChar(x, y);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::optional<int> Shown(const std::string& what) const {
        if (what == "score") return state->GetScore();
        if (what == "pang") return match->getRemainingPang();
        if (what == "goal")
            return state->GetGoalCode(0) ? std::optional<int>(state->GetGoalCode(0)->count) : std::nullopt;
        return std::nullopt;
    }
};

TEST_F(ReplayTest, AFixedLevelSeedAndTapsGiveTheRecordedBoards) { Replay("mixed"); }

// Lone specials, a TNT chain and the combinations, each through its pang passes and the end of turn.
TEST_F(ReplayTest, AFixedLevelWithSpecialsGivesTheRecordedBoards) { Replay("specials"); }

TEST_F(ReplayTest, AJellyLevelGivesTheRecordedBoards) { Replay("jelly"); }

TEST_F(ReplayTest, ALevelWithACanAndALargePumpkinGivesTheRecordedBoards) { Replay("can-and-pumpkin"); }

TEST_F(ReplayTest, ALevelWithBringDownsGivesTheRecordedBoards) { Replay("bring-downs"); }

} // namespace
