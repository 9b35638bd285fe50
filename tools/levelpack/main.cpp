// levelpack: checks the level sources and packs them into the built-in level asset.
//   levelpack --out build/generated-assets/InitData levels/stage*.txt
//   levelpack --check levels/stage*.txt
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/levelpack/LevelPacker.h"
#include "tools/levelpack/LevelSource.h"

// The exit status tells a calling script what happened: 0 when the sources are sound and any
// packing worked, 1 for bad sources or a failed write, 2 when neither --out nor --check was given.
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> sources;
    std::filesystem::path out;
    bool checkOnly = false;

    CLI::App app{"Checks the level sources and packs them into the game's built-in level data"};
    app.add_option("sources", sources, "Stage files (levels/stageNN.txt), in any order")
        ->required()
        ->check(CLI::ExistingFile);
    auto* outOption = app.add_option("--out", out, "Folder for the packed files (the generated InitData)");
    app.add_flag("--check", checkOnly, "Only check the sources; write nothing")->excludes(outOption);
    // On a bad command line, and also for --help, this macro prints the text and returns from
    // main, so the code below sees only parsed options.
    CLI11_PARSE(app, argc, argv);
    // The parser rules out --out together with --check but accepts neither, so that case is caught
    // here.
    if (!checkOnly && out.empty()) {
        std::cerr << "levelpack: give --out <folder> or --check\n";
        return 2;
    }

    const levelpack::LevelSourceReader reader(levelpack::LevelSourceReader::GameGoalCodes());
    const levelpack::LevelSet set = reader.ReadFiles(sources);
    for (const levelpack::SourceError& error : set.errors) std::cerr << error.Text() << '\n';
    // Packing starts only from a set without errors, so one bad level in one stage keeps every
    // file from being written.
    if (!set.ok()) {
        std::cerr << "levelpack: " << set.errors.size() << " problem(s) in the level sources\n";
        return 1;
    }

    const std::vector<GameInfo_Json> levels = set.Records();
    if (!checkOnly) {
        if (engine::FileStatus written = levelpack::LevelPacker::WriteAssets(levels, out); !written) {
            std::cerr << "levelpack: " << written.error() << '\n';
            return 1;
        }
    }
    std::cout << "levelpack: " << levels.size() << " levels in " << set.stages.size() << " stages"
              << (checkOnly ? " check out\n" : " packed into " + out.string() + "\n");
    return 0;
}
