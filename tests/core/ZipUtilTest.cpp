/*
 * Checks the compressed frames used for cached state and level data: a four-byte little-endian
 * length followed by a BZip2 stream. Helpers build sample bytes, frames and level arrays, and the
 * tests then round-trip them, alter the length field or damage the stream. A frame is accepted
 * only if it holds exactly the declared number of bytes. The later tests run the same work as
 * coroutines, spread over frames, so they step the engine and check when the level data or the
 * file appears.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/ZipUtil.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::FileSystem;
using Bytes = ZipUtil::Bytes;

namespace {

// Text-like bytes: compressible, but not trivially.
Bytes SampleBytes(std::size_t size) {
    static constexpr char kAlphabet[] = "abcdefgh,0123456789_/";
    Bytes out(size);
    // A fixed nonzero start gives the same bytes on every run. It must not be zero, since the
    // shifts and exclusive ors below would then yield zero for ever.
    std::uint32_t x = 2463534242u;
    for (auto& byte : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The size of the array includes its closing null character, so one is subtracted to keep
        // that byte out of the sample.
        byte = static_cast<std::uint8_t>(kAlphabet[x % (sizeof(kAlphabet) - 1)]);
    }
    return out;
}

Bytes ZipUtilFrame(const Bytes& data, int blockSize = 9) {
    engine::BytesResult frame = ZipUtil::CompressBytes(data, blockSize);
    EXPECT_TRUE(frame.ok()) << frame.error();
    return frame.value();
}

void SetDeclaredLength(Bytes& frame, std::int32_t length) {
    // Going through an unsigned value makes -1 the four bytes FF FF FF FF and keeps the shifts
    // well defined. Byte i receives bits 8*i and up, so the lowest byte comes first.
    const auto bits = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A level array of exactly `size` bytes: one level, padded with JSON whitespace.
Bytes LevelArrayOfSize(std::size_t size) {
    std::string text = R"([{"gameRankList":[{"gid":1,"block_data":"1,2,3","move":20}],"subGameList":[]}])";
    // A smaller size would make the resize below cut the JSON short instead of padding it with
    // spaces.
    EXPECT_GE(size, text.size());
    text.resize(size, ' ');
    return Bytes(text.begin(), text.end());
}

class ZipUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    void TearDown() override { ResetSingletonsForTest(); }

    std::string DataFile(const std::string& name) const { return (h.dataDir() / name).string(); }

    testing_support::EngineHarness h;
};

TEST_F(ZipUtilTest, LengthFieldIsLittleEndianAndTheStreamIsStandardBZip2) {
    const Bytes frame = ZipUtilFrame(SampleBytes(70'000));
    ASSERT_GE(frame.size(), 7u);
    // 70,000 is 0x00011170, which is stored lowest byte first as 70 11 01 00.
    EXPECT_EQ((Bytes{frame.begin(), frame.begin() + 4}), (Bytes{0x70, 0x11, 0x01, 0x00}));
    EXPECT_EQ((std::string{frame.begin() + 4, frame.begin() + 7}), "BZh");
}

TEST_F(ZipUtilTest, FilesRoundTripAtEveryBlockSize) {
    struct Case {
        std::size_t size;
        int blockSize;
    };
    // The sizes cover empty data, a single byte and data on both sides of a block. BZip2 blocks
    // hold up to 100,000 bytes per step of block size, so 250,000 bytes at size 1 need more than
    // one block.
    for (const Case c : {Case{0, 1}, Case{0, 9}, Case{1, 1}, Case{70'000, 1}, Case{70'000, 9}, Case{250'000, 1}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, block size " + std::to_string(c.blockSize));
        const Bytes data = SampleBytes(c.size);
        const std::string file = DataFile("roundtrip.z");
        ASSERT_TRUE(ZipUtil::CompressBytesToFile(data, file, c.blockSize).ok());
        const engine::BytesResult written = FileSystem::ReadAllBytes(file);
        ASSERT_TRUE(written.ok());
        // Index 7 is the digit that follows the four length bytes and "BZh".
        EXPECT_EQ(written.value()[4 + 3], '0' + c.blockSize);   // "BZh" then the block size digit
        if (c.size == 0) {
            EXPECT_EQ((Bytes{written.value().begin(), written.value().begin() + 4}), Bytes(4, 0));
        }

        const engine::BytesResult back = ZipUtil::DecompressBytesFromFile(file, ZipUtil::Content::StateCache);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_EQ(back.value(), data);
    }
}

TEST_F(ZipUtilTest, FailedCompressionLeavesTheTargetFileAlone) {
    const std::string file = DataFile("gameinit.z");
    ASSERT_TRUE(FileSystem::WriteAllText(file, "previous cache").ok());
    // BZip2 block sizes run from 1 to 9, so these values sit just outside both ends and below
    // zero. The old content has to survive, so a failure must be found before the target is opened
    // for writing.
    for (int blockSize : {0, 10, -1}) {
        EXPECT_FALSE(ZipUtil::CompressBytesToFile(SampleBytes(100), file, blockSize).ok()) << blockSize;
    }
    EXPECT_EQ(FileSystem::ReadAllText(file).value(), "previous cache");
}

// A cache or asset that does not hold exactly what its length field says is never valid data.
TEST_F(ZipUtilTest, RefusesFramesThatDoNotHoldExactlyTheDeclaredBytes) {
    const Bytes good = ZipUtilFrame(SampleBytes(1'000));
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        const char* error;
    };
    // Most rows start from one valid frame of 1,000 bytes and change a copy of it. Cutting six
    // bytes at the end still lets all the data out but loses the end marker. Cutting at half
    // leaves the single block incomplete, and since a block is decoded only as a whole, 0 bytes
    // come out.
    const Case cases[] = {
        {"empty input", [] { return Bytes{}; }, "no length field"},
        {"three bytes", [] { return Bytes{1, 0, 0}; }, "no length field"},
        {"negative length", [&] { Bytes f = good; SetDeclaredLength(f, -1); return f; }, "outside 0.."},
        {"above the cap",
         [&] { Bytes f = good; SetDeclaredLength(f, ZipUtil::kMaxDeclaredLength + 1); return f; }, "outside 0.."},
        {"declares one byte more", [&] { Bytes f = good; SetDeclaredLength(f, 1'001); return f; },
         "ends after 1000 of the declared 1001"},
        {"declares the cap over a small stream",
         [&] { Bytes f = good; SetDeclaredLength(f, ZipUtil::kMaxDeclaredLength); return f; }, "ends after 1000"},
        {"declares one byte less", [&] { Bytes f = good; SetDeclaredLength(f, 999); return f; },
         "more than the declared 999"},
        {"stream cut before its end marker", [&] { return Bytes(good.begin(), good.end() - 6); }, "cut short"},
        {"stream cut in its data", [&] { return Bytes(good.begin(), good.begin() + good.size() / 2); },
         "ends after 0 of the declared 1000"},
        {"stray bytes after the stream", [&] { Bytes f = good; f.insert(f.end(), {1, 2, 3}); return f; },
         "3 stray bytes"},
        // Caught by the block checksum, or earlier when the damage changes the length.
        {"corrupt data", [&] { Bytes f = good; f[good.size() / 2] ^= 0x5a; return f; }, ""},
        {"not a BZip2 stream", [] { return Bytes{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}; }, "not a BZip2 stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row so that the log line checked below must come from this row's
        // failure.
        Debug::ClearCapturedLines();
        const engine::BytesResult result = ZipUtil::DecompressBytes(c.make());
        ASSERT_FALSE(result.ok());
        // An empty expected text is found in any message, so the "corrupt data" row only requires
        // that decoding fails.
        EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
        EXPECT_TRUE(Debug::HasLine("[ZipUtil] "));
    }
}

// Damage inside the stream fails a checksum: it is reported as corrupt, never as a stream that
// holds more than its length field says, whichever byte is hit.
TEST_F(ZipUtilTest, DamageInsideTheStreamIsReportedAsCorrupt) {
    const Bytes good = ZipUtilFrame(SampleBytes(30'000));
    constexpr std::size_t kStreamHeader = ZipUtil::kLengthFieldBytes + 4;  // "BZh9"
    int corrupt = 0;
    // Starts behind the stream header, where damage would make the stream unrecognisable instead
    // of corrupt. Every 17th byte is tried, which spreads the samples over the stream without
    // decoding it for each byte.
    for (std::size_t at = kStreamHeader; at < good.size(); at += 17) {
        // Flips the lowest or the highest bit, always on a fresh copy, so each run carries exactly
        // one damaged bit.
        for (std::uint8_t bit : {0x01, 0x80}) {
            Bytes damaged = good;
            damaged[at] ^= bit;
            const engine::BytesResult result = ZipUtil::DecompressBytes(damaged, 64 * 1024);
            ASSERT_FALSE(result.ok()) << "byte " << at;
            EXPECT_EQ(result.error().find("more than the declared"), std::string::npos)
                << "byte " << at << ": " << result.error();
            // Some damage may be reported in other words, so this only counts the messages that
            // say corrupt. The check after the loop makes sure that there was at least one.
            if (result.error().find("corrupt") != std::string::npos) ++corrupt;
        }
    }
    EXPECT_GT(corrupt, 0);
}

TEST_F(ZipUtilTest, MissingFileIsAnError) {
    EXPECT_FALSE(ZipUtil::DecompressBytesFromFile(DataFile("absent.z"), ZipUtil::Content::StateCache).ok());
}

// One 64 KiB slice per frame: floor(N / 65536) frame waits before the level data is set.
TEST_F(ZipUtilTest, TimedDecodingWaitsOneFramePerFullSlice) {
    struct Case {
        std::size_t size;
        int frames;
    };
    // The rows sit around the slice size. One byte under it needs no wait, exactly one slice
    // already costs a frame, and 3 * 65,536 + 100 bytes cost three, because the rest of 100 bytes
    // adds none.
    for (const Case c : {Case{65'535, 0}, Case{65'536, 1}, Case{3 * 65'536 + 100, 3}}) {
        SCOPED_TRACE(c.size);
        // The manager is shared by all rows, so the level data of the previous row has to go
        // before its absence can be tested.
        GameDataManager::Instance()->gameLevelInfo.reset();
        Debug::ClearCapturedLines();
        ZipUtil::Instance()->AsyncLoadFileData(ZipUtilFrame(LevelArrayOfSize(c.size)));
        EXPECT_TRUE(Debug::HasLine("DecompressBytesFromFile start : "));
        // The data must be missing before each step and present after the last one, so decoding
        // that finishes a frame early or late fails here. With zero frames the loop is skipped and
        // the data must already be there.
        for (int frame = 0; frame < c.frames; ++frame) {
            ASSERT_EQ(GameDataManager::LevelData(), nullptr) << "after " << frame << " frames";
            h.StepFrame();
        }
        const GameLevelDataContainer* levels = GameDataManager::LevelData();
        ASSERT_NE(levels, nullptr);
        ASSERT_EQ(levels->gameRankList.size(), 1u);
        EXPECT_EQ(levels->gameRankList[0].block_data, "1,2,3");
        EXPECT_EQ(levels->gameRankList[0].move, 20);
        EXPECT_TRUE(Debug::HasLine("DecompressBytesFromFile end : "));
    }
}

TEST_F(ZipUtilTest, TimedDecodingOfABadAssetLeavesTheLevelDataUnset) {
    const Bytes whole = ZipUtilFrame(LevelArrayOfSize(200'000));
    const Bytes notJson = ZipUtilFrame(SampleBytes(1'000));
    // The first asset has lost the end of its stream, so decompression fails. The second
    // decompresses correctly but is not JSON, so it fails only when the levels are read.
    for (const Bytes& data : {Bytes(whole.begin(), whole.end() - 20), notJson}) {
        engine::RoutineHandle decoding = ZipUtil::Instance()->AsyncLoadFileData(data);
        // 200,000 bytes hold three full slices, so four frames are enough for either asset to come
        // to its end.
        h.StepFrames(4);
        EXPECT_FALSE(decoding.IsRunning());
        EXPECT_EQ(GameDataManager::LevelData(), nullptr);
        EXPECT_FALSE(Debug::HasLine("DecompressBytesFromFile end"));
    }
    EXPECT_TRUE(Debug::HasLine("[ZipUtil] level data: "));
}

TEST_F(ZipUtilTest, DecodingCarriesOnAcrossASceneChangeAndStopsWithItsObject) {
    const Bytes frame = ZipUtilFrame(LevelArrayOfSize(4 * 65'536));
    ZipUtil::Instance()->AsyncLoadFileData(frame);
    h.LoadScene("Lobby", [](engine::Scene&) {});
    // Four full slices mean four waits, but only two frames are stepped here. The rest must pass
    // during the scene load, so the coroutine has to survive it.
    h.StepFrames(2);
    ASSERT_NE(GameDataManager::LevelData(), nullptr);

    GameDataManager::Instance()->gameLevelInfo.reset();
    engine::RoutineHandle decoding = ZipUtil::Instance()->AsyncLoadFileData(frame);
    engine::Destroy(ZipUtil::Instance()->gameObject());
    // Six frames are more than the four the frame needs, so level data that is still unset means
    // decoding was stopped and is not just unfinished.
    h.StepFrames(6);
    EXPECT_FALSE(decoding.IsRunning());
    EXPECT_EQ(GameDataManager::LevelData(), nullptr);
}

TEST_F(ZipUtilTest, TimedCompressionWritesTheFileAfterItsLastSlice) {
    // Two slices of 1,024 bytes and a rest of 10. That gives two frame waits, so the file must be
    // absent after the first frame and complete after the second.
    const Bytes data = SampleBytes(2 * 1'024 + 10);
    const std::string file = DataFile("slow.z");
    ZipUtil::Instance()->StartCoroutine(ZipUtil::Instance()->CoCompressFile(data, file));
    h.StepFrame();
    EXPECT_FALSE(FileSystem::Exists(file));
    h.StepFrame();
    const engine::BytesResult back = ZipUtil::DecompressBytesFromFile(file, ZipUtil::Content::StateCache);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), data);
}

} // namespace
