#pragma once
// Sound: a clip table the game registers, sources that play clips, and the backend
// that makes the noise. The engine keeps the books (voices, volumes, what is still
// playing); a backend only starts, stops, pauses and re-levels voices.
//
// Playing time runs on unscaled time, as real sound does: a frozen time scale does
// not hold a sound back, but AudioListener::PauseAll does.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Time.h"

namespace engine {

struct AudioClip {
    std::string name;
    std::string path;   // file the windowed backend loads
    float length = 0.f; // seconds
};

using VoiceId = std::uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // `volume` is final: source volume, one-shot scale, mute and master volume applied.
    virtual void Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
};

// The default: keeps the books, makes no sound.
class SilentAudioBackend final : public AudioBackend {
public:
    void Play(VoiceId, const AudioClip&, float, bool) override {}
    void Stop(VoiceId) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
};

struct AudioCall {
    enum class Kind { Play, Stop, Pause, Resume, SetVolume };
    Kind kind;
    VoiceId voice = 0;
    std::string clip; // the voice's clip, on every call
    float volume = 0.f;
    bool loop = false;
    bool operator==(const AudioCall&) const = default;
};

// Headless backend for tests: writes down every call.
class RecordingAudioBackend final : public AudioBackend {
public:
    void Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    std::vector<AudioCall> CallsOf(AudioCall::Kind kind) const;
    void Clear() { calls_.clear(); }

private:
    const std::string& ClipOf(VoiceId voice) const;
    std::vector<AudioCall> calls_;
    std::vector<std::pair<VoiceId, std::string>> clips_;
};

// Static face over the running engine's sound state.
class Audio {
public:
    // A second registration under the same name updates the clip in place.
    static void RegisterClip(std::string name, std::string path, float lengthSeconds);
    // Stays valid as long as the engine; nullptr with a warning when unknown.
    static const AudioClip* Clip(std::string_view name);
    static bool HasClip(std::string_view name);

    static void SetBackend(std::shared_ptr<AudioBackend> backend); // null: silent
    static AudioBackend& backend();
};

// Master controls over every source.
class AudioListener {
public:
    static float volume();
    static void SetVolume(float volume); // 0..1
    static bool paused();
    static void PauseAll();
    static void ResumeAll();
};

namespace detail {
struct AudioState;
}

class AudioSource : public Component {
public:
    bool playOnAwake = true; // plays the clip each time the source is enabled

    const AudioClip* clip() const { return clip_; }
    void setClip(const AudioClip* clip) { clip_ = clip; }
    void setClip(std::string_view name) { clip_ = Audio::Clip(name); }
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    // Read when a play starts.
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    // (Re)starts the clip from the beginning.
    void Play();
    // Plays over whatever is playing; Stop ends these too.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.f);
    void Stop();
    void Pause();
    void UnPause();
    // The clip or a one-shot is playing (not paused, not yet over).
    bool isPlaying() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::AudioState;

    struct Voice {
        VoiceId id = 0;
        const AudioClip* clip = nullptr;
        float scale = 1.f;
        bool loop = false;
        bool running = true; // false while this source is paused
        Ticks startedAt = 0; // on the audio clock
        Ticks frozen = 0;    // elapsed when paused
    };

    bool Over(const Voice& v, Ticks now) const;
    void DropFinished();
    float Effective(const Voice& v) const;
    VoiceId StartVoice(const AudioClip* clip, float scale, bool loop);
    void Relevel();

    const AudioClip* clip_ = nullptr;
    float volume_ = 1.f;
    bool mute_ = false;
    bool loop_ = false;
    bool registered_ = false;
    std::vector<Voice> voices_; // the main clip is the one with mainVoice_
    VoiceId mainVoice_ = 0;
};

} // namespace engine
