#pragma once
// Lives, unlimited lives and the timed buffs, kept on the device only.
//
// A buff (and unlimited lives) is a flag, a duration in seconds and a start time in UTC
// seconds. A grant that finds the flag off calls the buff's Init…Tick (duration 0, start
// now, saved) and sets the flag to 1; then it adds its seconds to the duration. A grant
// does not save; the next refresh does.
//
// This holds the fields and the restarts that grants use; the refill, the refreshes and
// the app clock land with the economy.
#include "core/Singleton.h"

class LifeManager : public Singleton<LifeManager> {
public:
    LifeManager();

    // ---- lives and unlimited lives ----
    int maxLifeCount = 5;
    int life = 5;
    int lastLifeTick = 0;    // refill period start, or the unlimited period's start while isFreeLife
    int isFreeLife = 0;      // 1 while unlimited lives run
    int freeFeedTime = 0;    // length of the unlimited period, from lastLifeTick

    // ---- timed buffs: flag (1 = on), seconds, start ----
    int isMedalBuff = 0;
    int medalBuffTime = 3600;
    int lastMedalTick = 0;
    int isTurtleBuff = 0;
    int TurtleBuffTime = 0;
    int lastTurtleTick = 0;
    int isUFOBuff = 0;
    int UFOBuffTime = 0;
    int lastUFOTick = 0;
    int isRocketBuff = 0;
    int RocketBuffTime = 0;
    int lastRocketTick = 0;
    int isOneMoveBuff = 0;
    int OneMoveBuffTime = 0;
    int lastOneMoveTick = 0;

    // ---- ad offers ----
    int adCoinFeedTime = 14400;   // seconds between free-coin ad offers; set after each game-data load

    // Restart a clock: duration 0, start now, saved.
    void InitLifeTick();
    void InitTurtleTick();
    void InitUFOTick();
    void InitRocketTick();
    void InitOneMoveTick();

    // Each writes its keys together.
    void SaveLifeData();   // "HeartCount", "HeartTick", "FreeLifeAble", "FreeFeedTime"
    void SaveTurtleData();
    void SaveUFOData();
    void SaveRocketData();
    void SaveOneMoveData();

protected:
    void Awake() override;
};
