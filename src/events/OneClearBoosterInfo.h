#pragma once
// The one-clear streak: each clear of a counted level moves it up a step (at most 3), a
// fail, restart or quit drops it to 0; each step gives the next start free boosters.
// One model for the run, held in the global state.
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
    // Takes the server's step and seconds left; a remaining time of exactly 0 changes nothing.
    void UpdateValues(const OneClearInfo_Json& info);

    // The streak rules (IsEventOn, IsLocked, UpdateOnGameResult, the tick) land with the
    // one-clear event.
};
