// The costume and capsule-machine commands: the gacha state, a draw, wearing a costume and
// claiming its item, and the costume record with its copy in "costumeInfo.json".
#include <array>
#include <memory>

#include "core/GameGlobalData.h"
#include "core/GameConstant.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/HttpRedaction.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;

// A member read as a decimal integer, from a number or from its text.
std::optional<int> DecimalMember(const engine::Json& item, const char* key) {
    // Both 3 and "3" give 3. A missing key, a fraction, a boolean or null gives none, which lets
    // callers keep the value they already hold.
    const auto found = item.find(key);
    if (found == item.end()) return std::nullopt;
    if (found->is_number_integer()) return static_cast<int>(found->get<std::int64_t>());
    if (found->is_string()) return NumberText::ParseInt(found->get<std::string>());
    return std::nullopt;
}

// The whole item read as a record; none, with a warning, when it does not read.
template <class Record>
std::optional<Record> ReadItem(const engine::Json& item, std::string_view what) {
    engine::JsonResult<Record> read = engine::FromJsonValue<Record>(item);
    if (!read.ok()) {
        engine::Debug::LogWarning(engine::Format("[Net] {0} reply unreadable: {1}", what, read.error()));
        return std::nullopt;
    }
    return std::move(read).value();
}

// "iid" first, then the common parameters.
engine::Json IidThenCommonParams(int iid) {
    // The common parameters are written afterwards, so one that was itself called "iid" would
    // replace the value given here.
    engine::Json params = engine::Json::object();
    params["iid"] = iid;
    // Kept in a named variable because items() only refers to the object. Called on a temporary
    // inside the loop header, it could be left pointing at a destroyed object.
    const engine::Json common = NetworkManager::CommonParams();
    for (const auto& [key, value] : common.items()) params[key] = value;
    return params;
}

} // namespace

// ---- the gacha state ----

void NetworkManager::GetGatchStatus() {
    // With no account nothing is sent, but the completion flag is still raised so that code
    // watching it does not wait for a reply. The success flag is left alone, which keeps
    // "finished" distinct from "answered".
    if (!HasAccount()) {
        G::isCompleteGachaNetwork = true;
        return;
    }
    const engine::Json batch = engine::Json::array(
        {Command("get_gacha_info", 0, CommonParams()), Command("get_spec_gacha", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            // An unreadable reply becomes an empty array instead of an early return. Both items
            // are then null, no field changes, and control still reaches the event and the
            // completion flag at the end.
            const engine::Json list =
                ReadReplyItems(response.Text(), cmd, retryCount).value_or(engine::Json::array());
            // The reward list is read independently of the state in item 0, so either can be
            // updated when the other is missing or unreadable.
            if (const engine::Json* contents = ReplyItem(list, 1))
                if (std::optional<GachaList> read = ReadItem<GachaList>(*contents, "get_spec_gacha"))
                    gachaRewardItemList = std::move(*read);
            const engine::Json* state = ReplyItem(list, 0);
            // A missing "id" reads as -1 and so fails the test; the state is taken only from an
            // item that identifies itself as command 0.
            if (state && state->value("id", -1) == 0) {
                // Success depends on this member alone. The others are optional, and each keeps
                // its former value when it does not read.
                if (const std::optional<int> v = DecimalMember(*state, "gacha_remain_time")) {
                    freeGachaRemaintime = *v;
                    G::isSuccessGachaNetwork = true;
                }
                if (const std::optional<int> v = DecimalMember(*state, "sale_pay_gacha")) salePayGacha = *v;
                if (const std::optional<int> v = DecimalMember(*state, "paid_gacha_count")) paidGachaCount = *v;
                if (const std::optional<int> v = DecimalMember(*state, "is_tutorial")) is_tutorial = *v;
                if (const std::optional<int> v = DecimalMember(*state, "gacha_free_since_ago"))
                    gacha_free_since_ago = *v;
            }
            // Raised after the fields are stored, so handlers see the new values, but before this
            // reply sets the completion flag.
            OnGachaStateArrived.Invoke();
            G::isCompleteGachaNetwork = true;
        },
        [this](int) {
            ShowLoadingAnimation(false, false);
            engine::Debug::LogWarning("error");
            G::isCompleteGachaNetwork = true;
        },
        "8888_ITEM_USE");
}

// ---- a draw ----

void NetworkManager::SetGatchStatus(GachaType gachaType, int price, std::function<void()> OnSuccess,
                                    std::function<void()> OnFail) {
    ShowLoadingAnimation(true, true);
    if (!HasAccount()) {
        ShowLoadingAnimation(false, true);
        return;
    }
    engine::Json params = CommonParams();
    params["flag"] = std::to_string(static_cast<int>(gachaType));
    // The ids 0 to 3 follow the array order, and the reply handler picks its items by these same
    // positions. Adding or moving a command means changing the indexes and the size of the items
    // array below.
    const engine::Json batch = engine::Json::array({Command("set_gacha", 0, std::move(params)),
                                                    Command("user_info", 1, CommonParams()),
                                                    Command("user_item", 2, CommonParams()),
                                                    Command("get_costume_info", 3, CommonParams())});
    const std::string message = engine::DumpJson(batch);
    engine::Debug::Log("[Net] set_gacha " + engine::HttpRedaction::JsonText(message));
    SendCommand(
        message,
        [this, price, OnSuccess, OnFail](const engine::HttpRequest& response, const std::string& cmd,
                                         int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            // The draw is accepted only as a whole: exactly four entries, each with "success" as a
            // JSON true. A list of three makes complete false before the loop starts, and text
            // such as "true" is refused too.
            std::array<const engine::Json*, 4> items{};
            bool complete = list && list->size() == items.size();
            for (std::size_t i = 0; complete && i < items.size(); ++i) {
                items[i] = ReplyItem(*list, i);
                // The default iterator merely fills in for a null item. The next line tests
                // items[i] first, so that iterator is never compared or dereferenced.
                const auto success = items[i] ? items[i]->find("success") : engine::Json::const_iterator();
                complete = items[i] && success != items[i]->end() && success->is_boolean() && success->get<bool>();
            }
            // Both records are read before any member is assigned, so a reply that fails here
            // leaves the rewards, counters, user data and costumes as they were.
            std::optional<GachRewardAllList> draw;
            std::optional<CostumeInfo> costumes;
            if (complete) {
                draw = ReadItem<GachRewardAllList>(*items[0], "set_gacha");
                costumes = ReadItem<CostumeInfo>(*items[3], "get_costume_info");
            }
            if (!draw || !costumes) {
                ShowLoadingAnimation(false, true);
                if (OnFail) OnFail();
                return;
            }
            // This reference and the items pointers lead into list, which lives until the callback
            // ends.
            const engine::Json& first = *items[0];
            myAllRewardList = std::move(*draw);
            if (const std::optional<int> v = DecimalMember(first, "gacha_remain_time")) freeGachaRemaintime = *v;
            if (const std::optional<int> v = DecimalMember(first, "sale_pay_gacha")) {
                salePayGacha = *v;
                engine::Debug::Log(engine::Format("sale_pay_gacha {0}", *v));
            }
            if (const std::optional<int> v = DecimalMember(first, "paid_gacha_count")) {
                paidGachaCount = *v;
                engine::Debug::Log(engine::Format("paid_gacha_count {0}", *v));
            }
            myGachaRewardList = myAllRewardList.reward;
            // An absent "result" is handed on as a JSON null, here and for the user's items below.
            SetUserInfo(items[1]->value("result", engine::Json()));
            UserItemHandler(items[2]->value("result", engine::Json()));
            // The server's own item is written, not the parsed record, so members that CostumeInfo
            // does not read are kept in the file as well.
            if (LocalDataManager* local = LocalDataManager::Instance()) local->SaveCostumeInfo(engine::DumpJson(*items[3]));
            costumeInfo = std::move(*costumes);
            // The coin event is sent only for a draw that had a price; a price of 0 reports
            // nothing.
            if (price != 0)
                if (FacebookManager* social = FacebookManager::Instance())
                    social->SendAppEventConsumeCoin(price, "Premium Gacha", "Premium Gacha",
                                                    COIN_CONSUME_SUBCATEGORY::PREMIUM_GACHA);
            ShowLoadingAnimation(false, true);
            if (OnSuccess) OnSuccess();
        },
        [OnFail](int) {
            if (OnFail) OnFail();
        },
        "8888_COIN_BUY");
}

// ---- wearing and claiming ----

void NetworkManager::SetWearCostume(int iid, std::function<void()> OnSuccess,
                                    std::function<void(const std::string&)> OnFail) {
    if (!HasAccount()) {
        ShowLoadingAnimation(false, true);
        return;
    }
    SendCommand(
        engine::DumpJson(engine::Json::array({Command("set_wear_costume", 0, IidThenCommonParams(iid))})),
        [this, iid, OnSuccess, OnFail](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            if (!list) return;
            const engine::Json* item = ReplyItem(*list, 0);
            const std::optional<WearCostumeResult> result =
                item ? ReadItem<WearCostumeResult>(*item, "set_wear_costume") : std::nullopt;
            // The worn costume changes locally only once the server agrees. With no costume record
            // held there is nothing to update, yet the call still counts as a success.
            if (result && result->success) {
                if (costumeInfo) costumeInfo->WearingInfoUpdate(iid);
                if (OnSuccess) OnSuccess();
                return;
            }
            ShowLoadingAnimation(false, true);
            // A refusal passes on the server's message, while a reply without a readable item 0
            // gives an empty string.
            if (OnFail) OnFail(result ? result->message : std::string());
        },
        [this, OnFail](int code) {
            ShowLoadingAnimation(false, true);
            if (OnFail) OnFail(engine::Format("requestFailed : {0}", code));
        },
        "9999_WEAR_COSTUME");
}

// The number given to OnFail depends on the cause: the reply's charge time after a refusal, the
// charge time already held when the claim is unreadable, and 9999 when the request itself failed.
void NetworkManager::ClaimCostumeItem(int iid, std::function<void(const CostumeReward&)> OnSuccess,
                                      std::function<void(int)> OnFail) {
    if (!HasAccount()) {
        ShowLoadingAnimation(false, true);
        return;
    }
    // The item list is requested in the same batch, after the claim, so a successful claim can
    // refresh the inventory without a second request.
    const engine::Json batch = engine::Json::array(
        {Command("set_claim_costume", 0, IidThenCommonParams(iid)), Command("user_item", 1, IidThenCommonParams(iid))});
    SendCommand(
        engine::DumpJson(batch),
        [this, OnSuccess, OnFail](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            if (!list) return;
            const engine::Json* item = ReplyItem(*list, 0);
            std::optional<ClaimCostumeResult> result =
                item ? ReadItem<ClaimCostumeResult>(*item, "set_claim_costume") : std::nullopt;
            if (!result) {
                // An unreadable claim is a refusal with the charge time as it was.
                ShowLoadingAnimation(false, true);
                if (OnFail) OnFail(myChargeRemainTime());
                return;
            }
            // History and timer are stored before success is tested, because a refusal also
            // carries the current charge time.
            history_claim_str = result->history_claim;
            if (costumeInfo) costumeInfo->ClaimTimerUpdate(result->chargeRemainTime);
            if (result->success) {
                // A missing item list does not undo the claim: the inventory refresh is skipped
                // and OnSuccess still receives the reward.
                if (const engine::Json* items = ReplyItem(*list, 1))
                    UserItemHandler(items->value("result", engine::Json()));
                if (OnSuccess) OnSuccess(result->reward);
                return;
            }
            ShowLoadingAnimation(false, true);
            if (OnFail) OnFail(result->chargeRemainTime);
        },
        [this, OnFail](int) {
            ShowLoadingAnimation(false, true);
            if (OnFail) OnFail(9999);
        },
        "9999_CLAIM_COSTUME");
}

// ---- the costume record ----

namespace {

// Replaces the record in memory only when the saved text exists and reads. With no data manager,
// no file, empty text or unreadable text, the record held stays. The network success flag is not
// touched.
void ReadSavedCostumeInfo(NetworkManager& network) {
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string text = local && local->isExistCostumeInfo() ? local->LoadCostumeInfo() : std::string();
    if (text.empty()) return;
    engine::JsonResult<CostumeInfo> read = engine::FromJson<CostumeInfo>(text);
    if (!read.ok()) {
        engine::Debug::LogWarning("[Net] costumeInfo.json unreadable: " + read.error());
        return;
    }
    network.costumeInfo = std::move(read).value();
}

} // namespace

// The server is the first source and the saved file the fallback, used when there is no account or
// the request fails. A reply that arrives but cannot be read does not fall back; it leaves both
// the memory and the file unchanged.
void NetworkManager::GetCostumeInfo() {
    if (!HasAccount()) {
        ReadSavedCostumeInfo(*this);
        ShowLoadingAnimation(false, false);
        return;
    }
    SendCommand(
        engine::DumpJson(engine::Json::array({Command("get_costume_info", 0, CommonParams())})),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            const engine::Json* item = list ? ReplyItem(*list, 0) : nullptr;
            if (!item) return;
            std::optional<CostumeInfo> read = ReadItem<CostumeInfo>(*item, "get_costume_info");
            if (!read) return; // the record held stays
            // Saved only after the item has been read as a record, so an unreadable reply cannot
            // overwrite a good copy.
            if (LocalDataManager* local = LocalDataManager::Instance()) local->SaveCostumeInfo(engine::DumpJson(*item));
            costumeInfo = std::move(*read);
            // Set on this path alone, so a record restored from the file does not pass for a
            // server answer.
            G::isSuccessCostumeNetwork = true;
        },
        [this](int) {
            ReadSavedCostumeInfo(*this);
            ShowLoadingAnimation(false, false);
        },
        "9999_COSTUME_INFO");
}

// Does not report failure: anything but an object returns the row as constructed, and a member
// that is missing or does not parse becomes 0.
GachRewardList NetworkManager::ParseGachaReward(const engine::Json& object) {
    GachRewardList row;
    if (!object.is_object()) return row;
    const auto read = [&object](const char* key) {
        const auto found = object.find(key);
        if (found == object.end()) return 0;
        // Numbers are turned into text so that both forms share one parser: 5 is dumped as "5" and
        // parsed like the string "5".
        const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
        return NumberText::ParseInt(text).value_or(0);
    };
    row.mid = read("mid");
    row.reward_id = read("reward_id");
    row.reward_num = read("reward_num");
    return row;
}
