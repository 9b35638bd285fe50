#pragma once
// The sound bank behind AudioManager: for each sound id its configured clips, volume,
// looping, category and instance limit, played on voices (audio sources) of one object
// that survives scene changes, so music keeps playing from one scene into the next.
//
// The configuration is the resource "Sound/SoundConfig", read by each engine when a scene
// that plays sounds is built (Preload), or else on first use.
// A clip whose file is not packaged plays silently but is still counted as playing for its
// length, so what the game sees as playing does not depend on which sound files ship.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

struct SoundClipConfig {
    std::string file;   // resource name under the asset root
    float length = 0.f; // seconds; how long a play that does not loop counts as playing
    DORVANE_RECORD(SoundClipConfig, file, length)
};

struct SoundEntryConfig {
    std::string id;
    std::vector<SoundClipConfig> clips; // each play draws one
    float volume = 1.f;                 // 0..1
    bool loop = false;
    std::string category;               // "Music" or "Effect"
    int maxInstances = 0;               // 0: no limit; at the limit a further play is dropped
    DORVANE_RECORD(SoundEntryConfig, id, clips, volume, loop, category, maxInstances)
};

struct SoundConfig {
    std::vector<SoundEntryConfig> sounds;
    DORVANE_RECORD(SoundConfig, sounds)
};

// Main thread only. Every operation is quiet for the empty id; with no engine running it
// does nothing.
class SoundToolkit {
public:
    static constexpr std::string_view kConfigResource = "Sound/SoundConfig";
    static constexpr std::string_view kHostName = "SoundToolkit";

    // A new instance of the id's entry, unless the entry's limit is reached. An id the
    // configuration lacks plays nothing (one warning per id).
    static void Play(std::string_view id);
    static bool IsPlaying(std::string_view id);
    static int PlayingCount(std::string_view id);
    // Every playing instance of the id.
    static void Stop(std::string_view id);
    // Every sound the toolkit plays.
    static void StopAll();

    // Reads the configuration for the running engine unless it was read, so that the first
    // sound of a level costs no more than the next. Scenes call it while they are built.
    static void Preload();
    // Reads the configuration again, stopping what plays. False, with an error line, when
    // it is missing or unreadable; every sound is silent then.
    static bool Reload();
    // The id's entry as configured, or nullptr.
    static const SoundEntryConfig* Entry(std::string_view id);
};
