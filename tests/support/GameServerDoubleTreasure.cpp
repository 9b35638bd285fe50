// The double's treasure map: the event's records in the game data, the treasure level start
// and end, the box results of levels 5 and 10, and the ball the server counts the player on.
#include <algorithm>
#include <string>

#include "support/GameServerDouble.h"

namespace testing_support {

namespace {

// Returns 0 for a missing key, for params that are not an object and for a value that is not an
// integer, so the text "5" also reads as 0. Callers treat 0 as no level.
int IntParam(const engine::Json& params, const char* key) {
    if (!params.is_object()) return 0;
    const auto found = params.find(key);
    return found != params.end() && found->is_number_integer() ? found->get<int>() : 0;
}

// The box's rewards as the server grants them: the row's non-empty slots, amounts as text.
engine::Json RewardsOfRow(const engine::Json& rewardList, int boxLevel) {
    engine::Json rewards = engine::Json::array();
    if (!rewardList.is_array()) return rewards;
    for (const engine::Json& row : rewardList) {
        // Rows are matched on gid, and malformed entries are skipped rather than ending the
        // search.
        if (!row.is_object() || row.value("gid", 0) != boxLevel) continue;
        for (int slot = 1; slot <= 5; ++slot) {
            const std::string key = "reward_" + std::to_string(slot);
            const int type = row.value(key, 0);
            // Type 0 marks an unused slot. With the default rewards, level 5 yields type 13 with
            // "3600" and type 10 with "2", and its three other slots add nothing.
            if (type != 0)
                rewards.push_back({{"reward_type", type}, {"reward_value", std::to_string(row.value(key + "_num", 0))}});
        }
        // Only the first row for this level counts; a later duplicate is ignored.
        break;
    }
    return rewards;
}

} // namespace

// Builds a plain board of 81 identical cells, which is nine rows of nine, and gives each of the
// nine columns the same drop entries.
engine::Json GameServerDouble::TreasureLevelRecord(int gid, int moves, int starPoint, const std::string& goals) {
    std::string blocks;
    for (int cell = 0; cell < 81; ++cell) blocks += "br/";
    std::string dropRate;
    // The separator goes in front of each column but the first, so nine columns get eight bars and
    // none trails.
    for (int column = 0; column < 9; ++column) dropRate += std::string(column ? "|" : "") + "b1_1/b2_1/b3_1/";
    return {{"gid", gid},
            {"block_data", blocks},
            {"block_cover_data", ""},
            {"drop_block_data", ""},
            {"drop_rate", dropRate},
            {"game_mode", 0},
            {"goal_data", goals},
            {"random_data", ""},
            {"star_point", starPoint},
            {"moves", moves},
            {"is_drop", false}};
}

// Covers gids 1 to 5, each with the default moves, star point and goals, so the records differ
// only in gid.
engine::Json GameServerDouble::DefaultTreasureLevels() {
    engine::Json levels = engine::Json::array();
    for (int gid = 1; gid <= 5; ++gid) levels.push_back(TreasureLevelRecord(gid));
    return levels;
}

engine::Json GameServerDouble::DefaultTreasureRewards() {
    // Starts a row with all five slots zeroed, so the rewards set below are the only ones
    // RewardsOfRow picks up.
    const auto row = [](int gid) {
        engine::Json record = {{"gid", gid}};
        for (int slot = 1; slot <= 5; ++slot) {
            record["reward_" + std::to_string(slot)] = 0;
            record["reward_" + std::to_string(slot) + "_num"] = 0;
        }
        return record;
    };
    engine::Json five = row(5);
    five["reward_1"] = 13; // medal buff, seconds
    five["reward_1_num"] = 3600;
    five["reward_2"] = 10; // lives
    five["reward_2_num"] = 2;
    engine::Json ten = row(10);
    ten["reward_1"] = 9; // coins
    ten["reward_1_num"] = 300;
    return engine::Json::array({five, ten});
}

// A null value removes the key instead of storing null, so get_tbox_info then leaves the field out
// of its answer altogether.
void GameServerDouble::SetTreasure(const std::string& key, engine::Json value) {
    std::lock_guard lock(mutex_);
    if (value.is_null())
        treasure_.erase(key);
    else
        treasure_[key] = std::move(value);
}

// An absent key reads as null, the same value that makes SetTreasure remove one, so a value read
// here can be put back unchanged.
engine::Json GameServerDouble::Treasure(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = treasure_.find(key);
    return found == treasure_.end() ? engine::Json() : *found;
}

// Overrides the reward table for this box level on each later win until it is set again. The
// handler looks results up for levels 5 and 10 only, so other levels have no effect.
void GameServerDouble::SetTreasureBoxResult(int boxLevel, engine::Json rewardInfo) {
    std::lock_guard lock(mutex_);
    treasureBoxResults_[boxLevel] = std::move(rewardInfo);
}

void GameServerDouble::DelayTreasureEnd(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    treasureEndDelay_ = delay;
}

// The raw params are stored before their shape is checked, so a test can inspect a malformed
// result even though it leaves the player's level alone.
void GameServerDouble::RecordTreasureResult(const engine::Json& params, Account& account) {
    account.tboxResults.push_back(params);
    if (!params.is_object()) return;
    const int gid = IntParam(params, "gid");
    if (params.value("result", std::string()) == "success") {
        // A win moves the player on only from the current level or a later one, and never past 6.
        // At level 3, winning 3 gives 4 and winning 2 changes nothing; winning 5 gives 6.
        if (gid >= account.game_level_tbox) account.game_level_tbox = std::min(gid + 1, 6);
    } else {
        // Everything but "success" lands here, including a missing result, and sends the player
        // back to level 1.
        account.game_level_tbox = 1;
    }
}

void GameServerDouble::InstallTreasureCommands() {
    handlers_["game_start_tbox"] = [this](const Command& command, Account*) {
        const int gid = IntParam(command.params, "gid");
        engine::Json record = engine::Json::object();
        // The search runs to the end of the list, so the last record with a matching gid wins.
        // Without a match the record stays an empty object and the start still reports success.
        if (const auto list = treasure_.find("tboxGameRankList"); list != treasure_.end() && list->is_array())
            for (const engine::Json& level : *list)
                if (level.is_object() && level.value("gid", 0) == gid) record = level;
        engine::Json item = engine::Json::object();
        item["success"] = true;
        // The level record sits two deep, inside an inner gameInfo that has its own success flag.
        item["gameInfo"] = {{"success", true}, {"gameInfo", record}};
        return item;
    };
    handlers_["game_end_tbox"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // Progress is updated before the reply is built, so the account already shows the new
        // level when the answer goes out.
        RecordTreasureResult(command.params, *account);
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["check_update"] = "0";
        item["result"] = engine::Json::object();
        const int gid = IntParam(command.params, "gid");
        // The gid test must come first: IntParam gives 0 for params that are not an object, so
        // value() is reached only when they are one.
        if ((gid == 5 || gid == 10) && command.params.value("result", std::string()) == "success") {
            const auto scripted = treasureBoxResults_.find(gid);
            // A scripted result wins over the table. With neither a script nor a matching row,
            // rewardInfo is an empty array, not a missing field.
            item["result"]["rewardInfo"] = scripted != treasureBoxResults_.end()
                                               ? scripted->second
                                               : RewardsOfRow(treasure_.value("tboxRewardList", engine::Json()), gid);
        }
        return item;
    };
    // The event's state as the game data carries it, at the item's top level.
    handlers_["get_tbox_info"] = [this](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json item = engine::Json::object();
        item["success"] = true;
        // Copied after success is set, so a treasure entry named "success" would replace that
        // flag.
        for (const auto& [key, value] : treasure_.items()) item[key] = value;
        return item;
    };
}

} // namespace testing_support
