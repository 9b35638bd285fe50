/*
 * Checks the sound path from the id table through the on/off switches and the configuration down
 * to the calls that reach a recording backend. AudioManager decides by the switches in
 * GameGlobalData whether a request goes on, and SoundToolkit finds the configured entry, applies
 * its instance limit and keeps count of what plays. Tests use either the shipped configuration or
 * a small one written to a temporary folder, which has to be loaded before the first play it
 * should affect. Results are read in three places: the toolkit's playing state, the recorded
 * starts and stops, and the captured log lines. Playing time passes only while the harness steps
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>

#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"
#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "support/EngineHarness.h"
#include "support/TempFolder.h"

using engine::AudioCall;
using engine::Debug;
using testing_support::EngineHarness;
using testing_support::TempFolder;

namespace {

// Ids are matched as exact text, so the two that hold a space are pinned below against being
// tidied up.
bool HasSpace(std::string_view id) { return id.find(' ') != std::string_view::npos; }

// Pins the table as a whole. Of 171 fields 104 have no id, which leaves 67 whose prefix is
// checked.
TEST(SoundCommonTest, TableHoldsEveryFieldOnceWithTheGamesIdScheme) {
    const auto all = SoundCommon::All();
    ASSERT_EQ(all.size(), 171u);

    // Music is gathered by field and not by id, because fields may share an id: a set of ids would
    // merge INGAME_BGM and INGAME_BGM_TREASURE.
    std::set<std::string_view> fields, music, spaced;
    int silent = 0;
    for (const auto& e : all) {
        // The second part of the insert result is false for a field name seen before.
        EXPECT_TRUE(fields.insert(e.field).second) << e.field;
        if (e.id.empty()) {
            ++silent;
            continue;
        }
        EXPECT_TRUE(e.id.starts_with("bgm_vuk_") || e.id.starts_with("sfx_vuk_")) << e.field << " " << e.id;
        if (e.id.starts_with("bgm_vuk_")) music.insert(e.field);
        if (HasSpace(e.id)) spaced.insert(e.id);
    }
    EXPECT_EQ(silent, 104);
    EXPECT_EQ(music, (std::set<std::string_view>{"INGAME_BGM", "INGAME_BGM_2", "INGAME_BGM_TREASURE",
                                                 "INGAME_OUTFOMOVE", "INGAME_CLEAR_POPUP", "INGAME_FAIL_POPUP",
                                                 "LOBBY_BGM", "LOBBY_BGM_2", "LOBBY_BGM_TREASURE"}));
    EXPECT_EQ(spaced, (std::set<std::string_view>{"sfx_vuk_in_moves counter", "sfx_vuk_ui level movement"}));
    EXPECT_EQ(SoundCommon::FINALE_MOVE_COUNT, "sfx_vuk_in_moves counter");
    EXPECT_EQ(SoundCommon::Icon_Move, "sfx_vuk_ui level movement");
    // Later tests depend on this sharing: a play of the treasure music counts as another instance
    // of the ingame music.
    EXPECT_EQ(SoundCommon::INGAME_BGM_TREASURE, SoundCommon::INGAME_BGM);
}

// Puts each test on its own engine, with the global switches reset and a recorder in place of real
// sound output.
class AudioManagerTest : public ::testing::Test {
protected:
    // The harness and the recorder are members, so both exist before this runs and the recorder
    // can be installed on the live engine.
    void SetUp() override {
        GameGlobalData::ResetForTest();
        engine::Audio::SetBackend(rec);
    }
    void TearDown() override {
        GameGlobalData::ResetForTest();
        // The resource root is shared state that would outlast the fixture, while the temporary
        // folder goes away with it. Without the reset a later test would look for its files in a
        // removed folder.
        engine::Resources::SetRoot({});
    }

    // Loads a configuration of our own; `packaged` are the clip files that exist.
    bool UseConfig(const std::string& json, std::initializer_list<const char*> packaged = {}) {
        // Everything is written before SetRoot and Reload, since the reload both reads the
        // configuration and looks for the clip files. Each stream is a temporary that closes at
        // the end of its statement, so the reload sees complete files. The result is the reload's
        // own: false when the configuration cannot be used.
        std::filesystem::create_directories(assets / "Sound/Clips");
        std::ofstream(assets / "Sound/SoundConfig.json") << json;
        for (const char* file : packaged) std::ofstream(assets / file) << "clip";
        engine::Resources::SetRoot(assets.path());
        return SoundToolkit::Reload();
    }

    // The shipped configuration, read before the test looks at the log.
    void LoadShipped() {
        // Asking for any entry makes the toolkit read its configuration. The lines logged by that
        // are then cleared, so a test can expect an empty log.
        SoundToolkit::Entry(SoundCommon::BUTTON_CLICK);
        Debug::ClearCapturedLines();
    }

    // Counts the starts that reached the backend since the recorder was made or last cleared. A
    // play dropped by a switch or a limit does not appear here.
    std::size_t Starts() const { return rec->CallsOf(AudioCall::Kind::Play).size(); }
    std::size_t Stops() const { return rec->CallsOf(AudioCall::Kind::Stop).size(); }

    EngineHarness h;
    TempFolder assets;
    // Held by the fixture as well as by the engine, so the tests can read the calls the engine
    // made.
    std::shared_ptr<engine::RecordingAudioBackend> rec = std::make_shared<engine::RecordingAudioBackend>();
};

// Ties the table to the shipped file: an id added to the code without an entry, without clips or
// under the wrong category fails here, with the field named by the trace.
TEST_F(AudioManagerTest, ShippedConfigurationHoldsEveryIdWithoutComplaint) {
    ASSERT_TRUE(SoundToolkit::Reload());
    for (const auto& e : SoundCommon::All()) {
        if (e.id.empty()) continue;
        SCOPED_TRACE(std::string(e.field));
        const SoundEntryConfig* entry = SoundToolkit::Entry(e.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->clips.empty());
        EXPECT_EQ(entry->category, e.id.starts_with("bgm_") ? "Music" : "Effect");
    }
    EXPECT_TRUE(SoundToolkit::Entry(SoundCommon::LOBBY_BGM)->loop);
    EXPECT_TRUE(SoundToolkit::Entry(SoundCommon::INGAME_BGM)->loop);
    EXPECT_TRUE(SoundToolkit::Entry(SoundCommon::INGAME_UFO_LINE_LOOP)->loop);
    EXPECT_FALSE(SoundToolkit::Entry(SoundCommon::BUTTON_CLICK)->loop);
    // Anything above Info during the reload or the lookups counts as a complaint.
    for (const auto& line : Debug::CapturedLines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

TEST_F(AudioManagerTest, EachSwitchGatesItsOwnKindOnly) {
    struct Case {
        bool isBGM, isEffect;
    };
    // All four settings of the two switches, so that neither can be seen to affect the other's
    // kind.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "isBGM " << c.isBGM << " isEffect " << c.isEffect);
        GameGlobalData::isBGM = c.isBGM;
        GameGlobalData::isEffect = c.isEffect;
        // The recorder keeps the calls of earlier rounds, and the count below is for this round
        // alone.
        rec->Clear();
        AudioManager::PlayBGM(SoundCommon::LOBBY_BGM, false);
        AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
        EXPECT_EQ(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM), c.isBGM);
        EXPECT_EQ(SoundToolkit::IsPlaying(SoundCommon::BUTTON_CLICK), c.isEffect);
        // Each switch adds one start when on: with music off and effects on the sum is 0 + 1 = 1.
        EXPECT_EQ(Starts(), std::size_t{c.isBGM} + std::size_t{c.isEffect});
        // Music left running would still be reported as playing in the next round, even with its
        // switch off.
        AudioManager::StopAll();
    }
}

// The switches are read when a play is asked for, not while it runs. Whoever turns sound off has
// to call StopAll as well to get silence.
TEST_F(AudioManagerTest, SwitchingOffKeepsWhatPlaysUntilStopAllEndsEverything) {
    AudioManager::PlayBGM(SoundCommon::LOBBY_BGM, true);
    AudioManager::PlayEffect(SoundCommon::INGAME_UFO_LINE_LOOP, false);
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    GameGlobalData::isBGM = false;
    GameGlobalData::isEffect = false;
    // Gives a frame in which a running sound could react to the switches, and none may.
    h.StepFrame();
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM));
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::INGAME_UFO_LINE_LOOP));

    // Works with both switches off, unlike StopEffect, which needs effects to be on.
    AudioManager::StopAll();
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM));
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::INGAME_UFO_LINE_LOOP));
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::BUTTON_CLICK));
    // Music, loop and click. The click is still running after a single frame, so it is stopped
    // too.
    EXPECT_EQ(Stops(), 3u);
}

TEST_F(AudioManagerTest, IgnoreAlreadyPlayingLeavesTheRunningInstanceAlone) {
    // A configuration without maxInstances, so that the guard argument alone can hold back the
    // second play. With the shipped entry the limit would hide the difference.
    ASSERT_TRUE(UseConfig(R"({"sounds": [
        {"id": "bgm_vuk_ingame", "clips": [{"file": "Sound/Clips/ingame.ogg", "length": 90}],
         "loop": true, "category": "Music"}]})"));
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM, true);
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM, true);
    EXPECT_EQ(Starts(), 1u);
    EXPECT_EQ(Stops(), 0u) << "not restarted either";

    // The treasure level asks without the guard: a second instance, as nothing limits it.
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM_TREASURE, false);
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::INGAME_BGM), 2);
}

// Makes the unguarded treasure call of the test above, this time with the shipped limit. The new
// play is dropped and the running one goes on: one start in all.
TEST_F(AudioManagerTest, ShippedMusicIsLimitedToOneInstance) {
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM, true);
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM_TREASURE, false);
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::INGAME_BGM), 1);
    EXPECT_EQ(Starts(), 1u);
}

TEST_F(AudioManagerTest, InstanceLimitDropsPlaysOnlyWhileReached) {
    ASSERT_TRUE(UseConfig(R"({"sounds": [
        {"id": "sfx_vuk_in_block_match_pop", "clips": [{"file": "Sound/Clips/pop.ogg", "length": 0.5}],
         "category": "Effect", "maxInstances": 2}]})"));
    // The limit is 2, so the third play is dropped and never reaches the backend.
    for (int i = 0; i < 3; ++i) AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false);
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::INGAME_BLOCK_MATCH), 2);
    // The clip lasts 0.5 s. After 0.55 s both instances have ended and their places are free
    // again.
    h.RunSeconds(0.55);
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::INGAME_BLOCK_MATCH));
    AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false);
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::INGAME_BLOCK_MATCH), 1);
    // Two starts before the pause and one after it; the dropped play is not among them.
    EXPECT_EQ(Starts(), 3u);
}

TEST_F(AudioManagerTest, EmptyIdsAreSilentAndUnknownIdsWarnOnce) {
    // Loads first, because lines logged by the load would otherwise break the empty-log check.
    LoadShipped();
    // These fields have no id. Play and stop on them end early, with no backend call, no warning
    // and no host object, since the host is made only once something plays.
    AudioManager::PlayEffect(SoundCommon::NEW_ITEM, false);
    AudioManager::PlayEffect(SoundCommon::QUEST_CLAIM_BAR, true);
    AudioManager::PlayBGM(SoundCommon::BGM_CLUB_MAIN, true);
    AudioManager::StopEffect(SoundCommon::NEW_ITEM);
    EXPECT_TRUE(rec->calls().empty());
    EXPECT_TRUE(Debug::CapturedLines().empty());
    EXPECT_EQ(engine::GameObject::Find(SoundToolkit::kHostName), nullptr) << "nothing made for silence";

    AudioManager::PlayEffect("sfx_vuk_not_configured", false);
    AudioManager::PlayEffect("sfx_vuk_not_configured", false);
    EXPECT_TRUE(rec->calls().empty());
    // Asked for twice but logged once, so a sound missing from the configuration cannot flood the
    // log.
    ASSERT_EQ(Debug::CapturedLines().size(), 1u);
    EXPECT_EQ(Debug::CapturedLines()[0].text, "[Sound] no sound configured for 'sfx_vuk_not_configured'");
}

TEST_F(AudioManagerTest, StopEffectStopsEveryInstanceOfItsIdOnlyWhileEffectsAreOn) {
    AudioManager::PlayBGM(SoundCommon::INGAME_BGM, true);
    AudioManager::PlayEffect(SoundCommon::INGAME_UFO_LINE_LOOP, false);
    AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false);
    AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false);

    // With effects off StopEffect does nothing at all, so a loop started earlier keeps running.
    // Callers that need it gone stop it before the switch changes or use StopAll.
    GameGlobalData::isEffect = false;
    AudioManager::StopEffect(SoundCommon::INGAME_UFO_LINE_LOOP);
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::INGAME_UFO_LINE_LOOP));
    EXPECT_EQ(Stops(), 0u);

    GameGlobalData::isEffect = true;
    // One call ends both instances of this id and leaves the other effect and the music alone.
    AudioManager::StopEffect(SoundCommon::INGAME_BLOCK_MATCH);
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::INGAME_BLOCK_MATCH), 0);
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::INGAME_UFO_LINE_LOOP));
    AudioManager::StopEffect(SoundCommon::INGAME_UFO_LINE_LOOP);
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::INGAME_UFO_LINE_LOOP));
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::INGAME_BGM));
}

TEST_F(AudioManagerTest, FinishedEffectsFreeTheirVoiceAndMusicLoopsOn) {
    // Read from the shipped entry, so the test still holds when the clip is replaced by a longer
    // or shorter one.
    const float click = SoundToolkit::Entry(SoundCommon::BUTTON_CLICK)->clips.front().length;
    AudioManager::PlayBGM(SoundCommon::LOBBY_BGM, true);
    for (int i = 0; i < 5; ++i) {
        AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
        EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::BUTTON_CLICK));
        // Runs just past the clip's end, so the five clicks never overlap and a single source can
        // serve them all.
        h.RunSeconds(click + 0.05);
        EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::BUTTON_CLICK));
    }
    engine::GameObject* host = engine::GameObject::Find(SoundToolkit::kHostName);
    ASSERT_NE(host, nullptr);
    // Sources are reused once their sound has ended: six plays leave two sources on the host, not
    // six.
    EXPECT_EQ(host->GetComponents<engine::AudioSource>().size(), 2u) << "one for the music, one reused for clicks";

    // Twice the clip's length, so without looping the music would have ended long before the
    // check.
    h.RunSeconds(SoundToolkit::Entry(SoundCommon::LOBBY_BGM)->clips.front().length * 2);
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM));
}

TEST_F(AudioManagerTest, MusicCarriesOverASceneChange) {
    AudioManager::PlayBGM(SoundCommon::LOBBY_BGM, true);
    h.LoadScene("Lobby", [](engine::Scene&) { engine::GameObject::Create("Map"); });
    // The new scene asks for the music again with the guard on. It finds the instance from the old
    // scene still running, so there is one start, no stop and no gap.
    AudioManager::PlayBGM(SoundCommon::LOBBY_BGM, true);
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM));
    EXPECT_EQ(Starts(), 1u);
    EXPECT_EQ(Stops(), 0u);
}

TEST_F(AudioManagerTest, PackagedClipsPlayTheirFileAndMissingOnesPlaySilently) {
    ASSERT_TRUE(UseConfig(R"({"sounds": [
        {"id": "sfx_vuk_ui_button_click", "clips": [{"file": "Sound/Clips/click.ogg", "length": 0.2}]},
        {"id": "sfx_vuk_ui_popup_open", "clips": [{"file": "Sound/Clips/open.ogg", "length": 0.4}]}]})",
                          {"Sound/Clips/click.ogg"}));
    // Two clips are configured and one file exists, hence a count of 1.
    EXPECT_TRUE(Debug::HasLine("[Sound] 1 clip files are not packaged; their sounds play silent"));
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    AudioManager::PlayEffect(SoundCommon::POPUP_OPEN, false);
    EXPECT_EQ(engine::Audio::Clip("Sound/Clips/click.ogg")->path, (assets / "Sound/Clips/click.ogg").string());
    EXPECT_EQ(engine::Audio::Clip("Sound/Clips/open.ogg")->path, "") << "nothing for the backend to load";
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::POPUP_OPEN)) << "counted for its length all the same";
    // The missing clip is timed by its configured 0.4 s, so it too ends before 0.45 s, just as an
    // audible one would.
    h.RunSeconds(0.45);
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::POPUP_OPEN));
}

TEST_F(AudioManagerTest, PreloadReadsBeforeTheFirstPlayAndReloadLooksForFilesAgain) {
    const std::string config = R"({"sounds": [
        {"id": "sfx_vuk_ui_button_click", "clips": [{"file": "Sound/Clips/click.ogg", "length": 0.2}]}]})";
    // No file is packaged yet, so the clip starts out without a path.
    ASSERT_TRUE(UseConfig(config));
    {
        // A later engine reads the same configuration: ready before its first frame, same log.
        EngineHarness next;
        // The recorder was installed in SetUp, before this engine existed, so it is set again
        // here.
        engine::Audio::SetBackend(rec);
        Debug::ClearCapturedLines();
        SoundToolkit::Preload();
        EXPECT_TRUE(Debug::HasLine("[Sound] 1 clip files are not packaged; their sounds play silent"));
        // Asked before Clip is called, to show that Preload itself made the clip ready.
        ASSERT_TRUE(engine::Audio::HasClip("Sound/Clips/click.ogg"));
        EXPECT_EQ(engine::Audio::Clip("Sound/Clips/click.ogg")->path, "");
        Debug::ClearCapturedLines();
        AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
        EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::BUTTON_CLICK));
        EXPECT_TRUE(Debug::CapturedLinesSnapshot().empty()) << "nothing left to read at the first play";
    }
    std::ofstream(assets / "Sound/Clips/click.ogg") << "clip"; // packaged since
    // The clip already known without a path gets one now: a reload looks at the files again and
    // does not keep the earlier answer.
    ASSERT_TRUE(SoundToolkit::Reload());
    EXPECT_EQ(engine::Audio::Clip("Sound/Clips/click.ogg")->path, (assets / "Sound/Clips/click.ogg").string());
}

TEST_F(AudioManagerTest, EachPlayDrawsOneOfTheEntrysClips) {
    ASSERT_TRUE(UseConfig(R"({"sounds": [
        {"id": "sfx_vuk_in_block_match_pop", "clips": [{"file": "Sound/Clips/pop1.ogg", "length": 0.1},
                                                       {"file": "Sound/Clips/pop2.ogg", "length": 0.1}]}]})"));
    // There is no instance limit, so all 20 overlapping plays start. If both clips are equally
    // likely, one of them stays out in about 2 of 2^20 runs, roughly one in 524,000.
    for (int i = 0; i < 20; ++i) AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false);
    std::set<std::string> played;
    for (const auto& call : rec->CallsOf(AudioCall::Kind::Play)) played.insert(call.clip);
    EXPECT_EQ(played, (std::set<std::string>{"Sound/Clips/pop1.ogg", "Sound/Clips/pop2.ogg"}));
}

TEST_F(AudioManagerTest, UnreadableConfigurationLeavesEverySoundSilent) {
    struct Case {
        const char* json;
        const char* line;
    };
    // Three ways to fail the whole load: text that is not JSON, an id of the wrong type and a
    // sounds value that is not a list. In the second case the log names the place, sounds[0].id.
    for (const Case c : {Case{"{not json", "[Sound] sound configuration unreadable"},
                         Case{R"({"sounds": [{"id": 5}]})", "sounds[0].id"},
                         Case{R"({"sounds": {}})", "[Sound] sound configuration unreadable"}}) {
        SCOPED_TRACE(c.json);
        Debug::ClearCapturedLines();
        // Each round overwrites the file of the round before and loads again, so nothing carries
        // over.
        EXPECT_FALSE(UseConfig(c.json));
        EXPECT_TRUE(Debug::HasLine(c.line));
        EXPECT_TRUE(Debug::HasLine("every sound is silent"));
        Debug::ClearCapturedLines();
        // The log was cleared just before, so a warning from this play would show up. After a
        // failed load even a known id stays quiet.
        AudioManager::PlayBGM(SoundCommon::LOBBY_BGM, false);
        EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM));
        EXPECT_TRUE(Debug::CapturedLines().empty()) << "said once, not for every id";
    }
    // The root still points at the folder, so this is the case of a missing file, which has its
    // own log line.
    std::filesystem::remove(assets / "Sound/SoundConfig.json");
    EXPECT_FALSE(SoundToolkit::Reload());
    EXPECT_TRUE(Debug::HasLine("[Sound] no sound configuration; every sound is silent"));
    EXPECT_TRUE(rec->calls().empty());
}

TEST_F(AudioManagerTest, FaultyEntriesAreReportedAndTheRestPlays) {
    // The load succeeds in spite of the faults, unlike the wrong-typed id above: a faulty entry
    // costs only itself. Entry 0 is skipped, the second click entry gives way to the first, and
    // the limit of -3 is reported.
    ASSERT_TRUE(UseConfig(R"({"sounds": [
        {"clips": [{"file": "Sound/Clips/a.ogg", "length": 1}]},
        {"id": "sfx_vuk_ui_button_click", "clips": [{"file": "Sound/Clips/first.ogg", "length": 1}],
         "maxInstances": -3},
        {"id": "sfx_vuk_ui_button_click", "clips": [{"file": "Sound/Clips/second.ogg", "length": 1}]},
        {"id": "sfx_vuk_ui_popup_open", "clips": [{"file": "", "length": 1},
                                                  {"file": "../../etc/passwd", "length": 1}]}]})"));
    EXPECT_TRUE(Debug::HasLine("[Sound] sound entry 0 has no id; skipped"));
    EXPECT_TRUE(Debug::HasLine("[Sound] sound 'sfx_vuk_ui_button_click' is configured twice; the first is kept"));
    EXPECT_TRUE(Debug::HasLine("negative instance limit"));
    EXPECT_TRUE(Debug::HasLine("[Sound] sound 'sfx_vuk_ui_popup_open' lists a clip without a file"));

    // Three plays at once all run, so the negative limit acts as no limit.
    for (int i = 0; i < 3; ++i) AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::BUTTON_CLICK), 3);
    // Shows which of the two click entries was kept.
    EXPECT_EQ(rec->CallsOf(AudioCall::Kind::Play)[0].clip, "Sound/Clips/first.ogg");

    AudioManager::PlayEffect(SoundCommon::POPUP_OPEN, false);
    EXPECT_EQ(engine::Audio::Clip("../../etc/passwd")->path, "") << "a path out of the assets is never handed on";
}

} // namespace
