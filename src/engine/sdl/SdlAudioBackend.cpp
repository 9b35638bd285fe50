/*
 * Plays the engine's voices on SDL_mixer channels, loading each clip's sound when it is first
 * played. The constructor opens the device and falls back to SDL's silent driver; if that fails
 * too, open_ stays false and Play does nothing. Play ties a voice to the channel the mixer picks,
 * and the later calls find that channel again through ChannelOf. channelOf_ and ownerOf_ must
 * change together, since a voice holds a channel only while both agree.
 */
#include "engine/sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Resources.h"

namespace engine {

namespace {
// Rounds to the mixer's 0 to 128 scale after clamping: 0.3 gives 38.4 and so 38, while 1.7 is held
// at 128.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

constexpr const char* kDummyDriver = "dummy";

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// With neither a sound server nor a sound card SDL falls through to ALSA, which prints its
// failures on stderr; such a machine goes straight to the silent driver instead.
bool SoundDeviceLikely() {
    if (Set("SDL_AUDIODRIVER") || Set("PULSE_SERVER")) return true;
    std::error_code ec;
    if (Set("XDG_RUNTIME_DIR")) {
        const std::filesystem::path runtime(std::getenv("XDG_RUNTIME_DIR"));
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(runtime / socket, ec)) return true;
    }
    // With the error code overload a missing /dev/snd yields an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().starts_with("pcm")) return true;
    return false;
}

bool DummyDriver() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::string_view(driver) == kDummyDriver;
}

} // namespace

SdlAudioBackend::SdlAudioBackend() : ownerOf_(kChannels, 0) {
    // The hint is read when the audio subsystem starts, so it has to be set before Open; a
    // subsystem already running or a driver already chosen is left alone.
    if (!SDL_WasInit(SDL_INIT_AUDIO) && !SDL_GetHint(SDL_HINT_AUDIODRIVER) && !SoundDeviceLikely())
        SDL_SetHint(SDL_HINT_AUDIODRIVER, kDummyDriver);
    if (!Open()) {
        // A device that is there but will not open: the game still runs, silently.
        const std::string why = SDL_GetError();
        // Undoes the half-finished start, so that a subsystem started here starts again and reads
        // the new driver hint. The error text was copied first because later SDL calls may replace
        // it.
        Close();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, kDummyDriver, SDL_HINT_OVERRIDE);
        if (!Open()) {
            Debug::LogWarning("[Audio] sound is off: " + why);
            Close();
            return;
        }
    }
    if (DummyDriver()) Debug::Log("[Audio] no sound device; the game plays silently");
    Mix_Init(MIX_INIT_OGG);
    // Must match the size of ownerOf_, which is indexed by channel number; the mixer's own default
    // is 8 channels.
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (open_) {
        // Channels stop before their chunks are freed, as a playing channel still reads its chunk.
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        // Cleared so that Close below does not close the mixer a second time and only shuts down
        // the subsystem.
        mixerOpen_ = false;
        Mix_Quit();
    }
    Close();
}

bool SdlAudioBackend::Open() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Remembers that the subsystem was started here; one that was already running is not shut
        // down by Close.
        startedAudio_ = true;
    }
    // Stereo at 44100 Hz; a buffer of 1024 sample frames lasts about 23 ms.
    mixerOpen_ = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    return mixerOpen_;
}

void SdlAudioBackend::Close() {
    if (mixerOpen_) Mix_CloseAudio();
    mixerOpen_ = false;
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    startedAudio_ = false;
}

// Results are cached by clip name, failures included: a null entry stops the disk from being
// searched again at every Play. The file under sound/ is tried before the clip's own path, and an
// unreadable candidate gives way to the next.
Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.name); it != chunks_.end()) return it->second;
    std::vector<std::filesystem::path> candidates;
    if (auto p = FileSystem::SafeJoinRelative(Resources::Root() / "sound", clip.name + ".ogg")) candidates.push_back(*p);
    // A table that found its file names it in full; a relative name is looked up like any resource.
    if (std::filesystem::path(clip.path).is_absolute()) {
        candidates.emplace_back(clip.path);
    } else if (auto p = Resources::Find(clip.path)) {
        candidates.push_back(*p);
    }
    Mix_Chunk* chunk = nullptr;
    for (const auto& file : candidates) {
        if (!std::filesystem::is_regular_file(file)) continue;
        chunk = Mix_LoadWAV(file.c_str());
        if (chunk) break;
        Debug::LogWarning("[Audio] " + file.string() + " not read: " + Mix_GetError());
    }
    chunks_[clip.name] = chunk;
    return chunk;
}

// The mixer hands a finished channel to a new voice, so the stored number counts only while
// ownerOf_ still names this voice.
int SdlAudioBackend::ChannelOf(VoiceId voice) const {
    auto it = channelOf_.find(voice);
    if (it == channelOf_.end()) return -1;
    return ownerOf_[static_cast<std::size_t>(it->second)] == voice ? it->second : -1;
}

void SdlAudioBackend::Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    if (!open_) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return; // no file yet: silent
    // Channel -1 asks for the first free one; a loop count of -1 repeats without end and 0 plays
    // once.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return; // every channel busy: this one is dropped
    // The voice that last used this channel loses its entry, or channelOf_ would keep growing with
    // ended voices. Zero in ownerOf_ means no owner.
    if (const VoiceId previous = ownerOf_[static_cast<std::size_t>(channel)]) channelOf_.erase(previous);
    ownerOf_[static_cast<std::size_t>(channel)] = voice;
    channelOf_[voice] = channel;
    // The channel keeps the volume of its last sound, so it is set anew for each start.
    Mix_Volume(channel, MixVolume(volume));
}

void SdlAudioBackend::Stop(VoiceId voice) {
    const int channel = ChannelOf(voice);
    channelOf_.erase(voice);
    // Must return here: to the mixer, -1 means every channel, and halting it would silence all
    // voices. The same check guards Pause, Resume and SetVolume.
    if (channel < 0) return;
    ownerOf_[static_cast<std::size_t>(channel)] = 0;
    Mix_HaltChannel(channel);
}

void SdlAudioBackend::Pause(VoiceId voice) {
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::Resume(VoiceId voice) {
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_Resume(channel);
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
    const int channel = ChannelOf(voice);
    // A paused voice still counts as playing, because Mix_Playing does not look at the pause
    // state.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

bool SdlAudioBackend::IsPaused(VoiceId voice) const {
    const int channel = ChannelOf(voice);
    // Both questions are needed, since the mixer can report a pause on a channel that has since
    // been halted.
    return channel >= 0 && Mix_Playing(channel) != 0 && Mix_Paused(channel) != 0;
}

} // namespace engine
