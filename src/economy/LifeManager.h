#pragma once
// Lives, unlimited lives and the timed buffs, kept on the device only, and the app clock.
//
// A buff (and unlimited lives) is a flag, a duration in seconds and a start time in UTC
// seconds. A grant that finds the flag off calls the buff's Init…Tick (duration 0, start
// now, saved) and sets the flag to 1; then it adds its seconds to the duration. A grant
// does not save; the next refresh does.
//
// The app clock runs on every fixed step once StartLifeManager has run: it refreshes the
// lives and the buffs, counts down the server-given timers of other features, and raises
// OnTicking with the whole seconds gathered. Two kinds of countdown: the server timers lose
// the fraction (whole seconds are taken once more than one has gathered, the rest dropped);
// the tick, the gift-card challenge and the per-second timers keep it.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"

class LifeManager : public Singleton<LifeManager> {
public:
    LifeManager();

    // ---- lives and unlimited lives ----
    int maxLifeCount = 5;
    int feedHeartTimeSec = 1200;   // real seconds per regenerated life
    int life = 5;
    int lastLifeTick = 0;    // refill period start, or the unlimited period's start while isFreeLife
    int isFreeLife = 0;      // 1 while unlimited lives run
    int freeFeedTime = 0;    // length of the unlimited period, from lastLifeTick
    int restTime = 0;        // the last remaining seconds a refresh computed
    std::string strID_Full = "Common_Text_Full"; // text key of the full-lives label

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

    // ---- the app clock ----
    engine::Subscription LifeTimerDisposable;   // the fixed-step subscription, kept for the run
    // Accumulators of the countdowns that drop the fraction.
    float questTime = 0.f;
    float saleTime = 0.f;
    float tBoxTime = 0.f;
    float freeGachaTime = 0.f;
    float costumeChargeTime = 0.f;
    // The tick: real seconds since start-up, previous and current, and the unspent fraction.
    double prevTimeSinceStartUp = 0;
    double nowTimeSinceStartUp = 0;
    double elapsedSec = 0;
    // Whole seconds gathered since the previous tick; a do-nothing handler is always there.
    engine::Event<int> OnTicking;
    // The coin sale's countdown reached 0 in the lobby; the lobby hides its sale timer.
    engine::Event<> OnCoinSaleEnded;
    // New quests were asked for in the lobby; the lobby shows its quest button's mark.
    engine::Event<> OnNewQuestsDue;
    // The gift-card challenge countdown runs only while this is set (the lobby sets it).
    bool initAWSChallenge = false;
    double aws_prevTimeSinceStartUp = 0;
    double aws_nowTimeSinceStartUp = 0;
    double aws_elapsedSec = 0;
    // Stop flag of the developer reset: refreshes and the server countdowns do nothing.
    bool isPure = false;

    // ---- ad offers ----
    int adCoinFeedTime = 14400;   // seconds between free-coin ad offers; set after each game-data load
    int AdCoinLifeTick = 0;       // start of the current coin-ad wait, kept under "Ad_Coin_Tiem"
    bool isCoinADWaiting = true;  // the coin shops offer the coin ad only while false
    int CoinTime = 0;             // the wait left as last computed

    // Once, when the title scene leaves: the coin-ad wait, every load, then the clock.
    void StartLifeManager();
    // One step of the clock, as the fixed-step subscription runs it.
    void ClockStep();

    // ---- lives ----
    void LoadLifeData();
    // Refill and unlimited-life expiry; the text to show beside the lives.
    std::string RefreshLifeTime();
    int GetLifeRemainTimeSec() const;
    int GetFreeLifeRemainTimeSec() const;
    int GetCurrentHeartCount() const { return life; }
    bool IsLifeFull() const { return life >= maxLifeCount; }
    void RemoveOneLife();   // a level start
    void AddLife1();        // a cleared level, an accepted life, a life-shop video
    void AddLifeMax();      // full, saved, and the time of it under "LastHeartTime"
    void DecreaseLife();    // developer: one less with no unlimited check and no funnel step
    void Add3Life_Mirel(int lifeCnt);
    // The UTC time (UTC seconds) as 100-ns ticks since 0001-01-01, in decimal.
    void SetLastHeartTime(std::int64_t utcSeconds);
    void SetLastUnlimitHeartTime(std::int64_t utcSeconds);
    // "mm:ss" below an hour, "h:mm:ss" from an hour on.
    static std::string MakeTimeString(int restTime);

    // ---- buffs ----
    void LoadMedalData();
    void LoadTurtleData();
    void LoadUFOData();
    void LoadRocketData();
    void LoadOneMoveData();

    // Restart a clock: duration 0, start now, saved. The medal buff keeps its duration.
    void InitLifeTick();
    void InitMedalTick();
    void InitTurtleTick();
    void InitUFOTick();
    void InitRocketTick();
    void InitOneMoveTick();
    // The timed buff of a costume claim or a capsule (reward ids 9..25): started when off, then
    // `seconds` added. False for an id that is no timed buff.
    bool AddTimedReward(int rewardId, int seconds);
    // The turtle buff off, its start now, saved.
    void initTurtleBuff();

    // Each writes its keys together.
    void SaveLifeData();   // "HeartCount", "HeartTick", "FreeLifeAble", "FreeFeedTime"
    void SavemedalData();
    void SaveTurtleData();
    void SaveUFOData();
    void SaveRocketData();
    void SaveOneMoveData();

    // Ends the buff when its time is up and saves; the time left as text, empty while off.
    std::string RefreshMedalTime();
    std::string RefreshTurtleTime();
    std::string RefreshUFOTime();
    std::string RefreshRocketTime();
    std::string RefreshOneMoveTime();

    int GetMedalRemainTimeSec() const;
    int GetTurtleRemainTimeSec() const;
    int GetUFORemainTimeSec() const;
    int GetRocketRemainTimeSec() const;
    int GetOneMoveRemainTimeSec() const;

    // ---- countdowns of the clock step ----
    void AwsChallenge();
    void TickingEvt();
    void QuestLeftTime();
    void SaleTime();
    void tBoxTimeLoop();
    void FreeGachaTimeLoop();
    void CostumeChargeTimeLoop();

    // ---- per-second timers: the callback gets the whole seconds passed, once a frame at
    // most; they run on this manager until killed ----
    using TimerHandle = engine::RoutineHandle;
    TimerHandle CreateTimer(std::function<void(int)> onTick);
    void KillTimer(const TimerHandle& handle);

    // ---- coin-ad wait ----
    int GetAdCoinTime() const;
    void SetAdCoinTime(int time);
    int GetFreeCoinRemainTimeSec() const;
    void AdCoinTimeRefresh();

protected:
    void Awake() override;

private:
    struct Buff;
    static const Buff kMedal, kTurtle, kUFO, kRocket, kOneMove;
    void LoadBuff(const Buff& buff);
    void SaveBuff(const Buff& buff);
    std::string RefreshBuff(const Buff& buff);
    int RemainOf(const Buff& buff) const;

    // Real seconds since the previous fixed step of the clock, the lossy countdowns' delta.
    float StepDelta() const { return stepDelta_; }
    template <class Get, class Set, class OnEnd>
    void LossyCountdown(float& accumulator, Get get, Set set, OnEnd onEnd);

    engine::Routine TimerLoop(std::function<void(int)> onTick);

    double prevStepRealTime_ = 0;
    float stepDelta_ = 0.f;
};
