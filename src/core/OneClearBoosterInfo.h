#pragma once
// The one-clear streak: each clear of a counted level moves it up a step (at most 3), a
// fail, restart or quit drops it to 0; each step gives the next start free boosters.
// One model for the run, held in the global state.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BaseInfo.h"
#include "core/records/OneClearBoosterRewardInfo.h"
#include "core/records/OneClearInfo_Json.h"
#include "engine/Event.h"
#include "engine/ReactiveProperty.h"

class OneClearBoosterInfo : public BaseInfo {
public:
    // Step-up presentations still to play.
    struct StepUpInfo {
        bool isStepUp = false;
        bool showLobbyProfileStepUp = false;
        bool showPopupStepUp = false;

        void Toggle(bool on) { isStepUp = showLobbyProfileStepUp = showPopupStepUp = on; }
    };

    engine::ReactiveProperty<int> remainTime{0};   // seconds; the event runs while above 0
    engine::ReactiveProperty<int> step{0};         // 0 to 3
    engine::ReactiveProperty<int> startLevel{41};  // lowest player level that takes part
    bool isStayMax = false;
    int prevStep = 0;
    int boosterFailedStep = 0;   // step whose boosters the level being played received; 0 = none
    bool showHatFX = false;
    StepUpInfo stepUp;
    engine::Action<> OnEventFinish; // run when the countdown ends
    std::vector<OneClearBoosterRewardInfo> rewardInfo;

    // Rebuilds rewardInfo, one row per server row in order. A position whose id or count
    // is missing or not a number is skipped with a warning.
    void UpdateRewards(const std::vector<OneClearStepReward_Json>& rows);
    // Takes the server's step and seconds left and starts the countdown; a remaining time
    // of exactly 0 changes nothing (a negative one is taken, and the next tick ends it).
    void UpdateValues(const OneClearInfo_Json& info);

    // The event runs: time is left.
    bool IsEventOn() const;
    // The player's level reached (one more while a frontier clear waits for the map's
    // walk) is below startLevel. Without game data the player counts as locked.
    bool IsLocked() const;
    bool IsAvailable() const { return IsEventOn() && !IsLocked(); }
    // The level being played counts for the streak: a champion-league level, or the
    // player's frontier level. Replays and treasure levels do not.
    bool IsVaildLevel() const;

    // A level result moves the streak: a clear one step up (to at most 3), anything else
    // back to 0. Only while the streak is available and the level counts.
    void UpdateOnGameResult(bool isSuccess, int level);
    // The server's echo in the level-end reply: its step wins over the local one. A model
    // not yet started is started when the echo has time left. Null (no echo) does nothing.
    void UpdateOnGameEnd(const JsonOneClearResult* result);
    // The shared one-second tick: counts down; falling below 0 ends the event, resets the
    // step and asks the server for the next one.
    void OnTick(int seconds);

private:
    void SubscribeTick();
    void UnsubscribeTick();

    // The tick handler lives while this token does; a model replaced by another (a reset)
    // takes its handler with it.
    std::shared_ptr<int> tickOwner_;
    std::uint64_t tickHandler_ = 0;
};
