// The double's share reward: "set_claim_hwshare", sent with "user_info" after it.
#include <string>
#include <tuple>

#include "support/GameServerDouble.h"

namespace testing_support {

void GameServerDouble::InstallShareCommands() {
    // By default an account can claim once, tracked by hv_uid; a repeat claim or a request without
    // an account gets success false and status 1.
    handlers_["set_claim_hwshare"] = [this](const Command&, Account* account) -> engine::Json {
        bool success = account != nullptr && !shareClaimed_.count(account->hv_uid);
        int status = success ? 0 : 1;
        if (shareClaimScript_) std::tie(success, status) = *shareClaimScript_;
        // Checked again because a script can force success for a repeat claim or a null account.
        // The coins are still paid once per hv_uid, and a scripted failure leaves the claim open
        // for later.
        if (success && account && !shareClaimed_.count(account->hv_uid)) {
            shareClaimed_.insert(account->hv_uid);
            account->coin += kShareRewardCoins;
        }
        return {{"success", success}, {"status_code", status}};
    };
}

// The script stays in force for each later claim; it is not used up by the first.
void GameServerDouble::ScriptShareClaim(bool success, int status_code) {
    std::lock_guard lock(mutex_);
    shareClaimScript_ = std::make_pair(success, status_code);
}

// Queues a prepared answer and leaves the claimed set and the coins untouched. Item 0 stands for
// the claim, and the optional item 1 reports success without any user data.
void GameServerDouble::QueueShareClaimWithoutRecord(int status_code, bool userInfoItem) {
    engine::Json items = engine::Json::array({{{"success", true}, {"id", 0}, {"status_code", status_code}}});
    if (userInfoItem) items.push_back({{"success", true}, {"id", 1}});
    QueueRaw(Reply::Json(engine::DumpJson(items)));
}

int GameServerDouble::ShareClaims() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(shareClaimed_.size());
}

} // namespace testing_support
