/*
 * Renders sound tables into named clips. Each file is read as text, parsed once loosely to see
 * which kind it is, then parsed again into its own type, rendered, brought to its level and handed
 * to one shared gate that accepts or rejects the clip. A problem adds a line to the errors and
 * work goes on with the next clip or file, so the result can hold clips and errors together.
 */
#include "tools/synth/SoundTables.h"

#include <nlohmann/json.hpp>

#include <set>

#include "engine/FileSystem.h"

namespace synth {

namespace {

// Leaves `out` untouched on failure and records the parser's message under the file's name; the
// caller then skips the file.
template <class T>
bool Read(const std::string& text, const std::filesystem::path& file, T& out, RenderedTables& result) {
    engine::JsonResult<T> parsed = engine::FromJson<T>(text);
    if (!parsed) {
        result.errors.push_back(file.string() + ": " + parsed.error());
        return false;
    }
    out = std::move(parsed).value();
    return true;
}

} // namespace

RenderedTables RenderTables(const std::vector<std::filesystem::path>& files) {
    RenderedTables result;
    std::set<std::string> names;
    // The set of names spans all files, so an effect and a piece cannot share one. A name is taken
    // before the silence test, so a silent clip still blocks a later one of the same name.
    auto add = [&](const std::filesystem::path& file, const std::string& name, Samples samples) {
        if (name.empty() || !engine::FileSystem::IsSafeFileName(name + ".ogg")) {
            result.errors.push_back(file.string() + ": a clip needs a plain file name, not '" + name + "'");
        } else if (!names.insert(name).second) {
            // The first clip with a name is kept and later ones are dropped.
            result.errors.push_back(file.string() + ": clip '" + name + "' is made twice");
        } else if (!std::isfinite(LevelDb(samples))) {
            // The level is minus infinity for a clip with no samples or only zeros. Normalise
            // leaves such a clip as it is, so it is still recognisable here.
            result.errors.push_back(file.string() + ": clip '" + name + "' is silent");
        } else {
            result.clips.push_back({name, std::move(samples)});
        }
    };
    for (const std::filesystem::path& file : files) {
        engine::TextResult text = engine::FileSystem::ReadAllText(file);
        if (!text) {
            result.errors.push_back(text.error());
            continue;
        }
        // With exceptions off, malformed text gives a discarded value that is no object, so it
        // takes the piece branch and is parsed again by Read.
        const nlohmann::json json = nlohmann::json::parse(text.value(), nullptr, false);
        if (json.is_object() && json.contains("effects")) {
            EffectTable table;
            if (!Read(text.value(), file, table, result)) continue;
            for (const Effect& effect : table.effects) {
                Samples samples = Render(effect);
                // Each effect is levelled by itself, so differences in loudness between effects of
                // one table do not survive; gains matter only between the layers of one effect.
                Normalise(samples, table.level);
                add(file, effect.name, std::move(samples));
            }
        } else {
            Piece piece;
            if (!Read(text.value(), file, piece, result)) continue;
            Samples samples = Render(piece);
            Normalise(samples, piece.level);
            add(file, piece.name, std::move(samples));
        }
    }
    return result;
}

} // namespace synth
