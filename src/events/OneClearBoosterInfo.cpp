/*
 * Turns the server's one-clear rows and status into the fields the rest of the game reads.
 * UpdateRewards pairs the comma-separated ids and counts by position, and UpdateValues takes over
 * the time and step.
 */
#include "events/OneClearBoosterInfo.h"

#include <optional>
#include <string_view>

#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"

void OneClearBoosterInfo::UpdateRewards(const std::vector<OneClearStepReward_Json>& rows) {
    rewardInfo.clear();
    for (const OneClearStepReward_Json& row : rows) {
        OneClearBoosterRewardInfo& reward = rewardInfo.emplace_back();
        reward.step = row.step;
        const std::vector<std::string_view> ids = NumberText::Split(row.reward_ids, ',');
        const std::vector<std::string_view> counts = NumberText::Split(row.reward_values, ',');
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::optional<int> id = NumberText::ParseInt(ids[i]);
            std::optional<int> count;
            // Ids "1,2,3" with counts "5,7" keep the first two pairs and skip the third; surplus
            // counts are ignored.
            if (i < counts.size()) count = NumberText::ParseInt(counts[i]);
            if (!id || !count) {
                engine::Debug::LogWarning(engine::Format(
                    "[ONE CLEAR] step {0}: reward {1} has no readable id and count; skipped", row.step, i + 1));
                continue;
            }
            // Both lists grow together, so equal positions always belong to one reward.
            reward.listID.push_back(*id);
            reward.listCount.push_back(*count);
        }
    }
}

void OneClearBoosterInfo::UpdateValues(const OneClearInfo_Json& info) {
    if (info.oneClearReainTime == 0) return;
    remainTime = info.oneClearReainTime;
    step = info.oneClearStep;
    // Derived, not sent: step 3 gives 2, and step 0 stays 0.
    prevStep = step.Value() == 0 ? 0 : step.Value() - 1;
    // The countdown on the shared one-second tick lands with the one-clear event.
    if (!initalized.Value()) initalized = true;
}
