// The double's welcome-back commands: the 4-6-day offer in the game data and its claim, and
// the 7-day series with its daily claim.
#include <string>
#include <utility>

#include "support/GameServerDouble.h"

namespace testing_support {

engine::Json GameServerDouble::WelcomebackOffer(int sid, int remainTime, int reward1, int reward1Num, int reward2,
                                                int reward2Num) {
    return {{"sid", sid},         {"name", "welcome back"}, {"remain_time", remainTime}, {"reward_1", reward1},
            {"reward_1_num", reward1Num}, {"reward_2", reward2}, {"reward_2_num", reward2Num}};
}

// Writes ten slots whatever the list holds. Two pairs fill reward_1 and reward_2 and leave 3 to 10
// at zero; pairs past the tenth are ignored.
engine::Json GameServerDouble::DormantDay(int day, const std::vector<std::pair<int, int>>& rewards) {
    engine::Json row = {{"days", day}};
    for (int slot = 1; slot <= 10; ++slot) {
        // Slots count from 1 but the list counts from 0.
        const std::size_t at = static_cast<std::size_t>(slot - 1);
        const std::string key = "reward_" + std::to_string(slot);
        row[key] = at < rewards.size() ? rewards[at].first : 0;
        row[key + "_num"] = at < rewards.size() ? rewards[at].second : 0;
    }
    return row;
}

engine::Json GameServerDouble::DormantInfo(int daysNum, int canReceive, int remainTime, std::vector<engine::Json> days) {
    return {{"rewardInfo", std::move(days)}, {"days_num", daysNum}, {"can_receive", canReceive},
            {"remain_time", remainTime}};
}

// Setting null returns get_dormant_info to its empty-array answer. Other values are sent back
// exactly as given, with no check of their shape.
void GameServerDouble::SetDormantInfo(engine::Json result) {
    std::lock_guard lock(mutex_);
    dormantInfo_ = std::move(result);
}

// Counts claims from all accounts together.
int GameServerDouble::WelcomebackClaims() const {
    std::lock_guard lock(mutex_);
    return welcomebackClaims_;
}

int GameServerDouble::DormantClaims() const {
    std::lock_guard lock(mutex_);
    return dormantClaims_;
}

void GameServerDouble::InstallWelcomeCommands() {
    // Puts an offer with sid, remaining time and first reward all zero in the game data, so the
    // field is there before a test sets a real one.
    shopData_["welcomeback"] = WelcomebackOffer(0, 0, 0, 0);
    handlers_["set_ev_welcomeback_reward"] = [this](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // Each claim made with an account counts, repeats included, and nothing is credited to the
        // account. A request without an account fails before the count.
        ++welcomebackClaims_;
        return engine::Json::object();
    };
    handlers_["get_dormant_info"] = [this](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // No stored result is answered with an empty array, not with null.
        return dormantInfo_.is_null() ? engine::Json::array() : dormantInfo_;
    };
    handlers_["set_claim_dormant"] = [this](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // Counted like the claim above, with no check against can_receive or the day. The answer
        // is the bare number 1 where that claim returns an object.
        ++dormantClaims_;
        return 1;
    };
}

} // namespace testing_support
