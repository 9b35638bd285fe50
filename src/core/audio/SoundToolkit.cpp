/*
 * Plays configured sounds by id on a pool of audio sources attached to one object that survives
 * scene changes. The first call that needs the state loads the configuration into it; Play then
 * looks up the entry, checks its instance limit, picks a clip and takes a free voice. Playing,
 * stopping and counting all work by comparing the id stored on each voice. Parsed text and file
 * locations are kept per process, while entries, voices and warnings belong to the current engine.
 */
#include "core/audio/SoundToolkit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"

using engine::Debug;

namespace {

// The clips can be fewer than config.clips, because those listed without a file are skipped;
// indices into the two lists need not match.
struct LoadedEntry {
    SoundEntryConfig config;
    std::vector<const engine::AudioClip*> clips;
};

struct Voice {
    std::string id;
    engine::Ref<engine::AudioSource> source;
};

// One per engine, so every test engine starts with nothing playing and reads the
// configuration afresh.
struct ToolkitState {
    bool loaded = false;
    bool configured = false; // the configuration was read; else its error line said it all
    std::map<std::string, LoadedEntry, std::less<>> entries;
    std::set<std::string, std::less<>> warnedUnknown;
    engine::Ref<engine::GameObject> host;
    std::vector<Voice> voices;
};

std::string Printable(std::string_view id) { return engine::FileSystem::PrintableName(id); }

// What the process already read, shared by every engine it runs (tools and tests make many):
// the configuration parsed from the text last seen, and where each clip's file was found,
// by asset roots. Reload forgets both.
struct ReadCache {
    std::string text;
    std::optional<SoundConfig> config;
    std::map<std::string, std::string, std::less<>> clipFiles; // key: roots and file; "" when absent
};

ReadCache& Cache() {
    static ReadCache cache;
    return cache;
}

const std::string& ClipFile(const std::string& file) {
    // The newlines keep the parts apart: without them, roots "a" and "bc" would give the same key
    // as "ab" and "c".
    std::string key = engine::Resources::GeneratedRoot().string();
    key += '\n';
    key += engine::Resources::Root().string();
    key += '\n';
    key += file;
    auto& files = Cache().clipFiles;
    auto it = files.find(key);
    if (it == files.end()) {
        // An absent (or unsafe) file leaves the path empty: the backend has nothing to load.
        const auto found = engine::Resources::Find(file);
        // Misses are stored too, so an absent file is searched for once and not found again until
        // Reload, even if it appears meanwhile.
        it = files.emplace(std::move(key), found ? found->string() : std::string()).first;
    }
    return it->second;
}

bool Load(ToolkitState& st) {
    // Set before anything can fail, so a missing or unreadable configuration is reported once and
    // not retried on every sound; Reload tries again.
    st.loaded = true;
    st.configured = false;
    st.entries.clear();
    st.warnedUnknown.clear();

    engine::TextResult text = engine::Resources::LoadText(SoundToolkit::kConfigResource);
    if (!text) {
        Debug::LogError("[Sound] no sound configuration; every sound is silent");
        return false;
    }
    ReadCache& cache = Cache();
    if (!cache.config || cache.text != text.value()) {
        // Dropped before parsing, so that after a failure the next load parses again instead of
        // using the previous text's result.
        cache.config.reset();
        engine::JsonResult<SoundConfig> parsed = engine::FromJson<SoundConfig>(text.value());
        if (!parsed) {
            Debug::LogError("[Sound] sound configuration unreadable (" + parsed.error() + "); every sound is silent");
            return false;
        }
        cache.text = std::move(text).value();
        cache.config = std::move(parsed).value();
    }

    st.configured = true;
    int missingFiles = 0;
    int index = 0;
    // Each entry is a copy, since it is corrected and moved from below while the cached
    // configuration must stay whole for other engines.
    for (SoundEntryConfig entry : cache.config->sounds) {
        // Skipped entries count as well, so the number in the warning is the zero-based position
        // in the configuration.
        const int at = index++;
        if (entry.id.empty()) {
            Debug::LogWarning(engine::Format("[Sound] sound entry {0} has no id; skipped", at));
            continue;
        }
        if (st.entries.find(entry.id) != st.entries.end()) {
            Debug::LogWarning("[Sound] sound '" + Printable(entry.id) + "' is configured twice; the first is kept");
            continue;
        }
        if (entry.maxInstances < 0) {
            Debug::LogWarning("[Sound] sound '" + Printable(entry.id) + "' has a negative instance limit; no limit");
            entry.maxInstances = 0;
        }
        LoadedEntry loaded;
        for (const SoundClipConfig& clip : entry.clips) {
            if (clip.file.empty()) {
                Debug::LogWarning("[Sound] sound '" + Printable(entry.id) + "' lists a clip without a file");
                continue;
            }
            const std::string& file = ClipFile(clip.file);
            if (file.empty()) ++missingFiles;
            engine::Audio::RegisterClip(clip.file, file, clip.length);
            loaded.clips.push_back(engine::Audio::Clip(clip.file));
        }
        // Copied out first, because the move on the next line takes the entry's own id with it.
        std::string id = entry.id;
        loaded.config = std::move(entry);
        st.entries.emplace(std::move(id), std::move(loaded));
    }
    if (missingFiles > 0)
        Debug::Log(engine::Format("[Sound] {0} clip files are not packaged; their sounds play silent", missingFiles));
    return true;
}

// Null when no engine is running, which callers treat as silence.
ToolkitState* State() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    auto& st = engine::Engine::Current().Service<ToolkitState>();
    if (!st.loaded) Load(st);
    return &st;
}

const LoadedEntry* Find(ToolkitState& st, std::string_view id) {
    auto it = st.entries.find(id);
    if (it != st.entries.end()) return &it->second;
    // The insertion succeeds only the first time for an id, which limits the warning to one per
    // load.
    if (st.configured && st.warnedUnknown.emplace(id).second)
        Debug::LogWarning("[Sound] no sound configured for '" + Printable(id) + "'");
    return nullptr;
}

// A finished voice keeps its last id until it is reused, so matching the id alone would count
// sounds that have ended.
int Count(ToolkitState& st, std::string_view id) {
    return static_cast<int>(std::count_if(st.voices.begin(), st.voices.end(), [id](const Voice& v) {
        return v.id == id && v.source && v.source->isPlaying();
    }));
}

engine::GameObject* Host(ToolkitState& st) {
    if (!st.host || st.host->destroyPending()) {
        engine::GameObject* host = engine::GameObject::Create(std::string(SoundToolkit::kHostName));
        engine::DontDestroyOnLoad(host);
        st.host = host;
        // The old voices' sources sat on the previous host, so none may be handed out again.
        st.voices.clear();
    }
    return st.host.get();
}

// A source that has finished is reused, so the voices grow only with what plays at once.
engine::AudioSource* FreeVoice(ToolkitState& st, std::string_view id) {
    engine::GameObject* host = Host(st);
    // Removes voices whose source is gone, which lets the loop below use the source without a
    // check.
    std::erase_if(st.voices, [](const Voice& v) { return !v.source; });
    for (Voice& v : st.voices) {
        if (v.source->isPlaying()) continue;
        v.id = std::string(id);
        return v.source.get();
    }
    auto* source = host->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    st.voices.push_back({std::string(id), source});
    return source;
}

template <class F>
void ForVoicesOf(ToolkitState& st, std::string_view id, F&& f) {
    for (Voice& v : st.voices)
        if (v.source && v.id == id) f(*v.source);
}

} // namespace

void SoundToolkit::Play(std::string_view id) {
    if (id.empty()) return;
    ToolkitState* st = State();
    if (!st) return;
    const LoadedEntry* entry = Find(*st, id);
    if (!entry || entry->clips.empty()) return;
    const SoundEntryConfig& config = entry->config;
    // Zero means no limit. With a limit of 2 and two instances playing, a third request is dropped
    // here, before it draws a random number or takes a voice.
    if (config.maxInstances > 0 && Count(*st, id) >= config.maxInstances) return;

    // A single clip draws nothing, so it leaves the game's random sequence alone.
    const auto& clips = entry->clips;
    std::size_t pick = 0;
    if (clips.size() > 1) pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())));
    engine::AudioSource* source = FreeVoice(*st, id);
    // A reused source still holds the last sound's clip, volume and loop flag, so all three are
    // set every time.
    source->setClip(clips[pick]);
    source->setVolume(config.volume);
    source->setLoop(config.loop);
    source->Play();
}

bool SoundToolkit::IsPlaying(std::string_view id) { return PlayingCount(id) > 0; }

int SoundToolkit::PlayingCount(std::string_view id) {
    if (id.empty()) return 0;
    ToolkitState* st = State();
    return st ? Count(*st, id) : 0;
}

void SoundToolkit::Stop(std::string_view id) {
    if (id.empty()) return;
    // Stopped voices stay in the pool for the next Play.
    if (ToolkitState* st = State()) ForVoicesOf(*st, id, [](engine::AudioSource& s) { s.Stop(); });
}

void SoundToolkit::StopAll() {
    ToolkitState* st = State();
    if (!st) return;
    for (Voice& v : st->voices)
        if (v.source) v.source->Stop();
}

void SoundToolkit::Preload() { State(); }

bool SoundToolkit::Reload() {
    if (!engine::Engine::HasCurrent()) return false;
    // Fetched directly, as State would first load a fresh engine's configuration only for it to be
    // loaded again below.
    auto& st = engine::Engine::Current().Service<ToolkitState>();
    for (Voice& v : st.voices)
        if (v.source) v.source->Stop();
    Cache() = ReadCache{};
    return Load(st);
}

// An unknown id gives null without a warning. The pointer refers into the loaded entries, so it
// must not be kept across Reload, which clears them.
const SoundEntryConfig* SoundToolkit::Entry(std::string_view id) {
    ToolkitState* st = State();
    if (!st) return nullptr;
    auto it = st->entries.find(id);
    return it == st->entries.end() ? nullptr : &it->second.config;
}
