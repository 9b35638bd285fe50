// The event sale's events of the analytics catalogue.
#include "social/FacebookManager.h"

#include <string>

#include "analytics/events/AppEventParameters.h"
#include "core/GameGlobalData.h"
#include "events/EventSaleManager.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"

namespace {

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using G = GameGlobalData;

// Gives "N/A" where there is no sale manager, so USER_GROUP is set in both events either way.
std::string SaleGroup() {
    const EventSaleManager* sale = EventSaleManager::Instance();
    return sale ? sale->GetUserGroup() : std::string("N/A");
}

// Null for a location outside 0 to 5 tells the caller to leave the parameter out. That differs
// from location 0, which is reported as "N/A".
const char* NeedLabel(int location) {
    switch (location) {
    case 0: return "N/A";
    case 1: return "START ITEM";
    case 2: return "INGAME ITEM";
    case 3: return "MOVE ITEM";
    case 4: return "LIFE ITEM";
    case 5: return "EVENT POPUP";
    default: return nullptr;
    }
}

std::string WhereName(G::eSpecialPkgWhere where) {
    switch (where) {
    case G::eSpecialPkgWhere::LOBBY_START: return "LOBBY_START";
    case G::eSpecialPkgWhere::LOBBY_ICON: return "LOBBY_ICON";
    // The sale's play count is part of the name: a count of 3 gives "START_POPUP_3", and without a
    // manager the name ends in 0.
    case G::eSpecialPkgWhere::START_POPUP_: {
        const EventSaleManager* sale = EventSaleManager::Instance();
        return "START_POPUP_" + std::to_string(sale ? sale->totalPlayCount : 0);
    }
    case G::eSpecialPkgWhere::COIN_STORE: return "COIN_STORE";
    }
    // Reached only by a value outside the four cases.
    return "LOBBY_START";
}

} // namespace

void FacebookManager::SendAppEventSpecialPackOpen() {
    platform::EventParameters parameters;
    parameters.Set("USER_GROUP", SaleGroup());
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(parameters, ParamType::PLATFORM);
    SendAppEvent("SPECIAL_PACK_POPUP_OPENED_M", 0.f, parameters);
}

// Reading where the package was opened also resets it, so this is meant to run once for a
// purchase: a second call would report LOBBY_START whatever the first one said.
void FacebookManager::SendAppEventSpecialPackPurchased(int position, int purchaseCount) {
    // Without the snapshot of the buy tap the package is still reported, only its coins and price are not.
    const std::optional<CoinPurchaseEventInfo>& snapshot = G::coinPurchaseInfo;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    platform::EventParameters parameters;
    AddTimeStampBlock(parameters);
    AddPlayerUID(parameters);
    // The record is missing when either the manager or its user info is; the balance then goes out
    // as 0.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", user ? user->coin : 0);
    for (ParamType type : {ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN,
                           ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE})
        AppEventParameters::SetParam(parameters, type);
    const int level = G::isTreauseLevel ? G::NowPlayTreasureLevel : G::NowPlayLevel;
    // Fifteen levels make a stage, counted from 1: level 15 gives 14 / 15 + 1 = 1 and level 16
    // gives 15 / 15 + 1 = 2. A treasure level has a number of its own but no stage, hence -1.
    parameters.Set("STAGE_NUMBER", G::isTreauseLevel ? -1 : (level - 1) / 15 + 1);
    parameters.Set("LEVEL_NUMBER", level);
    for (ParamType type : {ParamType::SESSION_TIME_IN_SECONDS, ParamType::SESSION_COUNT_PLAY,
                           ParamType::SESSION_COUNT_CLEAR, ParamType::SESSION_COUNT_FAIL})
        AppEventParameters::SetParam(parameters, type);
    // This event's need labels are its own and no WHERE follows them.
    if (const char* need = NeedLabel(G::CoinShopLocation)) parameters.Set("NEEDED_CURRENCY_FOR_WHAT", std::string(need));
    if (snapshot) {
        parameters.Set("HOW_MANY_COIN", snapshot->purchaseCoin);
        parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    }
    parameters.Set("PRODUCT_TYPE", ProductTypeName(true));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", G::productSpecific);
    G::productTypeSpecific.clear();
    parameters.Set("PRODUCT_ID_INTERNAL", G::productID);
    parameters.Set("ACCESSED_FROM_WHERE", WhereName(G::specialPkgWhere));
    // Must follow the read above. It keeps this place from being reported again for a later
    // purchase that sets none.
    G::specialPkgWhere = G::eSpecialPkgWhere::LOBBY_START;
    EventSaleManager* sale = EventSaleManager::Instance();
    // Without the manager the order is just this position as text, so position 2 gives "2" and the
    // parameter stays a string on both paths.
    parameters.Set("POSITION_ORDER", sale ? sale->AddPurchaseOrder(position) : std::to_string(position));
    parameters.Set("POSITION_IN_THE_LIST", position);
    parameters.Set("USER_GROUP", SaleGroup());
    AppEventParameters::SetParam(parameters, ParamType::PLATFORM);
    parameters.Set("PURCHASE_COUNT", purchaseCount);
    SendAppEvent("SPECIAL_PACK_PURCHASED_M", 0.f, parameters);
}
