/*
 * Decides whether a start booster may be offered and draws the one that is earned. Initialize must
 * have found a reward table before IsBoosterAvailable can pass.
 */
#include "session/InGameBoosterAdManager.h"

#include <algorithm>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "server/NetworkManager.h"

void InGameBoosterAdManager::Initialize(int maxAdCount, int maxPlayCount, int lvLimit) {
    MaxAvailableShowCount = maxAdCount;
    LevelPlayCount = maxPlayCount;
    LevelLimit = lvLimit;
    const UserGameDataContainer* record = GameDataManager::GameData();
    // The three limits are already stored here, even when there is no game data yet.
    if (!record) return;
    const auto& tables = record->adRewardTable;
    const auto row = std::find_if(tables.begin(), tables.end(), [](const AdRewardTable_Json& t) { return t.type == 1; });
    if (row != tables.end()) adRewardTable.Initialize(*row);
}

bool InGameBoosterAdManager::IsBoosterAvailable(int level) const {
    if (adRewardTable.RewardTableCount() < 1) return false;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    if (!user) return false;
    if (user->game_level < LevelLimit) return false;
    // Treasure and crown levels skip only this test of the level number; the player's own level
    // was tested above regardless.
    if (!GameGlobalData::isTreauseLevel && !GameGlobalData::isChampLeagueLevel && level < LevelLimit) return false;
    if (user->reg_since_ago < 30) return false;
    if (user->pay_count > 0) return false;
    if (remainADCount <= 0) return false;
    // With LevelPlayCount 3, a nowPlayCount of 2 refuses and 3 allows; 0 turns the spacing off.
    return LevelPlayCount == 0 || nowPlayCount >= LevelPlayCount;
}

int InGameBoosterAdManager::GetRandomBooster() {
    // The member keeps the result, so a new draw overwrites a booster not yet taken.
    earnBoosterID = adRewardTable.GetRandomBooster();
    return earnBoosterID;
}

std::string_view InGameBoosterAdManager::BoosterName(int rewardId) {
    switch (rewardId) {
    case 0: return "Ingame Move3";
    case 1: return "Ingame Boomerang";
    case 2: return "Ingame rocket";
    case 3: return "Ingame TNT";
    case 4: return "Ingame Move1";
    default: return {};
    }
}
