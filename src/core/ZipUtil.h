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

    // Exactly the declared number of bytes, or an error: a short or over-long stream, a
    // length outside 0..kMaxDeclaredLength, or a stream the codec rejects.
    static engine::BytesResult DecompressBytes(std::span<const std::uint8_t> data);
    static engine::BytesResult DecompressBytesFromFile(const std::string& zipFileName);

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
