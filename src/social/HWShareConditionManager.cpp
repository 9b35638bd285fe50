#include "social/HWShareConditionManager.h"

#include "engine/Debug.h"
#include "engine/StringFormat.h"

void HWShareConditionManager::SetActivated(bool bActivate) {
    engine::Debug::Log(engine::Format("[HW] SetActivated : {0}", bActivate));
    isActivated = bActivate;
    for (ConditionCounter* counter : {&normalSuccessCounter, &treasureSuccessCounter, &champSuccessCounter,
                                      &normalFailCounter, &treasureFailCounter, &champFailCounter})
        counter->SetActivate(bActivate);
}

void HWShareConditionManager::ChangeSuccessConditionCount(int value) {
    engine::Debug::Log(engine::Format("[HW] ChangeSuccessCount : {0}", value));
    successTargetCount = value;
    for (ConditionCounter* counter : {&normalSuccessCounter, &treasureSuccessCounter, &champSuccessCounter})
        counter->SetCondition(value);
}

void HWShareConditionManager::ChangeFailConditionCount(int value) {
    engine::Debug::Log(engine::Format("[HW] ChangeFailCount : {0}", value));
    failTargetCOunt = value;
    for (ConditionCounter* counter : {&normalFailCounter, &treasureFailCounter, &champFailCounter})
        counter->SetCondition(value);
}
