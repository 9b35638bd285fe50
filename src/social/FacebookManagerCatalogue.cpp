// The catalogue's item, booster, league-join and trophy-challenge purchase builders, and the
// goal helpers of the level events.
#include "social/FacebookManager.h"

#include <string>

#include "analytics/events/AppEventParameters.h"
#include "core/GameGlobalData.h"
#include "engine/Engine.h"
#include "platform/EventParameters.h"
#include "session/IngameStateManager.h"

namespace {

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;

// The keys "ITEM_INGAME_USED_M" and "BOOSTER_USED_M" share, up to the party time. The
// booster event writes the level keys as if in a level, so its WHERE names the level kind.
void AddItemUseBlock(EventParameters& parameters, std::string_view itemString, int price, bool pretendIngame) {
    // The price is passed in rather than looked up here, so the ITEM_PRICE_IN_COIN key and the
    // value each caller hands to SendAppEvent come from a single lookup.
    parameters.Set("ITEM_TYPE", std::string(itemString));
    FacebookManager::AddPlayerUID(parameters);
    parameters.Set("ITEM_PRICE_IN_COIN", price);
    FacebookManager::AddLongPlatformBlock(parameters);
    FacebookManager::AddVipBlock(parameters);
    FacebookManager::AddLoginBlock(parameters);
    // Just these four keys take pretendIngame. The party time below is set without it, so the item
    // and booster events get that key in the same way.
    for (ParamType type : {ParamType::WHERE, ParamType::LEVEL_PLAY_TYPE, ParamType::LEVEL_NUMBER, ParamType::STAGE_NUMBER})
        AppEventParameters::SetParam(parameters, type, pretendIngame);
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
}

// Searches the live objects on each call and keeps nothing between calls. The result is null when
// no level session exists, so callers must test it, and if several exist the first one found is
// used.
const IngameStateManager* LevelSession() {
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    return found.empty() ? nullptr : found.front();
}

} // namespace

void FacebookManager::SendAppEventItemUSED(std::string_view itemString, int item_id) {
    const int price = CatalogueFirstBundlePrice(item_id);
    EventParameters parameters;
    AddItemUseBlock(parameters, itemString, price, false);
    // The owned row is lowered only after this event; without a row there is nothing left.
    const int owned = OwnedItemCount(item_id);
    // Owning 3 sends 2 and owning 1 sends 0. A count of zero or below also sends 0, never a
    // negative number.
    parameters.Set("NUMBER_OF_THIS_ITEM_AFTER_USED", owned > 0 ? owned - 1 : 0);
    parameters.Set("NUMBER_OF_ITEMS_ALREADY_USED", InGameItemUsesThisPlayCount());
    parameters.Set("IS_TIMED_BUFF_APPLIED", TimedBuffFlag());
    AddLifeBlock(parameters);
    // Both move counts fall back to 0 without a session, so a 0 in NUMBER_OF_MOVES_LEFT can mean
    // either no moves left or no level running.
    const IngameStateManager* session = LevelSession();
    parameters.Set("NUMBER_OF_MOVES_GIVEN", session ? session->GetGivenMoveCount() : 0);
    parameters.Set("NUMBER_OF_MOVES_LEFT", session ? session->GetMoveCount() : 0);
    SendAppEvent("ITEM_INGAME_USED_M", static_cast<float>(price), parameters);
}

void FacebookManager::SendAppEventBoosterUSED(std::string_view itemString, int item_id) {
    const int price = CatalogueFirstBundlePrice(item_id);
    EventParameters parameters;
    AddItemUseBlock(parameters, itemString, price, true);
    // The count goes out as it stands, with no one taken off as in the item event. The figure
    // therefore depends on whether the caller has already lowered the owned row.
    parameters.Set("NUMBER_OF_THIS_ITEM_AFTER_USED", OwnedItemCount(item_id));
    parameters.Set("IS_TIMED_BUFF_APPLIED", TimedBuffFlag());
    AddLifeBlock(parameters);
    SendAppEvent("BOOSTER_USED_M", static_cast<float>(price), parameters);
}

void FacebookManager::SendAppEventChampLeagueJoined() {
    EventParameters parameters;
    // The player keys are set one type at a time through SetParam instead of the Add...Block
    // helpers of the item events, and each uses the default for the in-level argument.
    for (ParamType type :
         {ParamType::PLAYER_UID, ParamType::PLAYER_LOGGED_IN_AS, ParamType::PLATFORM, ParamType::PLAYER_VIP_TIER,
          ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT, ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR,
          ParamType::PLAYER_TOTAL_PURCHASE_COUNT, ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE,
          ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE,
          ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN, ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE,
          ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE})
        AppEventParameters::SetParam(parameters, type);
    struct Stock {
        const char* key;
        int iid;
    };
    // Each iid is passed to OwnedItemCount, like the item_id of the events above. The ids run from
    // 2 to 8 and then jump to 15, so each key is paired with its id by hand and cannot be worked
    // out from its position. A new row here is enough to send one more count.
    static constexpr Stock kStocks[] = {
        {"PLAYER_BOOSTER_REMAINS_3MOVE", 8},         {"PLAYER_BOOSTER_REMAINS_UFO", 6},
        {"PLAYER_BOOSTER_REMAINS_TURTLE", 7},        {"PLAYER_INGAME_ITEM_REMAINS_PUNCHGUN", 2},
        {"PLAYER_INGAME_ITEM_REMAINS_SANDSHOVEL", 3}, {"PLAYER_INGAME_ITEM_REMAINS_DART", 4},
        {"PLAYER_INGAME_ITEM_REMAINS_NETGUN", 5},    {"PLAYER_INGAME_ITEM_REMAINS_SCISSORS", 15}};
    for (const Stock& stock : kStocks) parameters.Set(stock.key, OwnedItemCount(stock.iid));
    SendAppEvent("CHAMP_LEAGUE_JOINED_M", 0.f, parameters);
}

void FacebookManager::SendAppEventBuyCoinForFacebook(std::string_view itemString) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    // The flag picks between two texts only, so whatever is not a challenge is reported as the
    // gold one.
    parameters.Set("WHEN", std::string(GameGlobalData::isChallenge ? "Crystal trophy challenge" : "Gold trophy challenge"));
    parameters.Set("ITEM_ID", std::string(itemString));
    // This is Facebook's standard purchase event name, so it must keep this exact spelling. The
    // value passed is 0, and the item is told apart by ITEM_ID alone.
    SendAppEvent("fb_mobile_purchase", 0.f, parameters);
}

// Returns a pointer into the caller's vector, valid only while that vector lives and is not
// resized. An empty list gives null.
const CollectObject* FacebookManager::GetLargestCollectItem(const std::vector<CollectObject>& collectList) {
    const CollectObject* largest = nullptr;
    // Starting at -1 lets a goal with a count of 0 still be chosen. The strict comparison keeps
    // the earlier goal on a tie: counts of 5, 12 and 12 return the second entry.
    int best = -1;
    for (const CollectObject& goal : collectList)
        if (goal.collectCount > best) {
            best = goal.collectCount;
            largest = &goal;
        }
    return largest;
}

std::string FacebookManager::GetStringGoal(const CollectObject& /*obj*/) { return {}; }
