// The purchase events of the analytics catalogue: coin purchases of items and moves, store
// purchases, lives and the clear popup.
#include "social/FacebookManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "analytics/events/AppEventParameters.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManagerShared.h"
#include "title/Login.h"

namespace {

using catalogue::UserRecordFor;
using catalogue::UserRecord;
using catalogue::ClampToInt;
using catalogue::Dollars;
using catalogue::YesNo;
using catalogue::OwnedCount;

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;

} // namespace

// ---- coin purchases of items and moves, store purchases, lives and the clear popup ----

CoinPurchaseEventInfo::CoinPurchaseEventInfo(int coin, std::string priceInDollar, int position, std::string step,
                                             bool isSale)
    : purchaseCoin(coin), pruchasePriceInDollar(std::move(priceInDollar)), itemPositionInList(position),
      isOnSale(isSale), purchaseStep(std::move(step)) {
    // Takes the balance, spending and purchase count as they stand when the snapshot is built. The
    // purchase events later send currentCoin as the balance before the event, so the snapshot has
    // to be built before the bought coins reach the user record. Without a record these fields are
    // left untouched here, and lifeRemain likewise without a LifeManager.
    if (const UserInfo_Jons* user = UserRecord()) {
        currentCoin = user->coin;
        totalSpentDollar = user->pay_price;
        totalPurchaseCount = user->pay_count;
    }
    if (const LifeManager* lives = LifeManager::Instance()) lifeRemain = lives->life;
}

namespace {

// Reads the id from local data rather than from the user record, so an event can name the player
// even when no record is there. Without a LocalDataManager the EMPTY_HV_UID constant stands in.
std::string StoredHVUID() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
}

std::string TrophyChallengeText() {
    return GameGlobalData::isChallenge ? "Crystal trophy challenge" : "Gold trophy challenge";
}

// The catalogue's first-bundle coin price of an item; 0 without a row.
int FirstBundlePrice(int iid) {
    // Both the manager and its item list may be absent, and either case gives 0, the same answer
    // as an unknown item. A caller therefore can't tell a free item from a catalogue that isn't
    // there.
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* items = network ? network->itemList() : nullptr;
    if (!items) return 0;
    // The search stops at the first match, so if two rows shared an iid the earlier one would set
    // the price.
    const auto row = std::find_if(items->begin(), items->end(), [iid](const ItemList_Json& r) { return r.iid == iid; });
    return row != items->end() ? row->bundle_1_price : 0;
}

// "YES" while any of the turtle, UFO or +3-moves buffs runs.
std::string TimedBuffText() {
    const LifeManager* life = LifeManager::Instance();
    // Only the value 1 counts as a running buff, and a missing LifeManager counts as no buff.
    return YesNo(life && (life->isTurtleBuff == 1 || life->isUFOBuff == 1 || life->isRocketBuff == 1));
}

// Adds up the five in-game item counters only. Start boosters are counted apart in
// BoosterUsesThisPlay, so no use appears in both totals of the move purchase event.
int InGameItemUsesThisPlay() {
    using G = GameGlobalData;
    return G::quest_punchgun_use + G::quest_netgun_use + G::quest_scissors_use + G::quest_crossdart_use +
           G::quest_sandshovel_use;
}

// Start boosters used in this play that no timed buff paid for.
int BoosterUsesThisPlay() {
    using G = GameGlobalData;
    const LifeManager* life = LifeManager::Instance();
    const bool rocket = life && life->isRocketBuff == 1;
    const bool turtle = life && life->isTurtleBuff == 1;
    const bool ufo = life && life->isUFOBuff == 1;
    // Each buff cancels only its own counter, and the rocket buff is the one that covers the
    // +3-moves counter. With 1 +3-moves use, 2 turtle uses, 0 UFO uses and only the rocket buff
    // running, the result is 0 + 2 + 0 = 2. Without a LifeManager all three counters count in
    // full.
    return (rocket ? 0 : G::quest_3move_use) + (turtle ? 0 : G::quest_turtle_use) + (ufo ? 0 : G::quest_ufo_use);
}

// The flag changes only the text for LABOR_PACK. The first-purchase event passes true while the
// funnel and PURCHASES events pass false, so the same product goes out under two spellings, and
// anyone comparing these events has to match both.
std::string ProductTypeText(bool laborSpelledOld) {
    using P = GameGlobalData::eProductType;
    switch (GameGlobalData::productType) {
    case P::STARTER_PACK_1: return "Starter Pack";
    case P::COIN_PACK: return "Regular Coin Pack";
    case P::LABOR_PACK: return laborSpelledOld ? "Larbor Pack" : "Labor Pack";
    case P::EXCLUSIVE_PACK: return "Exclusive Pack";
    // Every product type without a case of its own is reported as a bundle, so a new enum value
    // lands here until it gets a case.
    default: return "Bundle Pack";
    }
}

// An event's text for a number; none for a number without a row (the parameter is then left out).
struct Label {
    int key;
    const char* text;
};
// Scans the rows in order and returns the first match. The list itself lives only for the duration
// of the call, but the returned pointer refers to the text and not to the row, so callers that
// pass string literals may keep it.
const char* LabelOf(int key, std::initializer_list<Label> rows) {
    for (const Label& row : rows)
        if (row.key == key) return row.text;
    return nullptr;
}

// "NEEDED_CURRENCY_FOR_WHAT" by why the coin shop opened, then the standard WHERE.
void AddNeedBlock(EventParameters& parameters, bool isStartPack) {
    // Location 0 means different things by popup: the starter pack reports "Automatic Popup", the
    // same text as location 5, while the regular store reports "N/A". A location outside 0 to 6
    // leaves the parameter out, but WHERE is still set.
    const char* need = LabelOf(GameGlobalData::CoinShopLocation, {{0, isStartPack ? "Automatic Popup" : "N/A"},
                                                                  {1, "Booster"},
                                                                  {2, "Ingame Item"},
                                                                  {3, "Move+"},
                                                                  {4, "Life"},
                                                                  {5, "Automatic Popup"},
                                                                  {6, "Premium Gacha"}});
    if (need) parameters.Set("NEEDED_CURRENCY_FOR_WHAT", std::string(need));
    AppEventParameters::SetParam(parameters, ParamType::WHERE);
}

// The order of the tests matters. A starter pack is "N/A" whatever the two globals hold, and a
// click on the button gives "YES" even when all packages are shown. Only without a click does
// isShowAllPackageItem decide between "N/A" and "NO".
std::string MoreProductsText(bool isStartPack) {
    if (isStartPack) return "N/A";
    if (GameGlobalData::didCLickMoreButton) return "YES";
    return GameGlobalData::isShowAllPackageItem ? "N/A" : "NO";
}

} // namespace

// This and the short members below give class-level access to helpers that are local to this file,
// so the texts and sums keep a single definition.
std::string FacebookManager::ProductTypeName(bool laborSpelledOld) { return ProductTypeText(laborSpelledOld); }

int FacebookManager::CatalogueFirstBundlePrice(int iid) { return FirstBundlePrice(iid); }

int FacebookManager::OwnedItemCount(int iid) {
    const UserInfo_Jons* user = UserRecord();
    // The result 0 stands both for owning none of the item and for having no user record.
    return user ? OwnedCount(*user, iid) : 0;
}

std::string FacebookManager::TimedBuffFlag() { return TimedBuffText(); }

int FacebookManager::InGameItemUsesThisPlayCount() { return InGameItemUsesThisPlay(); }

// Needs no user record: the id comes from local data, so the event is sent in either case. The
// same id goes out under both PLAYER_HVUID and PLAYER_UID.
void FacebookManager::SendAppEventItemSpend(std::string_view itemString) {
    EventParameters parameters;
    const std::string uid = StoredHVUID();
    parameters.Set("PLAYER_HVUID", uid);
    parameters.Set("PLAYER_UID", uid);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    // TREASURE_LEVEL_INFO is present only for treasure levels, whereas LEVEL_INFO is always set.
    // Outside treasure levels WHEN names one of the two trophy challenges.
    if (GameGlobalData::isTreauseLevel) {
        parameters.Set("WHEN", std::string("Treasure hunt"));
        parameters.Set("TREASURE_LEVEL_INFO", GameGlobalData::NowPlayTreasureLevel);
    } else {
        parameters.Set("WHEN", TrophyChallengeText());
    }
    // The ad flag is worked out from the item's text alone, by exact match. Renaming one of these
    // three strings at a call site would turn its flag to "NO" without any error.
    const bool byAd = itemString == "Start Boomerang" || itemString == "Start Rocket" || itemString == "Start Tnt";
    parameters.Set("IS_REWARDED_BY_AD", YesNo(byAd));
    parameters.Set("ITEM_ID", std::string(itemString));
    SendAppEvent("ITEM_SPEND_M_1", 0.f, parameters);
}

void FacebookManager::SendAppEventItemBuy(std::string_view itemString) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    parameters.Set("WHEN", TrophyChallengeText());
    parameters.Set("ITEM_ID", std::string(itemString));
    SendAppEvent("CRYSTAL_TROPHY_ITEM_BUY_M", 0.f, parameters);
}

void FacebookManager::SendAppEventMovePurchase() {
    constexpr std::string_view kEvent = "MOVE_PACK_PURCHASED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    // The balance, the days since the last purchase and the level check below all read the record,
    // so nothing is sent without one.
    if (!user) return;
    // The price is looked up as the catalogue row with iid 1, not passed in. If that row is
    // missing the price is 0, and the event still goes out with 0 as its price and value.
    const int price = FirstBundlePrice(1);
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("ITEM_PRICE_IN_COIN", price);
    parameters.Set("PURCHASE_COUNT_INCLUDING_THIS", GameGlobalData::move5ItemCount);
    for (ParamType type : {ParamType::WHERE, ParamType::LEVEL_PLAY_TYPE, ParamType::LEVEL_NUMBER, ParamType::STAGE_NUMBER})
        AppEventParameters::SetParam(parameters, type);
    AddLongPlatformBlock(parameters);
    AddVipBlock(parameters);
    AddLoginBlock(parameters);
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
    AddLifeBlock(parameters);
    // The reply has already taken the coins.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(std::int64_t{user->coin} + price));
    parameters.Set("COUNT_ALREADY_SPENT_INAGAME_ITEM", InGameItemUsesThisPlay());
    parameters.Set("COUNT_ALREADY_SPENT_BOOSTER", BoosterUsesThisPlay());
    parameters.Set("PLAYER_DAYS_SINCE_LAST_PURCHASE", user->last_pay_since_ago);
    parameters.Set("IS_TIMED_BUFF_APPLIED", TimedBuffText());
    const int level = GameGlobalData::NowPlayLevel;
    // A level counts as cleared when it differs from the record's game_level. With game_level 40,
    // playing level 12 gives "YES" and playing level 40 gives "NO"; level 0 gives "NO" as well.
    parameters.Set("IS_THIS_LEVEL_EVER_CLEARED", YesNo(level != 0 && level != user->game_level));
    SendAppEvent(kEvent, static_cast<float>(price), parameters);
}

void FacebookManager::SendAppEventIAPFail(std::string_view reason) {
    constexpr std::string_view kEvent = "IAP_FAILED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("user_id", user->hv_uid);
    // The product comes from a global and not from the caller, so productID must still hold the
    // failed product when this is called.
    parameters.Set("productID", GameGlobalData::productID);
    parameters.Set("reason", std::string(reason));
    SendAppEvent(kEvent, 0.f, parameters);
}

void FacebookManager::SendAppEventPlayerFirstPurchase(int coin, std::string_view /*dolorStr*/, int /*location*/,
                                                      bool isSale, bool isStartPack) {
    constexpr std::string_view kEvent = "FIRST_TIME_PURCHASE";
    // This is a reference to the global optional, not a copy, so it has to be tested before each
    // use through the arrow. An empty snapshot means there is no purchase to report, and the event
    // is dropped.
    const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo;
    if (!snapshot) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    AddTimeStampBlock(parameters);
    // Here the balance before the purchase is worked back from the record, which must already
    // include the bought coins: 1500 now with 500 bought gives 1000. The funnel and PURCHASES
    // events take the snapshot's currentCoin instead.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(std::int64_t{user->coin} - coin));
    AddLifeBlock(parameters);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", Dollars(user->pay_price));
    parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", user->pay_count);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user->game_level);
    // Groups levels in blocks of 50, counted from 1: level 50 gives 1 and level 51 gives 2, while
    // level 0 gives 0. The division has to be in floating point, because an integer division would
    // drop the fraction before ceil could round it up.
    parameters.Set("PLAYER_RANGE_50_HIGHEST_PLAYABLE", std::ceil(static_cast<double>(user->game_level) / 50.0));
    parameters.Set("HOW_MANY_COIN", coin);
    parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    AddNeedBlock(parameters, isStartPack);
    parameters.Set("POSITION_IN_THE_LIST", GameGlobalData::positionList);
    parameters.Set("PRODUCT_TYPE", ProductTypeText(true));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", GameGlobalData::productSpecific);
    GameGlobalData::productTypeSpecific.clear();
    parameters.Set("PRODUCT_ID_INTERNAL", GameGlobalData::productID);
    parameters.Set("IS_ON_SALE_PRODUCT", YesNo(isSale));
    AddDevicePlatformBlock(parameters);
    parameters.Set("DID_CLICK_MORE_PRODUCT", MoreProductsText(isStartPack));
    AppEventParameters::SetParam(parameters, ParamType::SESSION_TIME_IN_SECONDS);
    AddPlayerUID(parameters);
    // The number sent with this event is the days since registration, not the price.
    SendAppEvent(kEvent, static_cast<float>(user->reg_since_ago), parameters);
}

namespace {

// The snapshot's price as a float; 0 (logged) for a text that is not a price.
float SnapshotDollars(const CoinPurchaseEventInfo& snapshot) {
    // A text that can't be parsed doesn't stop the event. It counts as 0, so the total spent stays
    // unreduced and PURCHASES goes out with the value 0. That event parses the price twice, so its
    // warning is logged twice.
    const std::optional<double> value = NumberText::ParseDouble(snapshot.pruchasePriceInDollar);
    if (!value) {
        engine::Debug::LogWarning("[PL] the purchase price \"" + snapshot.pruchasePriceInDollar + "\" is not a number");
        return 0.f;
    }
    return static_cast<float>(*value);
}

// "PLAYER_TOTAL_SPENT_IN_DOLLAR" and "PLAYER_TOTAL_PURCHASE_COUNT" before this purchase: the
// server has already counted it.
void AddSpentBeforeBlock(EventParameters& parameters, const UserInfo_Jons& user,
                         const CoinPurchaseEventInfo& snapshot) {
    // A total of 14.99 with a price of "4.99" gives about 10. The next line raises a negative
    // difference to 0, which can arise from float rounding or from a record that doesn't yet
    // include the price.
    const float before = Dollars(user.pay_price) - SnapshotDollars(snapshot);
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", before > 0.f ? before : 0.f);
    // A count of 3 is sent as 2. Widening to 64 bits first keeps the subtraction from overflowing
    // at the lowest int.
    parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", ClampToInt(std::int64_t{user.pay_count} - 1));
}

void AddPlayerProgressBlock(EventParameters& parameters, const UserInfo_Jons& user) {
    parameters.Set("PLAYER_DAYS_SINCE_LAST_PURCHASE", user.last_pay_since_ago);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user.game_level);
    parameters.Set("PLAYER_RANGE_50_HIGHEST_PLAYABLE", std::ceil(static_cast<double>(user.game_level) / 50.0));
}

} // namespace

// Reports how far a buyer got, from popup to purchase. It needs both the purchase snapshot and the
// user record and sends nothing if either is absent. A type outside 1 to 3 is still sent, but
// without PURCHASE_STEP_REACHED.
void FacebookManager::SendAppEventPurchaseFunnel(int type, bool isStartPack) {
    constexpr std::string_view kEvent = "PURCHASE_FUNNEL_CONVERSION_RATE";
    const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo;
    if (!snapshot) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    if (const char* reached = LabelOf(type, {{3, "Purchased"}, {2, "Clicked Purchase Button"}, {1, "Popup Opened"}}))
        parameters.Set("PURCHASE_STEP_REACHED", std::string(reached));
    parameters.Set("TYPE_OF_POPUP", std::string(isStartPack ? "Starter Pack Popup" : "Regular Coin Store"));
    parameters.Set("PLAYER_UID", user->hv_uid);
    AddTimeStampBlock(parameters);
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", snapshot->currentCoin);
    AddLifeBlock(parameters);
    AddSpentBeforeBlock(parameters, *user, *snapshot);
    AddPlayerProgressBlock(parameters, *user);
    parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    AddNeedBlock(parameters, isStartPack);
    parameters.Set("DID_CLICK_MORE_PRODUCT", MoreProductsText(isStartPack));
    parameters.Set("POSITION_IN_THE_LIST", GameGlobalData::positionList);
    parameters.Set("PRODUCT_TYPE", ProductTypeText(false));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", GameGlobalData::productTypeSpecific);
    parameters.Set("IS_ON_SALE_PRODUCT", std::string("NO"));
    AddDevicePlatformBlock(parameters);
    // Only the last step carries 1, so adding up the values of these events counts the completed
    // purchases. Three events with types 1, 2 and 3 add up to 1.
    SendAppEvent(kEvent, type == 3 ? 1.f : 0.f, parameters);
}

// Fills much the same parameters as the funnel event, from the same snapshot and record, and adds
// the coin amount, product id and session time. It likewise returns without sending when the
// snapshot or the record is absent.
void FacebookManager::SendAppEventPlayerCoinPurchase(bool isStartPack) {
    constexpr std::string_view kEvent = "PURCHASES";
    const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo;
    if (!snapshot) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user->hv_uid);
    AddTimeStampBlock(parameters);
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", snapshot->currentCoin);
    AddLifeBlock(parameters);
    AddSpentBeforeBlock(parameters, *user, *snapshot);
    AddPlayerProgressBlock(parameters, *user);
    parameters.Set("HOW_MANY_COIN", snapshot->purchaseCoin);
    parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    AddNeedBlock(parameters, isStartPack);
    parameters.Set("DID_CLICK_MORE_PRODUCT", MoreProductsText(isStartPack));
    parameters.Set("POSITION_IN_THE_LIST", GameGlobalData::positionList);
    parameters.Set("PRODUCT_ID_INTERNAL", GameGlobalData::productID);
    parameters.Set("PRODUCT_TYPE", ProductTypeText(false));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", GameGlobalData::productTypeSpecific);
    // The clear has to follow the Set above, or the event would carry an empty text. The funnel
    // event reads the same global, so a funnel event sent after this one has no specific type
    // unless the global is filled again.
    GameGlobalData::productTypeSpecific.clear();
    parameters.Set("IS_FIRST_TIME_PURCHASE", YesNo(user->pay_count < 1));
    AppEventParameters::SetParam(parameters, ParamType::SESSION_TIME_IN_SECONDS);
    parameters.Set("IS_ON_SALE_PRODUCT", std::string("NO"));
    AddDevicePlatformBlock(parameters);
    // The event's value is the price parsed from the snapshot's text, while PRICE_IN_DOLLAR above
    // keeps the text as it was given.
    SendAppEvent(kEvent, SnapshotDollars(*snapshot), parameters);
}

// The caller's step and the number inside the text are not the same for the ways the store opens:
// step 12 is sent as "0-2: SHOW_LIFE_STORE_INGAME_SELECT". An unknown step drops STEP but still
// sends the event.
void FacebookManager::SendAppEventLifeShopTracking(int step) {
    const char* text = LabelOf(step, {{1, "1: CLICK_BUY_LIVES_COIN_30"},
                                      {2, "2: SUCCESS_BUY_LIVES_COIN_30"},
                                      {3, "3: CLICK_VIEW_CM_LIFE"},
                                      {4, "4: SUCCESS_VIEW_CM_LIFE"},
                                      {11, "0-1: SHOW_LIFE_STORE_INGAME_ZERO_LIFE"},
                                      {12, "0-2: SHOW_LIFE_STORE_INGAME_SELECT"},
                                      {13, "0-3: SHOW_LIFE_STORE_LOBBY_ZERO_LIFE"},
                                      {14, "0-4: SHOW_LIFE_STORE_LOBBY_SELECT"},
                                      {50, "50: CLICK_LIFE_STORE_CLOSE"}});
    EventParameters parameters;
    if (text) parameters.Set("STEP", std::string(text));
    AddFunnelBlock(parameters);
    SendAppEvent("LIFE_STORE_TRACKING", 0.f, parameters);
}

// The common context of the life store and cross-promotion events. Adding a type to this list adds
// it to all of them at once.
void FacebookManager::AddFunnelBlock(EventParameters& parameters) {
    for (ParamType type : {ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE, ParamType::DID_PLAYER_EVER_PAY,
                           ParamType::IS_FIRST_SESSION, ParamType::SESSION_TIME_IN_SECONDS,
                           ParamType::SESSION_COUNT_FAIL, ParamType::PLACE_LAST_PLAYED, ParamType::LEVEL_LAST_PLAYED,
                           ParamType::COUNT_FAIL_STREAK})
        AppEventParameters::SetParam(parameters, type);
}

// The number and the text are accepted but not used. A step without a case leaves label null, so
// the event goes out without STEP. No user record is checked here, which lets the event be sent
// without one.
void FacebookManager::SendAppEventPurchaseStep(IAP_PURCHASE_STEP step, int /*number*/, std::string_view /*text*/) {
    const char* label = nullptr;
    switch (step) {
    case IAP_PURCHASE_STEP::UI_CLICK: label = "0: BUY_BUTTON CLICK"; break;
    case IAP_PURCHASE_STEP::IAP_REQUEST: label = "1 - 0: IAP_REQUEST"; break;
    case IAP_PURCHASE_STEP::IAP_SUCCES: label = "1 - 1: IAP_SUCCESS"; break;
    case IAP_PURCHASE_STEP::IAP_FAIL: label = "1 - 2: IAP_FAILED"; break;
    default: break;
    }
    EventParameters parameters;
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLAYER_VIP_TIER, ParamType::PLATFORM})
        AppEventParameters::SetParam(parameters, type);
    if (label) parameters.Set("STEP", std::string(label));
    parameters.Set("PRODUCT_ID_INTERNAL", GameGlobalData::productID);
    SendAppEvent("PURCHASE_STEP_M", 0.f, parameters);
}

void FacebookManager::SendAppEventFirstZeroLife() {
    constexpr std::string_view kEvent = "ZERO_LIFE_IN_LIFETIME_M";
    const NetworkManager* network = NetworkManager::Instance();
    // Skips the event once the free life for the first zero life has been earned, which keeps
    // later zero-life moments out. Without a NetworkManager this test is passed over, and the user
    // record alone decides.
    if (network && network->IsEarnFreeLifeForFirstZeroLife()) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("LEVEL_INFO", user->game_level);
    SendAppEvent(kEvent, 0.f, parameters);
}

// LEVEL_INFO here is the record's game_level, not the level being played, and the caller's text is
// passed on unchanged as POPUP_INFO.
void FacebookManager::SendAppEventShareButton(std::string_view inpressionStr) {
    constexpr std::string_view kEvent = "GUEST_SHARE_LOGIN_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("LEVEL_INFO", user->game_level);
    parameters.Set("POPUP_INFO", std::string(inpressionStr));
    SendAppEvent(kEvent, 0.f, parameters);
}
