/*
 * Tests the sound synthesiser on the game's real tables and on small broken ones, and the check
 * that compares a sound configuration with the files on disk. The rendering tests take their
 * tables from GameTables and judge the clips by level, peak and exact samples; Decode turns an
 * encoded clip back into samples so that the Ogg output can be compared with its source. The cases
 * on bad tables and missing clips write their own files into temporary folders.
 */
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/Resources.h"
#include "support/TempFolder.h"
#include "tools/synth/ClipCheck.h"
#include "tools/synth/Ogg.h"
#include "tools/synth/SoundTables.h"
#include "tools/synth/Synth.h"

using testing_support::TempFolder;

namespace {

// The effects table comes first; the music tables follow in whatever order the directory gives
// them.
std::vector<std::filesystem::path> GameTables() {
    const std::filesystem::path sound = std::filesystem::path(DORVANE_ASSET_DIR) / "Sound";
    std::vector<std::filesystem::path> tables{sound / "effects.json"};
    for (const auto& entry : std::filesystem::directory_iterator(sound / "music")) tables.push_back(entry.path());
    return tables;
}

// Reads Ogg Vorbis bytes back into samples, as the game's mixer would.
synth::Samples Decode(const std::vector<std::uint8_t>& bytes) {
    struct Reader {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } reader{&bytes};
    // With only a read callback set, vorbisfile treats the source as a stream it cannot seek in,
    // which is enough for one pass from start to end.
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, std::size_t size, std::size_t count, void* source) -> std::size_t {
        auto* r = static_cast<Reader*>(source);
        // Cut the read to the bytes that are left; at the end this is 0, which vorbisfile takes as
        // the end of the file.
        const std::size_t n = std::min(size * count, r->bytes->size() - r->at);
        std::memcpy(out, r->bytes->data() + r->at, n);
        r->at += n;
        // Like fread, the answer counts whole items and not bytes.
        return size ? n / size : 0;
    };
    OggVorbis_File file;
    synth::Samples samples;
    // Bytes that are no Vorbis stream give empty samples, which the caller's size check then
    // reports.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return samples;
    EXPECT_EQ(ov_info(&file, -1)->rate, synth::kSampleRate);
    EXPECT_EQ(ov_info(&file, -1)->channels, 1);
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&file, &pcm, 1024, &section);
        // 0 is the end and a negative value an error. Both stop the loop, so a damaged stream
        // shows up as too few samples.
        if (n <= 0) break;
        // The clip is mono, so channel 0 holds everything. The buffer belongs to the decoder and
        // is copied before the next read.
        samples.insert(samples.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&file);
    return samples;
}

TEST(Synth, TheTablesRenderTheSameClipsEveryTimeAndTheirOggReadsBack) {
    const synth::RenderedTables first = synth::RenderTables(GameTables());
    const synth::RenderedTables second = synth::RenderTables(GameTables());
    // errors.front() is evaluated only when this fails, so the list is not empty then.
    ASSERT_TRUE(first.ok()) << first.errors.front();
    ASSERT_EQ(first.clips.size(), second.clips.size());
    for (std::size_t i = 0; i < first.clips.size(); ++i) {
        SCOPED_TRACE(first.clips[i].name);
        EXPECT_EQ(first.clips[i].samples, second.clips[i].samples);
    }
    // Noise and the stream serial are seeded by the clip, so the files are identical too.
    const synth::Clip& pop = first.clips.front();
    const std::vector<std::uint8_t> ogg = synth::EncodeOgg(pop.samples, pop.name);
    EXPECT_EQ(ogg, synth::EncodeOgg(pop.samples, pop.name));
    const synth::Samples decoded = Decode(ogg);
    // Vorbis is lossy: the length must match exactly, but the sound is compared by its level,
    // within 1 dB, and not sample by sample.
    EXPECT_EQ(decoded.size(), pop.samples.size());
    EXPECT_NEAR(synth::LevelDb(decoded), synth::LevelDb(pop.samples), 1.0);
}

TEST(Synth, EveryEffectIsAtTheTableLevelAndTheMusicIsQuieter) {
    const std::filesystem::path effects = std::filesystem::path(DORVANE_ASSET_DIR) / "Sound/effects.json";
    const auto table = engine::FromJson<synth::EffectTable>(engine::FileSystem::ReadAllText(effects).value());
    ASSERT_TRUE(table);
    // The expected level is read from the table itself, so retuning the effects needs no change
    // here. If it were -18, a bgm_ clip would have to lie below -23 and an effect between -21 and
    // -17.95.
    const float level = table.value().level;
    const synth::RenderedTables rendered = synth::RenderTables(GameTables());
    ASSERT_TRUE(rendered.ok());
    int music = 0;
    for (const synth::Clip& clip : rendered.clips) {
        SCOPED_TRACE(clip.name);
        const float clipLevel = synth::LevelDb(clip.samples);
        // The small allowance is for float rounding at the peak limit.
        EXPECT_LE(synth::PeakOf(clip.samples), synth::kMaxPeak + 1e-4f);
        if (clip.name.starts_with("bgm_")) {
            ++music;
            EXPECT_LT(clipLevel, level - 5.f) << "music sits well under the effects";
        } else {
            // Held back only where the peak would clip, and never by much.
            EXPECT_LE(clipLevel, level + 0.05f);
            EXPECT_GE(clipLevel, level - 3.f);
        }
    }
    // Without this the test would pass with no music rendered, as the check for quieter music
    // would not have run.
    EXPECT_GT(music, 0);
}

TEST(Synth, NormaliseBringsQuietAndLoudTonesToOneLevel) {
    // The amplitudes span a factor of 300, and the last goes beyond full scale, so both raising
    // and lowering are tried.
    for (float amplitude : {0.01f, 0.3f, 3.f}) {
        synth::Samples tone(synth::kSampleRate / 2);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = amplitude * std::sin(0.1f * static_cast<float>(i));
        synth::Normalise(tone, -18.f);
        EXPECT_NEAR(synth::LevelDb(tone), -18.f, 0.05f) << amplitude;
    }
    synth::Samples silence(1000, 0.f);
    synth::Normalise(silence, -18.f); // nothing to scale, and no division by zero
    EXPECT_EQ(synth::PeakOf(silence), 0.f);
}

TEST(Synth, NoteNames) {
    // Numbers follow MIDI: C4 is 60, an octave is 12 and a sharp adds 1, so C#5 is 60 + 12 + 1 =
    // 73, and Bb3 is two below C4. The second row gives -1: "r", a letter that is no note, a
    // missing octave and an octave of two digits.
    const std::pair<const char*, int> cases[] = {{"A4", 69}, {"C4", 60}, {"C#5", 73}, {"Bb3", 58},
                                                 {"r", -1},  {"H4", -1}, {"C", -1},   {"C44", -1}};
    for (const auto& [name, number] : cases) EXPECT_EQ(synth::NoteNumber(name), number) << name;
}

TEST(Synth, BadTablesAreReportedAndNothingIsMadeOfThem) {
    TempFolder folder;
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    // Each text breaks one rule, and `error` is a part of the first message expected for it. The
    // unreadable table is reported by its file name, so that case depends on the name effects.json
    // used below.
    const Case cases[] = {
        {"unreadable", "{\"effects\": [", "effects.json"},
        {"a path for a name", R"({"effects": [{"name": "../x", "layers": [{}]}]})", "plain file name"},
        {"twice", R"({"effects": [{"name": "a", "layers": [{}]}, {"name": "a", "layers": [{}]}]})", "made twice"},
        {"silent", R"({"effects": [{"name": "quiet", "layers": []}]})", "silent"},
        {"a note without length", R"({"name": "bgm", "tracks": [{"notes": "C4:0"}]})", "silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = folder / "effects.json";
        ASSERT_TRUE(engine::FileSystem::WriteAllText(file, c.text));
        const synth::RenderedTables rendered = synth::RenderTables({file});
        ASSERT_FALSE(rendered.ok());
        EXPECT_NE(rendered.errors.front().find(c.error), std::string::npos) << rendered.errors.front();
    }
}

TEST(ClipCheck, ListsTheClipsWithoutAFileAndTheIdsWithoutAnEntry) {
    TempFolder generated, assets;
    ASSERT_TRUE(engine::FileSystem::CreateDirectory(generated / "Sound/Clips"));
    ASSERT_TRUE(engine::FileSystem::CreateDirectory(assets / "Sound/Clips"));
    ASSERT_TRUE(engine::FileSystem::WriteAllText(generated / "Sound/Clips/made.ogg", "x"));
    ASSERT_TRUE(engine::FileSystem::WriteAllText(assets / "Sound/Clips/by hand.ogg", "x"));
    engine::Resources::SetRoot(assets.path());
    engine::Resources::SetGeneratedRoot(generated.path());

    SoundConfig config;
    auto sound = [&config](std::string id, std::vector<std::string> files) {
        SoundEntryConfig& entry = config.sounds.emplace_back();
        entry.id = std::move(id);
        for (std::string& file : files) entry.clips.push_back({std::move(file), 1.f});
    };
    sound("made", {"Sound/Clips/made.ogg"});
    sound("by hand", {"Sound/Clips/by hand.ogg"});
    // One of its two clips exists, so the report must name the lost file alone.
    sound("lost", {"Sound/Clips/made.ogg", "Sound/Clips/lost.ogg"});
    sound("none", {});
    // An empty id asks for no sound and is not reported. Two constants ask for "gone", but one
    // line is expected, under the first constant's name.
    const SoundCommon::Entry asked[] = {{"MADE", "made"}, {"SILENT", ""}, {"GONE", "gone"}, {"GONE_2", "gone"}};
    const std::vector<std::string> missing = synth::MissingClips(config, asked);
    engine::Resources::SetRoot({});

    const std::vector<std::string> expected{
        "sound 'lost': no file Sound/Clips/lost.ogg",
        "sound 'none' lists no clip",
        "SoundCommon::GONE asks for 'gone', which the sound configuration lacks",
    };
    // The order counts too: the configured sounds in their order first, then the ids that are
    // asked for.
    EXPECT_EQ(missing, expected);
}

} // namespace
