/*
 * Tracks which clips are sounding, for how long and how loud, and passes start, stop, pause and
 * volume orders to the current backend. Sources share one AudioState, held as a service of the
 * running engine, while each source owns its voices. A voice begins in StartVoice and has no end
 * event: its age on the audio clock is compared with its clip's length, and DropFinished removes
 * it when a later call looks. The listener's pause halts that clock; a source's own pause freezes
 * the ages of its voices instead.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <map>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

namespace detail {

struct AudioState {
    std::map<std::string, AudioClip, std::less<>> clips; // nodes stay put: clip pointers hold
    std::shared_ptr<AudioBackend> backend = std::make_shared<SilentAudioBackend>();
    float master = 1.f;
    bool paused = false;
    Ticks pausedAt = 0;
    // Sum of the global pauses already over; Now() subtracts the one in progress separately.
    Ticks pausedTotal = 0;
    VoiceId lastVoice = 0;
    std::vector<AudioSource*> sources; // enabled ones: only they have voices

    static AudioState& Get() { return Engine::Current().Service<AudioState>(); }

    // Unscaled time that stands still while everything is paused.
    Ticks Now() const {
        // Paused at 10 with no earlier pause, the clock reads 10 - 0 - 0 = 10; at 15 it still
        // reads 15 - 0 - 5 = 10.
        const Ticks t = Engine::Current().timeState().unscaled;
        return t - pausedTotal - (paused ? t - pausedAt : 0);
    }

    // Finished voices are dropped first, so f never sees them. f must not add or remove voices or
    // sources, since both loops walk the live vectors.
    template <class F>
    void ForEachVoice(F&& f) {
        for (AudioSource* s : sources) {
            s->DropFinished();
            for (auto& v : s->voices_) f(v);
        }
    }

    void RelevelAll() {
        for (AudioSource* s : sources) s->Relevel();
    }
};

} // namespace detail

using detail::AudioState;

// ---- recording backend ----

void RecordingAudioBackend::Play(VoiceId voice, const AudioClip& clip, float volume, bool loop) {
    // Kept apart from calls_, so after Clear() a later Stop or Pause can still name the voice's
    // clip.
    clips_.emplace_back(voice, clip.name);
    calls_.push_back({AudioCall::Kind::Play, voice, clip.name, volume, loop});
}
void RecordingAudioBackend::Stop(VoiceId voice) { calls_.push_back({AudioCall::Kind::Stop, voice, ClipOf(voice)}); }
void RecordingAudioBackend::Pause(VoiceId voice) { calls_.push_back({AudioCall::Kind::Pause, voice, ClipOf(voice)}); }
void RecordingAudioBackend::Resume(VoiceId voice) {
    calls_.push_back({AudioCall::Kind::Resume, voice, ClipOf(voice)});
}
void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
    calls_.push_back({AudioCall::Kind::SetVolume, voice, ClipOf(voice), volume});
}

std::vector<AudioCall> RecordingAudioBackend::CallsOf(AudioCall::Kind kind) const {
    std::vector<AudioCall> out;
    for (const auto& c : calls_)
        if (c.kind == kind) out.push_back(c);
    return out;
}

const std::string& RecordingAudioBackend::ClipOf(VoiceId voice) const {
    static const std::string none;
    for (const auto& [id, name] : clips_)
        if (id == voice) return name;
    return none;
}

// ---- clip table and backend ----

void Audio::RegisterClip(std::string name, std::string path, float lengthSeconds) {
    if (lengthSeconds < 0.f) {
        Debug::LogWarning("Audio clip '" + name + "' has a negative length; taken as 0");
        lengthSeconds = 0.f;
    }
    auto& clips = AudioState::Get().clips;
    // The key is copied here, before name is moved from. A known name yields its existing node, so
    // sources holding the pointer see the new path and length, and a voice already playing is
    // timed by the new length.
    AudioClip& clip = clips[name];
    clip.name = std::move(name);
    clip.path = std::move(path);
    clip.length = lengthSeconds;
}

const AudioClip* Audio::Clip(std::string_view name) {
    auto& clips = AudioState::Get().clips;
    auto it = clips.find(name);
    if (it == clips.end()) {
        Debug::LogWarning("Audio clip '" + std::string(name) + "' is not registered");
        return nullptr;
    }
    return &it->second;
}

bool Audio::HasClip(std::string_view name) {
    const auto& clips = AudioState::Get().clips;
    return clips.find(name) != clips.end();
}

void Audio::SetBackend(std::shared_ptr<AudioBackend> backend) {
    // The pointer is never left null, because backend() and the sources dereference it unchecked.
    AudioState::Get().backend = backend ? std::move(backend) : std::make_shared<SilentAudioBackend>();
}

AudioBackend& Audio::backend() { return *AudioState::Get().backend; }

// ---- listener ----

float AudioListener::volume() { return AudioState::Get().master; }

void AudioListener::SetVolume(float volume) {
    AudioState& st = AudioState::Get();
    const float v = std::clamp(volume, 0.f, 1.f);
    // Compared after clamping: asking for 1.5 when the master is already 1 sends nothing to the
    // backend.
    if (v == st.master) return;
    st.master = v;
    st.RelevelAll();
}

bool AudioListener::paused() { return AudioState::Get().paused; }

void AudioListener::PauseAll() {
    AudioState& st = AudioState::Get();
    if (st.paused) return;
    st.ForEachVoice([&st](const auto& v) {
        // Voices paused by their own source are skipped; the backend was told to hold them then.
        if (v.running) st.backend->Pause(v.id);
    });
    st.pausedAt = Engine::Current().timeState().unscaled;
    st.paused = true;
}

void AudioListener::ResumeAll() {
    AudioState& st = AudioState::Get();
    if (!st.paused) return;
    // The clock carries on without a jump: paused at 10 and resumed at 15, it reads 15 - 5 = 10,
    // so no voice ages across the pause.
    st.pausedTotal += Engine::Current().timeState().unscaled - st.pausedAt;
    st.paused = false;
    st.ForEachVoice([&st](const auto& v) {
        // A voice its source paused, before or during the global pause, stays held until that
        // source's UnPause.
        if (v.running) st.backend->Resume(v.id);
    });
}

// ---- source ----

bool AudioSource::Over(const Voice& v, Ticks now) const {
    // A looping voice never ends by age; it lasts until it is stopped.
    if (v.loop || !v.clip) return false;
    const Ticks elapsed = v.running ? now - v.startedAt : v.frozen;
    return elapsed >= SecondsToTicks(v.clip->length);
}

void AudioSource::DropFinished() {
    if (voices_.empty()) return;
    const Ticks now = AudioState::Get().Now();
    std::erase_if(voices_, [&](const Voice& v) { return Over(v, now); });
}

float AudioSource::Effective(const Voice& v) const {
    if (mute_) return 0.f;
    // The clamp comes before the master volume: volume 0.8 with scale 1.5 gives 1.2, cut to 1, and
    // a master of 0.5 then makes it 0.5.
    return std::clamp(volume_ * v.scale, 0.f, 1.f) * AudioState::Get().master;
}

VoiceId AudioSource::StartVoice(const AudioClip* clip, float scale, bool loop) {
    AudioState& st = AudioState::Get();
    Voice v;
    // Ids start at 1 and are not reused, so a mainVoice_ of 0, or one whose voice is gone, matches
    // nothing.
    v.id = ++st.lastVoice;
    v.clip = clip;
    v.scale = std::max(0.f, scale);
    v.loop = loop;
    v.startedAt = st.Now();
    st.backend->Play(v.id, *clip, Effective(v), loop);
    if (st.paused) st.backend->Pause(v.id); // starts held, like the rest
    voices_.push_back(v);
    return v.id;
}

void AudioSource::Relevel() {
    DropFinished();
    AudioState& st = AudioState::Get();
    for (const auto& v : voices_) st.backend->SetVolume(v.id, Effective(v));
}

void AudioSource::setVolume(float volume) {
    const float v = std::clamp(volume, 0.f, 1.f);
    if (v == volume_) return;
    volume_ = v;
    if (!voices_.empty()) Relevel();
}

void AudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    if (!voices_.empty()) Relevel();
}

void AudioSource::Play() {
    if (!clip_) {
        Debug::LogWarning("AudioSource on '" + name() + "' has no clip to play");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source ('" + name() + "')");
        return;
    }
    // Lifts the pause from the whole source, so paused one-shots carry on beside the restarted
    // clip.
    UnPause();
    DropFinished();
    AudioState& st = AudioState::Get();
    auto main = std::find_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return v.id == mainVoice_; });
    if (main != voices_.end()) {
        st.backend->Stop(main->id);
        voices_.erase(main);
    }
    mainVoice_ = StartVoice(clip_, 1.f, loop_);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip) {
        Debug::LogWarning("PlayOneShot on '" + name() + "' was called with a null clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source ('" + name() + "')");
        return;
    }
    DropFinished();
    // The id is not kept in mainVoice_, so a later Play leaves this voice sounding.
    StartVoice(clip, volumeScale, false);
}

void AudioSource::Stop() {
    if (voices_.empty()) return;
    // Voices that ended by themselves go first, so the backend gets no Stop for them.
    DropFinished();
    AudioState& st = AudioState::Get();
    for (const auto& v : voices_) st.backend->Stop(v.id);
    voices_.clear();
    mainVoice_ = 0;
}

void AudioSource::Pause() {
    DropFinished();
    AudioState& st = AudioState::Get();
    const Ticks now = st.Now();
    for (auto& v : voices_) {
        if (!v.running) continue;
        v.running = false;
        // The age is saved because the audio clock runs on while only this source is paused.
        v.frozen = now - v.startedAt;
        if (!st.paused) st.backend->Pause(v.id); // else already held by the listener
    }
}

void AudioSource::UnPause() {
    if (voices_.empty()) return;
    AudioState& st = AudioState::Get();
    const Ticks now = st.Now();
    for (auto& v : voices_) {
        if (v.running) continue;
        v.running = true;
        // Backdates the start so the age resumes where it froze: a 2 s clip paused at age 0.5 and
        // resumed at clock 7 gets start 6.5 and ends at 8.5.
        v.startedAt = now - v.frozen;
        // During a global pause only the books change; ResumeAll later resumes the voice because
        // running is set.
        if (!st.paused) st.backend->Resume(v.id);
    }
}

bool AudioSource::isPlaying() const {
    if (voices_.empty()) return false;
    const Ticks now = AudioState::Get().Now();
    // Being const, this passes over finished voices instead of dropping them.
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.running && !Over(v, now); });
}

void AudioSource::OnEnable() {
    AudioState& st = AudioState::Get();
    if (!registered_) {
        st.sources.push_back(this);
        registered_ = true;
    }
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
    // Stopping comes with leaving the list: the listener reaches voices only through sources, so
    // none may outlive the registration.
    Stop();
    if (registered_) {
        std::erase(AudioState::Get().sources, this);
        registered_ = false;
    }
}

} // namespace engine
