// The double's rankings: the world top lists per rank key and the friends' scores per level.
#include <algorithm>
#include <string>

#include "support/GameServerDouble.h"

namespace testing_support {

namespace {

// Scores are text while rank_my is a number; 4 places the player right after the three listed.
engine::Json DefaultWorldRank() {
    engine::Json top = engine::Json::object();
    top["w1|fbw1|Ana"] = "300";
    top["w2|fbw2|Bo"] = "200";
    top["w3|fbw3|Cy"] = "100";
    return {{"success", true}, {"rank_top_100", top}, {"rank_my", 4}};
}

engine::Json DefaultLevelRanking() {
    return engine::Json::array(
        {{{"rank", 1}, {"hv_uid", "friend"}, {"fb_uid", "f1"}, {"best_score", "1200"}, {"star_point", 2}}});
}

} // namespace

// A null item makes the key fail with "no ranking", which differs from a key never set: that one
// gets the default list.
void GameServerDouble::SetWorldRank(const std::string& rankKey, engine::Json item) {
    std::lock_guard lock(mutex_);
    worldRanks_[rankKey] = std::move(item);
}

// A null ranking stands for a level without scores, and the delay replaces any earlier one for the
// gid.
void GameServerDouble::SetLevelRanking(int gid, engine::Json ranking, std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    levelRanks_[gid] = std::move(ranking);
    levelRankDelays_[gid] = delay;
}

// Takes no lock although SetLevelRanking writes the same map under the mutex, so the caller must
// hold it. The longest delay of the batch counts, not the sum: levels with 200 and 50 ms give 200.
// It only returns the time and does not wait.
std::chrono::milliseconds GameServerDouble::RankingDelayLocked(const std::vector<Command>& commands) const {
    std::chrono::milliseconds delay{0};
    for (const Command& command : commands) {
        if (command.cmd != "game_level_rank" || !command.params.is_object()) continue;
        const auto found = levelRankDelays_.find(command.params.value("gid", 0));
        if (found != levelRankDelays_.end()) delay = std::max(delay, found->second);
    }
    return delay;
}

void GameServerDouble::InstallRankingCommands() {
    handlers_["get_world_rank"] = [this](const Command& command, Account*) -> engine::Json {
        const std::string key = command.params.is_object() ? command.params.value("rank_key", std::string()) : "";
        const auto found = worldRanks_.find(key);
        if (found == worldRanks_.end()) return DefaultWorldRank();
        if (found->second.is_null()) return Fail("no ranking");
        engine::Json item = found->second;
        // Added to the copy when absent, so a stored "success" of false is sent as it is.
        if (!item.contains("success")) item["success"] = true;
        return item;
    };
    handlers_["game_level_rank"] = [this](const Command& command, Account*) -> engine::Json {
        const int gid = command.params.is_object() ? command.params.value("gid", 0) : 0;
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["gid"] = gid;
        const auto found = levelRanks_.find(gid);
        // A level never set gets the default friend row. One set to null gets an empty result
        // object, without the "ranking" key.
        const engine::Json ranking = found == levelRanks_.end() ? DefaultLevelRanking() : found->second;
        item["result"] = ranking.is_null() ? engine::Json::object() : engine::Json{{"ranking", ranking}};
        return item;
    };
}

} // namespace testing_support
