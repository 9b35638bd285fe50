/*
 * Rebuilds the reward list from one server row by reading its three comma-separated fields side by
 * side, the id list setting how many entries are tried.
 */
#include "economy/AdRewardTable.h"

#include <optional>
#include <string_view>

#include "core/NumberText.h"
#include "engine/Debug.h"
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
        // An entry without a numeric id or rate, or with no count beside it, is skipped: ids
        // "3,4", counts "1,1" and rates "10" keep only reward 3.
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
