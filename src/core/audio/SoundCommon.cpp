/*
 * Expands the id rows a second time, into a constant table pairing names with ids.
 */
#include "core/audio/SoundCommon.h"

#include <array>

namespace {

#define SOUND_COMMON_ROW(field, id) SoundCommon::Entry{#field, id},
constexpr std::array kEntries{SOUND_COMMON_IDS(SOUND_COMMON_ROW)};
#undef SOUND_COMMON_ROW

} // namespace

std::span<const SoundCommon::Entry> SoundCommon::All() { return kEntries; }
