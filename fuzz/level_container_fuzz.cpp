// Arbitrary text read as the built-in level data and as the level-update file: a record
// list or an error, and whatever was read writes back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/LevelRecords.h"
#include "engine/Debug.h"

namespace {

template <class T>
void WritesBackTheSame(const T& record) {
    const std::string text = engine::ToJson(record);
    const engine::JsonResult<T> reread = engine::FromJson<T>(text);
    if (!reread.ok() || engine::ToJson(reread.value()) != text) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto levels = GameLevelDataContainer::FromArrayText(text); levels.ok()) WritesBackTheSame(levels.value());
    if (auto batch = engine::FromJson<NewGameLevelDataContainer>(text); batch.ok()) WritesBackTheSame(batch.value());
    return 0;
}
