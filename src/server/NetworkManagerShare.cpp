// The share reward: "set_claim_hwshare" batched with "user_info".
#include "server/NetworkManager.h"

#include <charconv>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace {

// The defaults stand for a refused claim with status 0, which is what a missing or unreadable item
// yields.
struct ClaimHardwareShare {
    bool success = false;
    int status_code = 0;
};

ClaimHardwareShare ReadClaim(const engine::Json* item) {
    ClaimHardwareShare claim;
    if (!item) return claim;
    const auto success = item->find("success");
    // Only a JSON true counts as success; the number 1 or the text "true" leaves the claim
    // refused.
    claim.success = success != item->end() && success->is_boolean() && success->get<bool>();
    const auto status = item->find("status_code");
    if (status != item->end() && status->is_number_integer()) {
        claim.status_code = status->get<int>();
    } else if (status != item->end() && status->is_string()) {
        const std::string& text = status->get_ref<const std::string&>();
        int value = 0;
        // The whole text must be one number that fits an int: "200" gives 200, while "200x", an
        // empty text or an overflowing number leaves the status at 0.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) claim.status_code = value;
    }
    return claim;
}

} // namespace

// Without an account nothing is sent and neither callback runs; the wait display is just taken
// down.
void NetworkManager::ClaimShareReward(std::function<void(int)> OnSuccess, std::function<void(int)> OnFail) {
    if (!HasAccount()) {
        ShowLoadingAnimation(false, false);
        return;
    }
    engine::Json batch = engine::Json::array(
        {Command("set_claim_hwshare", 0, CommonParams()), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this, OnSuccess, OnFail](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> items = ReadReplyItems(response.Text(), cmd, retryCount);
            if (!items) return;   // reported as a list error; the popup can be used again
            // The claim is judged on its own item before the user record is looked at, so a
            // refused claim never touches the record, even when the reply carries one.
            const ClaimHardwareShare claim = ReadClaim(ReplyItem(*items, 0));
            if (!claim.success) {
                OnFailed(-5);
                if (OnFail) OnFail(claim.status_code);
                return;
            }
            // The claim is the server's: it counts even when the reply carries no user record,
            // which then stays as it was (the coins come with the next record).
            const engine::Json* record = ReplyItem(*items, 1);
            // The default iterator only fills the other branch. It is never compared, because the
            // test below checks the record pointer first.
            const auto result = record ? record->find("result") : engine::Json::const_iterator();
            if (record && result != record->end() && result->is_object() && !result->empty())
                SetUserInfo(*result);
            else
                engine::Debug::LogWarning("[PL_NET] set_claim_hwshare: no user record in the reply, the record is kept");
            // Runs after SetUserInfo, so a callback that reads the coins sees the new record when
            // one came.
            if (OnSuccess) OnSuccess(claim.status_code);
        },
        [this, OnFail](int code) {
            // The facade's handler gets the real code, whereas the caller gets the fixed
            // kClaimRequestFailed in the place where a refusal would carry the server's status.
            OnFailed(code);
            if (OnFail) OnFail(kClaimRequestFailed);
        },
        "9999_CLAIM_SHARE_REWARD");
}
