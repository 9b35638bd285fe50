// The double's targeted offer and notices: the reports "set_ev_optimove_view" and
// "set_ev_optimove_bonus", and the notice claim "set_notice_reward".
#include <string>
#include <utility>
#include <vector>

#include "support/GameServerDouble.h"

namespace testing_support {

namespace {

// Takes an integer or text that starts with one, so 12 and "12" both give 12. Anything else,
// including a missing key, a fraction stored as a number or text out of range, gives 0, so callers
// cannot tell a real 0 from a missing value.
int IntOf(const engine::Json& params, const char* key) {
    if (!params.is_object()) return 0;
    const auto found = params.find(key);
    if (found == params.end()) return 0;
    if (found->is_number_integer()) return found->get<int>();
    if (found->is_string()) {
        try {
            return std::stoi(found->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

} // namespace

// The target group and action id are fixed; the arguments fill only the view state and the display
// conditions.
engine::Json GameServerDouble::OptimoveExpose(int remainTime, int isBeforeCoinshop, int isOnce, int showPlaycount,
                                              int isView) {
    return {{"target_group", 7},        {"action_id", 301},           {"is_view", isView},
            {"is_once", isOnce},        {"is_before_coinshop", isBeforeCoinshop},
            {"show_playcount", showPlaycount}, {"pack_remain_time", remainTime}};
}

engine::Json GameServerDouble::OptimovePackage(int pid, int packageType, int price, int coin,
                                               const std::vector<std::pair<int, int>>& bundles, int discount) {
    engine::Json row = {{"pid", pid},       {"package_type", packageType},  {"name", "exclusive_" + std::to_string(pid)},
                        {"coin", coin},     {"price", price},               {"discountrate_tag", discount},
                        {"target_group_name", "segment_7"}};
    // All eight slots are written, the unused ones with zeros, and pairs past the eighth are
    // dropped. One pair {9, 100} gives bundle_1_id 9 and bundle_1_cnt 100, with slots 2 to 8 at 0.
    for (std::size_t k = 0; k < 8; ++k) {
        const std::string n = std::to_string(k + 1);
        row["bundle_" + n + "_id"] = k < bundles.size() ? bundles[k].first : 0;
        row["bundle_" + n + "_cnt"] = k < bundles.size() ? bundles[k].second : 0;
    }
    return row;
}

engine::Json GameServerDouble::NoticeRecord(int nid, int remainTime, const std::vector<std::pair<int, int>>& rewards,
                                            int isForce, int isActivate) {
    engine::Json row = {{"nid", nid},
                        {"is_activate", isActivate},
                        {"is_force", isForce},
                        {"remain_time", remainTime},
                        {"top_title", "Notice_Title_" + std::to_string(nid)},
                        {"desc_title", "Notice_Sub_" + std::to_string(nid)},
                        {"desc", "Notice_Desc_" + std::to_string(nid)},
                        {"desc_img_src", ""}};
    // Three reward slots, filled as the bundles are: missing ones are 0 and a fourth pair is
    // ignored.
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string n = std::to_string(k + 1);
        row["reward_" + n] = k < rewards.size() ? rewards[k].first : 0;
        row["reward_" + n + "_num"] = k < rewards.size() ? rewards[k].second : 0;
    }
    return row;
}

void GameServerDouble::InstallOfferCommands() {
    // Views are accepted without an account and leave no trace in the double.
    handlers_["set_ev_optimove_view"] = [](const Command&, Account*) -> engine::Json {
        return {{"success", true}};
    };
    handlers_["set_ev_optimove_bonus"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const int pid = IntOf(command.params, "pid");
        // A claim again (its first reply lost) is answered as the first was, and counted once.
        if (optimoveBonusClaimed_[account->hv_uid].insert(pid).second) {
            optimoveBonusClaims_.push_back(pid);
            // The server keeps the bonus too, so later user records still hold it.
            const auto list = shopData_.find("ev_optimove_expose_list");
            if (list != shopData_.end() && list->is_array())
                for (const engine::Json& row : *list) {
                    if (IntOf(row, "pid") != pid) continue;
                    // Only the first bundle slot is credited. Id 9 with count 50 adds 50 coins;
                    // other ids go to the items, except 0 and 10, which change nothing on the
                    // account.
                    const int id = IntOf(row, "bundle_1_id");
                    const int count = IntOf(row, "bundle_1_cnt");
                    if (id == 9)
                        account->coin += count;
                    else if (id != 0 && id != 10)
                        account->items[id] += count;
                }
        }
        return {{"success", true}, {"pid", pid}};
    };
    // The notice must be listed and active before the claim is noted, so an attempt on an inactive
    // notice does not use up the player's claim.
    handlers_["set_notice_reward"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const int nid = IntOf(command.params, "nid");
        const auto list = shopData_.find("notice");
        const engine::Json* notice = nullptr;
        if (list != shopData_.end() && list->is_array())
            for (const engine::Json& row : *list)
                if (IntOf(row, "nid") == nid && IntOf(row, "is_activate") != 0) notice = &row;
        if (!notice) return Fail("no such notice");
        // Unlike the bonus, a repeated claim is answered with a failure, and nothing is paid
        // again.
        if (!noticeClaimed_[account->hv_uid].insert(nid).second) return Fail("already claimed");
        for (int k = 1; k <= 3; ++k) {
            const std::string n = std::to_string(k);
            const int id = IntOf(*notice, ("reward_" + n).c_str());
            const int count = IntOf(*notice, ("reward_" + n + "_num").c_str());
            // Each slot is credited on its own: 9 adds coins, 0, 10, 11 and 13 leave the account
            // unchanged, and the rest go to the items. Rewards {9, 20} and {5, 2} add 20 coins and
            // two of item 5.
            if (id == 9)
                account->coin += count;
            else if (id != 0 && id != 10 && id != 11 && id != 13)
                account->items[id] += count;
        }
        // Reached only by claims that were paid, so refused ones are not listed.
        noticeClaims_.push_back(nid);
        return {{"success", true}, {"result", nid}};
    };
}

// Holds each player's first claim of a pid; the same pid appears again only when another player
// claims it.
std::vector<int> GameServerDouble::OptimoveBonusClaims() const {
    std::lock_guard lock(mutex_);
    return optimoveBonusClaims_;
}

std::vector<int> GameServerDouble::NoticeClaims() const {
    std::lock_guard lock(mutex_);
    return noticeClaims_;
}

} // namespace testing_support
