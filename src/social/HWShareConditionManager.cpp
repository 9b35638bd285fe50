/*
 * Keeps the clear and failure streaks per level kind and turns them into at most one share offer.
 * Increases pass the level gate in IncreaseGated, options change the switch and the targets, and
 * ChooseShareKind reads the two counters of one kind. An increase leaves the opposite streak
 * alone, so ending that one takes a separate Reset on its counter.
 */
#include "social/HWShareConditionManager.h"

#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"

// The comparison is strict: with a share level of 20, a player at 20 is refused and one at 21
// passes. Without a manager or user data the answer is false, so nothing is counted.
bool HWShareConditionManager::IsAboveShareLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user && user->game_level > GameGlobalData::share_function_popup_level;
}

void HWShareConditionManager::IncreaseGated(ConditionCounter& counter) {
    if (IsAboveShareLevel()) counter.IncreaseCount();
}

void HWShareConditionManager::IncreaseNormalSuccessCount() { IncreaseGated(normalSuccessCounter); }
void HWShareConditionManager::IncreaseTreasureSuccessCount() { IncreaseGated(treasureSuccessCounter); }
void HWShareConditionManager::IncreaseChampSuccessCount() { IncreaseGated(champSuccessCounter); }
void HWShareConditionManager::IncreaseNormalFailCount() { IncreaseGated(normalFailCounter); }
void HWShareConditionManager::IncreaseTreasureFailCount() { IncreaseGated(treasureFailCounter); }
void HWShareConditionManager::IncreaseChampFailCount() { IncreaseGated(champFailCounter); }

bool HWShareConditionManager::IsNoMoreMoveClear() const { return isNoMoreMoveClear && IsAboveShareLevel(); }

// Counts survive switching off, and increases go on meanwhile because IncreaseGated does not look
// at the switch. Only the offers stop.
void HWShareConditionManager::SetActivated(bool bActivate) {
    engine::Debug::Log(engine::Format("[HW] SetActivated : {0}", bActivate));
    isActivated = bActivate;
    for (ConditionCounter* counter : {&normalSuccessCounter, &treasureSuccessCounter, &champSuccessCounter,
                                      &normalFailCounter, &treasureFailCounter, &champFailCounter})
        counter->SetActivate(bActivate);
}

// The running count stays, so a new target applies to it at once: a streak of 4 is no multiple of
// 3 but is one of 2. A target of 0 ends streak offers for clears.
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

std::optional<HWShareConditionManager::ShareOffer> HWShareConditionManager::ChooseShareKind(LevelKind level) {
    if (!IsActivated()) return std::nullopt;
    ConditionCounter& success = level == LevelKind::Treasure ? treasureSuccessCounter
                                : level == LevelKind::Champ  ? champSuccessCounter
                                                             : normalSuccessCounter;
    ConditionCounter& fail = level == LevelKind::Treasure ? treasureFailCounter
                             : level == LevelKind::Champ  ? champFailCounter
                                                          : normalFailCounter;
    std::optional<ShareOffer> offer;
    // The clear streak is not reset, so with a target of 3 it is offered at 3, 6 and 9 but not at
    // 4. A failure streak that is also due stays untouched for a later call.
    if (success.IsMultipleOf()) {
        offer = ShareOffer{ShareKind::SuccessiveSuccess, success.Count()};
    } else if (fail.IsGreater()) {
        // Copy the count before the reset: five failures against a target of 3 give an offer with
        // 5, and the next call starts from 0.
        offer = ShareOffer{ShareKind::SuccessAfterFailure, fail.Count()};
        fail.Reset();
    }
    // A last-move clear replaces a clear-streak offer and keeps its count (6 stays 6), or stands
    // alone with 0. It never replaces a failure offer, whose streak has just been spent.
    if (IsNoMoreMoveClear() && (!offer || offer->kind != ShareKind::SuccessAfterFailure))
        offer = ShareOffer{ShareKind::LastMoveSuccess, offer ? offer->count : 0};
    return offer;
}
