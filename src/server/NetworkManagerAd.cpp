// The advertisement rewards (lives, boosters, coins), their statistics and logs, and the one-time
// free life and free move gifts.
#include "server/NetworkManager.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/UserGameDataContainer.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Routine.h"
#include "social/FacebookManager.h"
#include "server/NetworkManagerShared.h"

// ---- advertisement rewards and the one-time gifts ----

namespace {

using facade::Record;
using facade::ItemAt;
using facade::ReplyList;
using facade::kCommandsField;

// One of the device's advertisement allowances, or none before any game data.
int* AdCounter(int UserGameDataContainer::*member) {
    // Looked up on each call, so the pointer is taken from the record as it stands now. Use it at
    // once and don't keep it across a reply.
    UserGameDataContainer* record = Record();
    return record ? &(record->*member) : nullptr;
}

// Takes the null that AdCounter gives when there is no record, so the callers need no check of
// their own and the request still goes out.
void Lower(int* counter) {
    if (counter) --*counter;
}

} // namespace

// Shared path of the life and booster rewards: it lowers the allowance, shows the loading
// animation, sends one command and hides the animation on either outcome. The reply body isn't
// read here, so OnSuccessed means only that SendCommand took its success path. Both callbacks may
// be empty.
void NetworkManager::SendAdReward(std::string_view cmd, int* counter, std::optional<int> rewardId,
                                  std::function<void()> OnSuccessed, std::function<void()> OnFailed) {
    // The allowance drops before the request is sent, so code that reads the record while the
    // reply is pending already sees the lower count: 3 becomes 2 here, not in the success handler.
    Lower(counter);
    ShowLoadingAnimation(true, true);
    engine::Json params = CommonParams();
    // The reward id goes only with an account, like the rest of the params.
    if (rewardId && HasAccount()) params["reward_id"] = *rewardId;
    SendCommand(
        engine::DumpJson(Command(cmd, 0, std::move(params))),
        [this, OnSuccessed](const engine::HttpRequest&, const std::string&, int) {
            // The callback runs while the loading animation is still up, and the animation is
            // hidden afterwards. WatchingAdForCOIN uses the opposite order.
            if (OnSuccessed) OnSuccessed();
            ShowLoadingAnimation(false, false);
        },
        [this, OnFailed](int) {
            if (OnFailed) OnFailed();
            ShowLoadingAnimation(false, false);
        },
        "");
}

// A life has no reward id, so nullopt keeps "reward_id" out of the params altogether.
void NetworkManager::WatchingAdForLife(std::function<void()> OnSuccessed, std::function<void()> OnFailed) {
    SendAdReward("life_view_ad", AdCounter(&UserGameDataContainer::ad_life_available_cnt), std::nullopt,
                 std::move(OnSuccessed), std::move(OnFailed));
}

void NetworkManager::WatchingAdForBooster(int rewardId, std::function<void()> OnSuccessed,
                                          std::function<void()> OnFailed) {
    SendAdReward("game_fail_view_ad", AdCounter(&UserGameDataContainer::ad_booster_available_cnt), rewardId,
                 std::move(OnSuccessed), std::move(OnFailed));
}

// Differs from WatchingAdForBooster in the command and in the allowance it lowers; the two counts
// are kept apart.
void NetworkManager::WatchingAdForBooster_Treasure(int rewardId, std::function<void()> OnSuccessed,
                                                   std::function<void()> OnFailed) {
    SendAdReward("game_fail_tbox_view_ad", AdCounter(&UserGameDataContainer::ad_game_fail_tbox_available_cnt),
                 rewardId, std::move(OnSuccessed), std::move(OnFailed));
}

// Both handlers are empty: the caller learns nothing of the outcome, and no allowance or loading
// animation is touched.
void NetworkManager::WatchingInterstitial(std::string_view commandName) {
    SendCommand(
        engine::DumpJson(Command(commandName, 0, CommonParams())),
        [](const engine::HttpRequest&, const std::string&, int) {}, [](int) {}, "");
}

// Doesn't go through SendAdReward because it needs two commands in one request and has to read the
// reply before it can call the reward a success.
void NetworkManager::WatchingAdForCOIN(std::function<void()> OnSuccessed, std::function<void()> OnFailed) {
    Lower(AdCounter(&UserGameDataContainer::ad_coin_available_cnt));
    ShowLoadingAnimation(true, true);
    // The order matters: the reply handler reads item 0 as the answer to the grant and item 1 as
    // the user record, matching the ids 0 and 1 given here.
    engine::Json batch = engine::Json::array(
        {Command("coin_view_ad", 0, CommonParams()), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this, OnSuccessed, OnFailed](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ShowLoadingAnimation(false, false);
            // Success means the server granted the coins and sent the record that holds them;
            // anything less would have the player's popup count coins nobody granted.
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            const engine::Json* grant = list ? ReplyItem(*list, 0) : nullptr;
            // When there is no grant item this is an empty iterator. It is never compared, since
            // the next line tests grant first.
            const auto success = grant ? grant->find("success") : engine::Json::const_iterator();
            // Only an explicit boolean false refuses the grant. A missing "success", or one of
            // another type such as the number 0, still counts as granted; a missing item does not.
            const bool granted = grant && !(success != grant->end() && success->is_boolean() && !success->get<bool>());
            const engine::Json* record = list ? ReplyItem(*list, 1) : nullptr;
            // An empty "result" object counts as no record, so SetUserInfo is never handed one
            // from here. A current user must exist as well.
            const bool hasRecord = record && ItemAt(*record, 1) && (*record)["result"].is_object() &&
                                   !(*record)["result"].empty() && userInfo();
            if (!granted || !hasRecord) {
                engine::Debug::LogWarning("[PL_NET] coin_view_ad: no grant with the user record in the reply");
                if (OnFailed) OnFailed();
                return;
            }
            // The new record goes in before OnSuccessed runs, so the callback can read the updated
            // user data.
            SetUserInfo((*record)["result"]);
            if (FacebookManager* social = FacebookManager::Instance())
                social->SendAppEventCoinEarned(1, "AD Watching Reward", false, false);
            if (OnSuccessed) OnSuccessed();
        },
        [this, OnFailed](int) {
            ShowLoadingAnimation(false, false);
            if (OnFailed) OnFailed();
        },
        "");
}

// Sent through RequestSend with no handlers, so no outcome comes back to the caller.
void NetworkManager::Statistics_WatchingAD(GameConstant::ADType adType, GameConstant::ADActionType act, int level) {
    engine::Json params = CommonParams();
    params["action_type"] = static_cast<int>(adType);
    params["action_act"] = static_cast<int>(act);
    params["gid"] = level;
    RequestSend({{std::string(kCommandsField), engine::DumpJson(Command("action_ad", 0, std::move(params)))}});
}

void NetworkManager::SetAdLog(GameConstant::ADType adType, bool isAdStart, std::string_view log1,
                              std::string_view log2, std::string_view log3) {
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);   // always, also without an account
    const UserInfo_Jons* user = userInfo();
    // Without a user record the log is still sent, with level 0.
    params["game_level"] = user ? user->game_level : 0;
    params["ad_type"] = static_cast<int>(adType);
    params["log_1"] = std::string(log1);
    params["log_2"] = std::string(log2);
    params["log_3"] = std::string(log3);
    // The start of an ad is logged as 0 and its end as 1.
    params["log_type"] = isAdStart ? 0 : 1;
    RequestSend({{std::string(kCommandsField), engine::DumpJson(Command("set_ad_log", 0, std::move(params)))}});
}

// Builds its own small set of params instead of CommonParams, and folds both outcomes into one
// callback: true from the success handler, false from the failure handler. No allowance is lowered
// here.
void NetworkManager::SendEarnIngameBoosterByAD(int rewardId, int flag, std::function<void(bool)> OnFinished) {
    engine::Json params = engine::Json::object();
    const LocalDataManager* local = LocalDataManager::Instance();
    // Without local data the id falls back to the EMPTY_HV_UID constant, so the field is always
    // present.
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["flag"] = flag;
    params["reward_id"] = rewardId;
    SendCommand(
        engine::DumpJson(Command("game_booster_view_ad", 0, std::move(params))),
        [OnFinished](const engine::HttpRequest&, const std::string&, int) {
            if (OnFinished) OnFinished(true);
        },
        [OnFinished](int) {
            if (OnFinished) OnFinished(false);
        },
        "");
}

// Reads the user record only, not the flag in LocalDataManager. With no record the answer is
// false, the same as for a gift not yet received.
bool NetworkManager::IsEarnFreeLifeForFirstZeroLife() const {
    const UserInfo_Jons* user = userInfo();
    return user && user->life_once_received == 1;
}

bool NetworkManager::IsEarnFreeMoveForFirstFail() const {
    const UserInfo_Jons* user = userInfo();
    return user && user->move_once_received == 1;
}

// Marks the gift as received in the user record and in local data before the server is told, so
// IsEarnFreeLifeForFirstZeroLife returns true at once if a record exists. The reply only leads to
// a log line.
void NetworkManager::SetEarnFreeLifeForFirstZeroLife() {
    if (UserInfo_Jons* user = userInfo()) user->life_once_received = 1;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFirstZeroLifeEarned();
    engine::Json params = CommonParams();
    params["iid"] = GameGlobalData::iid_FIRST_FREE_LIFE;
    SendCommand(
        engine::DumpJson(Command("set_life_once", 0, std::move(params))),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            const engine::Json* first = list ? ReplyItem(*list, 0) : nullptr;
            if (first && first->contains("success")) engine::Debug::Log("[PL_NET] set_life_once success");
        },
        [](int) {}, "");
}

// OnFinished runs on success and on failure alike, so it tells the caller that the request is
// over, not that the server accepted it. The local marks are set before sending, as for the free
// life.
void NetworkManager::SetEarnFreeMoveForFirstFail(std::function<void()> OnFinished) {
    if (UserInfo_Jons* user = userInfo()) user->move_once_received = 1;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFirstFreeMoveEarned();
    engine::Json params = CommonParams();
    params["iid"] = 1;
    params["bundle_id"] = 1;
    SendCommand(
        engine::DumpJson(Command("set_move_once", 0, std::move(params))),
        [OnFinished](const engine::HttpRequest&, const std::string&, int) {
            if (OnFinished) OnFinished();
        },
        [OnFinished](int) {
            if (OnFinished) OnFinished();
        },
        "");
}
