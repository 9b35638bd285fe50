/*
 * Checks sound sources against a backend that records calls instead of making sound. Sources, the
 * listener and the clip table all end in that one recorder, and tests compare the kind, order and
 * volume of its calls. Whether a source still plays is judged by time stepped through the harness
 * and the length given when the clip was registered. Many tests clear the recorder halfway, so
 * that what follows is compared on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;
using Kind = AudioCall::Kind;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture shares ownership of the recorder with Audio, so tests can read it directly.
        // The backend is set before any source can play.
        Audio::SetBackend(rec);
        Audio::RegisterClip("pop", "sound/pop.ogg", 1.0f);
        Audio::RegisterClip("bgm", "sound/bgm.ogg", 3.0f);
        pop = Audio::Clip("pop");
        bgm = Audio::Clip("bgm");
    }

    AudioSource* MakeSource() {
        auto* s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        // Switched off so that the recorder sees just the calls a test makes itself.
        s->playOnAwake = false;
        return s;
    }

    std::vector<Kind> Kinds() const {
        std::vector<Kind> out;
        for (const auto& c : rec->calls()) out.push_back(c.kind);
        return out;
    }

    EngineHarness h;
    std::shared_ptr<RecordingAudioBackend> rec = std::make_shared<RecordingAudioBackend>();
    const AudioClip* pop = nullptr;
    const AudioClip* bgm = nullptr;
};

TEST_F(AudioTest, ClipTableByName) {
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->path, "sound/pop.ogg");
    EXPECT_FLOAT_EQ(pop->length, 1.0f);
    // The same name again changes the existing entry instead of replacing it, as sources hold
    // plain pointers to clips.
    Audio::RegisterClip("pop", "sound/pop2.ogg", 0.5f);
    EXPECT_EQ(Audio::Clip("pop"), pop) << "updated in place: held pointers stay good";
    EXPECT_EQ(pop->path, "sound/pop2.ogg");
    EXPECT_EQ(Audio::Clip("nope"), nullptr);
    EXPECT_TRUE(Debug::HasLine("nope"));
    EXPECT_FALSE(Audio::HasClip("nope"));
}

TEST_F(AudioTest, PlayRecordsTheCallAndEndsAfterTheClipLength) {
    AudioSource* s = MakeSource();
    s->setClip(pop);
    s->Play();
    ASSERT_EQ(rec->calls().size(), 1u);
    // The voice number is the backend's choice, so it is compared with itself and the other fields
    // are what is really checked.
    EXPECT_EQ(rec->calls()[0], (AudioCall{Kind::Play, rec->calls()[0].voice, "pop", 1.f, false}));
    EXPECT_TRUE(s->isPlaying());

    h.RunSeconds(0.9);
    EXPECT_TRUE(s->isPlaying());
    // 0.9 and 0.1 s reach the 1 s length exactly, and at that point the sound already counts as
    // over.
    h.RunSeconds(0.1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(rec->calls().size(), 1u) << "the backend finishes a sound by itself";

    // Play again restarts; playing over a running clip stops the old voice first.
    s->Play();
    h.RunSeconds(0.5);
    // Drops the earlier Play so that the two calls of the restart stand alone.
    rec->Clear();
    s->Play();
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Stop, Kind::Play}));
    EXPECT_NE(rec->calls()[0].voice, rec->calls()[1].voice);
    // 1.4 s after the first Play but 0.9 s after the restart. Counting from the first would have
    // ended the 1 s clip.
    h.RunSeconds(0.9);
    EXPECT_TRUE(s->isPlaying()) << "timed from the restart";
}

TEST_F(AudioTest, LoopPlaysUntilStoppedAndOneShotsOverlap) {
    AudioSource* s = MakeSource();
    s->setClip(bgm);
    s->setLoop(true);
    s->Play();
    s->PlayOneShot(pop, 0.5f);
    s->PlayOneShot(pop);
    // More than three lengths of the 3 s loop and far beyond the 1 s one-shots, so the loop's
    // voice is the one left for Stop to end.
    h.RunSeconds(10);
    EXPECT_TRUE(s->isPlaying());
    auto plays = rec->CallsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
    EXPECT_FALSE(plays[1].loop);

    rec->Clear();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Stop})) << "the one-shots were over already";
    EXPECT_EQ(rec->calls()[0].clip, "bgm");
}

TEST_F(AudioTest, VolumeMuteAndMasterVolumeReachPlayingVoices) {
    AudioSource* s = MakeSource();
    s->setClip(bgm);
    s->setVolume(0.5f);
    s->Play();
    s->PlayOneShot(pop, 0.5f);
    auto plays = rec->CallsOf(Kind::Play);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);
    // A one-shot's volume is multiplied by that of its source: 0.5 times 0.5. The master volume of
    // 0.5 set below halves both voices again, to 0.25 and 0.125.
    EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);

    rec->Clear();
    AudioListener::SetVolume(0.5f);
    auto levels = rec->CallsOf(Kind::SetVolume);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FLOAT_EQ(levels[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(levels[1].volume, 0.125f);

    rec->Clear();
    s->setMute(true);
    for (const auto& c : rec->calls()) EXPECT_FLOAT_EQ(c.volume, 0.f);
    EXPECT_EQ(rec->calls().size(), 2u);
    EXPECT_TRUE(s->isPlaying()) << "muted is still playing";

    s->setMute(false);
    // Unmuting sends volumes to the backend too, so they are cleared before the next change is
    // checked.
    rec->Clear();
    // Clamped to 1. The master volume is still 0.5, so the backend gets 1 times 0.5.
    s->setVolume(2.f);
    EXPECT_FLOAT_EQ(s->volume(), 1.f);
    EXPECT_FLOAT_EQ(rec->calls()[0].volume, 0.5f);
}

TEST_F(AudioTest, PausedSourceHoldsItsPlace) {
    AudioSource* s = MakeSource();
    s->setClip(pop);
    s->Play();
    h.RunSeconds(0.5);
    rec->Clear();
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    h.RunSeconds(2);
    s->UnPause();
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Pause, Kind::Resume}));
    // 0.5 s were played before the pause, so this makes 0.9 of 1 s and the next 0.2 s pass the
    // end. The 2 s spent paused must not count.
    h.RunSeconds(0.4);
    EXPECT_TRUE(s->isPlaying());
    h.RunSeconds(0.2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, ListenerPauseHoldsEverySoundAndTimeScaleDoesNot) {
    AudioSource* a = MakeSource();
    AudioSource* b = MakeSource();
    a->setClip(pop);
    b->setClip(bgm);
    a->Play();
    b->Play();
    b->Pause(); // paused on its own: the listener leaves it be
    rec->Clear();

    AudioListener::PauseAll();
    EXPECT_TRUE(AudioListener::paused());
    a->PlayOneShot(pop); // starts held
    // The first Pause is the clip of a. The one-shot gets a voice and is paused at once, while b,
    // already paused, causes no call.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Pause, Kind::Play, Kind::Pause}));
    h.RunSeconds(5);
    EXPECT_TRUE(a->isPlaying()) << "paused time does not count";

    rec->Clear();
    AudioListener::ResumeAll();
    // One Resume for the clip of a and one for its one-shot. The source b was paused on its own
    // and must stay so.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Resume, Kind::Resume}));
    EXPECT_FALSE(b->isPlaying());

    Time::SetTimeScale(0.f);
    // No sound time had passed before the listener's pause, so one full second ends the 1 s clip
    // even with game time standing still.
    h.RunSeconds(1.0);
    EXPECT_FALSE(a->isPlaying()) << "sound runs on unscaled time";
}

TEST_F(AudioTest, PlayOnAwakeAndDisablingStops) {
    Templates::Register("Jingle", [this](GameObject& root) {
        // Built without MakeSource, so playOnAwake keeps its default and instantiating is enough
        // to start the clip.
        root.AddComponent<AudioSource>()->setClip(bgm); // wired before OnEnable
    });
    GameObject* j = Templates::Instantiate("Jingle");
    auto* s = j->GetComponent<AudioSource>();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play}));

    j->SetActive(false);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));
    EXPECT_FALSE(s->isPlaying());

    rec->Clear();
    s->Play();
    EXPECT_TRUE(rec->calls().empty());
    EXPECT_TRUE(Debug::HasLine("disabled audio source"));

    j->SetActive(true); // plays again on enable
    // Enabling has started a new voice, and destroying the object must stop it rather than leave
    // it playing without an owner. The recorder was cleared above, so Play and Stop are from this
    // part.
    Destroy(j);
    h.StepFrame();
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));
}

TEST_F(AudioTest, NothingToPlayIsALogLine) {
    AudioSource* s = MakeSource();
    s->Play();
    s->PlayOneShot(nullptr);
    EXPECT_TRUE(rec->calls().empty());
    EXPECT_TRUE(Debug::HasLine("no clip"));
    EXPECT_TRUE(Debug::HasLine("null clip"));
}

} // namespace
