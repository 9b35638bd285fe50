/*
 * Keeps lives, unlimited lives and five timed buffs in step with the device clock, and drives the
 * countdowns that other features share. StartLifeManager loads the saved state and then subscribes
 * ClockStep to the fixed update, so the loads come before the first step, whose refreshes write
 * members back to the preferences. Expiry is worked out from a stored UTC start and a duration, so
 * time spent with the app closed counts. The countdowns of server values use real time since
 * start-up instead, so they move only while the app runs. The five buffs share one load, save and
 * refresh path through a table of member pointers.
 */
#include "economy/LifeManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/PackedDateTime.h"
#include "core/locale/LocaleManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Observable.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

// Whole UTC seconds since 1970; the stored starts are 32-bit.
int NowSeconds() { return static_cast<int>(engine::Time::UtcNowSeconds()); }

// Real seconds since start-up at this frame, exact to the engine's tick.
double RealSeconds() { return engine::TicksToSeconds(engine::Time::unscaledTimeTicks()); }

// Seconds left of a period of `length` begun `elapsed` seconds ago: never below 0, and never
// more than the period itself, which a clock set back before the start would show.
int Remaining(int length, long long elapsed) {
    // With a length of 1200, an elapsed time of 500 leaves 700, 1500 gives -300 and is raised to
    // 0, and -60 gives 1260 and is cut to 1200. The inner max keeps the upper bound at 0 for a
    // negative length, because std::clamp needs its low bound not to exceed the high one.
    const long long left = static_cast<long long>(length) - elapsed;
    return static_cast<int>(std::clamp<long long>(left, 0, std::max(length, 0)));
}

// Widened to 64 bits before the subtraction, so no stored start can overflow it. The result is
// negative when the device clock stands before `start`.
long long Since(int start) { return static_cast<long long>(NowSeconds()) - start; }

// The lossless count: whole seconds of the real time gathered since `previous`, the fraction
// kept in `elapsed`; 0 before a whole second has gathered.
int GatherWholeSeconds(double& previous, double& now, double& elapsed) {
    // The caller owns all three values, so several countdowns can gather side by side. With 0.7
    // kept and 1.6 s passed, the sum is 2.3: 2 is returned and 0.3 stays for the next call. A long
    // gap comes back in one call, so callers must cope with more than 1.
    now = RealSeconds();
    elapsed += now - previous;
    previous = now;
    if (elapsed < 1.0) return 0;
    const double whole = std::floor(elapsed);
    elapsed -= whole;
    return static_cast<int>(whole);
}

void DoNothing(int) {}

} // namespace

// ---- buffs: one shape, five instances ----

struct LifeManager::Buff {
    // Member pointers let LoadBuff, SaveBuff and RefreshBuff work on any buff, while the fields
    // stay plain ints that the Init methods and AddTimedReward use by name.
    int LifeManager::*flag;
    int LifeManager::*seconds;
    int LifeManager::*start;
    // Changing a key makes the value already stored on a device unreachable, and the buff then
    // loads its defaults.
    std::string_view startKey, flagKey, secondsKey;
    // The duration loaded when none was ever stored: 3600 for the medal buff, 0 for the other
    // four.
    int absentSeconds;
    bool clearsWornCostume;   // the one-move buff comes from the worn costume
};

// These initialisers go by position. The pointers run flag, seconds, start, but the keys run
// start, flag, seconds; members of one group share a type, so a swapped pair would still compile.
const LifeManager::Buff LifeManager::kMedal{&LifeManager::isMedalBuff, &LifeManager::medalBuffTime,
                                            &LifeManager::lastMedalTick, "lastMedalTick", "isMedalBuff",
                                            "medalBuffTime", 3600, false};
const LifeManager::Buff LifeManager::kTurtle{&LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime,
                                             &LifeManager::lastTurtleTick, "lastTurtleTick", "isTurtleBuff",
                                             "TurtleBuffTime", 0, false};
const LifeManager::Buff LifeManager::kUFO{&LifeManager::isUFOBuff, &LifeManager::UFOBuffTime,
                                          &LifeManager::lastUFOTick, "lastUFOTick", "isUFOBuff", "UFOBuffTime", 0,
                                          false};
const LifeManager::Buff LifeManager::kRocket{&LifeManager::isRocketBuff, &LifeManager::RocketBuffTime,
                                             &LifeManager::lastRocketTick, "lastRocketTick", "isRocketBuff",
                                             "RocketBuffTime", 0, false};
const LifeManager::Buff LifeManager::kOneMove{&LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime,
                                              &LifeManager::lastOneMoveTick, "lastOneMoveTick", "isOneMoveBuff",
                                              "OneMoveBuffTime", 0, true};

LifeManager::LifeManager() {
    // Without a running engine no clock is read, and the starts and real times begin at 0.
    const bool running = engine::Engine::HasCurrent();
    const int now = running ? NowSeconds() : 0;
    lastLifeTick = lastMedalTick = lastTurtleTick = lastUFOTick = lastRocketTick = lastOneMoveTick = now;
    // Seeding the previous times with the present keeps the first gather from counting everything
    // since start-up.
    const double real = running ? RealSeconds() : 0;
    prevTimeSinceStartUp = aws_prevTimeSinceStartUp = prevStepRealTime_ = real;
    OnTicking.Add(&DoNothing);
}

// The clock's subscription and the per-second timers are tied to this object, so it has to outlive
// scene changes.
void LifeManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void LifeManager::StartLifeManager() {
    isCoinADWaiting = true;
    // A stored 0 means that no wait is on record: the ad is on offer at once, and the start
    // becomes now in memory only. Any other value resumes the wait from that start.
    AdCoinLifeTick = GetAdCoinTime();
    if (AdCoinLifeTick == 0) {
        isCoinADWaiting = false;
        AdCoinLifeTick = NowSeconds();
    }
    LoadLifeData();
    LoadMedalData();
    LoadTurtleData();
    LoadUFOData();
    LoadRocketData();
    LoadOneMoveData();
    // A second call still repeats the loads above but stops here, since two subscriptions would do
    // the work of each step twice.
    if (LifeTimerDisposable) {
        engine::Debug::LogWarning("[LifeManager] the clock already runs; started once per run");
        return;
    }
    // Taken again just before the clock starts. Otherwise the first delta would hold all the time
    // since construction, and the server countdowns would lose it in one go.
    prevStepRealTime_ = RealSeconds();
    LifeTimerDisposable =
        engine::Observable<>::EveryFixedUpdate().Subscribe([this](std::int64_t) { ClockStep(); }).AddTo(this);
}

void LifeManager::ClockStep() {
    // Real time since the previous step: several steps in one frame share the frame's time.
    const double now = RealSeconds();
    // Must be set before the calls below, because the lossy countdowns read it through StepDelta.
    stepDelta_ = static_cast<float>(now - prevStepRealTime_);
    prevStepRealTime_ = now;

    AwsChallenge();
    RefreshLifeTime();
    TickingEvt();
    QuestLeftTime();
    SaleTime();
    tBoxTimeLoop();
    RefreshMedalTime();
    RefreshTurtleTime();
    RefreshUFOTime();
    RefreshRocketTime();
    RefreshOneMoveTime();
    FreeGachaTimeLoop();
    CostumeChargeTimeLoop();
}

// ---- lives ----

void LifeManager::LoadLifeData() {
    life = engine::Prefs::GetInt("HeartCount", maxLifeCount);
    lastLifeTick = engine::Prefs::GetInt("HeartTick", NowSeconds());
    isFreeLife = engine::Prefs::GetInt("FreeLifeAble", 0);
    freeFeedTime = engine::Prefs::GetInt("FreeFeedTime", 0);
    // Applies at once what happened while the app was closed: lives regained, or an unlimited
    // period that ran out.
    RefreshLifeTime();
}

std::string LifeManager::RefreshLifeTime() {
    // Three cases follow, in this order: unlimited lives, full lives, refilling. The full case
    // returns early, so it neither saves nor changes restTime.
    if (isPure) return {};
    if (isFreeLife == 1) {
        const long long elapsed = Since(lastLifeTick);
        // A period of no length (or less) has nothing left to run: it ends now.
        if (freeFeedTime <= 0 || elapsed / freeFeedTime >= 1) {
            life = 5;
            isFreeLife = 0;
            lastLifeTick = NowSeconds();
            if (LocalDataManager* local = LocalDataManager::Instance()) {
                const int worn = local->GetCostumeWearItem();
                // Costumes 10 to 12 carry the same numbers as the reward ids that grant unlimited
                // lives in AddTimedReward; one of them is taken off when the period ends, and
                // other costumes stay on.
                if (worn == 10 || worn == 11 || worn == 12) local->SetCostumeWearItem(0);
                const int scene = GameGlobalData::CURRENT_SCENE;
                const bool inLevel = scene == GameGlobalData::INGAME_SCENE;
                if (inLevel || scene == GameGlobalData::LOBBY_SCENE) {
                    const int level = local->GetGameLevel();
                    FacebookManager* social = FacebookManager::Instance();
                    if (level != 0 && social) social->SendAppEventFreeLife(inLevel ? 1 : 0, "NULL", std::to_string(level));
                    local->SetFreeLifeUp(0);
                }
            }
        }
        restTime = GetFreeLifeRemainTimeSec();
    } else if (life >= maxLifeCount) {
        // Without a locale manager the text key itself is returned.
        const LocaleManager* locale = LocaleManager::Instance();
        return locale ? locale->GetStr(strID_Full) : strID_Full;
    } else {
        // Time away can bring several lives: 2500 s at 1200 s per life gives 2 periods, so 1 life
        // becomes 3, and the clamp stops at maxLifeCount. A clock set back gives less than 1
        // period and takes nothing away. feedHeartTimeSec divides here and must not be 0.
        const long long periods = Since(lastLifeTick) / feedHeartTimeSec;
        if (periods >= 1) {
            life = static_cast<int>(std::clamp<long long>(life + periods, 0, maxLifeCount));
            lastLifeTick = NowSeconds();
        }
        restTime = GetLifeRemainTimeSec();
    }
    SaveLifeData();
    return MakeTimeString(restTime);
}

int LifeManager::GetLifeRemainTimeSec() const { return Remaining(feedHeartTimeSec, Since(lastLifeTick)); }

int LifeManager::GetFreeLifeRemainTimeSec() const { return Remaining(freeFeedTime, Since(lastLifeTick)); }

void LifeManager::RemoveOneLife() {
    if (isFreeLife == 1 || life <= 0) return;
    // Only a loss from the full count starts a refill period. From 4 lives down the running period
    // goes on, so losing another life does not delay the next one. The test has to come before the
    // subtraction.
    if (life == maxLifeCount) lastLifeTick = NowSeconds();
    life -= 1;
    if (life == 0) {
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventInitialLaunchFunnel("102. No More Lives",
                                                    FacebookManager::InitialLaunchFunnelParameter::None, 0);
    }
    SaveLifeData();
}

void LifeManager::AddLife1() {
    if (isFreeLife == 1) return;
    // At 4 the plain step below gives 5. From 5 up, AddLifeMax sets the count to maxLifeCount,
    // which also brings down a count that Add3Life_Mirel raised above it.
    if (life > 4) {
        AddLifeMax();
        return;
    }
    life += 1;
    SaveLifeData();
}

void LifeManager::AddLifeMax() {
    // lastLifeTick is left alone: it has no use while the count is full, and RemoveOneLife
    // restarts it when a life is next spent.
    life = maxLifeCount;
    SaveLifeData();
    SetLastHeartTime(engine::Time::UtcNowSeconds());
}

void LifeManager::DecreaseLife() {
    if (life == maxLifeCount) lastLifeTick = NowSeconds();
    life -= 1;
    SaveLifeData();
}

void LifeManager::Add3Life_Mirel(int lifeCnt) {
    // No upper bound is applied. RefreshLifeTime treats a count above maxLifeCount as full and
    // leaves it as it is.
    life += lifeCnt;
    SaveLifeData();
}

namespace {
std::string TicksSinceYearOne(std::int64_t utcSeconds) {
    // One second is 10,000,000 ticks, so the total is far too large for a 32-bit preference and is
    // stored as decimal text.
    return std::to_string(PackedDateTime::kTicksAtUnixEpoch +
                          utcSeconds * 1'000'000 * PackedDateTime::kTicksPerMicrosecond);
}
} // namespace

void LifeManager::SetLastHeartTime(std::int64_t utcSeconds) {
    engine::Prefs::SetString("LastHeartTime", TicksSinceYearOne(utcSeconds));
}

void LifeManager::SetLastUnlimitHeartTime(std::int64_t utcSeconds) {
    engine::Prefs::SetString("LastHeartUnlimitTime", TicksSinceYearOne(utcSeconds));
}

std::string LifeManager::MakeTimeString(int rest) {
    // 125 gives "02:05" and 3725 gives "1:02:05". The callers here pass a result of Remaining, so
    // `rest` is not negative.
    if (rest < 3600) return engine::Format("{0:D2}:{1:D2}", rest / 60, rest % 60);
    return engine::Format("{0}:{1:D2}:{2:D2}", rest / 3600, rest % 3600 / 60, rest % 60);
}

void LifeManager::InitLifeTick() {
    // lastLifeTick serves both the refill and the unlimited period, so this also discards the
    // start of a running refill. AddTimedReward sets the flag after this returns, so the save
    // below still holds the old one.
    freeFeedTime = 0;
    lastLifeTick = NowSeconds();
    SaveLifeData();
}

void LifeManager::SaveLifeData() {
    engine::Prefs::SetInt("HeartCount", life);
    engine::Prefs::SetInt("HeartTick", lastLifeTick);
    engine::Prefs::SetInt("FreeLifeAble", isFreeLife);
    engine::Prefs::SetInt("FreeFeedTime", freeFeedTime);
}

// ---- buffs ----

void LifeManager::LoadBuff(const Buff& buff) {
    // Reads only. A buff that ran out while the app was closed is ended by its first RefreshBuff,
    // whereas the lives are refreshed right in their load.
    this->*buff.start = engine::Prefs::GetInt(buff.startKey, NowSeconds());
    this->*buff.flag = engine::Prefs::GetInt(buff.flagKey, 0);
    this->*buff.seconds = engine::Prefs::GetInt(buff.secondsKey, buff.absentSeconds);
}

void LifeManager::SaveBuff(const Buff& buff) {
    engine::Prefs::SetInt(buff.startKey, this->*buff.start);
    engine::Prefs::SetInt(buff.flagKey, this->*buff.flag);
    engine::Prefs::SetInt(buff.secondsKey, this->*buff.seconds);
}

// The flag is not looked at: a buff that is off still gets a number from its last start and
// duration, so callers need to check the flag themselves.
int LifeManager::RemainOf(const Buff& buff) const { return Remaining(this->*buff.seconds, Since(this->*buff.start)); }

std::string LifeManager::RefreshBuff(const Buff& buff) {
    if (isPure || this->*buff.flag != 1) return {};
    const int seconds = this->*buff.seconds;
    // A buff with no time (or less) left to run ends now; a clock set back keeps it on.
    if (seconds <= 0 || Since(this->*buff.start) / seconds >= 1) {
        this->*buff.flag = 0;
        this->*buff.start = NowSeconds();
        // Sets the worn costume to 0 whichever one it is, unlike the end of unlimited lives, which
        // checks the id first.
        if (buff.clearsWornCostume) {
            if (LocalDataManager* local = LocalDataManager::Instance()) local->SetCostumeWearItem(0);
        }
    }
    restTime = RemainOf(buff);
    SaveBuff(buff);
    return MakeTimeString(restTime);
}

void LifeManager::LoadMedalData() { LoadBuff(kMedal); }
void LifeManager::LoadTurtleData() { LoadBuff(kTurtle); }
void LifeManager::LoadUFOData() { LoadBuff(kUFO); }
void LifeManager::LoadRocketData() { LoadBuff(kRocket); }
void LifeManager::LoadOneMoveData() { LoadBuff(kOneMove); }

void LifeManager::InitMedalTick() {
    lastMedalTick = NowSeconds();
    SavemedalData();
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

void LifeManager::initTurtleBuff() {
    // The duration is kept here, unlike in InitTurtleTick. With the flag at 0 the refresh skips
    // the buff, and the next grant clears the old duration before adding its own.
    isTurtleBuff = 0;
    lastTurtleTick = NowSeconds();
    SaveTurtleData();
}

void LifeManager::SavemedalData() { SaveBuff(kMedal); }
void LifeManager::SaveTurtleData() { SaveBuff(kTurtle); }
void LifeManager::SaveUFOData() { SaveBuff(kUFO); }
void LifeManager::SaveRocketData() { SaveBuff(kRocket); }
void LifeManager::SaveOneMoveData() { SaveBuff(kOneMove); }

std::string LifeManager::RefreshMedalTime() { return RefreshBuff(kMedal); }
std::string LifeManager::RefreshTurtleTime() { return RefreshBuff(kTurtle); }
std::string LifeManager::RefreshUFOTime() { return RefreshBuff(kUFO); }
std::string LifeManager::RefreshRocketTime() { return RefreshBuff(kRocket); }
std::string LifeManager::RefreshOneMoveTime() { return RefreshBuff(kOneMove); }

int LifeManager::GetMedalRemainTimeSec() const { return RemainOf(kMedal); }
int LifeManager::GetTurtleRemainTimeSec() const { return RemainOf(kTurtle); }
int LifeManager::GetUFORemainTimeSec() const { return RemainOf(kUFO); }
int LifeManager::GetRocketRemainTimeSec() const { return RemainOf(kRocket); }
int LifeManager::GetOneMoveRemainTimeSec() const { return RemainOf(kOneMove); }

// ---- countdowns ----

void LifeManager::AwsChallenge() {
    AWSChallengeInfo& challenge = GameGlobalData::awsChallengeInfo;
    // Not counting leaves the previous time alone: the next counted step takes all of it.
    if (!initAWSChallenge || !challenge.initalized.Value()) return;
    const int seconds = GatherWholeSeconds(aws_prevTimeSinceStartUp, aws_nowTimeSinceStartUp, aws_elapsedSec);
    // Nothing here stops the count at 0, so it can turn negative.
    if (seconds > 0) challenge.remain_time = challenge.remain_time.Value() - seconds;
}

void LifeManager::TickingEvt() {
    const int seconds = GatherWholeSeconds(prevTimeSinceStartUp, nowTimeSinceStartUp, elapsedSec);
    // After a stall of 3.2 s handlers get one call with 3, not three calls with 1.
    if (seconds > 0) OnTicking.Invoke(seconds);
}

template <class Get, class Set, class OnEnd>
void LifeManager::LossyCountdown(float& accumulator, Get get, Set set, OnEnd onEnd) {
    if (isPure) return;
    // `get` gives an empty value while the owner of the number is absent. `set` and `onEnd` run
    // only past the check below, which is why the callers' lambdas use their pointers without
    // testing them. `onEnd` runs in the step that reaches 0 or less; after that the value is no
    // longer positive and counting rests until someone sets it again.
    const auto value = get();
    // Written as a negated comparison so that a NaN in a double value also stops here.
    if (!value || !(*value > 0)) return;
    accumulator += StepDelta();
    if (!(accumulator > 1.f)) return;
    // The accumulator is above 1 here, so at least 1 is taken: 1.02 takes 1 and drops 0.02, 3.7
    // takes 3 and drops 0.7.
    const auto next = *value - static_cast<int>(accumulator);   // the fraction is lost
    set(next);
    accumulator = 0.f;
    if (next <= 0) onEnd();
}

void LifeManager::QuestLeftTime() {
    NetworkManager* network = NetworkManager::Instance();
    QuestBasicInfo_Json* quest = network ? network->questBasicInfo() : nullptr;
    LossyCountdown(
        questTime, [&] { return quest ? std::optional<double>(quest->newQuestRemainTime) : std::nullopt; },
        [&](double left) { quest->newQuestRemainTime = left; },
        [&] {
            // The countdown has just stored 0 or less, which would keep it at rest. A day in
            // seconds (24 * 60 * 60) starts it again without waiting for the answer to the request
            // below.
            quest->newQuestRemainTime = 86400;
            network->AskNewQuestForServer();
            if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE) OnNewQuestsDue.Invoke();
        });
}

void LifeManager::SaleTime() {
    NetworkManager* network = NetworkManager::Instance();
    CoinSaleInfo_Json* sale = network ? network->coinSaleInfo() : nullptr;
    LossyCountdown(
        saleTime, [&] { return sale ? std::optional<int>(sale->remain_time) : std::nullopt; },
        [&](int left) { sale->remain_time = left; },
        [this] {
            // An end reached in another scene raises nothing, and it is not made up for on
            // entering the lobby.
            if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE) OnCoinSaleEnded.Invoke();
        });
}

namespace {
// A count of NetworkManager's as a countdown value: none without the manager.
template <class Get>
std::optional<int> NetworkValue(Get get) {
    NetworkManager* network = NetworkManager::Instance();
    return network ? std::optional<int>(get(*network)) : std::nullopt;
}
} // namespace

void LifeManager::tBoxTimeLoop() {
    LossyCountdown(
        tBoxTime, [] { return NetworkValue([](NetworkManager& n) { return n.tBoxRemainTime(); }); },
        [](int left) { NetworkManager::Instance()->set_tBoxRemainTime(left); }, [] {});
}

void LifeManager::FreeGachaTimeLoop() {
    LossyCountdown(
        freeGachaTime, [] { return NetworkValue([](NetworkManager& n) { return n.freeGachaRemaintime; }); },
        [](int left) { NetworkManager::Instance()->freeGachaRemaintime = left; }, [] {});
}

void LifeManager::CostumeChargeTimeLoop() {
    LossyCountdown(
        costumeChargeTime, [] { return NetworkValue([](NetworkManager& n) { return n.myChargeRemainTime(); }); },
        [](int left) { NetworkManager::Instance()->set_myChargeRemainTime(left); }, [] {});
}

// ---- per-second timers ----

LifeManager::TimerHandle LifeManager::CreateTimer(std::function<void(int)> onTick) {
    return StartCoroutine(TimerLoop(std::move(onTick)));
}

void LifeManager::KillTimer(const TimerHandle& handle) {
    // An empty handle is accepted, so a timer that was never started can be killed too. The
    // caller's own handle is not cleared.
    if (handle) StopCoroutine(handle);
}

engine::Routine LifeManager::TimerLoop(std::function<void(int)> onTick) {
    // Counting starts at creation, so the first call comes after a full second. `onTick` is taken
    // by value because the coroutine outlives the call that passed it.
    double previous = RealSeconds();
    double now = previous;
    double elapsed = 0;
    for (;;) {
        // Waiting first means that the callback does not run before CreateTimer has returned the
        // handle.
        co_await engine::NextFrame{};
        const int seconds = GatherWholeSeconds(previous, now, elapsed);
        if (seconds > 0 && onTick) onTick(seconds);
    }
}

// ---- coin-ad wait ----

int LifeManager::GetAdCoinTime() const { return engine::Prefs::GetInt("Ad_Coin_Tiem", 0); }

// The key has to keep this spelling, here and in GetAdCoinTime, or waits already stored are lost.
void LifeManager::SetAdCoinTime(int time) { engine::Prefs::SetInt("Ad_Coin_Tiem", time); }

int LifeManager::GetFreeCoinRemainTimeSec() const { return Remaining(adCoinFeedTime, Since(AdCoinLifeTick)); }

void LifeManager::AdCoinTimeRefresh() {
    // ClockStep does not call this, so a wait that has run out stays marked as waiting until some
    // caller refreshes it.
    if (isPure || !isCoinADWaiting) return;
    // The first test also guards the division. With 14400 s, an elapsed 14399 divides to 0 and the
    // wait goes on; 14400 divides to 1 and ends it.
    if (adCoinFeedTime <= 0 || Since(AdCoinLifeTick) / adCoinFeedTime >= 1) {
        AdCoinLifeTick = NowSeconds();
        isCoinADWaiting = false;
        engine::Debug::Log("[LifeManager] the coin ad is offered again; the lobby's coin shop shows its ad button");
    } else {
        CoinTime = GetFreeCoinRemainTimeSec();
    }
    SetAdCoinTime(AdCoinLifeTick);
}

bool LifeManager::AddTimedReward(int rewardId, int seconds) {
    // Each buff starts anew when it was off, and then gets the seconds on top.
    const auto grant = [this, seconds](int& flag, int& time, void (LifeManager::*restart)()) {
        // A buff running with 600 s that is granted 900 more lasts 1500 s from its old start. One
        // that was off is restarted at 0 first, so a left-over duration does not add to the new
        // 900.
        if (flag != 1) {
            std::invoke(restart, this);
            flag = 1;
        }
        time += seconds;
    };
    // The id picks only the buff; the length comes from the caller. The medal buff has no id here,
    // and an unlisted id changes nothing.
    switch (rewardId) {
    case 9:
    case 22: grant(isOneMoveBuff, OneMoveBuffTime, &LifeManager::InitOneMoveTick); return true;
    case 10:
    case 11:
    case 12: grant(isFreeLife, freeFeedTime, &LifeManager::InitLifeTick); return true;
    case 16:
    case 18:
    case 20: grant(isTurtleBuff, TurtleBuffTime, &LifeManager::InitTurtleTick); return true;
    case 17:
    case 19:
    case 21: grant(isUFOBuff, UFOBuffTime, &LifeManager::InitUFOTick); return true;
    case 23:
    case 24:
    case 25: grant(isRocketBuff, RocketBuffTime, &LifeManager::InitRocketTick); return true;
    default: return false;
    }
}
