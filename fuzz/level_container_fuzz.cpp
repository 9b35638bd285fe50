// Arbitrary text read as the built-in level data and as the level-update file: a record
// list or an error, the same answer as the library's own parser followed by the value reader,
// and whatever was read writes back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/Debug.h"

namespace {

template <class T>
void WritesBackTheSame(const T& record) {
    const std::string text = engine::ToJson(record);
    const engine::JsonResult<T> reread = engine::FromJson<T>(text);
    if (!reread.ok() || engine::ToJson(reread.value()) != text) __builtin_trap();
}

// The one-pass reader accepts what the library parser and the value reader accept, and reads
// the same records from it.
template <class T>
void AgreesWithTheLibrary(std::string_view text, const engine::JsonResult<T>& streamed) {
    // Both refuse text nested deeper than 512 levels; the library parser alone does not.
    if (!streamed.ok() && streamed.error().find("nested deeper") != std::string::npos) return;
    engine::Json parsed = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        if (streamed.ok()) __builtin_trap();
        return;
    }
    const engine::JsonResult<T> library = engine::FromJsonValue<T>(parsed);
    if (library.ok() != streamed.ok()) __builtin_trap();
    if (library.ok() && engine::ToJson(library.value()) != engine::ToJson(streamed.value())) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto list = engine::FromJson<std::vector<GameLevelDataContainer>>(text);
    AgreesWithTheLibrary(text, list);
    if (auto levels = GameLevelDataContainer::FromArrayText(text); levels.ok()) WritesBackTheSame(levels.value());
    const auto batch = engine::FromJson<NewGameLevelDataContainer>(text);
    AgreesWithTheLibrary(text, batch);
    if (batch.ok()) WritesBackTheSame(batch.value());
    return 0;
}
