#pragma once
// Sound through SDL_mixer. A clip plays assets/sound/<name>.ogg, or the file the clip
// table names (in full, or as a resource name); a clip with neither is silent. Without a
// sound device the mixer runs on SDL's silent driver.
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Opens the audio device (SDL's audio subsystem is started here when needed).
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool ok() const { return open_; }

    void Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;

    // What the mixer says of a voice: false once it ended, was stopped, or never sounded.
    bool IsPlaying(VoiceId voice) const;
    bool IsPaused(VoiceId voice) const;
    std::size_t loadedClips() const { return chunks_.size(); }

private:
    bool Open();  // SDL's audio and the mixer, with the driver SDL picks
    void Close(); // undoes what Open did
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int ChannelOf(VoiceId voice) const; // -1 when the voice no longer owns a channel

    bool open_ = false;
    bool startedAudio_ = false;
    bool mixerOpen_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_; // null: no file, silent
    std::unordered_map<VoiceId, int> channelOf_;
    std::vector<VoiceId> ownerOf_; // per channel: the voice last started on it
};

} // namespace engine
