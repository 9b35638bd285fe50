#pragma once
// Plays a level headless the way a casual player would, to see how hard it is.
//
// The bot looks at the settled board, rates every tap it could make and takes the best one:
// clusters that feed open goals (their colour, the covers under them, the obstacles beside
// them, the bring-downs above them) come first, then clusters big enough to make a special,
// then the firing of specials already made. It never uses boosters or items. A small random
// nudge, from the play's seed, keeps it from playing one line only.
//
// Each play opens the play scene on a scratch engine of its own with the manual clock, as a
// player opens the level: the goal slide runs, the session starts the board, every tap goes
// through the pointer to the touch handler, and the session's own end decision (its "level
// decided" lines) tells how the play went. Frames step at 60 Hz as fast as the CPU allows, so
// one seed always gives the same play. A play captures the log for its length.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/records/LevelRecords.h"

namespace autoplay {

enum class Outcome {
    Won,        // every goal met
    OutOfMoves, // moves spent with goals open: the session offered the continue
    NoMove,     // the session called game over: nothing left to tap and no reshuffle
    Stuck,      // a turn never settled, or the session never decided
    NotBuilt,   // the session never started play (a block class not built yet, or a broken record)
};

std::string_view OutcomeName(Outcome outcome);

struct PlayResult {
    int gid = 0;
    std::uint32_t seed = 0;
    Outcome outcome = Outcome::Stuck;
    int movesLeft = 0;
    int movesUsed = 0;
    int score = 0;
    int refusedTaps = 0;  // taps the board turned down (it did not count them as moves)
    long frames = 0;      // frames stepped
    std::vector<int> taps; // cell keys x * 10 + y, in order
    std::string note;      // why the play stopped, when it was not a win
    std::string board;     // the board as the play left it (Options::keepBoard)
    std::string openGoals; // " code:count" for each goal still open at the end

    bool won() const { return outcome == Outcome::Won; }
};

struct LevelStats {
    int gid = 0;
    int plays = 0;
    int wins = 0;
    double winRate() const { return plays > 0 ? static_cast<double>(wins) / plays : 0.0; }
    std::vector<int> winScores;     // sorted
    std::vector<int> movesLeft;     // of the wins, sorted
    std::vector<int> allScores;     // sorted
    int starsReached[3] = {0, 0, 0}; // wins at or above each trophy
    int stuck = 0;                   // plays that ended Stuck or NoMove
    bool built = true;               // false when the board refused the level
    std::string firstNote;           // the first non-win note, for the report
    std::vector<PlayResult> results; // every play, in seed order

    // The value below which `fraction` of the sorted list lies; 0 for an empty list.
    static int Percentile(const std::vector<int>& sorted, double fraction);
};

struct Options {
    // Frames the goal slide and the start boosters may take before play (10 s of them).
    int maxStartFrames = 600;
    // Frames a turn may take to settle before the play is called stuck (30 s of them).
    int maxSettleFrames = 1800;
    // How much the random nudge may move a tap's rating; 0 plays the best tap always.
    double noise = 0.35;
    // A player takes a moment between taps (0.75 s of frames): a toaster's toast has left by
    // then, as it would have for a person.
    int thinkFrames = 45;
    // The player has reached the level played, so large clusters make the specials that level
    // has opened. False plays as a player who has reached only the first level: every special
    // gate closed, clusters pop whole (specials placed on the board still fire).
    bool makeSpecials = true;
    // Keep the last board of each play in PlayResult::board, to see where a level stalls.
    bool keepBoard = false;
};

// The board as rows of text from the top: a letter per plain colour (lower case under ice),
// '*' a bubble over a plain block, p popcorn, c chocolate, j jam, s salt, t toaster,
// d dome plate, u pumpkin, o another obstacle, H V T U the specials, '.' an empty tile, ' ' no tile.
std::string BoardText();

// The live play scene takes a tap now: in play, touch open, the board still.
bool BoardTakesTaps();
// The bot's choice on the live board: the best-rated cell, each rating moved by up to
// ±noise/2 from `nudge`, the `refused` cells (keys x * 10 + y) left out; none when nothing
// on the board is worth a tap.
std::optional<std::pair<int, int>> ChooseTap(std::mt19937& nudge, double noise, const std::set<int>& refused = {});

class AutoPlayer {
public:
    explicit AutoPlayer(Options options = {});

    // One play of `level` from `seed`: a fresh board, taps until the level is won or lost.
    PlayResult Play(const GameInfo_Json& level, std::uint32_t seed) const;

    // `seeds` plays from seeds first, first + 1, ...
    LevelStats PlayMany(const GameInfo_Json& level, int seeds, std::uint32_t first = 1) const;

    // The one way the bot touches the board: a press on the cell's tile through the pointer,
    // `stepFrame`, the release, `stepFrame` again; the touch handler does the rest. True when
    // the session counted a move.
    static bool Tap(int x, int y, const std::function<void()>& stepFrame);

private:
    Options options_;
};

} // namespace autoplay
