/*
 * Looks for sounds that would stay silent, in two passes. The first walks the configuration,
 * checks each clip's file and gathers the ids; the second holds the ids the code asks for against
 * that set, so it must come after.
 */
#include "tools/synth/ClipCheck.h"

#include <set>

#include "engine/Resources.h"

namespace synth {

std::vector<std::string> MissingClips(const SoundConfig& config, std::span<const SoundCommon::Entry> asked) {
    std::vector<std::string> missing;
    std::set<std::string, std::less<>> configured;
    for (const SoundEntryConfig& entry : config.sounds) {
        configured.insert(entry.id);
        if (entry.clips.empty()) missing.push_back("sound '" + entry.id + "' lists no clip");
        for (const SoundClipConfig& clip : entry.clips)
            if (!engine::Resources::Find(clip.file))
                missing.push_back("sound '" + entry.id + "': no file " + clip.file);
    }
    std::set<std::string_view> reported;
    for (const SoundCommon::Entry& entry : asked) {
        // The insert stands last so that only missing ids are recorded; one asked for by two
        // fields is reported once, under the first.
        if (entry.id.empty() || configured.contains(entry.id) || !reported.insert(entry.id).second) continue;
        missing.push_back("SoundCommon::" + std::string(entry.field) + " asks for '" + std::string(entry.id) +
                          "', which the sound configuration lacks");
    }
    return missing;
}

} // namespace synth
