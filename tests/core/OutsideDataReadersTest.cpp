// Every reader of data from outside the game against hostile documents: each is read or
// refused within a fixed amount of work for its length, and a container cannot make the
// reader decode or allocate past its kind's cap.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/ZipUtil.h"
#include "core/locale/LanguageTable.h"
#include "core/locale/LocaleManager.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "server/JsonHelper.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::FileSystem;
using Bytes = ZipUtil::Bytes;

namespace {

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Frame(const std::string& text) {
    engine::BytesResult frame = ZipUtil::CompressBytes(BytesOf(text), 9);
    EXPECT_TRUE(frame.ok()) << frame.error();
    return frame.value();
}

// Hostile objects, each the shape of one attack on a reader.
std::string WideObject(int keys) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += "\"key" + std::to_string(i) + "\":0,";
    text.back() = '}';
    return text;
}
std::string DeepObject(int levels) { return R"({"deep":)" + std::string(levels, '[') + std::string(levels, ']') + "}"; }
std::string ManyValues(int values) {
    std::string text = R"({"values":[0)";
    for (int i = 1; i < values; ++i) text += ",0";
    return text + "]}";
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class OutsideDataReadersTest : public ::testing::Test {
public:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Settings::ResetForTest();
    }
    void TearDown() override {
        engine::Settings::ResetForTest();
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    GameDataManager& manager() { return *GameDataManager::Instance(); }

    // The built-in level asset through the timed decoding; true when it became the level data.
    bool LoadLevelAsset(const Bytes& frame) {
        manager().gameLevelInfo.reset();
        ZipUtil::Instance()->AsyncLoadFileData(frame);
        // One 64 KiB slice a frame; a refusal is logged.
        for (int i = 0; i < 1'000 && !GameDataManager::LevelData() && !Debug::HasLine("[ZipUtil] "); ++i)
            h.StepFrame();
        return GameDataManager::LevelData() != nullptr;
    }
    // The state cache as the game reads it at start: "" when read, else why not.
    std::string ReadStateCache(const Bytes& frame) {
        if (!FileSystem::WriteAllBytes(manager().PATH_PREVIOUS_GAME_INIT, frame).ok()) return "not written";
        const engine::TextResult text = manager().LoadSavedGameInitFileData();
        if (!text) return text.error();
        const engine::JsonResult<NewItems> read = GameDataManager::ReadGameInitText(text.value());
        return read.ok() ? "" : read.error();
    }

    testing_support::EngineHarness h;
};

struct Reader {
    const char* name;
    std::function<std::string(const std::string&)> embed;  // where the reader meets the hostile object
    std::function<bool(OutsideDataReadersTest&, const std::string&)> read;
};

TEST_F(OutsideDataReadersTest, HostileDocumentsAreReadOrRefusedInWorkThatFollowsTheirLength) {
    const auto same = [](const std::string& object) { return object; };
    const auto inArray = [](const std::string& object) { return "[" + object + "]"; };
    const Reader readers[] = {
        {"settings file", same,
         [](OutsideDataReadersTest& t, const std::string& text) {
             const std::filesystem::path file = t.h.dataDir() / "settings.json";
             return FileSystem::WriteAllText(file, text).ok() && engine::Settings::LoadFile(file);
         }},
        {"level asset", inArray,
         [](OutsideDataReadersTest& t, const std::string& text) { return t.LoadLevelAsset(Frame(text)); }},
        {"level-update file", same,
         [](OutsideDataReadersTest& t, const std::string& text) {
             GameDataManager& m = t.manager();
             return FileSystem::WriteAllText(m.PATH_UPDATED_LEVEL_DATA, text).ok() &&
                    FileSystem::WriteAllText(m.PATH_UPDATED_LEVEL_DATA_COUNT, "1").ok() &&
                    m.LoadCachedLevelDataCount().ok();
         }},
        {"state cache", [](const std::string& object) { return R"([{"success":true,"result":)" + object + "}]"; },
         [](OutsideDataReadersTest& t, const std::string& text) { return t.ReadStateCache(Frame(text)).empty(); }},
        {"language table", inArray,
         [](OutsideDataReadersTest&, const std::string& text) { return LanguageTable::Parse(text).has_value(); }},
        {"server reply rows", inArray,
         [](OutsideDataReadersTest&, const std::string& text) {
             return JsonHelper::FromJson<GameInfo_Json>(text).ok();
         }},
        {"language versions reply", same,
         [](OutsideDataReadersTest&, const std::string& text) {
             LocaleManager::Instance()->OnServerLanguageVersions(text, {});
             return !Debug::HasLine("Language versions are not a JSON object");
         }},
    };
    const struct {
        const char* name;
        std::string object;
    } attacks[] = {
        {"100,000 keys", WideObject(100'000)},
        {"100,000 levels of nesting", DeepObject(100'000)},
        {"a million small values", ManyValues(1'000'000)},
    };
    for (const Reader& reader : readers) {
        for (const auto& attack : attacks) {
            SCOPED_TRACE(std::string(reader.name) + ", " + attack.name);
            Debug::ClearCapturedLines();
            const std::string text = reader.embed(attack.object);
            const std::size_t before = engine::JsonReadWork();
            const long peakBefore = PeakResidentKiB();
            const bool read = reader.read(*this, text);
            const std::size_t work = engine::JsonReadWork() - before;
            EXPECT_LE(work, text.size()) << (read ? "read" : "refused");
            EXPECT_LT(PeakResidentKiB() - peakBefore, 256 * 1024) << "KiB";
        }
    }
}

// A container kind's cap bounds what its reader decodes; past the JSON budget of the kind the
// read fails and the caller's fallback runs.
TEST_F(OutsideDataReadersTest, ContainerBombsAreRefusedWithinTheirKindsCap) {
    const std::size_t cap = ZipUtil::kDefaultLevelDataCap;
    ASSERT_EQ(ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData), cap);
    ASSERT_EQ(ZipUtil::MaxDecompressedBytes(ZipUtil::Content::StateCache), ZipUtil::kDefaultStateCacheCap);

    // 16 MiB of spaces after a valid level array: a few kilobytes of bzip2.
    const std::string levels = R"([{"gameRankList":[{"gid":1}],"subGameList":[]}])";
    std::string spaces = levels + std::string(std::size_t{16} << 20, ' ');
    const Bytes spaceBomb = Frame(spaces);
    ASSERT_LT(spaceBomb.size(), 64u * 1024);
    Bytes understated = spaceBomb;  // declares only the level array
    const auto declared = static_cast<std::uint32_t>(levels.size());
    for (int i = 0; i < 4; ++i) understated[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(declared >> (8 * i));
    // A valid document within the cap made of nothing but tiny values.
    std::string zeros = R"([{"gameRankList":[0)";
    while (zeros.size() < cap - 64) zeros += ",0";
    zeros += "]}]";
    const Bytes zeroBomb = Frame(zeros);

    const struct {
        const char* name;
        Bytes frame;
        const char* error;
    } bombs[] = {
        {"declares 16 MiB", spaceBomb, "declared length 16777263 is outside 0.."},
        {"declares less than it holds", understated, "more than the declared"},
        {"two million zeros", zeroBomb, "JSON document holds more than"},
    };
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        const long peakBefore = PeakResidentKiB();
        Debug::ClearCapturedLines();
        EXPECT_FALSE(LoadLevelAsset(bomb.frame));
        EXPECT_TRUE(Debug::HasLine(bomb.error));
        if (bomb.frame == spaceBomb) {
            EXPECT_TRUE(Debug::HasLine("outside 0..2097152"));
        }
        const std::string refused = ReadStateCache(bomb.frame);
        EXPECT_NE(refused.find(bomb.error), std::string::npos) << refused;
        EXPECT_LT(PeakResidentKiB() - peakBefore, 256 * 1024) << "KiB";
    }

    // A server that sends more may raise the cap.
    engine::Settings::Set(ZipUtil::kLevelDataCapSetting, std::to_string(32 << 20));
    Debug::ClearCapturedLines();
    EXPECT_TRUE(LoadLevelAsset(Frame(spaces)));
    // Not past what is safe: the old maximum of 256 MiB let an 11 KB asset take gigabytes.
    for (const std::string& refused : {std::string("lots"), std::to_string(ZipUtil::kMaxDeclaredLength),
                                      std::to_string(ZipUtil::kMaxContentCap + 1)}) {
        SCOPED_TRACE(refused);
        Debug::ClearCapturedLines();
        engine::Settings::Set(ZipUtil::kLevelDataCapSetting, refused);
        EXPECT_EQ(ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData), cap);
        engine::Settings::Set(ZipUtil::kStateCacheCapSetting, refused);
        EXPECT_EQ(ZipUtil::MaxDecompressedBytes(ZipUtil::Content::StateCache), ZipUtil::kDefaultStateCacheCap);
        EXPECT_TRUE(Debug::HasLine("[ZipUtil] setting limits.level_data_bytes is not a byte count"));
    }
    engine::Settings::Set(ZipUtil::kLevelDataCapSetting, std::to_string(ZipUtil::kMaxContentCap));
    EXPECT_EQ(ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData), ZipUtil::kMaxContentCap);
}

} // namespace
