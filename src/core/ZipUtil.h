#pragma once
// The game's compressed file container: a 4-byte little-endian signed length, then one
// complete BZip2 stream that decompresses to exactly that many bytes. The state cache
// "gameinit.z" and the built-in level asset both use it.
//
// The one-shot operations are static. The timed ones run as routines on the instance,
// whose object survives scene changes; the level asset is decoded one 64 KiB slice per
// frame so the title scene keeps animating.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "engine/FileSystem.h"
#include "engine/Routine.h"

class ZipUtil : public Singleton<ZipUtil> {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::size_t kLengthFieldBytes = 4;
    // Far above any level asset or state cache; a frame claiming more is refused before
    // anything is allocated for it.
    static constexpr std::int32_t kMaxDeclaredLength = 256 * 1024 * 1024;
    static constexpr std::size_t kDecodeSliceBytes = 65'536;
    static constexpr std::size_t kCompressSliceBytes = 1'024;
    static constexpr int kTimedCompressBlockSize = 9;

    // The whole frame in memory. blockSize is BZip2's 1..9 (x 100,000-byte blocks).
    static engine::BytesResult CompressBytes(std::span<const std::uint8_t> data, int blockSize);
    // Builds the whole frame first and only then writes it, atomically: a failure leaves
    // any existing file as it was.
    static engine::FileStatus CompressBytesToFile(std::span<const std::uint8_t> data, const std::string& fileName,
                                                  int blockSize);

    // What each kind of content may decompress to: a few times the largest the game really
    // reads (the 1,000-level asset is 644 KB of text, a long-played state cache well under a
    // megabyte), so that a small hostile file cannot make the reader allocate without bound.
    // The server writes both kinds and may legitimately send more: each cap is a setting.
    enum class Content { LevelData, StateCache };
    static constexpr std::string_view kLevelDataCapSetting = "limits.level_data_bytes";
    static constexpr std::string_view kStateCacheCapSetting = "limits.state_cache_bytes";
    static constexpr std::size_t kDefaultLevelDataCap = std::size_t{2} << 20;
    static constexpr std::size_t kDefaultStateCacheCap = std::size_t{4} << 20;
    // The most either setting may allow: what the records read from that much text take in memory
    // must still fit a player's machine, whatever a settings file says.
    static constexpr std::size_t kMaxContentCap = std::size_t{32} << 20;
    // The setting when it is a positive byte count (up to kMaxContentCap), else the default.
    static std::size_t MaxDecompressedBytes(Content content);

    // Exactly the declared number of bytes, or an error: a short or over-long stream, a
    // length outside 0..maxBytes, or a stream the codec rejects.
    static engine::BytesResult DecompressBytes(std::span<const std::uint8_t> data,
                                               std::size_t maxBytes = kMaxDeclaredLength);
    static engine::BytesResult DecompressBytes(std::span<const std::uint8_t> data, Content content);
    static engine::BytesResult DecompressBytesFromFile(const std::string& zipFileName, Content content);

    // Starts the timed decoding of the built-in level asset and returns at once. When it
    // succeeds the decoded container becomes GameDataManager::LevelData; a failure is
    // logged and leaves the level data unset.
    engine::RoutineHandle AsyncLoadFileData(Bytes data);

    // The timed compression (block size 9, one 1 KiB slice per frame), not started.
    engine::Routine CoCompressFile(Bytes data, std::string fileName);

protected:
    void Awake() override;

private:
    engine::Routine CoDecompressBytes(Bytes data);
};
