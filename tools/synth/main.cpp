// synth: renders the game's sounds from their tables into Ogg Vorbis clips, and checks that
// every sound the game plays has its file.
//   synth --out build/generated-assets/Sound/Clips assets/Sound/effects.json assets/Sound/music/*.json
//   synth --check
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/Resources.h"
#include "tools/synth/ClipCheck.h"
#include "tools/synth/Ogg.h"
#include "tools/synth/SoundTables.h"

namespace {

// Exit code 1 covers a configuration that can't be loaded or parsed as well as missing clips, so a
// broken configuration can't pass as a complete one.
int Check() {
    const std::string config = std::string(SoundToolkit::kConfigResource);
    engine::TextResult text = engine::Resources::LoadText(config);
    if (!text) {
        std::cerr << "synth: no sound configuration: " << text.error() << '\n';
        return 1;
    }
    engine::JsonResult<SoundConfig> parsed = engine::FromJson<SoundConfig>(text.value());
    if (!parsed) {
        std::cerr << "synth: sound configuration unreadable: " << parsed.error() << '\n';
        return 1;
    }
    const std::vector<std::string> missing = synth::MissingClips(parsed.value(), SoundCommon::All());
    for (const std::string& line : missing) std::cerr << line << '\n';
    if (!missing.empty()) {
        std::cerr << "synth: " << missing.size() << " sound(s) would play silent\n";
        return 1;
    }
    std::cout << "synth: all " << parsed.value().sounds.size() << " configured sounds have their clips\n";
    return 0;
}

// Renders every table before touching the disk, so an error in any of them leaves the output
// folder as it was. A failure later, in the loop, stops at once and keeps the clips already
// written.
int RenderInto(const std::filesystem::path& out, const std::vector<std::filesystem::path>& tables) {
    synth::RenderedTables rendered = synth::RenderTables(tables);
    // Printed before the ok() test so that one run shows all the table errors, not just the first.
    for (const std::string& error : rendered.errors) std::cerr << error << '\n';
    if (!rendered.ok()) return 1;
    if (engine::FileStatus made = engine::FileSystem::CreateDirectory(out); !made) {
        std::cerr << "synth: " << made.error() << '\n';
        return 1;
    }
    double seconds = 0.0;
    for (const synth::Clip& clip : rendered.clips) {
        const std::vector<std::uint8_t> bytes = synth::EncodeOgg(clip.samples, clip.name);
        // An empty result counts as an encoding failure; testing it here keeps an empty .ogg from
        // being written.
        if (bytes.empty()) {
            std::cerr << "synth: the encoder refused " << clip.name << '\n';
            return 1;
        }
        if (engine::FileStatus written = engine::FileSystem::WriteAllBytes(out / (clip.name + ".ogg"), bytes);
            !written) {
            std::cerr << "synth: " << written.error() << '\n';
            return 1;
        }
        // Samples are mono, so count over rate gives seconds: 44100 samples add 2.0. The cast
        // keeps the fraction that integer division would drop.
        seconds += static_cast<double>(clip.samples.size()) / synth::kSampleRate;
    }
    std::cout << "synth: " << rendered.clips.size() << " clips (" << static_cast<int>(seconds) << " s of sound) in "
              << out.string() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> tables;
    std::filesystem::path out;
    bool check = false;

    CLI::App app{"Renders the game's sounds from their tables, or checks that every sound has its clip"};
    app.add_option("tables", tables, "Effect tables and music note lists (assets/Sound/...)")->check(CLI::ExistingFile);
    auto* outOption = app.add_option("--out", out, "Folder for the clips (the generated Sound/Clips)");
    // Giving --check with --out is a parse error, while tables given with --check are accepted and
    // ignored.
    app.add_flag("--check", check,
                 "List every sound the game asks for that has no clip under the asset roots; fail on any")
        ->excludes(outOption);
    // On bad arguments or --help this macro returns from main, so the lines below see only parsed
    // values.
    CLI11_PARSE(app, argc, argv);
    if (check) return Check();
    // Neither is marked as required above because --check runs without them. Exit code 2 means
    // wrong usage, 1 a failed run.
    if (out.empty() || tables.empty()) {
        std::cerr << "synth: give --out <folder> and the tables, or --check\n";
        return 2;
    }
    return RenderInto(out, tables);
}
