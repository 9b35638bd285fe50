// The welcome-back event of the analytics catalogue.
#include <string>

#include "analytics/events/AppEventParameters.h"
#include "platform/EventParameters.h"
#include "social/FacebookManager.h"

// The caller hands over only the reward's name; the player's figures are filled in by SetParam
// from the type alone. All of them travel in one event, with the reward type set between the two
// groups.
void FacebookManager::SendAppEventWelcomebackReward(std::string_view rewardType) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    platform::EventParameters parameters;
    // Each entry adds one parameter, set in the order written; another player figure joins the
    // event by being listed here.
    for (ParamType type : {ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT, ParamType::PLAYER_APP_VERSION,
                           ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR, ParamType::PLAYER_TOTAL_PURCHASE_COUNT,
                           ParamType::PLAYER_AVERAGE_PRICE_PER_PURCHASE, ParamType::PLAYER_DAYS_SINCE_INSTALL,
                           ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE, ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN,
                           ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_NUMBER_OF_GAME_FRIENDS,
                           ParamType::DID_PLAYER_EVER_PAY})
        AppEventParameters::SetParam(parameters, type);
    // Copied into a string of its own, so the caller's text need not be null-terminated.
    parameters.Set("WELCOMEBACK_REWARD_TYPE", std::string(rewardType));
    for (ParamType type : {ParamType::PLATFORM, ParamType::PLAYER_UID, ParamType::PLAYER_LOGGED_IN_AS})
        AppEventParameters::SetParam(parameters, type);
    SendAppEvent("WELCOMEBACK_REWARD_RECEIVED_M", 0.0f, parameters);
}
