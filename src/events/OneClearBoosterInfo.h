#pragma once
// The one-clear streak: each clear of a counted level moves it up a step (at most 3), a
// fail, restart or quit drops it to 0; each step gives the next start free boosters.
// One model for the run, held in the global state.
#include <vector>

#include "core/BaseInfo.h"
#include "engine/Event.h"
#include "engine/ReactiveProperty.h"
#include "events/OneClearBoosterRewardInfo.h"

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

    // The streak rules (IsEventOn, IsLocked, UpdateValues, UpdateOnGameResult, the tick)
    // land with the one-clear event.
};
