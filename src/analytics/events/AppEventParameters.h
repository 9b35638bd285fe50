/*
 * Gives analytics code one shared vocabulary: a list of standard parameters, fixed payload keys
 * and fixed event names. The list is written once as a macro and expanded into ParamType, so a
 * row's position sets its number and its spelling gives the name that ParamTypeName reports. An
 * event sender passes its own EventParameters to SetParam with one ParamType per call, and each
 * call adds or replaces one entry. Payload keys and event names are plain constants outside that
 * list, so SetParam cannot compute them.
 */
#pragma once
// The standard parameters that events and trackers add by name: who the player is, where
// they are, what they own, how the session goes. SetParam computes one on demand and
// writes it under its own name ("PLATFORM", "LEVEL_NUMBER", ...).
#include <string>
#include <string_view>

#include "core/GameGlobalData.h"
#include "platform/EventParameters.h"

namespace AppEventParam {

// (name) rows in the order of their values, 0 to 57.
#define APP_EVENT_PARAM_TYPES(X)                                                                                   \
    X(TIME_STAMP_DAY)                                                                                              \
    X(TIME_STAMP_TIME_IN_A_DAY)                                                                                    \
    X(PLATFORM)                                                                                                    \
    X(PLAYER_APP_VERSION)                                                                                          \
    X(PLAYER_UID)                                                                                                  \
    X(PLAYER_LOGGED_IN_AS)                                                                                         \
    X(PLAYER_NUMBER_OF_GAME_FRIENDS)                                                                               \
    X(PLAYER_LEVEL_HIGHEST_PLAYABLE)                                                                               \
    X(PLAYER_STAGE_HIGHEST_PLAYABLE)                                                                               \
    X(PLAYER_COIN_BALANCE_BEFORE_EVENT)                                                                            \
    X(PLAYER_DAYS_SINCE_INSTALL)                                                                                   \
    X(PLAYER_DAYS_SINCE_LAST_PURCHASE)                                                                             \
    X(PLAYER_DAYS_SINCE_LAST_LOGIN)                                                                                \
    X(PLAYER_TOTAL_SPENT_IN_DOLLAR)                                                                                \
    X(PLAYER_TOTAL_PURCHASE_COUNT)                                                                                 \
    X(PLAYER_AVERAGE_PRICE_PER_PURCHASE)                                                                           \
    X(PLAYER_TOTAL_MEDAL_POINT)                                                                                    \
    X(PLAYER_LIFE_REMAINS)                                                                                         \
    X(DID_PLAYER_EVER_PAY)                                                                                         \
    X(IS_PARTY_TIME)                                                                                               \
    X(IS_FPS_BELOW_10)                                                                                             \
    X(TIME_ELAPSED_SINCE_LAUNCH_IN_SECONDS)                                                                        \
    X(TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS)                                                                     \
    X(OLD_PLAYER_FB_LOGIN_LAST_STEP)                                                                               \
    X(PLAYER_VIP_TIER)                                                                                             \
    X(WHERE)                                                                                                       \
    X(NEEDED_COINS_FOR_WHAT)                                                                                       \
    X(LEVEL_PLAY_TYPE)                                                                                             \
    X(LEVEL_NUMBER)                                                                                                \
    X(STAGE_NUMBER)                                                                                                \
    X(IS_CHAMP_LEAGUE_PLAYER)                                                                                      \
    X(PLAYER_WHICH_LEAGUE)                                                                                         \
    X(IS_TBOX_BUFF_ON)                                                                                             \
    X(IS_HARD_LEVEL)                                                                                               \
    X(NUMBER_OF_MOVES_USED)                                                                                        \
    X(NUMBER_OF_SHUFFLES)                                                                                          \
    X(IS_THIS_LEVEL_EVER_CLEARED)                                                                                  \
    X(SESSION_TIME_IN_SECONDS)                                                                                     \
    X(SESSION_COUNT_PLAY)                                                                                          \
    X(SESSION_COUNT_CLEAR)                                                                                         \
    X(SESSION_COUNT_FAIL)                                                                                          \
    X(IS_UNLIMITED_LIFE_ON)                                                                                        \
    X(BOOSTER_BUFFS_APPLIED)                                                                                       \
    X(IS_TURTLE_BUFF_APPLIED)                                                                                      \
    X(PLAYER_INGAME_ITEM_REMAINS_PUNCHGUN)                                                                         \
    X(PLAYER_INGAME_ITEM_REMAINS_SANDSHOVEL)                                                                       \
    X(PLAYER_INGAME_ITEM_REMAINS_DART)                                                                             \
    X(PLAYER_INGAME_ITEM_REMAINS_NETGUN)                                                                           \
    X(PLAYER_INGAME_ITEM_REMAINS_SCISSORS)                                                                         \
    X(PLAYER_BOOSTER_REMAINS_3MOVE)                                                                                \
    X(PLAYER_BOOSTER_REMAINS_UFO)                                                                                  \
    X(PLAYER_BOOSTER_REMAINS_TURTLE)                                                                               \
    X(EVENT_UTC_DATE)                                                                                              \
    X(IS_FIRST_SESSION)                                                                                            \
    X(PLACE_LAST_PLAYED)                                                                                           \
    X(LEVEL_LAST_PLAYED)                                                                                           \
    X(COUNT_FAIL_STREAK)                                                                                           \
    X(COUNTRY_TYPE)

// The rows number themselves from 0 without gaps: TIME_STAMP_DAY is 0, PLATFORM is 2 and
// COUNTRY_TYPE is 57. Inserting or moving a row renumbers those after it, while adding one at the
// end leaves the existing values alone. Some senders write a row's key as literal text, such as
// "PLAYER_LOGGED_IN_AS" and "TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS", so renaming a row here
// needs the same change there, or one parameter ends up under two keys.
enum class ParamType : int {
// The helper turns each row into an enumerator followed by a comma; C++ allows the comma left
// after the last one. It is undefined again right after use, while the list macro stays defined,
// so a source that includes this header can expand the same rows in another form and keep the same
// order.
#define APP_EVENT_PARAM_ENUM(name) name,
    APP_EVENT_PARAM_TYPES(APP_EVENT_PARAM_ENUM)
#undef APP_EVENT_PARAM_ENUM
};

// Written by hand, not derived from the list: the last value is 57, so the count is 57 + 1 = 58. A
// new row must raise it too, or a loop or bounds check built on it would miss the last parameter.
inline constexpr int kParamTypeCount = 58;

// The value's name, which is also its dictionary key; empty for a value outside the enum.
std::string_view ParamTypeName(ParamType type);

// The device's local date and time now.
LocalDateTime LocalNow();

// Its members are static, so callers need no instance. The result of SetParam lives in the
// dictionary the caller passes in, which is why a sender can keep one dictionary for many events
// and refresh just the entries that change.
class AppEventParameters {
public:
    // Keys of the coin-shop analytics payloads that popups hand to the coin shops.
    static constexpr std::string_view FROM_WHERE = "FROM_WHERE";
    // Not the same key as the standard parameter LEVEL_NUMBER: a dictionary that receives both
    // holds two separate entries. The constants here are views of string literals, which live as
    // long as the program, so they can be kept or passed on without a copy.
    static constexpr std::string_view LEVEL = "LEVEL";
    // Separate from LEVEL, so one payload can carry both without either replacing the other.
    static constexpr std::string_view TREASURE_LEVEL = "TREASURE_LEVEL";
    // Differs from the standard parameter LEVEL_PLAY_TYPE, so SetParam neither fills nor
    // overwrites this entry.
    static constexpr std::string_view LEVEL_TYPE = "LEVEL_TYPE";
    // A key of its own beside the longer PLAYER_LEVEL_HIGHEST_PLAYABLE; whoever builds the payload
    // supplies its value.
    static constexpr std::string_view PLAYER_LEVEL = "PLAYER_LEVEL";
    // The one constant in this group whose text differs from its identifier: the payload key is
    // "LAST_EXAMINED_LEVEL". Code that reads the payload should go through the constant, because a
    // lookup of "LAST_LEVEL" finds nothing.
    static constexpr std::string_view LAST_LEVEL = "LAST_EXAMINED_LEVEL";
    // Independent of PLAYER_COIN_BALANCE_BEFORE_EVENT, the standard parameter with a coin balance,
    // so setting one leaves the other as it was.
    static constexpr std::string_view CURRENT_COINS = "CURRENT_COINS";
    static constexpr std::string_view CURRENT_LIVES = "CURRENT_LIVES";
    // Name and id have a key each, so a payload may hold both for one item.
    static constexpr std::string_view ITEM_NAME = "ITEM_NAME";
    static constexpr std::string_view ITEM_ID = "ITEM_ID";
    // Kept apart from ITEM_NAME and ITEM_ID, so target entries can stand next to the item entries
    // in the same payload.
    static constexpr std::string_view TARGET_ITEM = "TARGET_ITEM";
    static constexpr std::string_view TARGET_PRICE = "TARGET_PRICE";

    // Computes one standard value and stores it under its name, replacing what was there.
    // bPretendIngame reports WHERE, LEVEL_PLAY_TYPE, LEVEL_NUMBER and STAGE_NUMBER as if a
    // level were being played, even in the lobby. The user-record values are left out
    // (with a warning) while there is no game data; a value outside the enum writes nothing.
    static void SetParam(platform::EventParameters& parameters, ParamType type, bool bPretendIngame = false);

    // "Mobile Android" on the android build, otherwise "Mobile Amazon".
    static std::string GetPlatformName();
    // The user record's server id; "N/A" without a record or account.
    static std::string GetPlayerUID();
};

// Event names that the coin shops and starter-pack popups pass to the facade's no-op log.
struct AppEventNames {
    // The names form open and close pairs, and each pair has a second version ending in "_INGAME".
    // A caller picks one pair and must use it for both ends: an OPEN_COIN_SHOP_INGAME is matched
    // by CLOSE_COIN_SHOP_INGAME, not by CLOSE_COIN_SHOP.
    static constexpr std::string_view OPEN_COIN_SHOP = "OPEN_COIN_SHOP";
    static constexpr std::string_view CLOSE_COIN_SHOP = "CLOSE_COIN_SHOP";
    static constexpr std::string_view OPEN_STARTERPACK = "OPEN_STARTERPACK";
    static constexpr std::string_view CLOSE_STARTERPACK = "CLOSE_STARTERPACK";
    static constexpr std::string_view OPEN_COIN_SHOP_INGAME = "OPEN_COIN_SHOP_INGAME";
    static constexpr std::string_view CLOSE_COIN_SHOP_INGAME = "CLOSE_COIN_SHOP_INGAME";
    static constexpr std::string_view OPEN_STARTERPACK_INGAME = "OPEN_STARTERPACK_INGAME";
    static constexpr std::string_view CLOSE_STARTERPACK_INGAME = "CLOSE_STARTERPACK_INGAME";
    // Unlike the open and close names, the two purchase names have no "_INGAME" version, so the
    // name alone does not tell which shop was open.
    static constexpr std::string_view COIN_PURCHASE_ATTEMPT = "COIN_PURCHASE_ATTEMPT";
    static constexpr std::string_view COIN_PURCHASE_ABORT = "COIN_PURCHASE_ABORT";
};

} // namespace AppEventParam
