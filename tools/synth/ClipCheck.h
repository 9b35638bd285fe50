#pragma once
// What would play silent: a sound id the code asks for that the sound configuration lacks,
// or a configured clip whose file is under neither asset root (generated, then built-in).
#include <span>
#include <string>
#include <vector>

#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"

namespace synth {

// One line per problem, in configuration order; empty when every sound has its file.
std::vector<std::string> MissingClips(const SoundConfig& config, std::span<const SoundCommon::Entry> asked);

} // namespace synth
