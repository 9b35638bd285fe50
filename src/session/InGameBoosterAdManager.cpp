#include "session/InGameBoosterAdManager.h"

#include <algorithm>

#include "core/GameDataManager.h"

void InGameBoosterAdManager::Initialize(int maxAdCount, int maxPlayCount, int lvLimit) {
    MaxAvailableShowCount = maxAdCount;
    LevelPlayCount = maxPlayCount;
    LevelLimit = lvLimit;
    const UserGameDataContainer* record = GameDataManager::GameData();
    if (!record) return;
    const auto& tables = record->adRewardTable;
    const auto row = std::find_if(tables.begin(), tables.end(), [](const AdRewardTable_Json& t) { return t.type == 1; });
    if (row != tables.end()) adRewardTable.Initialize(*row);
}
