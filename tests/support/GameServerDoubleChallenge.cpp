// The double's gift-card challenge: the challenge record, the cards left per goal and the
// reward link, with the moments the client asked a card for.
#include <string>

#include "support/GameServerDouble.h"

namespace testing_support {

namespace {

// Success is set before the keys are copied, so a "success" among the keys wins: a challenge info
// with success false is answered as a failure. Keys that are not an object leave just success
// true.
engine::Json WithKeys(const engine::Json& keys) {
    engine::Json item = engine::Json::object();
    item["success"] = true;
    if (keys.is_object())
        for (const auto& [key, value] : keys.items()) item[key] = value;
    return item;
}

} // namespace

// Installing overwrites the info and the stock with these defaults, so a setter's value lasts only
// if it is set afterwards. The handlers read the fields at each call, so a later change shows in
// the next reply.
void GameServerDouble::InstallChallengeCommands() {
    challengeInfo_ = {{"is_new_member", 1},          {"start_date", "2026-12-01"},   {"end_date", "2026-12-31"},
                      {"remain_time", 86'400},       {"is_reward_treasurehunt", 0}, {"is_reward_level100", 0},
                      {"is_reward_level30", 0},      {"id", 7}};
    challengeStock_ = {{"treasurehunt_remain", 10}, {"level100_remain", 10}, {"level30_remain", 10}};
    handlers_["get_ev_amazon_info"] = [this](const Command& command, Account*) {
        // All three commands append to this one list, which keeps their params in the order of
        // arrival.
        challengeParams_.push_back(command.params);
        return WithKeys(challengeInfo_);
    };
    handlers_["get_ev_amazon_product"] = [this](const Command& command, Account*) {
        challengeParams_.push_back(command.params);
        return WithKeys(challengeStock_);
    };
    handlers_["set_ev_amazon_reward"] = [this](const Command& command, Account*) {
        challengeParams_.push_back(command.params);
        // A request without a moment_id is kept as an empty string, so the list has one entry per
        // reward request.
        challengeMoments_.push_back(command.params.is_object() ? command.params.value("moment_id", std::string())
                                                               : std::string());
        return WithKeys({{"reward_notification_url", challengeRewardUrl_}});
    };
}

void GameServerDouble::SetChallengeInfo(engine::Json info) {
    std::lock_guard lock(mutex_);
    challengeInfo_ = std::move(info);
}

void GameServerDouble::SetChallengeStock(engine::Json stock) {
    std::lock_guard lock(mutex_);
    challengeStock_ = std::move(stock);
}

void GameServerDouble::SetChallengeRewardUrl(std::string url) {
    std::lock_guard lock(mutex_);
    challengeRewardUrl_ = std::move(url);
}

// Returns a copy made under the lock, which later requests do not change.
std::vector<std::string> GameServerDouble::ChallengeRewardMoments() const {
    std::lock_guard lock(mutex_);
    return challengeMoments_;
}

std::vector<engine::Json> GameServerDouble::ChallengeParams() const {
    std::lock_guard lock(mutex_);
    return challengeParams_;
}

} // namespace testing_support
