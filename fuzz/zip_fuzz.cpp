// Arbitrary bytes read as a compressed frame: the reader answers with exactly the declared
// bytes or with an error, never a crash, a hang or an allocation the input merely claims.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ZipUtil.h"
#include "engine/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const engine::BytesResult decoded = ZipUtil::DecompressBytes(input);
    if (!decoded.ok() || decoded.value().size() > (std::size_t{1} << 20)) return 0;

    // Whatever was accepted must survive our own writer and reader unchanged.
    const engine::BytesResult again = ZipUtil::CompressBytes(decoded.value(), 1);
    if (!again.ok()) __builtin_trap();
    const engine::BytesResult back = ZipUtil::DecompressBytes(again.value());
    if (!back.ok() || back.value() != decoded.value()) __builtin_trap();
    return 0;
}
