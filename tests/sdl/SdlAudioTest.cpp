/*
 * Checks the SDL audio backend on SDL's dummy driver: finding clips by name or path, controlling
 * single voices, playing engine audio sources, and whether an offscreen backend opens sound at
 * all. The fixture writes a generated tone into a temporary folder and makes that the resource
 * root before the backend is created; tear-down detaches the engine from the backend before
 * releasing it. The last test does without the fixture and varies the SDL_AUDIODRIVER environment
 * variable instead.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/FileSystem.h"
#include "engine/Resources.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlBackend.h"
#include "support/EngineHarness.h"
#include "support/TempFolder.h"

using namespace engine;
using testing_support::EngineHarness;
using testing_support::TempFolder;

namespace {

// A second of a quiet tone as WAV bytes; the mixer reads a file by its content, so it
// stands in for an .ogg (no encoder needed here).
std::vector<std::uint8_t> ToneWav() {
    // One second of mono 16-bit sound is 22050 samples or 44100 bytes. The RIFF size leaves out
    // the file's first 8 bytes, so it is 36 + 44100 = 44136.
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = rate;
    std::vector<std::uint8_t> out;
    // WAV numbers are stored lowest byte first, and shifting does this whatever the host's byte
    // order: 22050, or 0x5622, is written as 22 56 00 00.
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    u32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(samples * 2);
    // Samples stay within -2000 to 2000 of a possible 32767. The step through int16_t matters:
    // converting a negative double straight to an unsigned type is undefined, while int16_t to
    // uint16_t keeps the bits.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(2000.0 * std::sin(i * 0.05))));
    return out;
}

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The hint has to be in place before the backend opens audio; with it the tests need no
        // sound device.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        const auto wav = ToneWav();
        FileSystem::CreateDirectory(assets / "sound");
        FileSystem::CreateDirectory(assets / "Sound/Clips");
        // The same bytes go to the folder searched by plain clip name and to the one that a table
        // path names.
        ASSERT_TRUE(FileSystem::WriteAllBytes(assets / "sound/beep.ogg", wav));
        ASSERT_TRUE(FileSystem::WriteAllBytes(assets / "Sound/Clips/bgm_test.ogg", wav));
        Resources::SetRoot(assets.path());
        audio = std::make_shared<SdlAudioBackend>();
        ASSERT_TRUE(audio->ok());
    }
    void TearDown() override {
        Audio::SetBackend(nullptr);
        audio.reset();
        Resources::SetRoot({});
    }

    EngineHarness h;
    TempFolder assets;
    std::shared_ptr<SdlAudioBackend> audio;
};

TEST_F(SdlAudio, ClipsFoundByNameOrTablePathPlayAndThoseWithoutAFileAreSilent) {
    struct Case {
        AudioClip clip;
        bool sounds;
    };
    const std::vector<Case> cases{
        {{"beep", "", 1.f}, true},                                  // assets/sound/<name>.ogg
        {{"bgm_test", "Sound/Clips/bgm_test.ogg", 1.f}, true},     // the clip table's file
        {{"found", (assets / "Sound/Clips/bgm_test.ogg").string(), 1.f}, true}, // as found by the table
        {{"missing", "Sound/Clips/missing.ogg", 1.f}, false},
        {{"../escape", "../../etc/passwd", 1.f}, false},           // never outside the assets
    };
    VoiceId voice = 0;
    for (const auto& c : cases) {
        // Every case gets a fresh voice id and loops, so a clip that was found cannot run out
        // before the check.
        audio->Play(++voice, c.clip, 0.5f, true);
        EXPECT_EQ(audio->IsPlaying(voice), c.sounds) << c.clip.name;
    }
    // All five cases count, including the two that found no file, so a failed lookup is remembered
    // as well.
    EXPECT_EQ(audio->loadedClips(), cases.size());
}

TEST_F(SdlAudio, PauseResumeAndStopReachTheMixer) {
    const AudioClip beep{"beep", "", 1.f};
    audio->Play(1, beep, 1.f, true);
    audio->Play(2, beep, 1.f, true);
    audio->Pause(1);
    EXPECT_TRUE(audio->IsPaused(1));
    EXPECT_FALSE(audio->IsPaused(2));
    audio->Resume(1);
    EXPECT_FALSE(audio->IsPaused(1));
    EXPECT_TRUE(audio->IsPlaying(1));
    audio->Stop(1);
    EXPECT_FALSE(audio->IsPlaying(1));
    EXPECT_TRUE(audio->IsPlaying(2));
    audio->Stop(1); // twice, and unknown voices: nothing happens
    audio->Pause(99);
    audio->SetVolume(99, 1.f);
    EXPECT_TRUE(audio->IsPlaying(2));
}

TEST_F(SdlAudio, EngineSourcesPlayThroughTheMixer) {
    Audio::SetBackend(audio);
    Audio::RegisterClip("beep", "", 1.f);
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    // With this off, the explicit Play() below is what starts the source.
    source->playOnAwake = false;
    source->setClip("beep");
    source->setLoop(true);
    source->Play();
    h.StepFrame();
    ASSERT_TRUE(source->isPlaying());
    AudioListener::PauseAll();
    h.StepFrame();
    // The engine names voices; the one playing is the only one the backend holds.
    bool anyPaused = false;
    // The scan covers ids 1 to 15, so it relies on the source having been given a low id.
    for (VoiceId v = 1; v < 16; ++v) anyPaused = anyPaused || audio->IsPaused(v);
    EXPECT_TRUE(anyPaused);
    AudioListener::ResumeAll();
    source->Stop();
    h.StepFrame();
    for (VoiceId v = 1; v < 16; ++v) EXPECT_FALSE(audio->IsPlaying(v)) << v;
}

} // namespace

namespace {

// Restores an environment variable when the test ends.
struct ScopedUnset {
    explicit ScopedUnset(const char* name) : name_(name) {
        // The value is copied into a string because the pointer from getenv may not stay valid
        // once the environment changes.
        if (const char* v = std::getenv(name)) saved_ = v;
        unsetenv(name);
    }
    ~ScopedUnset() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
    }
    // Only the pointer is kept, so the name has to outlive this object, as a string literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace

TEST(SdlAudioOffscreen, AnOffscreenRunDecodesNoSoundUnlessADriverIsNamed) {
    EngineHarness h;
    ScopedUnset driver("SDL_AUDIODRIVER");
    SdlBackendOptions options;
    options.mode = SdlBackendOptions::Mode::Offscreen;
    {
        // This backend is destroyed at the end of the block. The second one gets the same options,
        // so the environment variable is the only difference between them.
        SdlBackend silent(h.engine(), options);
        ASSERT_TRUE(silent.ok()) << silent.error();
        EXPECT_EQ(silent.audio(), nullptr) << "nobody listens: the engine's silent backend plays";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlBackend named(h.engine(), options);
    ASSERT_TRUE(named.ok()) << named.error();
    EXPECT_NE(named.audio(), nullptr) << "a driver asked for by name is opened";
    // ScopedUnset writes back only a value that existed at the start. If there was none, the one
    // set above has to be removed here.
    unsetenv("SDL_AUDIODRIVER");
}
