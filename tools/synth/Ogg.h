#pragma once
// Ogg Vorbis encoding of the synthesiser's mono samples.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/synth/Synth.h"

namespace synth {

// The stream's serial number comes from `name`, so the same samples give the same bytes.
std::vector<std::uint8_t> EncodeOgg(const Samples& samples, std::string_view name);

} // namespace synth
