// autoplay: plays levels headless with the casual bot, many seeds each, and prints how they go.
//   autoplay --level 12 --seeds 50                one level of the built-in asset
//   autoplay --all --seeds 20                     every level, one line each, then a summary
//   autoplay --all levels/stage*.txt              the level sources instead of the packed asset
// With --stars it also suggests trophy scores from the bot's winning scores.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "tools/levelcheck/LevelChecker.h"
#include "tools/levelpack/LevelSource.h"

namespace {

using LevelsResult = engine::FileResult<std::vector<GameInfo_Json>>;

// Reads all the files as one set. A single error fails the whole set, and the message then carries
// every error on a line of its own, so a level author sees them together.
LevelsResult ReadSources(const std::vector<std::filesystem::path>& sources) {
    const levelpack::LevelSourceReader reader(levelpack::LevelSourceReader::GameGoalCodes());
    const levelpack::LevelSet set = reader.ReadFiles(sources);
    if (set.ok()) return LevelsResult::Ok(set.Records());
    std::string errors;
    for (const levelpack::SourceError& error : set.errors) errors += "\n" + error.Text();
    return LevelsResult::Fail(std::to_string(set.errors.size()) + " problem(s) in the level sources" + errors);
}

// Trophy scores from the winning scores: the first within reach of most wins, the third
// of a good play.
struct Stars {
    int first = 0, second = 0, third = 0;
};
// Takes the 20th, 50th and 85th percentiles of the winning scores, so it is only useful for a
// level with at least one win; Line checks that before calling.
Stars SuggestStars(const autoplay::LevelStats& stats) {
    // Rounds to the nearest hundred, but never below 100: 1249 gives 1200, 1250 gives 1300, and 30
    // gives 100 instead of 0.
    const auto round = [](int v) { return std::max(100, (v + 50) / 100 * 100); };
    Stars s{round(autoplay::LevelStats::Percentile(stats.winScores, 0.2)),
            round(autoplay::LevelStats::Percentile(stats.winScores, 0.5)),
            round(autoplay::LevelStats::Percentile(stats.winScores, 0.85))};
    // Keeps the three scores rising when the wins lie close together. If all three round to 1200,
    // the second becomes 1300 and then the third 1400; the second must be settled first, because
    // the third is compared with it.
    if (s.second <= s.first) s.second = s.first + 100;
    if (s.third <= s.second) s.third = s.second + 100;
    return s;
}

// Builds the one-line report of a level. Values printed as a/b/c are the 10th, 50th and 90th
// percentiles, except the trophies, which are the three starsReached counts.
std::string Line(const GameInfo_Json& level, const autoplay::LevelStats& st, double msPerPlay, bool stars) {
    using autoplay::LevelStats;
    // Adding 0.5 before the cut to int rounds the percentage: a rate of 0.625 prints as 63.
    std::string line = engine::Format("level {0,3}: win {1,3}% ({2}/{3})", level.gid,
                                      static_cast<int>(st.winRate() * 100.0 + 0.5), st.wins, st.plays);
    // Moves left and winning scores are shown only when there is a win to take them from;
    // otherwise the scores of all plays stand in.
    if (st.wins > 0)
        line += engine::Format("  moves left {0}/{1}/{2}  score {3}/{4}/{5}  trophies {6}/{7}/{8}",
                               LevelStats::Percentile(st.movesLeft, 0.1), LevelStats::Percentile(st.movesLeft, 0.5),
                               LevelStats::Percentile(st.movesLeft, 0.9), LevelStats::Percentile(st.winScores, 0.1),
                               LevelStats::Percentile(st.winScores, 0.5), LevelStats::Percentile(st.winScores, 0.9),
                               st.starsReached[0], st.starsReached[1], st.starsReached[2]);
    else
        line += engine::Format("  score {0}/{1}/{2}", LevelStats::Percentile(st.allScores, 0.1),
                               LevelStats::Percentile(st.allScores, 0.5), LevelStats::Percentile(st.allScores, 0.9));
    line += engine::Format("  {0:0.0} ms/play", msPerPlay);
    if (st.stuck > 0) line += engine::Format("  stuck {0}", st.stuck);
    // The note is added only when at least one play was not won.
    if (st.wins < st.plays && !st.firstNote.empty()) line += "  (" + st.firstNote + ")";
    if (stars && st.wins > 0) {
        const Stars s = SuggestStars(st);
        line += engine::Format("  suggest stars {0} {1} {2}", s.first, s.second, s.third);
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> sources;
    std::vector<int> picked;
    bool all = false;
    bool stars = false;
    int seeds = 20;
    unsigned firstSeed = 1;
    // Zero means that each level keeps its own moves. The option's range starts at 1, so zero
    // cannot be given by hand.
    int moves = 0;
    bool boards = false;
    bool plays = false;
    bool noSpecials = false;

    CLI::App app{"Plays levels headless with a casual bot and prints win rates, moves left and scores"};
    app.add_option("sources", sources, "Stage files (levels/stageNN.txt) instead of the built-in asset")
        ->check(CLI::ExistingFile);
    // Without allow_extra_args(false), a vector option would go on taking values, and in "--level
    // 12 levels/stage01.txt" the file would be read as a second level number.
    auto* levelOption = app.add_option("--level", picked, "A level number (gid) to play; give it again for more")
                            ->allow_extra_args(false);
    app.add_flag("--all", all, "Every level")->excludes(levelOption);
    app.add_option("--seeds", seeds, "Plays per level")->check(CLI::Range(1, 100000));
    app.add_option("--first-seed", firstSeed, "Seed of the first play");
    app.add_option("--moves", moves, "Play with this many moves instead of the level's own (to try a balance)")
        ->check(CLI::Range(1, 999));
    app.add_flag("--no-specials", noSpecials,
                 "Keep the special gates closed: clusters pop whole (as a player of the first level)");
    app.add_flag("--plays", plays, "Print one line per play: gid, seed, outcome, moves used and left, score, taps refused");
    app.add_flag("--boards", boards, "Print each lost play's last board and open goals");
    app.add_flag("--stars", stars, "Suggest trophy scores from the winning scores");
    // Returns from main by itself on --help or a bad option, so the code below sees only checked
    // values.
    CLI11_PARSE(app, argc, argv);
    // Source files alone are not enough: they say where levels come from, not which to play.
    if (!all && picked.empty()) {
        std::cerr << "autoplay: name levels with --level N, or --all\n";
        return 2;
    }

    engine::Debug::SetConsoleOutput(false);
    engine::Debug::CaptureLines(false);
    const LevelsResult levels = !sources.empty() ? ReadSources(sources) : levelcheck::LevelChecker::ReadBuiltInAsset();
    if (!levels) {
        std::cerr << "autoplay: " << levels.error() << '\n';
        return 2;
    }

    // A copy of our own, so the moves can be changed. toPlay points into this vector, so nothing
    // may be added to or removed from it after the loop.
    std::vector<GameInfo_Json> list = levels.value();
    std::vector<const GameInfo_Json*> toPlay;
    for (GameInfo_Json& level : list) {
        if (moves > 0) {
            level.move = moves;
            level.moves_crystal = 0;
        }
        // Play order follows the level list, not the command line, and a number given twice is
        // played once. A number that is not in the list goes unmentioned as long as another one
        // matches.
        if (all || std::find(picked.begin(), picked.end(), level.gid) != picked.end()) toPlay.push_back(&level);
    }
    if (toPlay.empty()) {
        std::cerr << "autoplay: none of the named levels is in the level list\n";
        return 2;
    }

    autoplay::Options options;
    options.keepBoard = boards;
    options.makeSpecials = !noSpecials;
    const autoplay::AutoPlayer bot(options);
    struct Row {
        int gid;
        double winRate;
    };
    std::vector<Row> rows;
    std::map<int, std::pair<int, int>> byStage;   // stage -> wins, plays
    double totalSeconds = 0.0;
    int notBuilt = 0;
    long totalPlays = 0;
    for (const GameInfo_Json* level : toPlay) {
        // std::clock measures CPU time of the process, not time on the wall. The reading ends
        // before the printing below, so --plays and --boards do not add to ms per play.
        const std::clock_t start = std::clock();
        // Every level gets the same seed count and first seed, so results can be compared between
        // levels and repeated.
        const autoplay::LevelStats st = bot.PlayMany(*level, seeds, firstSeed);
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        for (const autoplay::PlayResult& play : st.results) {
            if (plays)
                std::cout << engine::Format("play {0} {1} {2} {3} {4} {5} refused {6}\n", play.gid, play.seed,
                                            play.won() ? "won" : "lost", play.movesUsed, play.movesLeft, play.score,
                                            play.refusedTaps);
            if (boards && !play.won())
                std::cout << "level " << level->gid << " seed " << play.seed << ": " << play.note << ", open goals:"
                          << play.openGoals << "\n" << play.board;
        }
        // Leaves before the totals and the division by st.plays below, so a level that was not
        // built affects neither the averages nor the stage rates. It is only counted for the
        // summary.
        if (!st.built) {
            std::cout << engine::Format("level {0,3}: not built ({1})", level->gid, st.firstNote) << std::endl;
            ++notBuilt;
            continue;
        }
        totalSeconds += seconds;
        totalPlays += st.plays;
        // std::endl flushes after each level, so progress shows during a long run.
        std::cout << Line(*level, st, 1000.0 * seconds / st.plays, stars) << std::endl;
        rows.push_back({level->gid, st.winRate()});
        // Numbers from 1 to kLevelsPerStage fall in stage 1 and the next one starts stage 2;
        // subtracting 1 first keeps the last level of a stage in it. A stage seen for the first
        // time starts at zero wins and plays.
        auto& stage = byStage[(level->gid - 1) / levelpack::LevelSourceReader::kLevelsPerStage + 1];
        stage.first += st.wins;
        stage.second += st.plays;
    }

    // A single level needs no summary, as its own line says it all. The totalPlays test guards the
    // average when no level was built.
    if (rows.size() + static_cast<std::size_t>(notBuilt) > 1 && totalPlays > 0) {
        std::cout << "summary: " << rows.size() << " levels played, " << notBuilt << " not built, " << seeds
                  << " seeds each, "
                  << engine::Format("{0:0.0}", 1000.0 * totalSeconds / static_cast<double>(totalPlays))
                  << " ms CPU per play\n";
        // Pools the plays of a stage instead of averaging its level rates. Adding half the divisor
        // rounds in whole numbers: 2 wins of 3 give (200 + 1) / 3 = 67.
        for (const auto& [stage, counts] : byStage)
            std::cout << engine::Format("  stage {0,2}: win {1,3}%\n", stage,
                                        counts.second ? (100 * counts.first + counts.second / 2) / counts.second : 0);
        std::vector<Row> sorted = rows;
        // Lowest win rate first; the stable sort leaves levels with equal rates in play order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Row& a, const Row& b) { return a.winRate < b.winRate; });
        const std::size_t shown = std::min<std::size_t>(5, sorted.size());
        std::cout << "  hardest:";
        for (std::size_t i = 0; i < shown; ++i)
            std::cout << engine::Format(" {0} ({1}%)", sorted[i].gid, static_cast<int>(sorted[i].winRate * 100 + 0.5));
        std::cout << "\n  easiest:";
        // Reads the same sorted list from its end, easiest first. With fewer than ten levels the
        // two lists overlap: with three, both name all three. As shown is never more than the
        // size, the index stays in range.
        for (std::size_t i = 0; i < shown; ++i) {
            const Row& r = sorted[sorted.size() - 1 - i];
            std::cout << engine::Format(" {0} ({1}%)", r.gid, static_cast<int>(r.winRate * 100 + 0.5));
        }
        std::cout << "\n";
    }
    // Low win rates and levels that were not built do not change the exit code; they appear only
    // in the printed text.
    return 0;
}
