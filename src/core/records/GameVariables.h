#pragma once
// Tuning of the flying-goods effect and the counter glows: our own values, kept as the built-in
// resource "Tuning/GameVariables" and reached through LocalDataManager::var. Nothing assigns them
// in code; fields left out of the file keep the values below.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Json.h"

// How many goods one source sends and over how many seconds they leave.
struct CountValuePair {
    std::int32_t count = 0;
    float time = 0.f;

    DORVANE_RECORD(CountValuePair, count, time)
};

struct GameVariables {
    static constexpr std::string_view kResourceName = "Tuning/GameVariables";

    float EarnAroundRadius = 60.f;
    float EarnAroundTime = 0.3f;
    float EarnMoveToTime = 0.6f;
    float EarnAlphaInTime = 0.15f;
    float EarnAlphaWaitTime = 0.3f;
    float EarnAlphaOutTime = 0.3f;
    float EarnHeartScaleLobby = 1.f;
    float EarnHeartScaleInGame = 1.f;
    float EarnHeartAlpha = 1.f;
    CountValuePair EarnHeartShop{5, 0.3f};
    CountValuePair EarnHeartAD{1, 0.1f};
    float EarnCoinScaleLobby = 1.f;
    float EarnCoinScaleInGame = 1.f;
    float EarnCoinAlpha = 1.f;
    std::vector<CountValuePair> EarnCoinShop;
    CountValuePair EarnCoinQuest{10, 0.2f};
    CountValuePair EarnCoinLeague{10, 0.2f};
    float EarnMedalScaleLobby = 1.f;
    float EarnMedalScaleInGame = 1.f;
    float EarnMedalAlpha = 1.f;
    std::vector<std::int32_t> EarnMedalLimitsQuest;
    std::vector<CountValuePair> EarnMedalQuest;
    std::vector<std::int32_t> EarnMedalLimitsClear;
    std::vector<CountValuePair> EarnMedalClear;
    CountValuePair EarnMedalFailed{1, 0.1f};
    float QuestRewardScale = 1.f;
    CountValuePair QuestReward{5, 0.3f};
    float ItemShopScaleLobby = 1.f;
    float ItemShopScaleInGame = 1.f;
    std::vector<CountValuePair> ItemShop;   // bundle n at index n - 1
    float ItemShopMoveSpeed = 0.5f;

    DORVANE_RECORD(GameVariables, EarnAroundRadius, EarnAroundTime, EarnMoveToTime, EarnAlphaInTime,
                   EarnAlphaWaitTime, EarnAlphaOutTime, EarnHeartScaleLobby, EarnHeartScaleInGame, EarnHeartAlpha,
                   EarnHeartShop, EarnHeartAD, EarnCoinScaleLobby, EarnCoinScaleInGame, EarnCoinAlpha, EarnCoinShop,
                   EarnCoinQuest, EarnCoinLeague, EarnMedalScaleLobby, EarnMedalScaleInGame, EarnMedalAlpha,
                   EarnMedalLimitsQuest, EarnMedalQuest, EarnMedalLimitsClear, EarnMedalClear, EarnMedalFailed,
                   QuestRewardScale, QuestReward, ItemShopScaleLobby, ItemShopScaleInGame, ItemShop,
                   ItemShopMoveSpeed)
};
