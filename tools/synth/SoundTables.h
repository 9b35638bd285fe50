#pragma once
// The sound sources in assets/Sound: the effect table and one note list per piece of music,
// rendered into named clips at their table's loudness.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/synth/Synth.h"

namespace synth {

struct Clip {
    std::string name; // file name without ".ogg"
    Samples samples;
};

struct RenderedTables {
    std::vector<Clip> clips;
    std::vector<std::string> errors; // one line per unreadable table or clip
    bool ok() const { return errors.empty(); }
};

// A file holding "effects" is an effect table; any other is one piece of music.
RenderedTables RenderTables(const std::vector<std::filesystem::path>& files);

} // namespace synth
