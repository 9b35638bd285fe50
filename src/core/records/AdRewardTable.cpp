/*
 * Turns three parallel comma lists into rows and draws a reward id from them by weight.
 * GetRandomBooster picks a number within the sum of the weights, and BoosterAt walks the rows to
 * find whose share it falls in.
 */
#include "core/records/AdRewardTable.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/StringFormat.h"

void AdRewardTable::Initialize(const AdRewardTable_Json& json) {
    type = json.type;
    const std::vector<std::string_view> ids = NumberText::Split(json.rid, ',');
    const std::vector<std::string_view> counts = NumberText::Split(json.count, ',');
    const std::vector<std::string_view> rates = NumberText::Split(json.rate, ',');
    listInfos.clear();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::optional<int> rid = NumberText::ParseInt(ids[i]);
        const std::optional<int> rate = i < rates.size() ? NumberText::ParseInt(rates[i]) : std::nullopt;
        // Ids "1,2,3", counts "1,x" and rates "10,20,5" give two rows: id 2 gets count 1 for the
        // unreadable x, and id 3 is dropped for want of a count.
        if (!rid || !rate || i >= counts.size()) continue;
        std::optional<int> count = NumberText::ParseInt(counts[i]);
        if (!count) {
            engine::Debug::LogError(
                engine::Format("[AdRewardTAble] type {0} : rid {1}'s count parsing error ", type, ids[i]));
            count = 1;
        }
        listInfos.push_back({*rid, *count, *rate});
    }
}

int AdRewardTable::GetRandomBooster() const {
    if (listInfos.empty()) return -1;
    // Summed in a wider type and then clamped, since large weights could overflow an int.
    long long total = 0;
    for (const RewardInfo& info : listInfos) total += info.rate;
    const int bound = static_cast<int>(std::clamp<long long>(total, 0, std::numeric_limits<int>::max()));
    return BoosterAt(bound > 0 ? engine::Random::Range(0, bound) : 0);
}

int AdRewardTable::BoosterAt(int r) const {
    if (listInfos.empty()) return -1;
    for (const RewardInfo& info : listInfos) {
        // With weights 10, 20 and 5, r = 12 fails 12 < 10 and becomes 2, and 2 < 20 picks the
        // second row.
        if (r < info.rate) return info.rid;
        r -= info.rate;
    }
    return listInfos.front().rid;
}
