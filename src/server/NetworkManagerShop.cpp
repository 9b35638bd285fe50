// The shop commands: coin purchases of items and lives, the coin sale, the starter packages, free
// packages and store purchases.
#include "server/NetworkManager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/UserGameDataContainer.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/HttpRedaction.h"
#include "engine/Routine.h"
#include "engine/RuntimeSprites.h"
#include "events/EventSaleManager.h"
#include "server/NetworkManagerShared.h"
#include "server/OfflineDataManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

// ---- shop commands ----

namespace {

using facade::Record;
using facade::RecordForWrite;
using facade::ReadInt;
using facade::ItemAt;

// How an item's coin purchase is reported once the server answered it.
struct ItemBuyRow {
    // The key ReportItemBuy searches for. An item without a row can still be bought, but its
    // purchase sends no events and enters no history.
    int iid;
    const char* buyText;        // the item-buy event's text
    int historySlot;            // in-level purchase history slot; -1 none
    const char* category;       // the coin-consumed event's
    const char* packText;       // its text for bundle 1
    COIN_CONSUME_SUBCATEGORY subCategory;
};
// Except for the move pack, each packText must contain "Pack 1 : 1 Items" exactly, because
// PackText replaces that part by its position; a row without it would make the replacement throw.
// The history slots 0 to 4 belong to the in-level items, and the other rows have none.
constexpr ItemBuyRow kItemBuyRows[] = {
    {1, "OutOfMove Plus5", -1, "Move+", "Move+ Pack : 5 Moves(1)", COIN_CONSUME_SUBCATEGORY::MOVE_PLUS},
    {2, "Punch gun", 0, "In-Game Item", "Punch-gun Pack 1 : 1 Items(2)", COIN_CONSUME_SUBCATEGORY::PUNCH_GUN},
    {3, "Sand shovel", 1, "In-Game Item", "Sand-Shovel Pack 1 : 1 Items(3)", COIN_CONSUME_SUBCATEGORY::SAND_SHOVEL},
    {4, "Cross dart", 2, "In-Game Item", "Cross-dart Pack 1 : 1 Items(4)", COIN_CONSUME_SUBCATEGORY::CROSS_DART},
    {5, "Net gun", 3, "In-Game Item", "Net-Gun Pack 1 : 1 Items(5)", COIN_CONSUME_SUBCATEGORY::NET_GUN},
    {6, "Start Ufo", -1, "Booster", "Special UFO Pack 1 : 1 Items(6)", COIN_CONSUME_SUBCATEGORY::SPECIAL_UFO},
    {7, "Start Turtle", -1, "Booster", "Special Turtle Pack 1 : 1 Items(7)", COIN_CONSUME_SUBCATEGORY::SPECIAL_TURTLE},
    {8, "Start Plus3", -1, "Booster", "Special 3Move Pack 1 : 1 Items(8)",
     COIN_CONSUME_SUBCATEGORY::SPECIAL_MOVE_PLUS_3},
    {15, "Scissors", 4, "In-Game Item", "Scissors Pack 1 : 1 Items(15)", COIN_CONSUME_SUBCATEGORY::SCISSORS},
};
// The move pack is set apart by this id in three places: its text has no bundle variants, sending
// it counts as a use, and its purchases go into a history of their own.
constexpr int kMovePackItemId = 1;

// The coin-consumed text of a bundle; none for a bundle outside 1..3.
std::optional<std::string> PackText(const ItemBuyRow& row, int bundleId) {
    std::string text = row.packText;
    // The move pack's text counts moves, not items, so bundles 1 to 3 share it unchanged.
    if (row.iid == kMovePackItemId) return bundleId >= 1 && bundleId <= 3 ? std::optional(text) : std::nullopt;
    constexpr std::string_view kFirst = "Pack 1 : 1 Items";
    const std::size_t at = text.find(kFirst);
    switch (bundleId) {
    case 1: return text;
    // Only the middle of the text changes: the punch gun's bundle 2 gives "Punch-gun Pack 2 : 5
    // Items(2)", with the number in brackets kept.
    case 2: return text.replace(at, kFirst.size(), "Pack 2 : 5 Items");
    case 3: return text.replace(at, kFirst.size(), "Pack 3 : 10 Items");
    default: return std::nullopt;
    }
}

// Bundles 1, 2 and 3 hold 1, 5 and 10 items. An unknown bundle counts as 1 here, although PackText
// gives no text for it.
int BundleItemCount(int bundleId) { return bundleId == 2 ? 5 : bundleId == 3 ? 10 : 1; }

// A reply item that says in so many words that the server refused.
bool ReportsFailure(const engine::Json& item) {
    const auto success = item.find("success");
    // A missing "success", or one that is not a boolean, is no refusal; the other tests in
    // PurchaseGranted then decide.
    return success != item.end() && success->is_boolean() && !success->get<bool>();
}

// The purchase item at position 0 counts as the server's grant: present, not refused, and
// not the "result_code" 0 that answers a purchase no longer pending.
bool PurchaseGranted(const engine::Json* item, const std::string& pendingHash, std::string_view cmd) {
    if (!item) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " reply holds no purchase result");
        return false;
    }
    // Tested before ItemAt because a refused item may lack a "result"; in the other order it would
    // be logged as a missing one.
    if (ReportsFailure(*item)) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " refused by the server");
        return false;
    }
    if (!ItemAt(*item, 0)) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " reply holds no purchase result");
        return false;
    }
    const auto code = item->find("result_code");
    // The code may be a number or text, as ReadInt accepts both. An unreadable code gives none,
    // which is not equal to 0 and so does not reject the purchase. Code 0 is also accepted while
    // the hash is still set, because the purchase is then still waiting for its answer.
    if (code != item->end() && ReadInt(*code) == 0 && pendingHash.empty()) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " answers a purchase no longer pending");
        return false;
    }
    return true;
}

} // namespace

// Builds a random UUID in its usual text form. The purchase methods send it with the command and
// keep it in a member, where a hash that is not empty marks the purchase as pending.
std::string NetworkManager::NewRequestHash() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Four draws of 32 bits fill the 16 bytes.
        const std::uint32_t word = device();
        // The low byte goes first: the word 0x11223344 is stored as 44, 33, 22, 11.
        for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    // The low half of the byte stays random: 0xAB becomes 0x4B, so the 13th hex digit is 4 in
    // every hash.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);   // version 4: random
    // The low six bits stay random: 0xFF becomes 0xBF, and the digit after the third dash is 8, 9,
    // a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);   // the standard variant
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits: 32 digits
        // and 4 dashes, the 36 characters reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// Starts a purchase whose details stay in members until the answer: the item, the bundle, the
// coins before it and the hash. Each is a single slot, so a second purchase sent before the first
// is answered would overwrite what the first still needs.
void NetworkManager::ItemBuy(int iid, int bundleId, const std::string& buyType) {
    ShowLoadingAnimation(true, true);
    // The reply handler is not given the item or the bundle, so ReportItemBuy takes both from
    // these members.
    buyId = iid;
    buyBundleId = bundleId;
    // The move pack is counted as used when the purchase is sent, before the server has answered;
    // the other items get no such entry here.
    if (iid == kMovePackItemId) {
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventItemSpend("OutOfMove plus 5");
        ++GameGlobalData::move5ItemCount;
        GameGlobalData::AddItemUseHistory(ITEM_USE_HISTORY_TYPE::MOVE_PACK);
    }
    const UserInfo_Jons* user = userInfo();
    // The balance before the purchase. ReportItemBuy subtracts the new balance from it, so it must
    // be taken before any reply can renew the user record.
    diffItemCoin = user ? user->coin : 0;

    // Drawn once for each purchase and written into the batch, so a purchase held back behind the
    // offline replay still goes out with the hash remembered here.
    itemBuyHash = NewRequestHash();
    engine::Json params = CommonParams();
    params["iid"] = iid;
    params["bundle_id"] = bundleId;
    params["champ"] = GameGlobalData::isChampLeagueLevel ? "1" : "0";
    params["buy_type"] = buyType;
    if (iid >= 2 && iid <= 5) params["crystal"] = GameGlobalData::isChallenge ? "1" : "0";
    params["hash"] = itemBuyHash;
    // The level being played goes first; outside a level, where it is 0, the player's own level
    // stands in, and without a user record the value stays 0.
    params["gid"] = GameGlobalData::NowPlayLevel != 0 ? GameGlobalData::NowPlayLevel : (user ? user->game_level : 0);
    // The ids follow the order in the array, as OnItemBuyReply expects: the purchase at 0, the
    // user record at 1, the items at 2.
    const engine::Json batch = engine::Json::array(
        {Command("item_buy", 0, std::move(params)), Command("user_info", 1, CommonParams()),
         Command("user_item", 2, CommonParams())});

    OfflineDataManager* offline = OfflineDataManager::Instance();
    // Stored offline results are sent before the purchase. Without any, the purchase goes out at
    // once.
    if (offline && offline->IsOfflineDataExist()) {
        // The replay ends later, when the local batch is gone, so the finished text waits in a
        // member that both callbacks read.
        tempItemBuy = engine::DumpJson(batch);
        engine::Debug::Log("[Sync] BuyItem");
        // The purchase goes out after the replay whichever way it ends: a failed replay (or
        // none, without an account) must not swallow the purchase and leave the wait up.
        // A failed replay has taken the wait display down; the purchase puts it back up.
        offline->SyncOfflineData([this](bool) { PostItemBuy(tempItemBuy); },
                                 [this] {
                                     ShowLoadingAnimation(true, true);
                                     PostItemBuy(tempItemBuy);
                                 });
        return;
    }
    PostItemBuy(engine::DumpJson(batch));
}

// Both ways into a purchase, direct and after the offline replay, meet here, so they share the
// same reply and failure handling.
void NetworkManager::PostItemBuy(std::string message) {
    SendCommand(
        std::move(message),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            OnItemBuyReply(response.Text(), cmd, retryCount);
        },
        [this](int code) { OnItemBuyFailed(code); }, "8888_ITEM_BUY");
}

// Works in a fixed order: judge the grant, renew the records, report the spending, then tell the
// popup. The report needs the renewed coins, so it cannot come before the records.
void NetworkManager::OnItemBuyReply(std::string_view body, const std::string& cmd, int retryCount) {
    // The body holds the user record: logged masked.
    engine::Debug::Log("[Net] <<< RECV: item_buy " + engine::HttpRedaction::JsonText(body));
    const std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    // A body that cannot be read as a list also ends as not granted, so the popup hears Refused
    // for it; Failed is kept for a request that failed as a whole.
    bool success = list && PurchaseGranted(ReplyItem(*list, 0), itemBuyHash, "item_buy");
    if (success) {
        // The two records are checked separately: if one is missing or misplaced, the other is
        // still taken and the purchase still counts as granted.
        if (const engine::Json* item = ReplyItem(*list, 1); item && ItemAt(*item, 1)) SetUserInfo((*item)["result"]);
        if (const engine::Json* item = ReplyItem(*list, 2); item && ItemAt(*item, 2))
            UserItemHandler((*item)["result"]);
    }
    ReportItemBuy();
    ShowLoadingAnimation(false, false);

    AnswerItemBuy(success ? ItemBuyAnswer::Granted : ItemBuyAnswer::Refused);
    itemBuyHash.clear();
}

void NetworkManager::ReportItemBuy() {
    // An item that is not in the table ends the report here, before any event or history entry.
    const auto found = std::find_if(std::begin(kItemBuyRows), std::end(kItemBuyRows),
                                    [this](const ItemBuyRow& row) { return row.iid == buyId; });
    if (found == std::end(kItemBuyRows)) return;
    const ItemBuyRow& row = *found;
    FacebookManager* social = FacebookManager::Instance();
    const UserInfo_Jons* user = userInfo();
    // With 1000 coins before and 910 now, 90 were spent. Without a user record the difference is 0
    // rather than the whole earlier balance.
    const int spent = diffItemCoin - (user ? user->coin : diffItemCoin);
    const std::optional<std::string> packText = PackText(row, buyBundleId);
    // Shared by both branches below, which call it at different points among their events. Nothing
    // is sent for a bundle without a text.
    const auto consumed = [&] {
        if (social && packText) social->SendAppEventConsumeCoin(spent, row.category, *packText, row.subCategory);
    };
    if (row.iid == kMovePackItemId) {
        consumed();
        if (social) {
            social->SendAppEventItemBuy(row.buyText);
            social->SendAppEventMovePurchase();
        }
        // Treasure levels have their own numbering, so the flag goes along with the number to show
        // which of the two it belongs to.
        if (LocalDataManager* local = LocalDataManager::Instance())
            local->UpdateBuyingMove5History(GameGlobalData::isTreauseLevel ? GameGlobalData::NowPlayTreasureLevel
                                                                            : GameGlobalData::NowPlayLevel,
                                            GameGlobalData::isTreauseLevel);
        return;
    }
    if (social) social->SendAppEventItemBuy(row.buyText);
    // Boosters carry slot -1 and enter no in-level history.
    if (row.historySlot >= 0) SaveIngameItemPurchase(row.historySlot, buyBundleId);
    consumed();
}

// The request itself failed, so no record changes and nothing is reported as spent; the popup gets
// Failed, which it can tell apart from a refusal by the server.
void NetworkManager::OnItemBuyFailed(int code) {
    engine::Debug::Log("[NetworkManager] the item purchase request failed (" + std::to_string(code) + ")");
    engine::Debug::LogWarning("error");
    ShowLoadingAnimation(false, false);
    // Emptying the hash ends the pending state: an answer with "result_code" 0 would no longer
    // pass PurchaseGranted.
    itemBuyHash.clear();
    AnswerItemBuy(ItemBuyAnswer::Failed);
}

void NetworkManager::AnswerItemBuy(ItemBuyAnswer answer) {
    // The popup on screen sent the purchase: in a level the one on top, in the lobby the
    // one the queue shows.
    const int scene = GameGlobalData::CURRENT_SCENE;
    // In any scene other than these two nobody is told. The listeners get the scene and the popup
    // along with the answer, so they can tell whether it is meant for them.
    if (scene == GameGlobalData::INGAME_SCENE)
        OnItemBuyAnswered.Invoke(scene, POPUP_DEFINE::POPUP_STATE(), answer);
    else if (scene == GameGlobalData::LOBBY_SCENE)
        OnItemBuyAnswered.Invoke(scene, POPUP_DEFINE::GetNowPopupState(), answer);
}

// Records how many items were bought, not how many bundles: bundle 3 in slot 0 adds 10 punch guns
// to the current level.
void NetworkManager::SaveIngameItemPurchase(int slot, int bundleId) {
    if (LocalDataManager* local = LocalDataManager::Instance())
        local->UpdateInGameItemPurchaseHistory(GameGlobalData::NowPlayLevel, slot, BundleItemCount(bundleId));
}

// Buys a refill of lives in the same pattern as ItemBuy, but without waiting for stored offline
// results.
void NetworkManager::SendLifeBuy() {
    const UserInfo_Jons* user = userInfo();
    // This is the same member ItemBuy uses, so an item purchase and a life purchase must not be
    // under way together, or one would report its spending from the other's balance.
    diffItemCoin = user ? user->coin : 0;
    ShowLoadingAnimation(true, true);
    // Kept apart from the item purchase's hash, so answering one kind of purchase does not end the
    // pending state of the other.
    heartBuyHash = NewRequestHash();
    engine::Json params = CommonParams();
    params["iid"] = 1;
    params["hash"] = heartBuyHash;
    const engine::Json batch =
        engine::Json::array({Command("life_buy", 0, std::move(params)), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            OnLifeBuyReply(response.Text(), cmd, retryCount);
        },
        [this](int code) {
            engine::Debug::LogWarning("error");
            // The shop is told about a failed request too, through the same call the reply uses.
            NotifyLifeShop(false);
            heartBuyHash.clear();
            ShowLoadingAnimation(false, false);
            static_cast<void>(code);
        },
        "8888_Life_BUY");
}

void NetworkManager::OnLifeBuyReply(std::string_view body, const std::string& cmd, int retryCount) {
    const std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    // Lives only for a purchase the server granted; the shop hears either way, so it is
    // never left waiting.
    const bool granted = list && PurchaseGranted(ReplyItem(*list, 0), heartBuyHash, "life_buy");
    // The user record is taken only with a grant, so a refused purchase leaves the coins as they
    // were.
    if (granted)
        if (const engine::Json* item = ReplyItem(*list, 1); item && ItemAt(*item, 1)) SetUserInfo((*item)["result"]);
    if (list && !list->empty())
        if (FacebookManager* social = FacebookManager::Instance()) {
            const UserInfo_Jons* user = userInfo();
            // SetUserInfo has already run for a granted purchase, so 500 coins before and 380 now
            // report 120. Without a user record the result is 0.
            social->SendAppEventConsumeCoin(diffItemCoin - (user ? user->coin : diffItemCoin), "Life",
                                            "Life Pack : 5 Lives Items(10)", COIN_CONSUME_SUBCATEGORY::LIFE);
        }
    if (granted)
        if (LifeManager* lives = LifeManager::Instance()) lives->AddLifeMax();
    // Comes after the record and the lives are updated, so a shop that redraws on this call shows
    // the new amounts.
    NotifyLifeShop(granted);
    heartBuyHash.clear();
    ShowLoadingAnimation(false, false);
}

void NetworkManager::NotifyLifeShop(bool success) {
    engine::Debug::Log(success ? "[PL_NET] life_buy success" : "[PL_NET] life_buy failed");
    // The twin of the running scene sent the refill; it hears the outcome.
    OnLifeBuyAnswered.Invoke(GameGlobalData::CURRENT_SCENE, success);
}

// Asks for the current coin sale and keeps the last good one when the answer is unusable. The wait
// display goes up only in the lobby, while both endings take it down in any scene.
void NetworkManager::CheckSaleData() {
    if (IsLobbyScene()) ShowLoadingAnimation(true, true);
    // This command goes out alone rather than in an array, yet its reply is still read as a list,
    // with the sale at position 0.
    SendCommand(
        engine::DumpJson(Command("get_coin_sale", 0, CommonParams())),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            if (const engine::Json* item = list ? ReplyItem(*list, 0) : nullptr; item && ItemAt(*item, 0)) {
                // The whole result is converted before anything is stored, so a bad one cannot
                // leave new sale details beside an old list.
                engine::JsonResult<CoinSaleResult_Json> sale = engine::FromJsonValue<CoinSaleResult_Json>((*item)["result"]);
                if (!sale.ok()) {
                    engine::Debug::LogWarning("[NetworkManager] get_coin_sale result is not a coin sale; kept the saved one");
                } else {
                    // The manager's own copy is renewed even before any game data exists; only the
                    // copy into the record is then skipped, with a warning.
                    coinSaleResult = std::move(sale).value();
                    if (UserGameDataContainer* record = RecordForWrite("coinSaleInfo")) {
                        record->coinSaleInfo = coinSaleResult.coinSaleInfo;
                        record->coinSaleList = coinSaleResult.coinSaleList;
                    }
                }
            }
            ShowLoadingAnimation(false, false);
            // Depends on whether a sale is known, not on whether this reply brought it, so
            // listeners are also called when an earlier sale was kept.
            if (IsLobbyScene() && coinSaleInfo()) OnCoinSaleUpdated.Invoke();
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "8888_GET_SALE_COIN");
}

// Returns a pointer into the record's own package list. It holds only until that list is replaced
// or changed, so use it at once and do not store it.
const PackageList_Json* NetworkManager::GetStarterPackageInfo() const {
    const UserGameDataContainer* record = Record();
    if (!record) return nullptr;
    for (const PackageList_Json& row : record->packageList)
        if (row.pid == 1) return &row;
    return nullptr;
}

namespace {

// The tests both starter-package checks share: a package list, a network, the starter
// package's row, a player far enough along who never paid, and old enough on the device.
const PackageList_Json* StarterPackOffered(const NetworkManager& network, bool beforeLevelTest) {
    const UserGameDataContainer* record = Record();
    // No data, an empty list and no network are ordinary states and end quietly. A filled list
    // without the starter package is logged as an error.
    if (!record || record->packageList.empty() || NetworkManager::IsOffLine()) return nullptr;
    const PackageList_Json* row = network.GetStarterPackageInfo();
    if (!row) {
        engine::Debug::LogError("Can't find starter package info");
        return nullptr;
    }
    // Only CheckStarterPack asks for this test: a running sale event, or a targeting popup listed
    // to come before the coin shop, takes precedence over the starter package.
    if (beforeLevelTest) {
        const EventSaleManager* sale = EventSaleManager::Instance();
        const bool eventSaleOn = sale && sale->IsEventOn();
        const bool optimoveBeforeCoinShop =
            GameGlobalData::showBeforeCoinshop.IsExist(POPUP_DEFINE::POPUP_OPTIMOVE_TARGETING);
        if (eventSaleOn || optimoveBeforeCoinShop) return nullptr;
    }
    const UserInfo_Jons& user = record->userInfo;
    // With an unlock level of 20, a player at 19 gets no offer and one at 20 does. A single
    // payment ends the offer for good, as long as the record counts it.
    if (user.game_level < row->unlock_level || user.pay_count > 0) return nullptr;
    const LocalDataManager* local = LocalDataManager::Instance();
    // Without local data the age on this device is unknown, and the offer is withheld rather than
    // made too early.
    if (!local || local->GetRegSinceAgo() < row->reg_since_ago) return nullptr;
    return row;
}

// Looks both at the waiting popups and at the one on screen, because a popup already being shown
// could otherwise be queued a second time.
bool StarterPackListedOrShown() {
    return POPUP_DEFINE::IsContain(POPUP_DEFINE::POPUP_STARTERPACK) ||
           POPUP_DEFINE::POPUP_STATE() == POPUP_DEFINE::POPUP_STARTERPACK;
}

} // namespace

// The daily form of the offer: it skips the sale test, but shows at most once for each mark in the
// local data.
void NetworkManager::CheckOneDayStarterPack() {
    if (!StarterPackOffered(*this, false)) return;
    LocalDataManager* local = LocalDataManager::Instance();
    // Any value other than 0 means the day's offer has already been used.
    if (!local || local->GetOneDaySPData() != 0 || StarterPackListedOrShown()) return;
    // Before the lobby has ordered its start-up popups the offer joins that order, which
    // needs the lobby; without one the day's offer is kept for later rather than spent.
    const bool lobbyOrders = !GameGlobalData::isCheckedGameStartUpPopup && !OnFirstShowPopupOffered.IsEmpty();
    // Leaves only when the start-up order is still open and nobody listens for it. Once that order
    // is settled, the offer goes straight into the queue below.
    if (!GameGlobalData::isCheckedGameStartUpPopup && !lobbyOrders) return;
    // The day is marked as used only after every early return, so an offer that could not be
    // placed is not lost.
    local->SetOneDaySPData();
    popupLocation = 0;
    if (lobbyOrders)
        OnFirstShowPopupOffered.Invoke(POPUP_DEFINE::POPUP_STARTERPACK);
    else
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_STARTERPACK);
}

// The form for a given place in the game: it has no daily limit, so it can offer again on each
// call until the player pays or the popup is already waiting.
void NetworkManager::CheckStarterPack(int location) {
    if (!StarterPackOffered(*this, true) || StarterPackListedOrShown()) return;
    // Set before the popup is queued, so that the place is known by the time the popup appears.
    popupLocation = location;
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_STARTERPACK);
}

// Requests a package that costs nothing and renews the user and the items in the same batch.
// Success needs all three parts; each other outcome ends in fail with a reason.
void NetworkManager::SendBuyFreePacakge(int pid, std::function<void()> onSuccess, std::function<void()> onFail) {
    engine::Json params = CommonParams();
    params["purchase_type"] = "package";
    params["pid"] = pid;
    const Version_PL* version = Version_PL::Instance();
    params["device"] = version ? version->Device_Text() : std::string("N/A");
    const engine::Json batch = engine::Json::array({Command("buy_labor_package", 0, std::move(params)),
                                                    Command("user_info", 1, CommonParams()),
                                                    Command("user_item", 2, CommonParams())});
    // Gathers the failure event and the caller's callback in one place. Both handlers hold their
    // own copy, as this method has returned by the time they run.
    const auto fail = [onFail](std::string_view reason) {
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
        if (onFail) onFail();
    };
    SendCommand(
        engine::DumpJson(batch),
        [this, onSuccess, fail](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            // The three results are read by index below, so a shorter or longer list is turned
            // away whole.
            if (!list || list->size() != 3) {
                fail("JsonParsing error");
                return;
            }
            std::array<const engine::Json*, 3> items{};
            std::array<bool, 3> ok{};
            // All three items are checked before any is applied, so a malformed last item cannot
            // leave the user renewed and the items old.
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i] = ReplyItem(*list, i);
                const auto success = items[i] ? items[i]->find("success") : engine::Json::const_iterator();
                if (!items[i] || success == items[i]->end() || !success->is_boolean()) {
                    fail("GameServer error");
                    return;
                }
                ok[i] = success->get<bool>();
            }
            // The records are applied on their own "success", whatever became of the package: they
            // are the server's current state even when the package was refused.
            if (ok[1]) SetUserInfo(items[1]->value("result", engine::Json()));
            if (ok[2]) {
                UserItemHandler(items[2]->value("result", engine::Json()));
                if (ok[0] && ok[1]) {
                    const UserInfo_Jons* user = userInfo();
                    // Read after SetUserInfo, so a count of 1 means that the record now shows
                    // exactly one payment.
                    if (user && user->pay_count == 1)
                        if (FacebookManager* social = FacebookManager::Instance())
                            social->SendAppEventPlayerFirstPurchase(user->coin - prevCoin, "0", locationID, false,
                                                                    false);
                    if (onSuccess) onSuccess();
                    return;
                }
            }
            // Names each part that failed: a refused package with a good user record and refused
            // items gives "GameServer fail -BuyPackage -UserItem".
            std::string reason = "GameServer fail";
            if (!ok[0]) reason += " -BuyPackage";
            if (!ok[1]) reason += " -UserInfo";
            if (!ok[2]) reason += " -UserItem";
            fail(reason);
        },
        [fail](int code) { fail("HTTP Error " + std::to_string(code)); }, "8888_START_PACK");
}

// Hands a store receipt to the server and reports the outcome once through onDone, along with the
// credited amount. The receipt, the transaction and the product go out as given; nothing about
// them is checked here.
void NetworkManager::SendStorePurchase(const std::string& productId, int itemId, const std::string& transactionId,
                                       const std::string& receipt,
                                       std::function<void(const StorePurchaseReply&)> onDone) {
    engine::Json params = CommonParams();
    params["product_id"] = productId;
    params["item_id"] = itemId;
    params["transaction_id"] = transactionId;
    params["receipt"] = receipt;
    const engine::Json batch = engine::Json::array({Command("store_purchase", 0, std::move(params)),
                                                    Command("user_info", 1, CommonParams()),
                                                    Command("user_item", 2, CommonParams())});
    // Lets the paths below report without testing for an empty callback each time. The amount is 0
    // on each failing path.
    const auto done = [onDone](bool success, int credited, std::string reason) {
        if (onDone) onDone({success, credited, std::move(reason)});
    };
    SendCommand(
        engine::DumpJson(batch),
        [this, done](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            // Exactly three items must come back, one for each command, because they are matched
            // by index and not by "id".
            if (!list || list->size() != 3) {
                done(false, 0, "JsonParsing error");
                return;
            }
            std::array<const engine::Json*, 3> items{};
            std::array<bool, 3> ok{};
            // As with the free package, this loop changes nothing: one item without a boolean
            // "success" ends the purchase before a record is touched.
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i] = ReplyItem(*list, i);
                const auto success = items[i] ? items[i]->find("success") : engine::Json::const_iterator();
                if (!items[i] || success == items[i]->end() || !success->is_boolean()) {
                    done(false, 0, "GameServer error");
                    return;
                }
                ok[i] = success->get<bool>();
            }
            // The records are renewed before the outcome is reported, so the callback sees the new
            // coins and items. They are also taken when the purchase itself was refused.
            if (ok[1]) SetUserInfo(items[1]->value("result", engine::Json()));
            if (ok[2]) UserItemHandler(items[2]->value("result", engine::Json()));
            if (ok[0] && ok[1] && ok[2]) {
                int credited = 0;
                // A missing result becomes a null value, which is no object, so the amount stays 0
                // while the purchase still counts as successful.
                const engine::Json result = items[0]->value("result", engine::Json());
                // The amount is limited in 64 bits before it is narrowed to an int: -5 becomes 0
                // and 3000000000 becomes 1000000000, where a bare cast could turn the latter
                // negative.
                if (result.is_object())
                    if (const auto it = result.find("credited"); it != result.end() && it->is_number_integer())
                        credited = static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 1'000'000'000));
                done(true, credited, {});
                return;
            }
            // If only the item record failed, the reason is "GameServer fail -UserItem". The
            // purchase is then reported as not done although the server accepted it, and the
            // reason text is what tells the two cases apart.
            std::string reason = "GameServer fail";
            if (!ok[0]) reason += " -StorePurchase";
            if (!ok[1]) reason += " -UserInfo";
            if (!ok[2]) reason += " -UserItem";
            done(false, 0, reason);
        },
        [done](int code) { done(false, 0, "HTTP Error " + std::to_string(code)); }, "STORE_PURCHASE");
}
