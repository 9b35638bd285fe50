// levelcheck: runs every level through the board's own decoder and reports the codes used.
//   levelcheck                                   the built-in asset the build packed
//   levelcheck --asset path/GameLevelData.bytes  one packed asset
//   levelcheck levels/stage*.txt                 the level sources, read as levelpack reads them
//   levelcheck --tutorial [game-data.json]       the tutorial rows of a game data (default: the
//                                                first-run one) against those levels
// Exit 0 when the decoder refuses no level, 1 when it refuses one, 2 when the levels cannot be read.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "tools/levelcheck/LevelChecker.h"
#include "tools/levelcheck/TutorialChecker.h"
#include "tools/levelpack/LevelSource.h"

namespace {

using LevelsResult = engine::FileResult<std::vector<GameInfo_Json>>;

LevelsResult ReadSources(const std::vector<std::filesystem::path>& sources) {
    const levelpack::LevelSourceReader reader(levelpack::LevelSourceReader::GameGoalCodes());
    const levelpack::LevelSet set = reader.ReadFiles(sources);
    if (set.ok()) return LevelsResult::Ok(set.Records());
    std::string errors;
    for (const levelpack::SourceError& error : set.errors) errors += "\n" + error.Text();
    return LevelsResult::Fail(std::to_string(set.errors.size()) + " problem(s) in the level sources" + errors);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> sources;
    std::filesystem::path asset;

    CLI::App app{"Runs the levels through the board's decoder and reports the map and goal codes they use"};
    auto* sourcesOption = app.add_option("sources", sources, "Stage files (levels/stageNN.txt) instead of the asset")
                              ->check(CLI::ExistingFile);
    app.add_option("--asset", asset, "A packed level asset (default: the built-in one)")
        ->check(CLI::ExistingFile)
        ->excludes(sourcesOption);
    std::filesystem::path gameData;
    auto* tutorialOption =
        app.add_option("--tutorial", gameData,
                       "Check the tutorial rows of this game data (default: the first-run one) against the levels")
            ->expected(0, 1);
    CLI11_PARSE(app, argc, argv);

    // The decoder's lines come back in the report; its console copies would only repeat them.
    engine::Debug::SetConsoleOutput(false);
    const LevelsResult levels = !sources.empty() ? ReadSources(sources)
                                : !asset.empty() ? levelcheck::LevelChecker::ReadPackedAsset(asset)
                                                 : levelcheck::LevelChecker::ReadBuiltInAsset();
    if (!levels) {
        std::cerr << "levelcheck: " << levels.error() << '\n';
        return 2;
    }

    if (*tutorialOption) {
        const auto rows = gameData.empty() ? levelcheck::TutorialChecker::ReadFirstRunData()
                                           : levelcheck::TutorialChecker::ReadGameData(gameData);
        if (!rows) {
            std::cerr << "levelcheck: " << rows.error() << '\n';
            return 2;
        }
        const auto texts = levelcheck::TutorialChecker::ReadBuiltInTexts();
        if (!texts) {
            std::cerr << "levelcheck: " << texts.error() << '\n';
            return 2;
        }
        const levelcheck::TutorialCheckReport tutorial =
            levelcheck::TutorialChecker::Check(rows.value(), levels.value(), texts.value());
        std::cout << tutorial.Text();
        std::cout << (tutorial.ok() ? "levelcheck: tutorial ok\n" : "levelcheck: tutorial failed\n");
        return tutorial.ok() ? 0 : 1;
    }

    const levelcheck::CheckReport report = levelcheck::LevelChecker::Check(levels.value());
    std::cout << report.Text();
    const int refused = report.Count(levelcheck::Verdict::Refused);
    if (report.ok()) {
        std::cout << "levelcheck: ok\n";
        return 0;
    }
    std::cout << "levelcheck: failed: " << refused << " level(s) refused, " << report.listErrors.size()
              << " fault(s) in the level list\n";
    return 1;
}
