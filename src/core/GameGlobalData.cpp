#include "core/GameGlobalData.h"

#include <utility>

#include "core/GameHooks.h"
#include "engine/Engine.h"

namespace {

// Coins each counted use is worth, by ITEM_USE_HISTORY_TYPE.
constexpr GameGlobalData::ItemUseHistory kItemUsePrice{
    30,  // MOVE_PACK
    25,  // PUNCH_GUN
    40,  // SHOVEL
    50,  // DART
    50,  // NET_GUN
    35,  // SISSORS
    20,  // UFO
    20,  // TURTLE
    15,  // MOVE3
};

// The history slot of a type, or -1 for anything outside the counted kinds (the type may
// come from a number the server sent).
int HistoryIndex(ITEM_USE_HISTORY_TYPE type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < GameGlobalData::kItemUseHistoryCount ? index : -1;
}

} // namespace

void GameGlobalData::SetHVUID(std::string id) {
    hv_uid = std::move(id);
    // State set before the engine runs (tools, plain tests) has no analytics to tell.
    if (!engine::Engine::HasCurrent()) return;
    if (GameHooks::userIdChanged) GameHooks::userIdChanged();
}

void GameGlobalData::SetHardLevelLoaderType(HardLevelLoaderType type) { hardLevelLoaderType = type; }

engine::Observable<int> GameGlobalData::OnRankingLoadAsObservable() { return onRankingUpdated.AsObservable(); }

void GameGlobalData::ClearItemUseHistory() { aryItemUseHistory.fill(0); }

void GameGlobalData::AddItemUseHistory(ITEM_USE_HISTORY_TYPE type) {
    if (const int index = HistoryIndex(type); index >= 0) ++aryItemUseHistory[index];
}

int GameGlobalData::GetItemUseCount(ITEM_USE_HISTORY_TYPE type) {
    const int index = HistoryIndex(type);
    return index >= 0 ? aryItemUseHistory[index] : 0;
}

int GameGlobalData::CalcItemHistoryPrice() {
    int price = 0;
    for (int i = 0; i < kItemUseHistoryCount; ++i) price += aryItemUseHistory[i] * kItemUsePrice[i];
    return price;
}

void GameGlobalData::ResetForTest() {
#define GAME_GLOBAL_DATA_RESET(type, name, ...) name = __VA_ARGS__;
    GAME_GLOBAL_DATA_FIELDS(GAME_GLOBAL_DATA_RESET)
#undef GAME_GLOBAL_DATA_RESET
}
