/*
 * Decides what the pre-level popup teaches and which worn costume effect it offers, without
 * touching any view. Everything here is static and keeps no state: the lesson functions turn
 * server rows and item ids into texts and arrow positions, and the effect functions read the
 * costume record or ask the lives manager to grant and time the effect. An empty optional or text
 * means there is nothing to show or report.
 */
#include "lobby/LevelInfoTutorial.h"

#include <algorithm>

#include "economy/LifeManager.h"
#include "engine/StringFormat.h"

std::optional<TutorialInfo_Json> LevelInfoTutorial::FindRow(const std::vector<TutorialInfo_Json>& rows,
                                                            int levelReached, int nowPlayLevel) {
    std::optional<TutorialInfo_Json> found;
    if (levelReached != nowPlayLevel) return found;
    // There is no break, so with several matching rows the last one wins: rows for levels 7, 9, 7
    // with level 7 reached give the third.
    for (const TutorialInfo_Json& row : rows)
        if (row.location == kPopupLocation && row.gid == levelReached) found = row;
    return found;
}

std::string LevelInfoTutorial::FunnelStep(int nowPlayLevel) {
    // Level 4 gives "07" and level 7 gives "10", the number that opens the rocket text in
    // BoosterFunnelText.
    const int step = nowPlayLevel + 3;
    return (step >= 0 && step < 10 ? "0" : "") + std::to_string(step);
}

std::string LevelInfoTutorial::StartFunnelText(int nowPlayLevel, int gid) {
    return FunnelStep(nowPlayLevel) + ". Tutorial: Level " + std::to_string(gid) + "-1 Start";
}

std::string_view LevelInfoTutorial::BoosterFunnelText(int itemId) {
    switch (itemId) {
    case 8: return "10-1. Level 7 : Tutorial_Start Booster Rocket";
    case 6: return "14-0. Level 11 : Tutorial_Start Booster UFO";
    case 7: return "12-0. Level 9 : Tutorial_Start Booster TNT";
    default: return {};
    }
}

std::optional<LevelInfoTutorial::Arrow> LevelInfoTutorial::ArrowOf(int itemId) {
    switch (itemId) {
    case 0: return Arrow{-166.f, -225.f};
    case 8: return Arrow{-170.f, 0.f};
    case 6: return Arrow{156.f, 0.f};
    case 7: return Arrow{-7.f, 0.f};
    default: return std::nullopt;
    }
}

std::optional<LevelInfoTutorial::CostumeEffect> LevelInfoTutorial::WornEffect(const CostumeInfo& info,
                                                                              int chargeRemainTime, int wornItem) {
    const auto worn = std::find_if(info.myCostumeList.begin(), info.myCostumeList.end(),
                                   [](const MyCostuemInfo& row) { return row.is_wear == 1; });
    if (worn == info.myCostumeList.end()) return std::nullopt;
    const auto entry = std::find_if(info.specCostume.begin(), info.specCostume.end(),
                                    [&worn](const CostuemSpec& row) { return row.iid == worn->iid; });
    // A worn costume missing from the effect table, an id of 30 or below, or fewer cards than
    // require_card all mean no effect; owning exactly require_card is enough.
    if (entry == info.specCostume.end() || worn->iid <= kDefaultCostume || worn->item_cnt < entry->require_card)
        return std::nullopt;
    CostumeEffect effect{worn->iid, entry->reward_1, true};
    if (chargeRemainTime > 0) {
        // Charging: only the effect now running is shown, with its time instead of the button.
        if (entry->reward_1 != wornItem) return std::nullopt;
        effect.claimable = false;
    }
    return effect;
}

bool LevelInfoTutorial::GrantReward(const CostumeReward& reward) {
    LifeManager* lives = LifeManager::Instance();
    // False also covers a missing lives manager, so the caller has one answer to test for nothing
    // granted.
    return lives && lives->AddTimedReward(reward.reward_1, reward.reward_1_num);
}

std::string LevelInfoTutorial::RunningEffectTime(int wornItem) {
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return "00:00:00";
    switch (wornItem) {
    case 10:
    case 11:
    case 12: return lives->RefreshLifeTime();
    case 16:
    case 18:
    case 20: return lives->RefreshTurtleTime();
    case 17:
    case 19:
    case 21: return lives->RefreshUFOTime();
    case 9:
    case 22: return lives->RefreshOneMoveTime();
    default: return "00:00:00";
    }
}

std::string LevelInfoTutorial::TimeText(int seconds) {
    const auto two = [](int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); };
    const int ss = seconds % 60;
    const int mm = (seconds / 60) % 60;
    const int minutes = seconds / 60;
    const int hours = minutes / 60;
    // 359999 seconds are 5999 whole minutes and give 99:59:59; one second more reaches 6000
    // minutes and gives 4D 04:00:00.
    if (minutes < 6000) return two(hours) + ":" + two(mm) + ":" + two(ss);
    return std::to_string(hours / 24) + "D " + two(hours % 24) + ":" + two(mm) + ":" + two(ss);
}
