// Arbitrary text read as a game-init reply or cache: the reader answers with a record or
// an error, never a crash; what it accepts survives our own cache writer unchanged, and
// the post-read passes that need no scene (tutorial flags, game options) take it as well.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "engine/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::JsonResult<NewItems> read = GameDataManager::ReadGameInitText(text);
    if (!read.ok()) return 0;

    UserGameDataContainer& record = read.value().result;
    record.ShareItemList();
    record.ParseFlag();
    record.ApplyGameOptions();
    GameGlobalData::ResetForTest();

    const std::string cache = record.ToSavedText();
    engine::JsonResult<NewItems> again = GameDataManager::ReadGameInitText(cache);
    if (!again.ok()) __builtin_trap();
    UserGameDataContainer& reloaded = again.value().result;
    reloaded.ShareItemList();
    if (reloaded.ToSavedText() != cache) __builtin_trap();
    return 0;
}
