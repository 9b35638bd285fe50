#include "economy/LifeManager.h"

#include <string_view>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Time.h"

namespace {

// Whole UTC seconds since 1970; the stored starts are 32-bit.
int NowSeconds() { return static_cast<int>(engine::Time::UtcNowSeconds()); }

void SaveBuff(std::string_view startKey, int start, std::string_view flagKey, int flag, std::string_view timeKey,
              int seconds) {
    engine::Prefs::SetInt(startKey, start);
    engine::Prefs::SetInt(flagKey, flag);
    engine::Prefs::SetInt(timeKey, seconds);
}

} // namespace

LifeManager::LifeManager() {
    const int now = engine::Engine::HasCurrent() ? NowSeconds() : 0;
    lastLifeTick = lastMedalTick = lastTurtleTick = lastUFOTick = lastRocketTick = lastOneMoveTick = now;
}

void LifeManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void LifeManager::InitLifeTick() {
    freeFeedTime = 0;
    lastLifeTick = NowSeconds();
    SaveLifeData();
}

void LifeManager::InitTurtleTick() {
    TurtleBuffTime = 0;
    lastTurtleTick = NowSeconds();
    SaveTurtleData();
}

void LifeManager::InitUFOTick() {
    UFOBuffTime = 0;
    lastUFOTick = NowSeconds();
    SaveUFOData();
}

void LifeManager::InitRocketTick() {
    RocketBuffTime = 0;
    lastRocketTick = NowSeconds();
    SaveRocketData();
}

void LifeManager::InitOneMoveTick() {
    OneMoveBuffTime = 0;
    lastOneMoveTick = NowSeconds();
    SaveOneMoveData();
}

void LifeManager::SaveLifeData() {
    engine::Prefs::SetInt("HeartCount", life);
    engine::Prefs::SetInt("HeartTick", lastLifeTick);
    engine::Prefs::SetInt("FreeLifeAble", isFreeLife);
    engine::Prefs::SetInt("FreeFeedTime", freeFeedTime);
}

void LifeManager::SaveTurtleData() {
    SaveBuff("lastTurtleTick", lastTurtleTick, "isTurtleBuff", isTurtleBuff, "TurtleBuffTime", TurtleBuffTime);
}

void LifeManager::SaveUFOData() {
    SaveBuff("lastUFOTick", lastUFOTick, "isUFOBuff", isUFOBuff, "UFOBuffTime", UFOBuffTime);
}

void LifeManager::SaveRocketData() {
    SaveBuff("lastRocketTick", lastRocketTick, "isRocketBuff", isRocketBuff, "RocketBuffTime", RocketBuffTime);
}

void LifeManager::SaveOneMoveData() {
    SaveBuff("lastOneMoveTick", lastOneMoveTick, "isOneMoveBuff", isOneMoveBuff, "OneMoveBuffTime", OneMoveBuffTime);
}
